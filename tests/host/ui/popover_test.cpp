/*
 * Drives the popover of a launched host against a faked machine and checks what it shows, what it
 * changes in the controller's state and which dials, requests and settings panes follow. A test
 * prepares the machine, calls launch, brings in a tablet through connect or knock, then acts by
 * click, activate or key and reads state() or the visible texts. popover() opens the window if it
 * is closed, so a test that must learn whether it is open asks findWindow instead. The placement
 * test at the end needs no host and checks plain geometry.
 */
#include <limits>

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "host/ui/popover/placement.h"
#include "shared/protocol/json_record.h"
#include "tests/host/ui/interface_test.h"

namespace pavo::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Not;
using testing::Pair;

using Popover = InterfaceTest;

constexpr auto tailnet = R"({"Peer": {
    "a": {"OS": "iOS", "DNSName": "away.ts.net.", "TailscaleIPs": ["100.64.0.8"], "Online": false},
    "b": {"OS": "iOS", "DNSName": "near.ts.net.", "TailscaleIPs": ["100.64.0.7"], "Online": true}}})";

// The port differs from the one a cabled tablet is dialled at, so a dial that took its port from
// the wrong source shows up in the endpoint.
BonjourResult nearby(const std::string& name, const std::string& address = "192.168.1.77") {
    return {name, {address, 9339}, {{"kind", "iPad"}}};
}

TEST_F(Popover, ShowsAnIdleHostAndNothingThatNeedsATablet) {
    launch();
    // ElementsAre compares the whole list in order, so a text that is added, dropped or moved in
    // the idle popover fails here, even if nothing else depends on it.
    EXPECT_THAT(
        textsOf(popover()),
        ElementsAre("Pavoline", "Idle", "Ready for connection (Wi-Fi, USB, Tailscale)", "Display",
                    "Extend", "Mirror", "Left", "Right", "Below", "This Mac", "Show QR", "Wi-Fi",
                    "192.168.1.24", "Preferences & Advanced", "Arrange Displays…", "Quit"));
    EXPECT_EQ(popover().width(), 320);

    click(popover(), "Arrange Displays…");
    EXPECT_THAT(machine.systemSettings.opened, ElementsAre(SettingsPane::displays));
    // This name is not among the visible texts listed above, yet the control has to be reachable
    // by it.
    click(popover(), "Setup Assistant & QR Code…");
    EXPECT_NE(findWindow("Pavoline Setup Assistant"), nullptr);
}

TEST_F(Popover, OffersWhatTheModeAndTheMonitorAllow) {
    launch();
    // An empty device name must not leave a gap in the title, which falls back to "iPad".
    connect(helloOf(""));
    EXPECT_THAT(&popover(),
                AllOf(Shows("iPad · Wi-Fi"), Shows("Below"), Shows("iPad Extended"), Shows("Route"),
                      Shows("Default (Retina @2x) (640×480)"), Not(Shows("This Mac"))));

    click(popover(), "Mirror");
    EXPECT_EQ(state().displayMode, PavoScreenMode::mirror);
    EXPECT_THAT(&popover(), AllOf(Not(Shows("Below")), Not(Shows("iPad Extended")),
                                  Not(Shows("Resolution")), Shows("Image Quality")));

    // Mirror mode is still chosen when the last monitor goes. The headless layout takes precedence
    // over it: the resolution, hidden while mirroring, is back, and the choice of modes is gone
    // because there is nothing to mirror or to stand beside.
    machine.displays.unplug();
    wait(2s);
    EXPECT_THAT(&popover(), AllOf(Shows("Headless Main Display"), Shows("Resolution"),
                                  Not(Shows("Mirror")), Not(Shows("Below"))));

    click(popover(), "Disconnect");
    // The state records that the user ended the connection, which sets this case apart from a
    // tablet that dropped out.
    EXPECT_TRUE(state().userDisconnectedManually);
    EXPECT_THAT(&popover(), AllOf(Shows("Headless · Idle"), Shows("This Mac"), Not(Shows("FPS"))));
}

