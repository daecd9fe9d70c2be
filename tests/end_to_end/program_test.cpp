// The real program, seen and worked from outside as its user would.

#include <csignal>
#include <sstream>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "platform/linux/x11/x_connection.h"
#include "platform/text.h"
#include "tests/support/screen_reader.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/test_tablet.h"

namespace pavo::test {
namespace {

constexpr Rect monitor{0, 0, 2560, 1600};

struct XWindow {
    std::string id;

    /// One that is on screen, by `xdotool`'s search options.
    static std::optional<XWindow> find(const std::string& options) {
        const std::string id{
            trimmed(shell("xdotool search --onlyvisible --limit 1 " + options).output)};
        return id.empty() ? std::nullopt : std::optional(XWindow{id});
    }

    static std::optional<XWindow> await(const std::string& options) {
        std::optional<XWindow> found;
        EXPECT_TRUE(eventually([&] { return (found = find(options)).has_value(); })) << options;
        return found;
    }

    Rect frame() const {
        Rect frame;
        const auto numbers =
            mustRun("xwininfo -id " + id + " | awk '/Absolute|Width|Height/ {print $NF}'");
        std::istringstream(numbers) >> frame.x >> frame.y >> frame.width >> frame.height;
        return frame;
    }

    bool has(const std::string& property, const std::string& value) const {
        return shell(fmt::format("xprop -id {} {}", id, property)).output.find(value) !=
               std::string::npos;
    }
};

void click(Point point) {
    mustRun(fmt::format("xdotool mousemove {} {} click 1", point.x, point.y));
}

bool isButtonHeld() {
    const XConnection x;
    return (x.ask(xcb_query_pointer, xcb_query_pointer_reply, x.root())->mask &
            XCB_BUTTON_MASK_1) != 0;
}

int monitorCount() {
    return std::stoi(mustRun("xrandr --listactivemonitors | cut -d' ' -f2"));
}

class Program : public testing::Test {
protected:
    const std::string assistant = "--name '^Pavoline Setup Assistant$'";
    const std::string trayIcon = "--class '^Pavoline$'";
    const std::string popover = "--name '^Pavoline$'";

    void start() { program.emplace(PAVOLINE_PROGRAM); }

    /// Waits until the assistant takes keys, and presses these.
    void typeInAssistant(const std::string& keys) {
        const XWindow window = XWindow::await(assistant).value();
        ASSERT_TRUE(eventually(
            [&] { return trimmed(shell("xdotool getwindowfocus").output) == window.id; }));
        mustRun("xdotool key " + keys);
    }

    /// Opens the assistant's second tab, and reads what the screen then shows.
    PavoPairingPayload scanCode() {
        typeInAssistant("Tab Tab space");
        const std::string picture = folder.path() / "screen.pgm";
        std::optional<PavoPairingPayload> code;
        EXPECT_TRUE(eventually([&] {
            mustRun(
                "ffmpeg -v error -nostdin -y -f x11grab -draw_mouse 0 -i $DISPLAY -frames:v 1 " +
                picture);
            code = PavoPairingPayload::fromJSONString(
                shell("zbarimg --quiet --nodbus --raw -Sdisable -Sqr.enable " + picture).output);
            return code.has_value();
        }));
        return code.value();
    }

    std::optional<int> awaitExit() {
        static_cast<void>(eventually([&] { return program->exitStatus().has_value(); }));
        return program->exitStatus();
    }

