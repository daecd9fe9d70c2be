/*
 * Decodes the JSON status and reduces it to this computer's address and a sorted list of iOS peers
 * with readable names. The node structs name their JSON keys in `fields` and keep their members
 * optional, and the functions below decide what a missing value means.
 */
#include "host/services/tailscale/tailscale_status.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "platform/text.h"
#include "shared/protocol/json_record.h"

namespace pavo {
namespace {

constexpr auto unnamedPeer = "iPad";

/// A stopped node still lists its addresses and the peers of its last network map, but none of
/// them can be reached until it runs again.
constexpr auto runningState = "Running";

using Addresses = std::optional<std::vector<std::string>>;

struct SelfNode {
    std::optional<std::string> dnsName;
    Addresses addresses;

    static void fields(auto& self, auto& field) {
        field("DNSName", self.dnsName);
        field("TailscaleIPs", self.addresses);
    }
};

struct PeerNode {
    std::optional<std::string> hostName;
    std::optional<std::string> dnsName;
    std::optional<std::string> os;
    Addresses addresses;
    std::optional<bool> isOnline;

    static void fields(auto& self, auto& field) {
        field("HostName", self.hostName);
        field("DNSName", self.dnsName);
        field("OS", self.os);
        field("TailscaleIPs", self.addresses);
        field("Online", self.isOnline);
    }
};

struct TailscaleJSONStatus {
    std::optional<std::string> backendState;
    std::optional<SelfNode> selfNode;
    std::optional<std::map<std::string, PeerNode>> peers;

    // A status without a state counts as running, so its addresses are still used.
    bool isRunning() const { return backendState.value_or(runningState) == runningState; }

    static void fields(auto& self, auto& field) {
        field("BackendState", self.backendState);
        field("Self", self.selfNode);
        field("Peer", self.peers);
    }
};

std::optional<std::string> firstIPv4(const Addresses& addresses) {
    if (!addresses) return std::nullopt;
    for (const auto& address : *addresses) {
        if (address.find(':') == std::string::npos) return address;
    }
    return std::nullopt;
}

std::vector<PavoTailscalePeer> sortedTablets(const std::map<std::string, PeerNode>& nodes) {
    std::vector<PavoTailscalePeer> peers;
    for (const auto& [key, node] : nodes) {
        const auto ip = firstIPv4(node.addresses);
        // A peer without an IPv4 address is left out, as nothing would tell it apart. A missing
        // system counts as not iOS.
        if (!ip || lowercased(node.os.value_or("")) != "ios") continue;
        // A DNS name that is present but empty stays empty here; `prettyPeerName` then turns to
        // the host name.
        const auto dnsName = node.dnsName.value_or(node.hostName.value_or(unnamedPeer));
        peers.push_back({.name = prettyPeerName(dnsName, node.hostName),
                         .dnsName = dnsName,
                         .ip = *ip,
                         .isOnline = node.isOnline.value_or(false)});
    }
    // Peers with the same state and name keep the order of their map keys, so the list does not
    // shuffle between polls.
    std::ranges::stable_sort(peers, [](const auto& a, const auto& b) {
        return a.isOnline != b.isOnline ? a.isOnline : a.name < b.name;
    });
    return peers;
}

// Goes on after the inserted text, which is not searched again. `old` must not be empty, or the
// loop would not end.
void replaceAll(std::string& text, std::string_view old, std::string_view replacement) {
    for (auto at = text.find(old); at != std::string::npos;
         at = text.find(old, at + replacement.size())) {
        text.replace(at, old.size(), replacement);
    }
}

std::string prettyWord(std::string_view word) {
    // Plain capitalising would make "Ipad" of "ipad", so these words keep their own spelling.
    for (const std::string_view known : {"iPad", "iPhone", "Pro", "Air", "mini", "Max"}) {
        if (lowercased(word) == lowercased(known)) return std::string(known);
    }
    // Grows the first character until it is whole, so that "é", two bytes long, is not cut in
    // half. If no prefix is valid UTF-8, the whole word is taken.
    std::size_t firstSize = 1;
    while (firstSize < word.size() && !isValidUtf8(word.substr(0, firstSize))) ++firstSize;
    return uppercased(word.substr(0, firstSize)) + lowercased(word.substr(firstSize));
}

}  // namespace

TailscaleStatus readTailscaleStatus(std::string_view document) {
    const auto decoded = json::decode<TailscaleJSONStatus>(document);
    // A stopped node is still an answer, only one without address or peers.
    TailscaleStatus status{.isAnswer = decoded.has_value()};
    if (!decoded || !decoded->isRunning()) return status;
    if (decoded->selfNode) status.selfAddress = firstIPv4(decoded->selfNode->addresses);
    if (decoded->peers) status.peers = sortedTablets(*decoded->peers);
    return status;
}

std::string prettyPeerName(std::string_view primary, const std::optional<std::string>& fallback) {
    // Applied in order: the hyphens must go first, or "4th-gen" would not match "4th gen". The
    // search minds case.
    constexpr auto replacements = std::to_array<std::pair<std::string_view, std::string_view>>({
        {"-", " "},
        {"wifi", ""},
        {"4th gen", "(4th Gen)"},
        {"3rd gen", "(3rd Gen)"},
        {"2nd gen", "(2nd Gen)"},
        {"1st gen", "(1st Gen)"},
    });
    // Without a dot, `find` gives `npos` and the whole name is taken.
    std::string text(primary.substr(0, primary.find('.')));
    if (text.empty() || text == "localhost") text = fallback.value_or(unnamedPeer);
    for (const auto& [old, replacement] : replacements) replaceAll(text, old, replacement);

    std::string name;
    // "ipad pro (4th Gen)" becomes "iPad Pro (4th Gen) ", and the last space is trimmed off below.
    for (const auto word : split(text, ' ')) name += prettyWord(word) + ' ';
    return std::string(trimmed(name));
}

}  // namespace pavo
