/*
 * Checks how input and statistics events turn into bytes and back. `expectTravelsAs` compares both
 * directions with fixed bytes, while `afterTravel` shows what a round trip leaves of an event. A
 * touch or pencil event takes the binary form when its phase has a code there and goes as JSON
 * otherwise, so the phase chosen in a case decides which path it tests.
 */
#include "shared/protocol/input_events.h"

#include <cmath>

#include <gtest/gtest.h>

#include "shared/protocol/stats_event.h"
#include "tests/support/hex.h"

namespace pavo::test {
namespace {

// x 0.25 and y 0.75, as doubles.
const std::string position = "3FD0000000000000 3FE8000000000000";
// Pressure 0.5, azimuth 1, altitude -2 and roll 3, as floats.
const std::string pen = "3F000000 3F800000 C0000000 40400000";

// Checks each direction against the same bytes, so two matching mistakes cannot cancel out. A
// failed decode is an empty optional, which equals no event.
template <class Event>
void expectTravelsAs(const Event& event, const Bytes& wire) {
    EXPECT_EQ(event.encodeForWire(), wire);
    EXPECT_EQ(Event::decodeFromWire(wire), event);
}

// A refused decode makes `value()` throw, which fails the test.
template <class Event>
Event afterTravel(const Event& event) {
    return Event::decodeFromWire(event.encodeForWire()).value();
}

TEST(InputEvents, TravelInTheirCompactForms) {
    expectTravelsAs(PavoCursorEvent{0.25, 0.75, true, 2},
                    fromHex("B1"  // cursor
                            "01"  // visible
                            "02"  // shape
                            + position));
    expectTravelsAs(PavoTouchEvent{"systemGesture", 0.25, 0.75, 0x8001, 0x80000009},
                    fromHex("B2"        // touch
                            "0A"        // phase: systemGesture
                            "8001"      // tap count
                            "80000009"  // modifier flags
                            + position));
    // The four zero bytes must decode to absent flags, since this event sets none.
    expectTravelsAs(PavoPencilEvent{"hover", 0.25, 0.75, 0.5, 1, -2, 3},
                    fromHex("B3"        // pencil
                            "04"        // phase: hover
                            "00000000"  // no modifier flags
                            + position + pen));
    EXPECT_TRUE(PavoCursorEvent::decodeFromWire(fromHex("B1"  // cursor
                                                        "07"  // any but 0 is visible
                                                        "00"  // shape
                                                        + position))
                    ->isVisible);

    // Codes follow this order from 0, so "magnify" gets 9 and "systemGesture", checked above as
    // 0x0A, comes next.
    std::uint8_t code = 0;
    for (const char* phase : {"began", "moved", "ended", "cancelled", "move", "click", "rightClick",
                              "scroll", "relativeMove", "magnify"}) {
        EXPECT_EQ(PavoTouchEvent{phase}.encodeForWire().at(1), code++) << phase;
    }
}

TEST(InputEvents, LoseWhatTheCompactFormCannotHold) {
    // The tap count has two bytes: -3 is raised to 0, and 70,000 is lowered to 65,535 instead of
    // wrapping to 4,464.
    EXPECT_EQ(afterTravel(PavoTouchEvent{.phase = "click", .tapCount = -3}).tapCount, 0);
    EXPECT_EQ(afterTravel(PavoTouchEvent{.phase = "click", .tapCount = 70'000}).tapCount, 65'535);
    EXPECT_FALSE(afterTravel(PavoTouchEvent{.phase = "click", .modifierFlags = 0}).modifierFlags);
    // Pressure travels as a 32-bit float, so 0.1 comes back as the nearest float, widened to a
    // double.
    EXPECT_EQ(afterTravel(PavoPencilEvent{.phase = "moved", .pressure = 0.1}).pressure,
              0.10000000149011612);
}

TEST(InputEvents, TravelAsJsonWithoutACompactForm) {
    expectTravelsAs(PavoTouchEvent{"hover", 0.5, 0.25, 1},
                    toBytes(R"({"phase":"hover","x":0.5,"y":0.25,"tapCount":1})"));
    expectTravelsAs(PavoKeyEvent{"é", false}, toBytes(R"({"text":"é","isSpecial":false})"));
    expectTravelsAs(PavoStatsEvent{60, 1.5, "USB"},
                    toBytes(R"({"fps":60,"mbps":1.5,"transport":"USB"})"));

    // "move" has a code for touches but none for pencils, so this goes as JSON, which keeps 0.1
    // exact and flags of 0 distinct from absent ones.
    const PavoPencilEvent pencil{.phase = "move", .pressure = 0.1, .modifierFlags = 0};
    EXPECT_EQ(afterTravel(pencil), pencil);
    EXPECT_EQ(
        PavoCursorEvent::decodeFromWire(asBytes(R"({"x":1,"y":0,"isVisible":true,"shape":7})")),
        (PavoCursorEvent{1, 0, true, 7}));
    EXPECT_EQ((PavoTouchEvent{"hover", NAN}.encodeForWire()), Bytes());
}

TEST(InputEvents, AreNotReadFromMalformedPayloads) {
    for (const std::string& hex : {
             std::string(),
             "B2 0B 0000 00000000" + position,     // a touch's phase beyond the last
             "B2 00 0000 00000000 00" + position,  // a touch with a byte too many
             "B1 00 0000 00000000" + position,     // a cursor as long as a touch
             "B3 05 00000000" + position + pen,    // a pencil's phase beyond the last
             "B3 00 00000000" + position,          // a pencil without its pen
             "B1 01" + position,                   // a cursor without its shape
         }) {
        SCOPED_TRACE(hex);
        // Each payload goes to all four decoders, so one shaped for another type must be refused
        // too. The compact touch takes 24 bytes, the cursor 19 and the pencil 38.
        EXPECT_FALSE(PavoTouchEvent::decodeFromWire(fromHex(hex)));
        EXPECT_FALSE(PavoPencilEvent::decodeFromWire(fromHex(hex)));
        EXPECT_FALSE(PavoCursorEvent::decodeFromWire(fromHex(hex)));
        EXPECT_FALSE(PavoKeyEvent::decodeFromWire(fromHex(hex)));
    }
}

}  // namespace
}  // namespace pavo::test
