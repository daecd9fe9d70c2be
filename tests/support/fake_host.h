#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/controller/controller.h"
#include "tests/support/fake_platform.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/usbmux_daemon.h"

namespace pavo::test {

struct FakeSetupWindow final : SetupWindow {
    void show(PavoMacController&, bool floating) override {
        ++showCount;
        isFloating = floating;
    }
    void setFloating(bool floating) override { isFloating = floating; }

    int showCount = 0;
    bool isFloating = false;
};

/// The real controller and its services on a machine made of fakes, whose time stands still. The
/// machine is called "Studio" and is on Wi-Fi; `FakeTablet` plays the other side. What does not
/// come about throws.
struct FakeHost {
    static constexpr auto wifiAddress = "192.168.1.10";
    static constexpr auto usbAddress = "169.254.7.1";
    static constexpr auto tailscaleAddress = "100.64.0.1";

    FakeHost();

    /// Starts the program, or starts it anew with what it has stored.
    void start();
    void quit();

    const HostState& state() const { return host->state(); }
    const std::string& status() const { return state().statusMessage; }

    /// Whether the listener would let this key through its handshake.
    bool accepts(const PavoTLSCredential& key) const;

    /// Runs the main thread, without moving its clock, until other threads bring this about.
    void await(const std::function<bool()>& condition);

    /// Gives the machine `usbAddress` as well, or takes it away.
    void setUsbNetwork(bool isUp);

    /// These four return once the controller has heard of it. The last two take up to 4 s of the
    /// clock, and go by each peer's name, address and presence.
    void plugInTablet(std::int64_t usbDeviceId = 1);
    void unplug(std::int64_t usbDeviceId = 1);
    void setTailnet(const std::vector<PavoTailscalePeer>& peers);
    /// As `tailscale down` leaves the node: it still lists its address and these peers.
    void stopTailnet(const std::vector<PavoTailscalePeer>& stalePeers);

    /// What `tailscale status --json` prints with this computer at `tailscaleAddress`.
    static std::string tailnetStatus(std::string_view backendState,
                                     const std::vector<PavoTailscalePeer>& peers);

    ManualScheduler main;
    FakePlatform platform;
    FakeSetupWindow setupWindow;
    TemporaryFolder socketFolder;
    UsbmuxDaemon usbmuxDaemon{socketFolder.path() / "usbmuxd"};

    // Present while the program runs.
    std::optional<PavoKeychain> keychain;
    std::optional<DeviceIdentity> identity;
    std::optional<PavoMacController> host;
};

}  // namespace pavo::test
