#include "host/services/tailscale/tailscale_status.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace pavo::test {
namespace {

TEST(TailscaleStatus, ListsIosPeersWithAnIPv4AddressOnlineFirst) {
    const auto status = readTailscaleStatus(R"({
        "Version": "1.0",
        "Self": {"DNSName": "desk.ts.net.", "TailscaleIPs": ["fd7a::1", "100.64.0.1"]},
        "Peer": {
            "a": {"OS": "ios", "TailscaleIPs": ["100.64.0.2"], "DNSName": null},
            "b": {"OS": "iOS", "TailscaleIPs": ["fd7a::3", "100.64.0.3"], "Online": true,
                  "DNSName": "zoo.ts.net.", "HostName": "localhost"},
            "c": {"OS": "IOS", "TailscaleIPs": ["100.64.0.4"], "HostName": "localhost"},
            "d": {"OS": "iPadOS", "TailscaleIPs": ["100.64.0.5"]},
            "e": {"TailscaleIPs": ["100.64.0.6"]},
            "f": {"OS": "iOS", "TailscaleIPs": ["fd7a::7"]},
            "g": {"OS": "iOS"}}})");

    EXPECT_EQ(status.selfAddress, "100.64.0.1");
    EXPECT_EQ(status.peers, (std::vector<PavoTailscalePeer>{
                                {"Zoo", "zoo.ts.net.", "100.64.0.3", true},
                                {"Localhost", "localhost", "100.64.0.4", false},
                                {"iPad", "iPad", "100.64.0.2", false},
                            }));
}

TEST(TailscaleStatus, ANodeThatIsNotRunningHasNoAddressAndNoPeers) {
    // A stopped node keeps its addresses and the peers of its last network map.
    const auto withState = [](std::string_view state) {
        return readTailscaleStatus(fmt::format(R"({{{}
            "Self": {{"TailscaleIPs": ["100.64.0.1"], "Online": false}},
            "Peer": {{"a": {{"OS": "iOS", "TailscaleIPs": ["100.64.0.2"], "Online": true}}}}}})",
                                               state));
    };
    for (const auto* state : {R"("BackendState": "Running",)", R"("BackendState": null,)", ""}) {
        const auto status = withState(state);
        EXPECT_EQ(status.selfAddress, "100.64.0.1") << state;
        EXPECT_THAT(status.peers, testing::SizeIs(1)) << state;
    }
    for (const auto* state : {"Stopped", "NeedsLogin", "NeedsMachineAuth", "Starting", "running"}) {
        const auto status = withState(fmt::format(R"("BackendState": "{}",)", state));
        EXPECT_TRUE(status.isAnswer) << state;
        EXPECT_FALSE(status.selfAddress) << state;
        EXPECT_THAT(status.peers, testing::IsEmpty()) << state;
    }
    EXPECT_FALSE(withState(R"("BackendState": 1,)").isAnswer);
}

TEST(TailscaleStatus, IsEmptyWhenAnythingHasTheWrongType) {
    const std::string self = R"({"Self": {"TailscaleIPs": ["100.64.0.1"]}, )";
    EXPECT_TRUE(readTailscaleStatus(self + R"("Peer": null})").selfAddress);
    for (const auto* rest : {R"("Peer": []})", R"("Peer": {"a": {"Online": "yes"}}})", "\"Pe"}) {
        EXPECT_FALSE(readTailscaleStatus(self + rest).selfAddress) << rest;
    }
}

TEST(TailscaleStatus, MakesPeerNamesReadable) {
    const struct {
        const char* primary;
        std::optional<std::string> fallback;
        const char* name;
    } cases[] = {
        {"ipad-pro-4th-gen.tail.ts.net.", {}, "iPad Pro (4th Gen)"},
        {"my-ipad-MINI-wifi", {}, "My iPad mini"},
        {"localhost.ts.net", "émile's IPHONE v.2", "Émile's iPhone V.2"},
        {".ts.net", {}, "iPad"},
        {"air--4th Gen", {}, "Air 4th Gen"},
        {"wifi", {}, ""},
    };
    for (const auto& [primary, fallback, name] : cases) {
        EXPECT_EQ(prettyPeerName(primary, fallback), name);
    }
}

}  // namespace
}  // namespace pavo::test
