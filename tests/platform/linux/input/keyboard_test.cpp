#include "platform/linux/input/borrowed_keys.h"
#include "platform/text.h"
#include "tests/platform/linux/input/input_desktop.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

using namespace testing;

constexpr std::uint16_t keyA = 0x04, keyC = 0x06, keyQ = 0x14, keyEnter = 0x28, keySemicolon = 0x33,
                        keyCapsLock = 0x39, keyShift = 0xE1, keyCommand = 0xE3;
constexpr std::uint32_t command = 0x1, shift = 0x2, option = 0x4;

auto is(const std::string& symbol, int modifiers) {
    const auto modifiersOf = [](const ReceivedInput& key) { return key.state & 0xFF; };
    return AllOf(Field(&ReceivedInput::symbol, symbol), ResultOf(modifiersOf, modifiers));
}

std::string layout() {
    return mustRun("xkbcomp -w 0 $DISPLAY - | sed -n '/^xkb_symbols/,/^};/p'");
}

std::size_t spareKeycodes() {
    const XConnection x;
    return XKeymap(x).unusedKeycodes().size();
}

class XKeyboardInput : public InputDesktop {
protected:
    void press(PavoKeyEvent key) {
        for (const bool isDown : {true, false}) {
            key.isKeyDown = isDown;
            injector->injectKey(key);
        }
    }

    /// Waits for all that was sent so far, which a last key marks the end of.
    void settle() {
        injector->injectKey({"\x1B"});
        ASSERT_TRUE(eventually([&] {
            return Value(window.received(XCB_KEY_RELEASE),
                         Contains(Field(&ReceivedInput::symbol, "Escape")));
        }));
    }

    std::string takeText() {
        settle();
        std::string text = window.typedText();
        window.clear();
        return text.substr(0, text.rfind('\x1B'));
    }
};

TEST_F(XKeyboardInput, AnyTextArrivesOnAnyLayoutWhichIsLeftAsItWas) {
    for (const std::string name : {"us", "de", "fr", "ru", "ru,us"}) {
        unplug();
        mustRun("setxkbmap " + name);
        const std::string before = layout();
        plugIn();

        injector->injectKey({"héllo 👍"});
        injector->injectKey({"Zy@{É1я\r\n"});
        EXPECT_EQ(takeText(), "héllo 👍Zy@{É1я\r") << name;
        unplug();
        EXPECT_EQ(layout(), before) << name;
    }
}

TEST_F(XKeyboardInput, ABorrowedKeycodeWaitsForASlowApplication) {
    mustRun("setxkbmap -rules evdev us");
    const std::string before = layout();
    const std::string text = "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁";
    const std::size_t spare = spareKeycodes();
    ASSERT_LT(spare, characters(text).size());
    {
        const auto busy = window.stall();
        injector->injectKey({text});
        ASSERT_TRUE(eventually([&] { return spareKeycodes() == 0; }));

        injector->injectTouch({"move", 0.5, 0.5});
        ASSERT_TRUE(eventually([&] {
            return pointer.location() == Point{-500, 350};
        })) << "the mouse must not wait for the text";
    }
    for (std::size_t typed = spare; typed < characters(text).size(); typed += spare) {
        ASSERT_THAT(window.await(XCB_KEY_PRESS, typed), SizeIs(typed));
        clock.advance(BorrowedKeys::reuseDelay);
    }
    EXPECT_EQ(takeText(), text);

    clock.advance(BorrowedKeys::returnDelay);
    EXPECT_TRUE(eventually([&] { return layout() == before; }));
}

TEST_F(XKeyboardInput, AShortcutMeansItsLetterOnAnyLayoutAndLeavesNoModifierDown) {
    for (const std::string name : {"us", "fr", "ru"}) {
        mustRun("setxkbmap " + name);
        press({"", false, keyC, {}, command});
        // A French tablet has its A where the US layout has Q.
        press({"a", false, keyQ, {}, command | shift});
        press({"\r", false, keyEnter, {}, shift});
        injector->injectKey({.text = "x", .modifierFlags = option});
        settle();

        EXPECT_THAT(
            window.received(XCB_KEY_PRESS),
            IsSupersetOf({is("c", XCB_MOD_MASK_CONTROL),
                          is(name == "ru" ? "a" : "A", XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT),
                          is("Return", XCB_MOD_MASK_SHIFT), is("x", XCB_MOD_MASK_1),
                          is("Escape", 0)}))
            << name;
        window.clear();
    }
}

TEST_F(XKeyboardInput, AKeyTypesItsTextWhateverShiftAndCapsLockAre) {
    mustRun("setxkbmap fr");
    injector->injectKey({"", true, keyShift, true, shift});
    press({":", false, keySemicolon, {}, shift});
    press({"A", false, keyA, {}, shift});
    press({"", false, keyC});
    injector->injectKey({"", true, keyShift, false});
    EXPECT_EQ(takeText(), ":AC");

    press({"", true, keyCapsLock});
    injector->injectKey({"aAñ"});
    press({"", false, keyC});
    EXPECT_EQ(takeText(), "aAñC");

    // Caps Lock stays on, as on a real keyboard, until it is pressed again.
    press({"", true, keyCapsLock});
    press({"", false, keyC});
    EXPECT_EQ(takeText(), "c");
}

TEST_F(XKeyboardInput, AHeldKeyRepeatsOnlyWhenTheTabletRepeatsIt) {
    mustRun("xset r rate 10 100");
    const std::string settings = mustRun("xset q");
    injector->injectKey({"a", false, keyA, true});
    injector->injectKey({"a", false, keyA, true});
    ASSERT_THAT(window.await(XCB_KEY_PRESS, 2), SizeIs(2));

    // This takes many times the delay before the first repeat.
    EXPECT_EQ(mustRun("sleep 0.1; xset q"), settings);
    injector->injectKey({"a", false, keyA, false});
    EXPECT_EQ(takeText(), "aa");
}

TEST_F(XKeyboardInput, AFloodOfTextIsCutOffWithALogLineEveryFiveSecondsAtMost) {
    const LogRecorder log;
    const std::string text(40'000, 'x');
    for (int i = 0; i < 3; ++i) injector->injectKey({text});
    ASSERT_TRUE(eventually([&] { return log.count("Too much text") == 1; }));

    injector->injectKey({text});
    clock.advance(5s);
    injector->injectKey({text});
    unplug();
    EXPECT_EQ(log.count("Too much text"), 2);
}

TEST_F(XKeyboardInput, ClosingTheInjectorReleasesItsKeysAndEndsALongText) {
    injector->injectKey({"", true, keyCommand, true, command});
    injector->injectKey({"", true, keyEnter, true, command});
    injector->injectKey({std::string(60'000, 'x')});
    injector.emplace(display->id(), *sink, pointer, displays, permissions, clock);
    settle();

    const auto presses = window.received(XCB_KEY_PRESS);
    EXPECT_THAT(presses.back(), is("Escape", 0));
    EXPECT_LT(presses.size(), 10'000u);
    EXPECT_THAT(window.received(XCB_KEY_RELEASE), SizeIs(presses.size()));
}

}  // namespace
}  // namespace pavo::test
