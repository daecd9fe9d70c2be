#include <gmock/gmock.h>

#include "tests/support/host_program.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

/// Long enough for the program to start listening, under a sanitizer on a busy machine too, and
/// short enough to wait for.
constexpr Seconds graceLeft = 10s;

bool wasRefusedByTls(const TestTablet& tablet) {
    const auto failure = tablet.view().failure;
    return failure && failure->kind == LinkError::Kind::tls;
}

/// A tablet that kept only the key before its last one.
PavoPairingPayload codeWith(const PavoPairingPayload& code, const PavoTLSCredential& key) {
    auto changed = code;
    changed.transportCredential = key;
    return changed;
}

TEST(KeyTime, ARetiredKeyIsRefusedOnceItsGraceHasPassedWhileTheHostRuns) {
    const TabletNetwork network;
    HostProgram host;
    const auto keys = host.storeRetiredTabletKey(graceLeft);
    host.start();
    host.awaitListening();

    // The key is withdrawn by the running program, and not already at its start.
    ASSERT_TRUE(eventually([&] {
        return host.log().find("Listener keys renewed (2 accepted)") != std::string::npos;
    })) << host.log();
    EXPECT_EQ(host.log().find("Listener keys renewed (3 accepted)"), std::string::npos);

    TestTablet stale({.network = &network});
    stale.pair(codeWith(host.code(), keys.retired));
    stale.dial();
    EXPECT_TRUE(eventually([&] { return wasRefusedByTls(stale); }));

    TestTablet current({.network = &network});
    current.pair(codeWith(host.code(), keys.current));
    current.dial();
    EXPECT_TRUE(eventually([&] { return current.view().picture.has_value(); }));
    EXPECT_EQ(current.view().keyIdentity, keys.current.identity);
}

}  // namespace
}  // namespace pavo::test
