/*
 * Tests the setup assistant through its real window: clicks and keys go in, and the visible
 * labels, the window's geometry and flags, and the stored settings are checked. The fixture's
 * `assistant` opens the window when it is closed, so a test that asks whether it is open must look
 * with `isOpen` first. Time is the scheduler's, so delays are stepped through exactly. A second
 * fixture repeats the layout tests on a low screen at double scale, where the steps have to
 * scroll.
 */
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "tests/host/ui/interface_test.h"

namespace pavo::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Not;

class Assistant : public InterfaceTest {
protected:
    // Searches without opening, unlike `assistant`, which would make the answer true.
    static bool isOpen() { return findWindow("Pavoline Setup Assistant") != nullptr; }
    // Opens the window if it is closed, because it goes through `assistant`.
    bool isFloating() {
        return assistant().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    }
};

TEST_F(Assistant, KeepsItsTabWhenClosedButStartsAfreshAfterDone) {
    settings.setHasCompletedOnboarding(false);
    launch();
    // With onboarding unfinished the assistant appears by itself, but only after a delay, so it is
    // absent right after the launch.
    EXPECT_FALSE(isOpen());
    wait(600ms);
    ASSERT_TRUE(isOpen());

    click(assistant(), "Headless Mac");
    // Closing is not finishing: the setting stays false and the tab survives. Return then acts as
    // Done, which records completion and resets the tab.
    assistant().close();
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    EXPECT_THAT(&assistant(), Shows("Headless Mac mini Setup"));

    // Key events need an active window, and activation can lag behind the opening.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&assistant()));
    QTest::keyClick(assistant().windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(settings.hasCompletedOnboarding());
    EXPECT_THAT(&assistant(),
                AllOf(Shows("Direct USB-C Cable"), Not(Shows("Headless Mac mini Setup"))));
}

TEST_F(Assistant, FloatsWithARequestUntilItIsAnswered) {
    launch();
    EXPECT_FALSE(isFloating());
    knock();
    app->reopen();
    EXPECT_TRUE(isFloating());
    EXPECT_THAT(&assistant(),
                AllOf(Shows("Connection Request: Ada's iPad"),
                      Shows("iPad (192.168.1.77:51234) wants to connect as a display.")));

    click(assistant(), "Allow & Trust");
    wait(500ms);
    // Asked before `isFloating`, which would reopen a window that the approval had wrongly closed.
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(isFloating());
    EXPECT_THAT(&assistant(), AllOf(Not(Shows("Reject")), Shows("Connected to Ada's iPad"),
                                    Shows("Wi-Fi · 0 FPS · 0 ms")));
}

TEST_F(Assistant, SaysHowToGrantWhatIsMissingAndIsReadyOnceBothAreGranted) {
    const std::string advice = "Log in to an X11 session.";
    machine.permissions.accessibility = false;
    machine.systemSettings.advice = advice;
    launch();
    // One permission is still granted, hence "Granted" without "Ready". The advice stays hidden
    // until the settings have been asked for.
    EXPECT_THAT(&assistant(), AllOf(Shows("Granted"), Not(Shows("Ready")), Not(Shows(advice))));
    click(assistant(), "Open Settings");
    EXPECT_THAT(machine.systemSettings.opened, ElementsAre(SettingsPane::accessibility));
    EXPECT_THAT(&assistant(), Shows(advice));

    // Only a field of the fake changes and nobody is notified, so the assistant has to look again
    // by itself within the 1.5 seconds.
    machine.permissions.accessibility = true;
    wait(1500ms);
    EXPECT_THAT(&assistant(),
                AllOf(Shows("Ready"), Not(Shows("Open Settings")), Not(Shows(advice))));
}

// A link, a device and an address each suffice alone. The link and the device are taken away again
// before the next is tried, so that each "ready" has a single cause.
TEST_F(Assistant, CallsTheCableReadyOnlyWhenThereIsOne) {
    const auto isReady = Shows("USB cable connected and ready");
    const auto isNotReady =
        AllOf(Not(isReady), Shows("Connect a USB-C cable between your Mac and iPad"));
    launch();
    EXPECT_THAT(&assistant(), isNotReady);

    connect(helloOf("Ada's iPad"), PavoTransportType::usb);
    EXPECT_THAT(&assistant(), isReady) << "with a link";
    controller->disconnect(true);
    EXPECT_THAT(&assistant(), isNotReady);

    plugInTablet();
    EXPECT_THAT(&assistant(), isReady) << "with a device";
    // 1 is the id of the device that `plugInTablet` attaches with default values.
    usbmuxd.detach(1);
    ASSERT_TRUE(settleUntil([&] { return state().usbDevices.empty(); }));
    EXPECT_THAT(&assistant(), isNotReady);

    machine.networkInterfaces.set({FakeNetworkInterfaces::usb("169.254.3.4")});
    wait(10s);
    EXPECT_THAT(&assistant(), isReady) << "with an address";
}

TEST_F(Assistant, SharesTheAutoTrustSettingWithThePopover) {
    launch();
    click(assistant(), "Auto-Trust USB Connections");
    EXPECT_FALSE(settings.autoTrustUSB());

    // The popover's switch can be clicked only once its section is unfolded, since `control` finds
    // visible buttons only. The second click turns the setting on again, and the assistant has to
    // follow.
    click(popover(), "Preferences & Advanced");
    click(popover(), "Auto-Trust USB Connections");
    EXPECT_TRUE(control(assistant(), "Auto-Trust USB Connections").isChecked());
}

TEST_F(Assistant, BringsTheCodeIntoViewAndCopiesThePlatformsHeadlessCommand) {
    launch();
    click(assistant(), "Wireless / QR");
    EXPECT_THAT(&assistant(), Shows("Wi-Fi IP: 192.168.1.24"));
    // The picture is taken of the window as it stands, so the code can be read only when it has
    // scrolled into view. Until then the scan yields no matching payload and is repeated.
    EXPECT_TRUE(settleUntil([&] {
        return PavoPairingPayload::fromJSONString(scan(assistant())) ==
               controller->pairingPayload();
    }));

    click(assistant(), "Headless Mac");
    EXPECT_THAT(&assistant(), Shows("3. Let the machine start straight to the desktop."));
    click(assistant(), "Copy Headless Power Command");
    EXPECT_EQ(QApplication::clipboard()->text(), "keep-awake --forever");
    // The two waits pin the moment at which the label returns: still there after 2499 ms, gone at
    // 2500.
    wait(2499ms);
    EXPECT_THAT(&assistant(), Shows("Copied to Clipboard"));
    wait(1ms);
    EXPECT_THAT(&assistant(), Shows("Copy Headless Power Command"));
}

TEST_F(Assistant, IsCentredWhenFirstShownAndThenStaysWhereItWasPut) {
    launch();
    QWidget& window = assistant();
    const QRect area = window.screen()->availableGeometry();
    // One point of tolerance, because the centre of a rectangle with an even side is rounded to
    // whole coordinates.
    EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 1);

    const QPoint corner = area.topLeft() + QPoint(10, 5);
    window.move(corner);
    app->reopen();
    settle();
    EXPECT_EQ(window.pos(), corner) << "brought forward";
    // Qt knows of no frame around a hidden window, as of none under a window manager that draws
    // none.
    window.close();
    app->reopen();
    // A turn for the first painting, which learns of the frame, and one for what that asks.
    settle();
    settle();
    EXPECT_EQ(window.pos(), corner) << "closed and opened again";
}

