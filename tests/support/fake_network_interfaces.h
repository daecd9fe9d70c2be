/*
 * Stands in for the machine's network addresses. A test builds entries with the helpers, which
 * pair a fixed interface name with a role, and swaps the whole list in through `set`. Nobody is
 * notified of that, so a reader notices a change only when it asks again.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/guarded.h"
#include "platform/network_interfaces.h"
#include "shared/discovery/host_address.h"

namespace pavo::test {

/// Has no address until the test sets some. Every link-local target is routed through the first
/// link-local address, and nothing else has a route.
class FakeNetworkInterfaces final : public NetworkInterfaces {
public:
    static InterfaceAddress wifi(std::string address) {
        return {"wlan0", std::move(address), InterfaceRole::wireless};
    }
    static InterfaceAddress ethernet(std::string address) {
        return {"eth0", std::move(address), InterfaceRole::primaryWired, true};
    }
    static InterfaceAddress usb(std::string address) {
        return {"usb0", std::move(address), InterfaceRole::other, true};
    }
    static InterfaceAddress container(std::string address) {
        return {"br0", std::move(address), InterfaceRole::containerBridge};
    }
    static InterfaceAddress tunnel(std::string address) {
        return {"tailscale0", std::move(address), InterfaceRole::tunnel};
    }

    void set(std::vector<InterfaceAddress> addresses) { addresses_.exchange(std::move(addresses)); }

    std::vector<InterfaceAddress> addresses() const override { return addresses_.copy(); }

    std::optional<std::string> localAddressToward(const std::string& address) const override {
        // Walks a copy, so the list may be replaced meanwhile without disturbing the loop.
        for (const auto& entry : addresses()) {
            // With a Wi-Fi address first and a link-local USB address second, a link-local target
            // skips the first entry and gets the USB address. Any other target matches no entry
            // and gets nothing.
            if (isLinkLocal(address) && isLinkLocal(entry.address)) return entry.address;
        }
        return std::nullopt;
    }

private:
    Guarded<std::vector<InterfaceAddress>> addresses_;
};

}  // namespace pavo::test
