#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/tailscale/tailscale_peer.h"

namespace pavo {

struct TailscaleStatus {
    std::optional<std::string> selfAddress;
    /// The command printed a status, so a missing address means that it has none.
    bool isAnswer = false;

    /// Those that run iOS: the ones online first, then by name.
    std::vector<PavoTailscalePeer> peers;
};

/// Reads what `tailscale status --json` prints. A node that says it is not running has no address
/// and no peers, whatever else it lists. Anything else gives an empty status.
TailscaleStatus readTailscaleStatus(std::string_view document);

/// Makes "iPad Pro (4th Gen)" of "ipad-pro-4th-gen.example.ts.net.". The fallback serves when the
/// first label says nothing.
std::string prettyPeerName(std::string_view primary, const std::optional<std::string>& fallback);

}  // namespace pavo
