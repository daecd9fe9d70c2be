#include <set>
#include <thread>

#include "host/services/input/key_mapping.h"
#include "tests/host/services/input/injector_fixture.h"

namespace pavo::test {
namespace {

using namespace testing;
using enum KeyEvent::Action;
using Key = VirtualKey;

using KeyInjection = InjectorFixture;

TEST(HidUsages, EachOfThe83KeysHasOne) {
    std::multiset<Key> keys;
    for (int usage = 0; usage <= 0xFFFF; ++usage) {
        if (const auto key = hidUsageToVirtualKey(usage)) keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), 83u);
    EXPECT_EQ(std::set(keys.begin(), keys.end()).size(), 83u);

    const std::pair<int, Key> endsOfRuns[]{
        {0x1D, Key::z},         {0x27, Key::digit0},  {0x2B, Key::tab},         {0x2C, Key::space},
        {0x31, Key::backslash}, {0x38, Key::slash},   {0x39, Key::capsLock},    {0x45, Key::f12},
        {0x4E, Key::pageDown},  {0x52, Key::upArrow}, {0xE7, Key::rightCommand}};
    for (const auto& [usage, key] : endsOfRuns)
        EXPECT_EQ(hidUsageToVirtualKey(usage), key) << usage;
}

TEST_F(KeyInjection, AKeyCarriesItsTextOnlyWhenItIsMeantToWrite) {
    const std::pair<PavoKeyEvent, KeyEvent> cases[]{
        {{"a", false, 0x04, true}, {down, Key::a, "a"}},
        {{"a", false, 0x04, false}, {up, Key::a}},
        {{"A", false, 0x04, true, 0x2}, {down, Key::a, "A", Modifiers{.shift = true}}},
        {{"q", false, 0x04, true, 0x1}, {down, Key::a, "", Modifiers{.command = true}, 'q'}},
        {{"@", false, 0x0F, true, 0x4}, {down, Key::l, "", Modifiers{.option = true}}},
        {{"\x03", false, 0x06, true, 0x8}, {down, Key::c, "", Modifiers{.control = true}}},
        {{"a", true, 0x04, true}, {down, Key::a}},
        {{"\x7F", false, 0x2A, true}, {down, Key::backspace}},
        {{"\uF702", false, 0x50, true}, {down, Key::leftArrow}},
    };
    for (const auto& [received, posted] : cases) {
        injector.injectKey(received);
        EXPECT_THAT(takeKeys(), ElementsAre(posted)) << received.text;
    }
}

TEST_F(KeyInjection, TextIsTypedOneCharacterAtATime) {
    injector.injectKey({"he\u0301 \r\n\r\t\x7F\uF700👩‍👩‍👧🇩🇪🇫🇷"});
    const auto text = [](const char* character) { return KeyEvent{.text = character}; };
    EXPECT_THAT(takeKeys(),
                ElementsAre(text("h"), text("e\u0301"), KeyEvent{tap, Key::space, " "},
                            text("\r\n"), KeyEvent{tap, Key::enter}, KeyEvent{tap, Key::tab},
                            KeyEvent{tap, Key::backspace}, KeyEvent{tap, Key::upArrow},
                            text("👩‍👩‍👧"), text("🇩🇪"), text("🇫🇷")));

    injector.injectKey({.text = "v", .keyCode = 0x19, .modifierFlags = 0x1});
    EXPECT_THAT(takeKeys(), ElementsAre(KeyEvent{tap, {}, "v", Modifiers{.command = true}}));
}

TEST_F(KeyInjection, AKeypadDigitIsTypedOnce) {
    injector.injectKey({"7", false, 0x5F, true});
    injector.injectKey({"7", false, 0x5F, false});
    EXPECT_THAT(takeKeys(), ElementsAre(KeyEvent{.text = "7"}));
}

TEST_F(KeyInjection, AFloodIsCutOffButForTheReleaseOfAHeldKey) {
    for (int i = 0; i < 60; ++i) injector.injectKey({"x"});
    EXPECT_THAT(takeKeys(), SizeIs(50));

    clock.advance(1s);
    for (int i = 0; i < 101; ++i) injector.injectKey({"a", false, 0x04, true});
    EXPECT_THAT(takeKeys(), SizeIs(100));

    injector.injectKey({"b", false, 0x05, true});
    injector.injectKey({"b", false, 0x05, false});
    injector.injectKey({"a", false, 0x04, false});
    injector.injectKey({"a", false, 0x04, false});
    EXPECT_THAT(takeKeys(), ElementsAre(KeyEvent{up, Key::a}));
}

TEST_F(KeyInjection, AnInjectorThatGoesLetsGoOfAllItHolds) {
    {
        PavoInputInjector leaving(display, sink, pointer, displays, permissions, clock);
        leaving.injectPencil({"began"});
        leaving.injectKey({"", true, 0xE1, true});
        leaving.injectKey({"a", false, 0x04, true});
        leaving.injectKey({"a", false, 0x04, false});
        takeMouse();
        takeKeys();
    }
    EXPECT_THAT(takeMouse(), ElementsAre(Field(&MouseEvent::action, MouseEvent::Action::up)));
    EXPECT_THAT(takeKeys(), ElementsAre(KeyEvent{up, Key::leftShift}));
    EXPECT_EQ(sink.typingCancellations, 1);
}

TEST_F(KeyInjection, NothingIsPressedBehindAClose) {
    const auto press = [&] {
        injector.injectTouch({"began"});
        injector.injectKey({"a", false, 0x04, true});
    };
    press();
    {
        const std::jthread network([&] {
            for (int i = 0; i < 90; ++i) press();
        });
        injector.close();
    }
    press();
    EXPECT_EQ(takeMouse().back().action, MouseEvent::Action::up);
    EXPECT_EQ(takeKeys().back().action, up);
}

}  // namespace
}  // namespace pavo::test
