/*
 * Runs the real controller over fakes and lets a test change the machine around it. A change goes
 * to a fake first; the calls that must see it arrive then use `await`, which runs the main
 * scheduler until the controller's state shows it, or throws with the status text. `platform`
 * outlives each run of the program, so `start` after `quit` finds what was stored before.
 */
#include "tests/support/fake_host.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/ranges.h>

namespace pavo::test {

FakeHost::FakeHost() {
    platform.streamSockets.setDaemonPath(socketFolder.path() / "usbmuxd");
    setUsbNetwork(false);
}

void FakeHost::start() {
    // Quitting first lets this double as a restart; otherwise `emplace` would destroy the keychain
    // while the old host still existed.
    quit();
    keychain.emplace(platform.secretStore);
    identity.emplace(*keychain, platform.preferences, platform.hostName);
    host.emplace(platform.facilities(), main, *keychain, *identity, setupWindow);
    main.runUntilIdle();
}

void FakeHost::quit() {
    // The reverse of `start`, as the host was handed the identity and the keychain, and the
    // identity the keychain.
    host.reset();
    identity.reset();
    keychain.reset();
}

bool FakeHost::accepts(const PavoTLSCredential& key) const {
    const PreSharedKey offered{key.identity, key.key().value()};
    const auto& listening = platform.network.listening;
    return listening && std::ranges::count(listening->keys, offered) > 0;
}

void FakeHost::await(const std::function<bool()>& condition) {
    if (!main.runUntil(condition)) throw std::runtime_error("Waited in vain. Status: " + status());
}

void FakeHost::setUsbNetwork(bool isUp) {
    // `set` replaces the whole list, so Wi-Fi has to be in it each time.
    std::vector addresses{FakeNetworkInterfaces::wifi(wifiAddress)};
    if (isUp) addresses.push_back(FakeNetworkInterfaces::usb(usbAddress));
    platform.networkInterfaces.set(std::move(addresses));
}

void FakeHost::plugInTablet(std::int64_t usbDeviceId) {
    usbmuxDaemon.attach({.id = usbDeviceId, .serialNumber = fmt::format("serial-{}", usbDeviceId)});
    await([&] {
        return std::ranges::count(state().usbDevices, usbDeviceId, &PavoUsbDevice::deviceId) > 0;
    });
}

void FakeHost::unplug(std::int64_t usbDeviceId) {
    usbmuxDaemon.detach(usbDeviceId);
    await([&] {
        return std::ranges::count(state().usbDevices, usbDeviceId, &PavoUsbDevice::deviceId) == 0;
    });
}

void FakeHost::setTailnet(const std::vector<PavoTailscalePeer>& peers) {
    // Set before the clock moves, so that a query made during these 4 s already reads the new
    // output.
    platform.programs.setOutput(tailnetStatus("Running", peers));
    main.advance(4s);
    await([&] { return state().myTailscaleIP && state().tailscalePeers.size() == peers.size(); });
}

void FakeHost::stopTailnet(const std::vector<PavoTailscalePeer>& stalePeers) {
    platform.programs.setOutput(tailnetStatus("Stopped", stalePeers));
    main.advance(4s);
    await([&] { return !state().myTailscaleIP; });
}

std::string FakeHost::tailnetStatus(std::string_view backendState,
                                    const std::vector<PavoTailscalePeer>& peers) {
    std::vector<std::string> entries;
    for (const auto& peer : peers) {
        entries.push_back(fmt::format(
            R"("{0}": {{"OS": "iOS", "DNSName": "{0}", "TailscaleIPs": ["{1}"], "Online": {2}}})",
            peer.name, peer.ip, peer.isOnline));
    }
    // Doubled braces print as single ones: `{{{}}}}}` opens `Peer`, takes the joined entries, then
    // closes `Peer` and the whole object. Without peers the text ends in `"Peer": {}}`.
    return fmt::format(R"({{"BackendState": "{}", "Self": {{"TailscaleIPs": ["{}"]}}, )"
                       R"("Peer": {{{}}}}})",
                       backendState, tailscaleAddress, fmt::join(entries, ","));
}

}  // namespace pavo::test