/// What a panel and a title bar leave of a screen of 1920×1080 pixels at 192 dpi.
class ShortScreen : public InterfaceTest {
protected:
    // At a scale of 2, the 1920×980 pixels are 960×490 points to the widgets.
    ShortScreen() : InterfaceTest({1920, 980}, 2) {}
};

TEST_F(ShortScreen, TheAssistantStaysWithinItAndScrollsItsSteps) {
    // Unfinished onboarding together with a waiting request puts both the request's buttons and
    // the footer to the test in the same low window.
    settings.setHasCompletedOnboarding(false);
    launch();
    knock();
    QWidget& window = assistant();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.height();
    const auto* steps = window.findChild<QScrollArea*>();
    // A maximum above zero means that the steps are taller than their viewport.
    EXPECT_GT(steps->verticalScrollBar()->maximum(), 0);
    for (const char* name : {"Allow & Trust", "Done"}) {
        const QWidget& button = control(window, name);
        // The button's corner is translated into the window's coordinates, since its own geometry
        // is relative to its parent.
        EXPECT_TRUE(window.rect().contains(QRect(button.mapTo(&window, QPoint()), button.size())))
            << name;
    }

    click(window, "Done");
    EXPECT_TRUE(settings.hasCompletedOnboarding());
}

TEST_F(ShortScreen, TheCodeTabShowsItsHeadingAndAWholeCode) {
    launch();
    QWidget& window = assistant();
    click(window, "Wireless / QR");
    EXPECT_TRUE(settleUntil([&] {
        return PavoPairingPayload::fromJSONString(scan(window)) == controller->pairingPayload();
    }));
    auto* steps = window.findChild<QScrollArea*>();
    const auto labels = window.findChildren<QLabel*>();
    const auto heading = std::ranges::find(labels, "2. Connect Your iPad", &QLabel::text);
    ASSERT_NE(heading, labels.end());
    // A negative value would mean that scrolling to the code had pushed the heading above the
    // viewport's upper edge.
    EXPECT_GE((*heading)->mapTo(steps->viewport(), QPoint()).y(), 0);
}

TEST_F(ShortScreen, TheKeyboardScrollsTheStepsToTheControlThatItReachesFromOutside) {
    launch();
    knock();
    QWidget& window = assistant();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* steps = window.findChild<QScrollArea*>();
    const auto isFocusInView = [&] {
        const QWidget* focused = window.focusWidget();
        // The margins are left, top, right and bottom, so five points are added above and below to
        // leave room for the focus ring.
        const QRect ring = QRect(focused->mapTo(steps->viewport(), QPoint()), focused->size()) +
                           QMargins(0, 5, 0, 5);
        return steps->isAncestorOf(focused) && steps->viewport()->rect().contains(ring);
    };
    // Focus is set directly on the starting control, and only the Tab that follows is under test.
    // Shift reverses its direction.
    const auto press = [&](const char* from, Qt::KeyboardModifiers modifiers) {
        control(window, from).setFocus();
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab, modifiers);
        settle();
    };

    press("Done", Qt::ShiftModifier);
    EXPECT_TRUE(isFocusInView()) << "backwards from the footer";
    // Starts from the scroll position that the first press left behind, and enters the steps from
    // the other end.
    press("Reject", Qt::NoModifier);
    EXPECT_TRUE(isFocusInView()) << "onwards from the request";
}

}  // namespace
}  // namespace pavo::test