TEST_F(Popover, AScreenReaderWorksEveryKindOfControl) {
    launch();
    auto hello = helloOf("Ada's iPad");
    // The tablet starts with ProMotion on, so activating its switch below has to turn it off. Had
    // it started off, the EXPECT_FALSE on isProMotion could pass without the switch doing
    // anything.
    hello.isProMotion = true;
    const auto tablet = connect(hello);

    for (const char* name : {"Below", "Fast", "Mac Screen", "ProMotion 120 Hz"}) {
        activate(control(popover(), name));
        wait(1s);
    }
    EXPECT_EQ(state().displayPosition, PavoScreenPosition::bottom);
    EXPECT_EQ(state().currentQuality, StreamQuality::fast);
    EXPECT_EQ(state().selectedDisplayIndex, mainDisplayIndex);
    EXPECT_FALSE(state().isProMotion);
    EXPECT_THAT(&popover(), Shows("Lowest latency & bandwidth (up to 18 Mbps)"));

    auto* presets = popover().findChild<QComboBox*>();
    presets->showPopup();
    // The key goes to the list's own window. Escape may close the list alone; the popover, which
    // also closes on Escape, has to stay, and the box's visibility proves that it did.
    QTest::keyClick(presets->view()->window()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(presets->view()->isVisible());
    EXPECT_TRUE(presets->isVisible());
    // With its list closed, a combo box steps through its entries on the arrow keys, so one press
    // has to reach the controller as a new preset.
    QTest::keyClick(presets, Qt::Key_Down);
    EXPECT_EQ(state().currentPreset, DisplayPreset::moreSpace);

    activate(control(popover(), "Disconnect"));
    EXPECT_TRUE(settleUntil([&] { return tablet->isClosed(); }));
}

TEST_F(Popover, ControlsShowTheControllersStateAndNotTheUsersWish) {
    launch();
    const auto tablet = connect();

    // A checkable Qt button flips itself when it is clicked. The controller takes up neither wish
    // here, so the checks below hold only if the popover sets its buttons back to the state.
    click(popover(), "Tailscale");
    click(popover(), "ProMotion 120 Hz");
    EXPECT_TRUE(control(popover(), "Wi-Fi").isChecked());
    EXPECT_FALSE(control(popover(), "Tailscale").isChecked());
    EXPECT_FALSE(control(popover(), "ProMotion 120 Hz").isChecked());

    // The same buttons do follow a change that the tablet reports. It arrives through the
    // connection, hence the wait until it has settled.
    tablet->feed(PavoQualityChange{"smooth"});
    EXPECT_TRUE(settleUntil([&] { return control(popover(), "Smooth").isChecked(); }));

    // No segment stands for a VPN.
    controller->disconnect();
    connect(helloOf("Ada's iPad"), PavoTransportType::vpn);
    EXPECT_THAT(&popover(), Shows("Ada's iPad · VPN"));
    for (const char* name : {"USB", "Wi-Fi", "Tailscale"})
        EXPECT_FALSE(control(popover(), name).isChecked()) << name;
}

TEST_F(Popover, StatisticsChangeTheirLabelsAndLeaveTheFocus) {
    launch();
    const auto tablet = connect();
    QAbstractButton& focused = control(popover(), "Auto");
    focused.setFocus();
    // Keeps the pointers of all child widgets. Finding the same list afterwards shows that new
    // figures are written into existing labels; a popover that rebuilt its rows would yield other
    // pointers and lose the focus set above.
    const auto widgets = popover().findChildren<QWidget*>();
    // A dash stands in for the figures until the first statistics arrive.
    EXPECT_THAT(&popover(), Shows("–"));

    const auto stats =
        *json::encode(PavoStatsEvent{.fps = 58, .mbps = 12.34, .transport = "Wi-Fi"});
    tablet->feed(
        PavoPacket{.type = PavoPacketType::stats, .payload = Bytes(stats.begin(), stats.end())});
    EXPECT_THAT(&popover(), AllOf(Shows("58"), Shows("12.3")));
    EXPECT_EQ(popover().findChildren<QWidget*>(), widgets);
    EXPECT_EQ(popover().focusWidget(), &focused);
}

TEST_F(Popover, StatisticsBeyondWhatFitsSayOnlyThatTheyAreMore) {
    launch();
    const auto tablet = connect();
    const int width = popover().width();
    const auto feed = [&](std::int64_t fps, double mbps) {
        const auto stats =
            *json::encode(PavoStatsEvent{.fps = fps, .mbps = mbps, .transport = "USB"});
        tablet->feed(PavoPacket{.type = PavoPacketType::stats,
                                .payload = Bytes(stats.begin(), stats.end())});
        settle();
    };

    // The last values that are written out: 999 has three digits, and 9999.94 rounds to 9999.9
    // with one decimal. From 1000 and 9999.95 on, where rounding reaches 10000.0, the labels
    // switch to the capped form.
    feed(999, 9999.94);
    EXPECT_THAT(&popover(), AllOf(Shows("999"), Shows("9999.9")));
    feed(1000, 9999.95);
    EXPECT_THAT(&popover(), AllOf(Shows("999+"), Shows("9999+")));
    // At the far end, 1e308 written out would take over three hundred digits. The cap has to come
    // before the formatting, or the label would widen the popover, whose width is compared below.
    feed(std::numeric_limits<std::int64_t>::max(), 1e308);
    EXPECT_THAT(&popover(), AllOf(Shows("999+"), Shows("9999+")));
    EXPECT_EQ(popover().width(), width);
    // The assistant caps its figures too. Its route is that of the connection, not the "USB" named
    // in the statistics, and a latency that was not reported reads as 0.
    EXPECT_THAT(&assistant(), Shows("Wi-Fi · 999+ FPS · 0 ms"));
}

TEST_F(Popover, LeavesTheTaskListsBeforeItIsShownAndAsksForTheFocusOnceItIsEachTime) {
    launch();
    popover();
    // A click on the icon of an open popover closes it, so the next popover() is a second opening
    // and must repeat both requests.
    app->trayIcon().activated(QSystemTrayIcon::Trigger);
    ASSERT_EQ(findWindow("Pavoline"), nullptr);
    popover();
    EXPECT_TRUE(popover().isActiveWindow());
    // The flag follows whether the window was on screen at the time: false for leaving the task
    // lists, which has to come first so that no entry flashes up, and true for the focus, which an
    // unmapped window cannot take. The popover() call on the open window adds no requests.
    EXPECT_THAT(workspaces.requests,
                ElementsAre(Pair("out of the task lists", false), Pair("focus", true),
                            Pair("out of the task lists", false), Pair("focus", true)));
}

TEST_F(Popover, AnswersARequestAndTheTrayIconFollows) {
    launch();
    EXPECT_EQ(app->trayIcon().toolTip(), "Pavoline — Idle");

    // Kept so that the rejection can be checked at the tablet's end as well: its connection has to
    // be closed, not just the card removed.
    const auto stranger = knock();
    EXPECT_EQ(app->trayIcon().toolTip(), "Pavoline — Approval Required");
    EXPECT_THAT(&popover(), AllOf(Shows("Ada's iPad · 192.168.1.77:51234"), Shows("This Mac")));
    click(popover(), "Reject");
    wait(1s);
    EXPECT_TRUE(stranger->isClosed());
    EXPECT_THAT(&popover(), Not(Shows("Connection Request")));

    // A rejected tablet may ask again, and gets a fresh request instead of a silent refusal.
    knock();
    click(popover(), "Allow & Trust");
    wait(1s);
    EXPECT_EQ(app->trayIcon().toolTip(), "Pavoline — Connected");
}

TEST_F(Popover, ComesBackLaidOutForWhatChangedWhileItWasClosed) {
    machine.programs.setOutput(tailnet);
    launch();
    // All of the column shows, or it scrolls through the rest; it is never pressed together.
    const auto isLaidOut = [&] {
        // The content must have its full preferred height. A scroll bar's maximum does not go
        // below 0, so the second condition also forbids a column taller than its content: with 900
        // of content and a column of 600 the maximum is 300, while 500 of content needs a column
        // of exactly 500 and a maximum of 0.
        const auto* column = popover().findChild<QScrollArea*>();
        const int content = column->widget()->sizeHint().height();
        return column->widget()->height() == content &&
               column->verticalScrollBar()->maximum() == content - column->height();
    };
    ASSERT_TRUE(isLaidOut());

    // These run in order and build on each other: the second rejects the request that the first
    // one raised, and the last one knocks when the device lists have already made the column
    // longer.
    const std::function<void()> changes[] = {
        [&] { knock(); }, [&] { controller->rejectPendingAuth(); },
        [&] {
            plugInTablet();
            machine.bonjour.announce({nearby("Kitchen iPad")});
            // Both peers count, the offline one included. The test waits for them here so that the
            // popover is opened with the full list and not with half of it.
            ASSERT_TRUE(settleUntil([&] { return state().tailscalePeers.size() == 2; }));
        },
        [&] { knock(); }};
    for (const auto& change : changes) {
        // popover() opens the window if need be and Escape closes it, so the change meets a closed
        // popover; isLaidOut then opens it again and measures at once, without letting events
        // settle first.
        QTest::keyClick(&popover(), Qt::Key_Escape);
        change();
        EXPECT_TRUE(isLaidOut());
    }
}

TEST_F(Popover, ClosesOnEscapeOnTheTrayIconAndWhenTheFocusGoesElsewhere) {
    launch();
    // Asks findWindow because popover() would open the very window whose absence is being checked.
    const auto isOpen = [] { return findWindow("Pavoline") != nullptr; };
    QTest::keyClick(&popover(), Qt::Key_Escape);
    EXPECT_FALSE(isOpen());

    popover();
    app->trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(isOpen());

    popover().activateWindow();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Losing the focus reaches the popover as an event, which has to be handled before the window
    // can be expected to be gone.
    settle();
    EXPECT_FALSE(isOpen());
}

TEST_F(Popover, OpensFromATrayThatOffersOnlyTheIconsMenu) {
    launch();
    app->trayIcon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(findWindow("Pavoline"), nullptr);
    // Relies on the entry that opens the popover being the first of the menu. An entry put before
    // it would be triggered instead.
    app->trayIcon().contextMenu()->actions().constFirst()->trigger();
    EXPECT_NE(findWindow("Pavoline"), nullptr);
}

TEST_F(Popover, AsksForMissingPermissionsUntilItIsOpenedWithBoth) {
    machine.permissions.screenCapture = false;
    launch();
    EXPECT_THAT(&popover(), AllOf(Shows("Stream virtual display"), Shows("Granted"),
                                  Not(Shows("Touch & Apple Pencil"))));
    click(popover(), "Grant");
    EXPECT_THAT(machine.systemSettings.opened, ElementsAre(SettingsPane::screenCapture));

    // Closing comes before the permission is granted, so that the next popover() is an opening
    // with both permissions, the moment at which the section has to disappear.
    QTest::keyClick(&popover(), Qt::Key_Escape);
    machine.permissions.screenCapture = true;
    EXPECT_THAT(&popover(), Not(Shows("System Permissions")));
}

TEST_F(Popover, StaysToSayWhatServesWhereTheDesktopHasNoPane) {
    machine.permissions.screenCapture = false;
    machine.systemSettings.advice = "Log in to an X11 session.";
    launch();
    click(popover(), "Grant");
    EXPECT_THAT(&popover(), Shows("Log in to an X11 session."));

    machine.systemSettings.advice = "Install arandr.";
    click(popover(), "Arrange Displays…");
    // Looks the window up without popover(), which would reopen it and hide a popover that had
    // wrongly closed. Without advice the same click may close it, as the desktop's pane takes
    // over.
    ASSERT_NE(findWindow("Pavoline"), nullptr);
    EXPECT_THAT(&popover(), Shows("Install arandr."));
    // The pane is asked for each time, even though the answer is advice.
    EXPECT_THAT(machine.systemSettings.opened,
                ElementsAre(SettingsPane::screenCapture, SettingsPane::displays));
}

TEST_F(Popover, ListsTabletsWithinReachAndDialsThem) {
    machine.programs.setOutput(tailnet);
    launch();
    plugInTablet();
    machine.bonjour.announce({nearby("Kitchen iPad")});
    ASSERT_TRUE(settleUntil([&] { return state().tailscalePeers.size() == 2; }));
    EXPECT_THAT(&popover(), AllOf(Shows("USB"), Shows("Kitchen iPad"), Shows("100.64.0.8")));

    // The order of the rows from nearest to farthest: the cabled tablet, dialled at this machine's
    // own loopback address, then the one announced on the local network, then the online Tailscale
    // peer.
    const std::vector<Endpoint> expected{{"127.0.0.1", FakeStreamSockets::defaultPort},
                                         {"192.168.1.77", 9339},
                                         {"100.64.0.7", 9339}};
    for (int row = 0; row < 3; ++row) {
        // The last argument picks among the buttons of the same name, counted from 0. Rows stay
        // where they are while a dial is under way, so each press starts a new one and back() is
        // the one just made.
        click(popover(), "Connect", row);
        ASSERT_FALSE(machine.network.dials.empty());
        EXPECT_EQ(machine.network.dials.back()->endpoint, expected[row]);
    }
    EXPECT_EQ(state().transportType, PavoTransportType::tailscale);
    EXPECT_FALSE(control(popover(), "Connect", 3).isEnabled());
}

TEST_F(Popover, TabReachesTheControlsInOrderAsRowsComeAndGo) {
    launch();
    machine.bonjour.announce({nearby("M iPad")});
    QAbstractButton& staying = control(popover(), "Connect");
    staying.setFocus();
    // The new tablet sorts before the one already listed and pushes its row from index 0 to 1. The
    // same button object has to move along, because a recreated one would drop the keyboard focus.
    machine.bonjour.announce({nearby("A iPad", "192.168.1.78"), nearby("M iPad")});
    click(popover(), "Preferences & Advanced");
    EXPECT_EQ(&control(popover(), "Connect", 1), &staying);
    EXPECT_EQ(popover().focusWidget(), &staying);

    // Taken only after the rows and the preferences have changed, and without the disabled
    // buttons, which Tab passes over.
    auto expected = controlsOf(popover());
    std::erase_if(expected, std::not_fn(&QWidget::isEnabled));
    std::vector<QAbstractButton*> reached;
    popover().setFocus();
    // One press more than there are buttons: the address field in the preferences is a stop too,
    // and the cast below leaves it out of the list.
    for (std::size_t stop = 0; stop < expected.size() + 1; ++stop) {
        QTest::keyClick(popover().focusWidget(), Qt::Key_Tab);
        if (auto* button = dynamic_cast<QAbstractButton*>(popover().focusWidget()))
            reached.push_back(button);
    }
    EXPECT_EQ(reached, expected);

    // Within a group of segments the arrow keys move the choice itself, not just the focus.
    control(popover(), "Right").setFocus();
    QTest::keyClick(popover().focusWidget(), Qt::Key_Left);
    EXPECT_EQ(state().displayPosition, PavoScreenPosition::left);
}

TEST_F(Popover, AHostileNameIsPlainTextAndStretchesNothing) {
    // Joins what could go wrong in a label: markup, an ampersand that would become a shortcut,
    // line breaks that add height and three thousand wide letters that add width.
    const std::string name = "<h1>&Quit</h1>\n\n" + std::string(3000, 'W');
    launch();
    machine.bonjour.announce({nearby(name)});
    knock(helloOf(name));
    EXPECT_THAT(&popover(), Shows(name));
    EXPECT_EQ(assistant().size(), QSize(500, 580));
    EXPECT_EQ(popover().width(), 320);
    EXPECT_LT(popover().height(), 640);

    // The limits on the windows' sizes do not rule out a label that is cut off at the edge, so the
    // right end of each visible label is also mapped into its window. Plain text is asked for
    // explicitly, since a QLabel by default guesses whether its text is markup.
    for (QWidget* window : {&popover(), &assistant()}) {
        for (const auto* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_LE(label->mapTo(window, label->rect().topRight()).x(), window->width());
        }
    }
}

TEST_F(Popover, CopiesAnAddressAndSaysSoForAMoment) {
    launch();
    // The row's name joins the label and the address, which are separate texts on screen.
    QAbstractButton& row = control(popover(), "Wi-Fi 192.168.1.24");
    row.click();
    EXPECT_EQ(QApplication::clipboard()->text(), "192.168.1.24");
    wait(1s);
    row.click();
    EXPECT_EQ(row.toolTip(), "Copied");
    wait(500ms);
    EXPECT_EQ(row.toolTip(), "Copy Wi-Fi");
}

TEST_F(Popover, UnfoldsTheCodeWhichCarriesEachNewToken) {
    machine.networkInterfaces.set({});
    launch();
    EXPECT_THAT(&popover(), Shows("No network address found."));
    // Measured before unfolding, as the yardstick for the height that has to return once the code
    // is hidden.
    const int foldedHeight = popover().height();
    // Reads the token off the picture as a camera would. It gives nothing while no readable code
    // is shown, which lets the first use wait for the card to unfold.
    const auto scannedToken = [&] {
        const auto payload = PavoPairingPayload::fromJSONString(scan(popover()));
        return payload ? payload->pairingToken : std::nullopt;
    };

    click(popover(), "Show QR");
    const std::string first = state().activeQRPairingToken;
    EXPECT_TRUE(settleUntil([&] { return scannedToken() == first; }));
    click(popover(), "Refresh");
    EXPECT_NE(state().activeQRPairingToken, first);
    EXPECT_EQ(scannedToken(), state().activeQRPairingToken);

    click(popover(), "Hide QR");
    EXPECT_TRUE(settleUntil([&] { return popover().height() == foldedHeight; }));
    EXPECT_THAT(&popover(), Not(Shows("Refresh")));
}

TEST(Placement, IsBesideTheIconAndWhollyOnTheScreen) {
    const QRect screen(1000, 0, 1280, 800);
    // The popover is 320×600 and keeps a gap of 6. At the top, the icon's middle 1609 less 160
    // gives x 1449, and 0 + 20 + 6 gives y 26. In the corner, 2269 − 160 = 2109 would run off the
    // screen, so x is held at 2280 − 320 − 6 = 1954. Below the usable area, y is held at 800 − 600
    // − 6 = 194 and x at 1000 + 6.
    const struct {
        const char* icon;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"at the top", {1600, 0, 20, 20}, {1449, 26}},
        {"in the top right corner", {2260, 0, 20, 20}, {1954, 26}},
        {"in a panel below the usable area", {1000, 805, 20, 20}, {1006, 194}},
        {"half way down the left edge", {1000, 390, 20, 20}, {1026, 99}},
        {"half way down the right edge", {2260, 400, 20, 20}, {1934, 109}},
    };
    // For an icon half way down an edge, the popover stands at its side and is centred vertically:
    // on the left x is 1020 + 6 = 1026 and y is 399 − 300 = 99, on the right x is 2260 − 6 − 320 =
    // 1934 and y is 409 − 300 = 109.
    for (const auto& [icon, anchor, expected] : cases) {
        EXPECT_EQ(ui::placeBeside(anchor, {320, 600}, screen), expected) << icon;
    }
}

}  // namespace
}  // namespace pavo::test
