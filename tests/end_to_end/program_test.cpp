// The real program, seen and worked from outside as its user would.

#include <algorithm>
#include <csignal>
#include <mutex>
#include <span>
#include <sstream>
#include <string_view>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "platform/linux/x11/ewmh.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/text.h"
#include "tests/support/host_program.h"
#include "tests/support/screen_reader.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/test_tablet.h"

namespace pavo::test {
namespace {

constexpr Rect monitor{0, 0, 2560, 1600};

/// Picks windows out by their title, or by the class that their program gave them.
struct WindowQuery {
    /// Qt leaves WM_NAME empty for the tray icon alone, whose other title is the program's: so the
    /// icon is the untitled window of its class, and the others go by WM_NAME.
    enum Field { title, untitledOfClass };
    Field field;
    std::string value;

    bool matches(const XConnection& x, xcb_window_t window) const {
        if (field == untitledOfClass) {
            // The instance's name, then the class's, each ended by a zero.
            const std::string names = x.property(window, XCB_ATOM_WM_CLASS);
            const std::size_t end = names.find('\0');
            return end != std::string::npos &&
                   std::string_view(names).substr(end + 1) == value + '\0' &&
                   x.property(window, XCB_ATOM_WM_NAME).empty();
        }
        return x.property(window, XCB_ATOM_WM_NAME) == value;
    }
};

/// The first window below `parent`, in the order of the tree, that is on screen and that `query`
/// picks. A window that goes while the tree is walked is simply not there: a search by `xdotool`
/// would end on the error, as if it had found nothing.
std::optional<xcb_window_t> findBelow(const XConnection& x, xcb_window_t parent,
                                      const WindowQuery& query) {
    const auto tree = x.ask(xcb_query_tree, xcb_query_tree_reply, parent);
    if (!tree) return std::nullopt;
    const std::span children(xcb_query_tree_children(tree.get()),
                             static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
    for (const xcb_window_t child : children) {
        const auto attributes =
            x.ask(xcb_get_window_attributes, xcb_get_window_attributes_reply, child);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (query.matches(x, child)) return child;
        if (const auto found = findBelow(x, child, query)) return found;
    }
    return std::nullopt;
}

struct XWindow {
    std::string id;

    static std::optional<XWindow> find(const WindowQuery& query) {
        const XConnection x;
        const auto window = findBelow(x, x.root(), query);
        return window ? std::optional(XWindow{std::to_string(*window)}) : std::nullopt;
    }

    static std::optional<XWindow> await(const WindowQuery& query) {
        std::optional<XWindow> found;
        EXPECT_TRUE(eventually([&] { return (found = find(query)).has_value(); })) << query.value;
        return found;
    }

    Rect frame() const {
        Rect frame;
        const auto numbers =
            mustRun("xwininfo -id " + id + " | awk '/Absolute|Width|Height/ {print $NF}'");
        std::istringstream(numbers) >> frame.x >> frame.y >> frame.width >> frame.height;
        return frame;
    }

    /// With the window manager's frame around it.
    Rect outerFrame() const {
        const Rect inner = frame();
        double left = 0, right = 0, top = 0, bottom = 0;
        std::istringstream(mustRun("xprop -id " + id + " _NET_FRAME_EXTENTS | tr -dc '0-9 '")) >>
            left >> right >> top >> bottom;
        return {inner.x - left, inner.y - top, inner.width + left + right,
                inner.height + top + bottom};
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

bool isWithin(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

int monitorCount() {
    return std::stoi(mustRun("xrandr --listactivemonitors | cut -d' ' -f2"));
}

/// Reads the state of each window at once as it joins the list of clients, as a task bar does.
class TaskBar {
public:
    TaskBar() : known_(readHint(x_, x_.root(), "_NET_CLIENT_LIST")) {
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        EXPECT_TRUE(x_.succeeded(
            xcb_change_window_attributes_checked(x_.get(), x_.root(), XCB_CW_EVENT_MASK, &events)));
        events_.emplace(x_, "task bar", [this](const xcb_generic_event_t& event) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (eventType(event) == XCB_PROPERTY_NOTIFY &&
                change.atom == x_.atom("_NET_CLIENT_LIST")) {
                takeNewClients();
            }
        });
    }

    /// The titles of the windows that it has shown a button for.
    std::vector<std::string> buttons() const {
        const std::scoped_lock lock(mutex_);
        return buttons_;
    }

private:
    void takeNewClients() {
        const std::vector<std::uint32_t> clients = readHint(x_, x_.root(), "_NET_CLIENT_LIST");
        for (const xcb_window_t window : clients) {
            if (std::ranges::count(known_, window) != 0) continue;
            if (std::ranges::count(readHint(x_, window, "_NET_WM_STATE"),
                                   x_.atom("_NET_WM_STATE_SKIP_TASKBAR")) == 0) {
                const std::scoped_lock lock(mutex_);
                buttons_.push_back(x_.property(window, XCB_ATOM_WM_NAME));
            }
        }
        known_ = clients;
    }

    const XConnection x_;
    std::vector<std::uint32_t> known_;
    mutable std::mutex mutex_;
    std::vector<std::string> buttons_;
    std::optional<XEventThread> events_;
};

class Program : public testing::Test {
protected:
    const WindowQuery assistant{WindowQuery::title, "Pavoline Setup Assistant"};
    const WindowQuery trayIcon{WindowQuery::untitledOfClass, "Pavoline"};
    const WindowQuery popover{WindowQuery::title, "Pavoline"};

    void start() { program.emplace(PAVOLINE_PROGRAM); }

    /// Waits until the assistant takes keys.
    XWindow focusedAssistant() {
        const XWindow window = XWindow::await(assistant).value();
        EXPECT_TRUE(eventually(
            [&] { return trimmed(shell("xdotool getwindowfocus").output) == window.id; }));
        return window;
    }

    void typeInAssistant(const std::string& keys) {
        focusedAssistant();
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
    ASSERT_TRUE(eventually([&] { return !XWindow::find(assistant); }));
    mustRun("test-desktop start tray");

    Rect icon;
    ASSERT_TRUE(eventually([&] {
        const auto iconWindow = XWindow::find(trayIcon);
        return iconWindow && (icon = iconWindow->frame()).x > monitor.center().x;
    }));
    const TaskBar taskBar;
    // Nor is it a task of the pagers. Only a popover that has the focus can tell a click elsewhere,
    // by losing it.
    const auto open = [&] {
        click(icon.center());
        const XWindow window = XWindow::await(popover).value();
        EXPECT_TRUE(window.has("_NET_WM_STATE", "SKIP_PAGER"));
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

    // The monitor moves when another display comes to its left. The tray would restart at once
    // on its own, and Qt, taking the old tray's end and the new one's start together, can dock
    // the icon twice: a click between the two is lost. So the tray is away for the change, until
    // the program has seen it go.
    constexpr int shift = 1024;
    const double iconX = icon.x;
    mustRun("test-desktop stop tray");
    ASSERT_TRUE(eventually([&] { return !XWindow::find(trayIcon); }));
    mustRun(
        "xrandr --addmode DUMMY1 1024x768 && xrandr --output DUMMY1 --mode 1024x768 --left-of "
        "DUMMY0");
    mustRun("test-desktop start tray");
    ASSERT_TRUE(
        eventually([&] { return (icon = XWindow::await(trayIcon)->frame()).x == iconX + shift; }));
    EXPECT_NEAR(open().x, frame.x + shift, 4);
    // No task bar listed it, even for a moment, any of the times that it opened.
    EXPECT_THAT(taskBar.buttons(), testing::Not(testing::Contains("Pavoline")));

    mustRun("xdotool key ctrl+q");
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(Program, ThePopoverStaysBesideTheIconAsTheScreensChange) {
    const ScreenReader reader;
    start();
    typeInAssistant("Return");
    ASSERT_TRUE(eventually([&] { return !XWindow::find(assistant); }));
    // Once the tray has put it in its place, in the monitor's top right corner.
    Rect icon, frame;
    ASSERT_TRUE(eventually([&] {
        const auto iconWindow = XWindow::find(trayIcon);
        return iconWindow && (icon = iconWindow->frame()).x > monitor.center().x;
    }));
    click(icon.center());
    const XWindow window = XWindow::await(popover).value();
    const auto isBesideIcon = [&] {
        const auto iconWindow = XWindow::find(trayIcon);
        if (!iconWindow) return false;
        icon = iconWindow->frame();
        frame = window.frame();
        return std::abs(frame.y - (icon.maxY() + 12)) <= 4 && frame.x < icon.maxX() &&
               frame.maxX() > icon.x;
    };
    ASSERT_TRUE(eventually(isBesideIcon));
    const double closedHeight = frame.height;
    // The tray would start again by itself, and Qt can then dock the icon twice, as the test of a
    // late tray tells. So the tray is away while the monitors change.
    const auto changeMonitors = [&](const std::string& change) {
        mustRun("test-desktop stop tray");
        ASSERT_TRUE(eventually([&] { return !XWindow::find(trayIcon); }));
        mustRun(change);
        mustRun("test-desktop start tray");
    };

    constexpr int displayWidth = 1024;
    changeMonitors(
        "xrandr --addmode DUMMY1 1024x768 && xrandr --output DUMMY1 --mode 1024x768 --left-of "
        "DUMMY0");
    EXPECT_TRUE(eventually([&] { return isBesideIcon() && icon.x > displayWidth; }))
        << frame.x << "," << frame.y;

    ASSERT_TRUE(reader.activate("Pavoline", "Preferences & Advanced"));
    EXPECT_TRUE(eventually([&] { return isBesideIcon() && frame.height > closedHeight; }))
        << frame.x << "," << frame.y << " " << frame.height;

    changeMonitors("xrandr --output DUMMY1 --off");
    EXPECT_TRUE(eventually([&] { return isBesideIcon() && isWithin(frame, monitor); }))
        << frame.x << "," << frame.y;
}

TEST_F(Program, TheAssistantFitsAShortScreenAboveItsPanelFrameAndAll) {
    mustRun("xrandr --output DUMMY0 --mode 1920x1080");
    mustRun("test-desktop stop tray");
    const std::string panelSettings = folder.path() / "tint2rc";
    writeFile(panelSettings,
              "panel_items = S\npanel_size = 100% 64\npanel_position = bottom center "
              "horizontal\nstrut_policy = follow_size\n");
    const BackgroundProcess panel("tint2 -c " + panelSettings);
    ASSERT_TRUE(eventually([] { return workArea().height < 1080; }));

    start();
    const XWindow window = XWindow::await(assistant).value();
    Rect frame;
    EXPECT_TRUE(eventually([&] { return isWithin(frame = window.outerFrame(), workArea()); }))
        << frame.x << "," << frame.y << " " << frame.width << "×" << frame.height;

    // "Done" is at the far end of the footer, 24 points from the side and 12 from the bottom.
    const Rect client = window.frame();
    click({client.maxX() - 2 * (24 + 20), client.maxY() - 2 * (12 + 10)});
    EXPECT_TRUE(eventually([&] { return !XWindow::find(assistant); }));
}

TEST_F(Program, TheAssistantComesToRestOnItsMonitorWhenADisplayComesToItsLeft) {
    // With points of two pixels, Qt's coordinates leave a gap between the two screens, and for a
    // moment the work area is still the monitor's alone: the assistant, now over the new display,
    // is told of its screens late and from both sides.
    mustRun("xrandr --output DUMMY0 --mode 1920x1080");
    start();
    const XWindow window = focusedAssistant();
    mustRun(
        "xrandr --newmode 2388x1668 100 2388 2400 2410 2420 1668 1670 1672 1674 && xrandr "
        "--addmode DUMMY1 2388x1668 && xrandr --output DUMMY1 --mode 2388x1668 --left-of DUMMY0");
    const Rect movedMonitor{2388, 0, 1920, 1080};
    EXPECT_TRUE(eventually([&] { return isWithin(window.outerFrame(), movedMonitor); }));

    // A window that never rests leaves the rest of the program no turn.
    program->signal(SIGTERM);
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
