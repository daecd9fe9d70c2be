/*
 * Checks how saved hosts are identified, which address serves each transport, and when a USB route
 * may be used. An empty text counts as absent for identities and addresses. An identity takes
 * precedence over name and address when records are compared. Probe tokens are tested separately,
 * as a begin, invalidate and finish sequence.
 */
#include "shared/tablet/route_policy.h"

#include <gmock/gmock.h>

#include "shared/protocol/json_record.h"

namespace pavo::test {
namespace {

TEST(SavedHost, IsKnownByItsIdentityOrElseByNameAndAddress) {
    PavoSavedHost saved{.name = "My Mac", .host = "last", .securityIdentity = "", .wifiHost = ""};
    EXPECT_EQ(saved.id(), "my mac_last");
    saved.wifiHost = "192.168.1.20";
    EXPECT_EQ(saved.id(), "my mac_192.168.1.20");
    saved.securityIdentity = "ID";
    EXPECT_EQ(saved.id(), "ID");
}

TEST(SavedHost, EachTransportFallsBackOnTheLastAddressIfItIsOfItsKind) {
    const std::pair<PavoSavedHost, std::array<std::string, 3>> cases[] = {
        {{.host = "10.169.254.7"}, {"10.169.254.7", "", ""}},
        {{.host = "100.101.102.103", .tailscaleHost = "10.0.0.1"}, {"", "100.101.102.103", ""}},
        {{.host = "127.0.0.1:50000", .wifiHost = "", .usbHost = "10.0.0.1"},
         {"", "", "127.0.0.1:50000"}},
        {{.host = "169.254.0.1",
          .wifiHost = "100.64.0.1",
          .tailscaleHost = "100.64.0.2",
          .usbHost = "169.254.0.3"},
         {"100.64.0.1", "100.64.0.2", "169.254.0.3"}},
    };
    for (const auto& [saved, hosts] : cases) {
        EXPECT_THAT(hosts,
                    testing::ElementsAre(saved.effectiveWifiHost(), saved.effectiveTailscaleHost(),
                                         saved.effectiveUsbHost()));
    }
}

TEST(SavedHost, ReadsLenientlyAndNeverWritesItsToken) {
    // A record without `lastConnected` gets the time of reading, which therefore cannot lie before
    // this.
    const auto before = Clock().wallTime();
    auto saved = json::decode<PavoSavedHost>(
        R"({"name":"n","host":"h","port":1,"token":"t","securityIdentity":5,"usbHost":"u"})");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->token, "t");
    EXPECT_GE(saved->lastConnected, before);

    // A fixed time makes the written text predictable. The unreadable identity was dropped on
    // reading, so it is missing below along with the token.
    saved->lastConnected = WallTime(2.5s);
    EXPECT_EQ(json::encode(*saved),
              R"({"name":"n","host":"h","port":1,"lastConnected":2.5,"usbHost":"u"})");
    EXPECT_EQ(json::decode<PavoSavedHost>(R"({"name":"n","host":"h"})"), std::nullopt);
}

TEST(RoutePolicy, AnIdentityOutweighsTheAddress) {
    const PavoSavedHost plain{.host = "a", .port = 1};
    const PavoSavedHost identified{.host = "a", .port = 1, .securityIdentity = "ID"};
    EXPECT_TRUE(
        PavoRoutePolicy::isSameHost(plain, {.host = "a", .port = 1, .securityIdentity = ""}));
    EXPECT_FALSE(PavoRoutePolicy::isSameHost(plain, {.host = "a", .port = 2}));
    // An identity on one side only means different hosts, even at the same address and port.
    EXPECT_FALSE(PavoRoutePolicy::isSameHost(plain, identified));
    EXPECT_FALSE(PavoRoutePolicy::isSameHost(identified, plain));
    EXPECT_TRUE(PavoRoutePolicy::isSameHost(identified, {.host = "b", .securityIdentity = "ID"}));
}

TEST(RoutePolicy, TheUsbRouteComesFromTheFirstSavedRecordAlone) {
    const PavoSavedHost target{.securityIdentity = "ID", .usbHost = "169.254.0.1"};
    const PavoSavedHost wired{.securityIdentity = "ID", .usbHost = "169.254.0.2"};
    const PavoSavedHost wireless{.host = "10.0.0.2", .securityIdentity = "ID"};
    const PavoSavedHost other{.usbHost = "169.254.0.3"};
    const auto route = [&](const std::vector<PavoSavedHost>& saved, bool allowTargetFallback) {
        return PavoRoutePolicy::usbRouteHost(target, saved, allowTargetFallback);
    };
    EXPECT_EQ(route({other, wired}, false), "169.254.0.2");
    // The first matching record has no USB address. The search ends there: neither the second
    // match nor the target's own address is used, although the fallback is allowed.
    EXPECT_EQ(route({wireless, wired}, true), std::nullopt);
    EXPECT_EQ(route({other}, true), "169.254.0.1");
    EXPECT_EQ(route({other}, false), std::nullopt);
}

TEST(RoutePolicy, CombinesItsFourFlags) {
    std::string results;
    for (int flags = 0; flags < 16; ++flags) {
        // The first argument is the highest bit. While it is false the result is true; once it is
        // true, only flags 10 passes, where the third is set and the second and fourth are not.
        results +=
            PavoRoutePolicy::evaluate(flags & 8, flags & 4, flags & 2, flags & 1) ? '1' : '0';
    }
    EXPECT_EQ(results, "1111111100100000");
}

TEST(RouteProbeState, ATokenIsCurrentOnlyWhileItsProbeRuns) {
    PavoRouteProbeState probes;
    const auto first = probes.begin().value();
    EXPECT_EQ(probes.begin(), std::nullopt);
    // Invalidating lets a new probe begin before the old one has finished.
    probes.invalidate();
    const auto second = probes.begin().value();
    EXPECT_FALSE(probes.isCurrent(first));

    // A late finish with an outdated token must not end the probe now running.
    probes.finish(first);
    EXPECT_TRUE(probes.isCurrent(second));
    probes.finish(second);
    EXPECT_FALSE(probes.isCurrent(second));
}

}  // namespace
}  // namespace pavo::test
