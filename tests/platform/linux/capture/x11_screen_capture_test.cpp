#include "platform/linux/capture/x11_screen_capture.h"

#include <gmock/gmock.h>

#include "tests/support/canvas_window.h"
#include "tests/support/capture_recorder.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/fake_sound_capture.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

constexpr Rgb white{255, 255, 255};
constexpr int blackLuma = 16;
constexpr int whiteLuma = 235;

struct X11ScreenCaptureTest : testing::Test {
    X11ScreenCaptureTest() { engine.setDelegate(&delivered); }

    XArea area() const { return displays.area(display->id()).value(); }
    void start() { engine.start(display->id(), 800, 600, 60, false); }

    bool shows(int luma, int x, int y) {
        return eventually([&] {
            const auto picture = delivered.lastPicture.copy();
            return picture && picture->row(Picture::luma, y)[x] == luma;
        });
    }

    X11Displays displays;
    std::unique_ptr<VirtualDisplay> display =
        displays.createVirtualDisplay("Tablet", {{{400, 300}, 60}, {{640, 400}, 60}});
    FakePermissions permissions;
    X11ScreenCapture screen{displays, permissions};
    FakeSoundCapture sound;
    CaptureRecorder delivered;
    PavoCaptureEngine engine{screen, sound};
};

TEST_F(X11ScreenCaptureTest, TellsOfEveryPixelDrawnOnItsDisplayAndOfNothingElse) {
    CanvasWindow canvas(area());
    CanvasWindow elsewhere({0, 0, 300, 300});
    const auto source = screen.open({display->id(), {800, 600}, 3}, [] {});
    ASSERT_TRUE(source->update());

    elsewhere.fill(white);
    mustRun("xdotool mousemove " + std::to_string(area().x + 50) + " 50");
    EXPECT_FALSE(source->update());

    // The second change is made while the first picture is still held.
    canvas.fill(white, {799, 599, 1, 1});
    ASSERT_TRUE(source->update());
    const SharedPicture held = source->picture();
    canvas.fill(white, {0, 1, 1, 1});
    ASSERT_TRUE(source->update());

    const auto countOf = [](int luma, const Picture& picture) {
        const std::uint8_t* first = picture.row(Picture::luma, 0);
        return std::count(first, first + 800 * 600, luma);
    };
    EXPECT_EQ(countOf(whiteLuma, *held), 1);
    EXPECT_EQ(countOf(whiteLuma, *source->picture()), 2);
    EXPECT_EQ(countOf(blackLuma, *source->picture()), 800 * 600 - 2) << "the pointer is not drawn";
}

TEST_F(X11ScreenCaptureTest, SeesWhatACompositingManagerDraws) {
    const BackgroundProcess compositor("xcompmgr -n");
    const XConnection x;
    ASSERT_TRUE(eventually([&] {
        const xcb_atom_t role = x.atom("_NET_WM_CM_S0");
        return x.ask(xcb_get_selection_owner, xcb_get_selection_owner_reply, role)->owner != 0;
    }));
    CanvasWindow canvas(area());
    start();
    ASSERT_TRUE(shows(blackLuma, 10, 10));
    canvas.fill(white, {0, 0, 20, 20});
    EXPECT_TRUE(shows(whiteLuma, 10, 10));
}

TEST_F(X11ScreenCaptureTest, FollowsItsDisplayUntilThatGoes) {
    const auto showsACornerMark = [&] {
        CanvasWindow canvas(area());
        const bool isBlank = shows(blackLuma, 790, 590);
        const XArea mark{area().width * 3 / 4, area().height * 3 / 4, area().width, area().height};
        canvas.fill(white, mark);
        return isBlank && shows(whiteLuma, 610, 460) && shows(whiteLuma, 799, 599) &&
               shows(blackLuma, 590, 440);
    };
    start();
    EXPECT_TRUE(showsACornerMark());

    for (const DisplayMode& mode : display->modes()) {
        display->setMode(mode);
        EXPECT_TRUE(showsACornerMark()) << mode.size.width;
    }
    display->extend(displays.mainDisplay(), {-displays.bounds(display->id()).width, 0});
    EXPECT_TRUE(showsACornerMark());
    EXPECT_TRUE(engine.isCapturing());

    display.reset();
    EXPECT_TRUE(eventually([&] { return delivered.stops.copy().size() == 1; }));
}

TEST_F(X11ScreenCaptureTest, RefusesAMissingDisplayAndASessionThatHidesTheScreen) {
    EXPECT_THROW(engine.start(noDisplay, 800, 600, 60, false), std::runtime_error);
    permissions.screenCapture = false;
    EXPECT_THROW(start(), std::runtime_error);
}

}  // namespace
}  // namespace pavo::test
