#pragma once

#include <gmock/gmock.h>

#include "host/controller/controller.h"
#include "platform/linux/linux_platform.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/test_tablet.h"

namespace pavo::test {

/// The whole host but for its interface, on the test desktop's real services, with a network for
/// tablets beside it. The test is the host's user, and its main thread runs while the test waits.
class RealHost : public testing::Test {
protected:
    /// Where the virtual display for `TabletOptions`' panel comes up, in X's words.
    static constexpr auto virtualDisplayGeometry = "1280x960+2560+0";

    PavoMacController& controller() { return host_->controller; }
    const HostState& state() { return controller().state(); }

    /// Nothing is kept but what the host has stored.
    void restartHost() { host_.emplace(main_); }

    [[nodiscard]] bool until(const std::function<bool()>& condition) {
        return main_.runUntil(condition);
    }

    /// Waits for the host to send `tablet` such a message on its latest link.
    template <class Message>
    std::optional<Message> await(const TestTablet& tablet) {
        std::optional<Message> message;
        static_cast<void>(
            until([&] { return (message = tablet.view().last<Message>()).has_value(); }));
        return message;
    }

    [[nodiscard]] bool streamsTo(const TestTablet& tablet) {
        return until([&] {
            return state().isConnected && tablet.view().picture && !tablet.view().hasEnded;
        });
    }

    /// Scans the code, dials, and waits for the picture and for the tablet's own key to be in
    /// force.
    [[nodiscard]] bool pairAndStream(TestTablet& tablet) {
        const auto code = controller().pairingPayload();
        tablet.pair(code);
        tablet.dial();
        return streamsTo(tablet) &&
               until([&] { return state().transportCredential != code.transportCredential; });
    }

    /// Waits for `xrandr` to list a monitor of this size and place.
    [[nodiscard]] bool hasMonitor(const std::string& geometry) {
        return until(
            [&] { return mustRun("xrandr --current").find(geometry) != std::string::npos; });
    }

    static int monitorCount() {
        return std::stoi(mustRun("xrandr --listactivemonitors | cut -d' ' -f2"));
    }

    LogRecorder log;
    TabletNetwork network;

private:
    struct NoWindow final : SetupWindow {
        void show(PavoMacController&, bool) override {}
        void setFloating(bool) override {}
    };

    struct Host {
        explicit Host(Scheduler& main) : controller(platform, main, keychain, identity, window) {}

        LinuxPlatform system{PavoMacSettings::domain};
        Platform platform = system.facilities();
        PavoKeychain keychain{platform.secretStore};
        DeviceIdentity identity{keychain, platform.preferences, platform.hostName};
        NoWindow window;
        PavoMacController controller;
    };

    TestScheduler main_;
    std::optional<Host> host_{std::in_place, main_};
};

}  // namespace pavo::test
