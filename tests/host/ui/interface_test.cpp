/*
 * Builds the interface over fakes and gives tests the actions of a user and of a tablet. The
 * constructor prepares the machine, `launch` creates controller and application from it, and the
 * other helpers rely on that having happened. Helpers that act on the interface end in `settle`,
 * so that expectations can follow directly.
 */
#include "tests/host/ui/interface_test.h"

#include <QTest>

namespace pavo::test {

InterfaceTest::InterfaceTest(QSize screen, double scale) : qt(scale, screen) {
    machine.networkInterfaces.set({FakeNetworkInterfaces::wifi("192.168.1.24")});
    // The same path at which the fixture's `usbmuxd` listens.
    machine.streamSockets.setDaemonPath(folder.path() / "usbmuxd");
    settings.setAutoConnect(false);
    // Otherwise the assistant would open by itself shortly after the launch.
    settings.setHasCompletedOnboarding(true);
}

void InterfaceTest::launch() {
    // The application is given a reference to the controller, which must therefore exist first.
    controller.emplace(machine.facilities(), main, keychain, identity, setupWindow);
    app.emplace(ui::Host{*controller, machine.facilities(), main}, setupWindow, workspaces);
    settle();
}

QWidget& InterfaceTest::popover() {
    if (findWindow("Pavoline") == nullptr) app->trayIcon().activated(QSystemTrayIcon::Trigger);
    settle();
    return *findWindow("Pavoline");
}

QWidget& InterfaceTest::assistant() {
    if (findWindow("Pavoline Setup Assistant") == nullptr) app->reopen();
    settle();
    return *findWindow("Pavoline Setup Assistant");
}

// One pass each, scheduler first: work that Qt's events hand to the scheduler stays there until
// the next call.
void InterfaceTest::settle() {
    main.runUntilIdle();
    QApplication::processEvents();
}

void InterfaceTest::wait(Duration duration) {
    main.advance(duration);
    settle();
}

// Turns Qt within the scheduler's loop, for conditions that need both. The result is from before
// the final `settle`, which may change the state again.
bool InterfaceTest::settleUntil(const std::function<bool()>& condition) {
    const bool holds = main.runUntil([&] {
        QApplication::processEvents();
        return condition();
    });
    settle();
    return holds;
}

void InterfaceTest::click(QWidget& window, const std::string& name, int index) {
    QTest::mouseClick(&control(window, name, index), Qt::LeftButton);
    settle();
}

PavoHello InterfaceTest::helloOf(const std::string& name) {
    // At most 20 bytes of the name enter the id, so longer names with the same beginning share
    // one.
    return {.deviceId = "id of " + name.substr(0, 20),
            .deviceName = name,
            .deviceKind = "iPad",
            .pixelWidth = 1280,
            .pixelHeight = 960,
            .scaleFactor = 2,
            .supportedCodecs = {"h264"}};
}

std::shared_ptr<FakeLink> InterfaceTest::knock(const PavoHello& hello) {
    auto link =
        machine.network.connect({"192.168.1.77", 51234}, state().transportCredential->identity);
    link->feed(hello);
    EXPECT_TRUE(settleUntil([&] { return state().pendingAuth.has_value(); }));
    return link;
}

std::shared_ptr<FakeLink> InterfaceTest::connect(PavoHello hello, PavoTransportType transport) {
    controller->dialHost("192.168.1.77", 9339, hello.deviceName, transport);
    auto link = machine.network.dials.back();
    // The token of the current code takes the place of the user's approval, which a `knock` has to
    // wait for.
    hello.authToken = state().activeQRPairingToken;
    link->open();
    link->feed(hello);
    wait(500ms);
    EXPECT_TRUE(settleUntil([&] { return state().isConnected; })) << state().statusMessage;
    return link;
}

void InterfaceTest::plugInTablet() {
    usbmuxd.attach({});
    EXPECT_TRUE(settleUntil([&] { return !state().usbDevices.empty(); }));
}

}  // namespace pavo::test
