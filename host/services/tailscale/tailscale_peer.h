#pragma once

#include <string>

namespace pavo {

/// A tablet or phone on the user's tailnet. `ip`, its IPv4 address there, tells peers apart.
struct PavoTailscalePeer {
    std::string name;
    std::string dnsName;
    std::string ip;
    bool isOnline = false;

    bool operator==(const PavoTailscalePeer&) const = default;
};

}  // namespace pavo
