/*
 * Checks which output may be borrowed for a virtual display and what kind of display each output
 * counts as, on a state made by hand instead of a live X server. It starts with a lit panel, an
 * HDMI output with no monitor, and a DisplayPort monitor that is plugged in but dark. The tests
 * alter that state and ask again.
 */
#include "platform/linux/randr/randr_state.h"

#include <gtest/gtest.h>

#include "platform/linux/randr/desktop_map.h"

namespace pavo::test {
namespace {

/// A laptop's graphics card, whose real connectors the test desktop cannot show.
class RandrStateTest : public testing::Test {
protected:
    static constexpr xcb_randr_output_t panel = 1, hdmi = 2, displayPort = 3;
    static constexpr xcb_randr_crtc_t first = 11, second = 12;
    static constexpr xcb_randr_mode_t native = 21, ours = 22;

    // Finds the output by position, so the list must be in its initial order. It always takes the
    // second CRTC, which leaves none free.
    void switchOn(xcb_randr_output_t output, xcb_randr_mode_t mode) {
        state.outputs[output - 1].crtc = second;
        state.layout.crtcs[1] = {.id = second, .mode = mode, .area = {1920, 0, 800, 600}};
    }

    DisplayKind kindOf(xcb_randr_output_t output) { return state.kindOf(*state.output(output)); }

    RandrState state{.outputs = {{panel, "eDP-1", true, first, {first, second}},
                                 {hdmi, "HDMI-1", false, XCB_NONE, {first, second}},
                                 {displayPort, "DP-1", true, XCB_NONE, {first, second}}},
                     .modes = {{native, "1920x1080"}, {ours, "pavoline-800x600@60"}},
                     .layout = {.crtcs = {{first, native, {0, 0, 1920, 1080}}, {second}}}};
};

TEST_F(RandrStateTest, TheSpareOutputIsVirtualOrElseDisconnectedAndHasAFreeCrtc) {
    EXPECT_EQ(state.spareOutput()->id, hdmi);

    // A virtual output is preferred to the unplugged HDMI one, even though it can use only the
    // second CRTC.
    state.outputs.insert(state.outputs.begin(), {9, "VIRTUAL1", false, XCB_NONE, {second}});
    EXPECT_EQ(state.spareOutput()->id, 9U);

    state.outputs.erase(state.outputs.begin());
    switchOn(displayPort, native);
    // HDMI is still unplugged, but the panel and DisplayPort now hold both CRTCs.
    EXPECT_EQ(state.spareOutput(), nullptr);
    EXPECT_EQ(DesktopMap::of(state, 1).support, VirtualDisplaySupport::absent);
}

TEST_F(RandrStateTest, AnUnpluggedMonitorThatIsStillOnIsNotTheMainDisplay) {
    switchOn(hdmi, native);
    state.layout.primary = hdmi;
    EXPECT_EQ(kindOf(hdmi), DisplayKind::unattached);
    EXPECT_EQ(kindOf(panel), DisplayKind::builtIn);
    EXPECT_EQ(DesktopMap::of(state, 1).main().id, panel);
}

TEST_F(RandrStateTest, AMonitorPluggedIntoTheBorrowedOutputTakesItBack) {
    state.loan = {.output = hdmi};
    switchOn(hdmi, ours);
    EXPECT_EQ(kindOf(hdmi), DisplayKind::virtualDisplay);
    // The output lent to us stays the spare one although it is on and no CRTC is free.
    EXPECT_EQ(state.spareOutput()->id, hdmi);

    // A monitor outweighs the loan, even while our own mode is still showing.
    state.outputs[hdmi - 1].isConnected = true;
    EXPECT_EQ(kindOf(hdmi), DisplayKind::external);
    EXPECT_EQ(state.spareOutput(), nullptr);

    switchOn(hdmi, native);
    EXPECT_EQ(kindOf(hdmi), DisplayKind::external);
}

}  // namespace
}  // namespace pavo::test
