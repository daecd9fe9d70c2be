#include "shared/protocol/input_events.h"

#include <cmath>

#include <gtest/gtest.h>

#include "shared/protocol/stats_event.h"
#include "tests/support/hex.h"

namespace pavo::test {
namespace {

const std::string position = "3FD0000000000000 3FE8000000000000";
const std::string angles = "3F000000 3F800000 C0000000 40400000";

template <class Event>
void expectTravelsAs(const Event& event, const Bytes& wire) {
    EXPECT_EQ(event.encodeForWire(), wire);
    EXPECT_EQ(Event::decodeFromWire(wire), event);
}

template <class Event>
Event afterTravel(const Event& event) {
    return Event::decodeFromWire(event.encodeForWire()).value();
}

TEST(InputEvents, TravelInTheirCompactForms) {
    expectTravelsAs(PavoCursorEvent{0.25, 0.75, true, 2}, fromHex("B1 01 02" + position));
    expectTravelsAs(PavoTouchEvent{"systemGesture", 0.25, 0.75, 0x8001, 0x80000009},
                    fromHex("B2 0A 8001 80000009" + position));
    expectTravelsAs(PavoPencilEvent{"hover", 0.25, 0.75, 0.5, 1, -2, 3},
                    fromHex("B3 04 00000000" + position + angles));
    EXPECT_TRUE(PavoCursorEvent::decodeFromWire(fromHex("B1 07 00" + position))->isVisible);

    std::uint8_t code = 0;
    for (const char* phase : {"began", "moved", "ended", "cancelled", "move", "click", "rightClick",
                              "scroll", "relativeMove", "magnify"}) {
        EXPECT_EQ(PavoTouchEvent{phase}.encodeForWire().at(1), code++) << phase;
    }
}

TEST(InputEvents, LoseWhatTheCompactFormCannotHold) {
    EXPECT_EQ(afterTravel(PavoTouchEvent{.phase = "click", .tapCount = -3}).tapCount, 0);
    EXPECT_EQ(afterTravel(PavoTouchEvent{.phase = "click", .tapCount = 70'000}).tapCount, 65'535);
    EXPECT_FALSE(afterTravel(PavoTouchEvent{.phase = "click", .modifierFlags = 0}).modifierFlags);
    EXPECT_EQ(afterTravel(PavoPencilEvent{.phase = "moved", .pressure = 0.1}).pressure,
              0.10000000149011612);
}

TEST(InputEvents, TravelAsJsonWithoutACompactForm) {
    expectTravelsAs(PavoTouchEvent{"hover", 0.5, 0.25, 1},
                    toBytes(R"({"phase":"hover","x":0.5,"y":0.25,"tapCount":1})"));
    expectTravelsAs(PavoKeyEvent{"é", false}, toBytes(R"({"text":"é","isSpecial":false})"));
    expectTravelsAs(PavoStatsEvent{60, 1.5, "USB"},
                    toBytes(R"({"fps":60,"mbps":1.5,"transport":"USB"})"));

    const PavoPencilEvent pencil{.phase = "move", .pressure = 0.1, .modifierFlags = 0};
    EXPECT_EQ(afterTravel(pencil), pencil);
    EXPECT_EQ(
        PavoCursorEvent::decodeFromWire(asBytes(R"({"x":1,"y":0,"isVisible":true,"shape":7})")),
        (PavoCursorEvent{1, 0, true, 7}));
    EXPECT_EQ((PavoTouchEvent{"hover", NAN}.encodeForWire()), Bytes());
}

TEST(InputEvents, AreNotReadFromMalformedPayloads) {
    for (const std::string& hex :
         {std::string(), "B2 0B 0000 00000000" + position, "B2 00 0000 00000000 00" + position,
          "B1 00 0000 00000000" + position, "B3 05 00000000" + position + angles,
          "B3 00 00000000" + position, "B1 01" + position}) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(PavoTouchEvent::decodeFromWire(fromHex(hex)));
        EXPECT_FALSE(PavoPencilEvent::decodeFromWire(fromHex(hex)));
        EXPECT_FALSE(PavoCursorEvent::decodeFromWire(fromHex(hex)));
        EXPECT_FALSE(PavoKeyEvent::decodeFromWire(fromHex(hex)));
    }
}

}  // namespace
}  // namespace pavo::test
