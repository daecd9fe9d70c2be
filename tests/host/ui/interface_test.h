#pragma once

#include <gmock/gmock.h>

#include "host/ui/application.h"
#include "host/ui/assistant/welcome_window_manager.h"
#include "tests/host/ui/offscreen.h"
#include "tests/support/fake_platform.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/usbmux_daemon.h"

namespace pavo::test {

/// The whole interface over the real controller, on a machine of fakes. A test prepares the machine
/// and then calls `launch`.
class InterfaceTest : public testing::Test {
protected:
    /// On a screen of this many pixels, with points of `scale` pixels.
    explicit InterfaceTest(QSize screen = {800, 600}, double scale = 1);

    void launch();
    const HostState& state() const { return controller->state(); }

    /// Both open their window if they must.
    QWidget& popover();
    QWidget& assistant();

    /// Lets the controller and Qt do all that is due.
    void settle();
    void wait(Duration duration);
    [[nodiscard]] bool settleUntil(const std::function<bool()>& condition);

    void click(QWidget& window, const std::string& name, int index = 0);

    static PavoHello helloOf(const std::string& name);

    /// A tablet that has the key but no token, so that it must be approved.
    std::shared_ptr<FakeLink> knock(const PavoHello& hello = helloOf("Ada's iPad"));

    /// A tablet that pairs by the code, and streams.
    std::shared_ptr<FakeLink> connect(PavoHello hello = helloOf("Ada's iPad"),
                                      PavoTransportType transport = PavoTransportType::wifi);

    void plugInTablet();

    struct FakeWorkspaces final : Workspaces {
        void showOnAll(std::uintptr_t) override {}
        void leaveOutOfTaskLists(std::uintptr_t window) override {
            requests.emplace_back("out of the task lists", QWidget::find(window)->isVisible());
        }
        // As the window manager would.
        void focus(std::uintptr_t window) override {
            requests.emplace_back("focus", QWidget::find(window)->isVisible());
            QWidget::find(window)->activateWindow();
        }

        /// What was asked for a window, and whether it was on screen then.
        std::vector<std::pair<std::string, bool>> requests;
    };

    Offscreen qt;
    ManualScheduler main;
    TemporaryFolder folder;
    UsbmuxDaemon usbmuxd{folder.path() / "usbmuxd"};
    FakePlatform machine;
    FakeWorkspaces workspaces;
    PavoKeychain keychain{machine.secretStore};
    DeviceIdentity identity{keychain, machine.preferences, machine.hostName};
    PavoMacSettings settings{machine.preferences};
    ui::PavoWelcomeWindowManager setupWindow{machine.facilities(), workspaces, main};
    std::optional<PavoMacController> controller;
    std::optional<ui::PavolineMacApp> app;
};

MATCHER_P(Shows, text, "") {
    const auto texts = textsOf(*arg);
    *result_listener << "among " << testing::PrintToString(texts);
    return testing::Value(texts, testing::Contains(text));
}

}  // namespace pavo::test
