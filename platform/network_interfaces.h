#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pavo {

enum class InterfaceRole {
    wireless,
    /// The wired interface that holds the default route.
    primaryWired,
    other,
    /// Leads to containers or virtual machines on this computer.
    containerBridge,
    tunnel,
};

/// One IPv4 address of one interface.
struct InterfaceAddress {
    std::string interface;
    std::string address;
    InterfaceRole role = InterfaceRole::other;

    /// The interface is a piece of hardware with a wire in it: no radio, and not made by software.
    bool isCable = false;
};

/// This computer's network interfaces as they are at the moment of asking. Thread-safe.
class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;

    /// Those of every interface that is up and running, loopback aside, in the system's order.
    virtual std::vector<InterfaceAddress> addresses() const = 0;

    /// The address from which the system would reach a dotted IPv4 address. Sends nothing.
    virtual std::optional<std::string> localAddressToward(const std::string& address) const = 0;
};

}  // namespace pavo