    TemporaryFolder folder;
    std::optional<BackgroundProcess> program;
};

TEST_F(Program, ATabletPairsAndStreamsWithNothingButTheCodeOnTheScreen) {
    const TabletNetwork network;
    start();
    TestTablet tablet({.network = &network});
    tablet.pair(scanCode());
    tablet.dial();
    ASSERT_TRUE(eventually([&] { return tablet.view().shows({1280, 960}); }));
    EXPECT_EQ(monitorCount(), 2);

    // A second copy leaves the first one's display alone.
    EXPECT_EQ(shell(PAVOLINE_PROGRAM).status, 0);
    EXPECT_EQ(monitorCount(), 2);

    tablet.touch("began", 0.5, 0.5);
    ASSERT_TRUE(eventually(isButtonHeld));

    program->signal(SIGTERM);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_TRUE(eventually([&] { return tablet.view().hasEnded; }));
    EXPECT_FALSE(isButtonHeld());
    EXPECT_EQ(monitorCount(), 1);
}

TEST_F(Program, TheAssistantFloatsForARequestAndASecondStartBringsItBack) {
    mustRun("xrdb -nocpp -merge - <<END\nXft.dpi: 96\nEND");
    const TabletNetwork network;
    start();
    PavoPairingPayload code = scanCode();
    code.pairingToken.reset();
    typeInAssistant("Return");
    ASSERT_TRUE(eventually([&] { return !XWindow::find(assistant); }));

    EXPECT_EQ(shell(PAVOLINE_PROGRAM).status, 0);
    const XWindow window = XWindow::await(assistant).value();
    const auto isFloating = [&] { return window.has("_NET_WM_STATE", "ABOVE"); };
    EXPECT_TRUE(eventually([&] { return window.has("_NET_WM_DESKTOP", "4294967295"); }));
    EXPECT_FALSE(isFloating());

    TestTablet tablet({.network = &network});
    tablet.pair(code);
    tablet.dial();
    ASSERT_TRUE(eventually(isFloating));
    typeInAssistant("Tab space");
    EXPECT_TRUE(eventually([&] { return tablet.view().picture && !isFloating(); }));

    program->signal(SIGINT);
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(Program, TheIconFindsALateTrayAndOpensThePopoverBesideIt) {
    mustRun("test-desktop stop tray");
    start();
    typeInAssistant("Return");
    mustRun("test-desktop start tray");

    Rect icon;
    const XWindow iconWindow = XWindow::await(trayIcon).value();
    ASSERT_TRUE(eventually([&] { return (icon = iconWindow.frame()).x > monitor.center().x; }));
    // Only a popover that has the focus can tell a click elsewhere, by losing it.
    const auto open = [&] {
        click(icon.center());
        const XWindow window = XWindow::await(popover).value();
        EXPECT_TRUE(eventually(
            [&] { return trimmed(shell("xdotool getwindowfocus").output) == window.id; }));
        return window.frame();
    };
    const auto closes = [&] { return eventually([&] { return !XWindow::find(popover); }); };

    const Rect frame = open();
    EXPECT_EQ(frame.width, 640);
    EXPECT_LE(frame.maxX(), monitor.maxX());
    EXPECT_GT(frame.maxX(), icon.x);
    EXPECT_NEAR(frame.y, icon.maxY() + 12, 4);
    mustRun("xdotool key Escape");
    ASSERT_TRUE(closes());

    for (const Point elsewhere : {monitor.center(), icon.center()}) {
        open();
        click(elsewhere);
        ASSERT_TRUE(closes());
    }

    // The monitor moves when another display comes to its left.
    constexpr int shift = 1024;
    const double iconX = icon.x;
    mustRun(
        "xrandr --addmode DUMMY1 1024x768 && xrandr --output DUMMY1 --mode 1024x768 --left-of "
        "DUMMY0");
    ASSERT_TRUE(
        eventually([&] { return (icon = XWindow::await(trayIcon)->frame()).x == iconX + shift; }));
    EXPECT_NEAR(open().x, frame.x + shift, 4);

    mustRun("xdotool key ctrl+q");
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(Program, AScreenReaderReachesThePopoverWhichStaysOpenAsTheScreensChange) {
    const ScreenReader reader;
    const TabletNetwork network;
    start();
    TestTablet tablet({.network = &network});
    tablet.pair(scanCode());
    tablet.dial();
    ASSERT_TRUE(eventually([&] { return tablet.view().shows({1280, 960}); }));
    typeInAssistant("Return");
    ASSERT_TRUE(eventually([&] { return !XWindow::find(assistant); }));

    const auto elements = [&] { return reader.elementsOf("Pavoline"); };
    const auto controls = [&] {
        std::vector<std::string> names;
        for (const auto& element : elements()) {
            if (element.role != "label" && element.role != "filler") names.push_back(element.name);
        }
        return names;
    };
    const auto isChecked = [&](const std::string& name) {
        return std::ranges::any_of(elements(), [&](const auto& element) {
            return element.name == name && element.isChecked;
        });
    };
    EXPECT_TRUE(eventually([&] {
        return std::ranges::any_of(elements(), [](const auto& element) {
            return element.name == "Pavoline" && element.description == "Connected";
        });
    }));

    click(XWindow::await(trayIcon)->frame().center());
    ASSERT_TRUE(eventually([&] { return controls().size() > 2; }));
    EXPECT_THAT(controls(),
                testing::ElementsAre(
                    "Setup Assistant & QR Code…", "Display Mode", "Extend", "Mirror", "iPad Edge",
                    "Left", "Right", "Below", "Target Display", "Mac Screen", "iPad Extended",
                    "Transport", "USB", "Wi-Fi", "Tailscale", "Preset", "ProMotion 120 Hz",
                    "Quality", "Auto", "Smooth", "Fast", "Balanced", "Quality", "Disconnect",
                    "Preferences & Advanced", "Arrange Displays…", "Quit"));

    // Mirroring takes the tablet's display away.
    ASSERT_TRUE(reader.activate("Pavoline", "Mirror"));
    ASSERT_TRUE(eventually([&] { return monitorCount() == 1 && isChecked("Mirror"); }));
    // A key comes after the news of the screens, so the popover has had that when it takes the key.
    mustRun("xdotool key Tab");
    EXPECT_TRUE(
        eventually([&] { return std::ranges::any_of(elements(), &AccessibleElement::isFocused); }));
    EXPECT_TRUE(XWindow::find(popover));

    program->signal(SIGTERM);
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(Program, SaysInOneLineThatThereIsNoDisplay) {
    const auto result = shell("env -u DISPLAY " PAVOLINE_PROGRAM " 2>&1");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "pavoline: cannot open the X display; is DISPLAY set?\n");
}

}  // namespace
}  // namespace pavo::test
