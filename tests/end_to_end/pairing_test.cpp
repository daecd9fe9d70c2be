/*
 * Works a host through its controller and checks which keys still let a tablet in after rotation,
 * approval, removal, a factory reset and restarts. A tablet that dials again without a new `pair`
 * uses what it already holds, so it shows what the host has kept or withdrawn. A withdrawn key
 * shows up as a TLS failure in the tablet's view.
 */
#include "tests/end_to_end/real_host.h"

namespace pavo::test {
namespace {

using Pairing = RealHost;

// A link that has not failed, or failed in some other way, gives false, so a host that is merely
// unreachable does not pass for a refusal.
bool wasRefusedByTls(const TestTablet& tablet) {
    const auto failure = tablet.view().failure;
    return failure && failure->kind == LinkError::Kind::tls;
}

TEST_F(Pairing, TheRotatedKeyOutlivesARestartAndTheScannedOneDoesNot) {
    // Taken before the tablet pairs, because the rotation replaces this credential; the onlooker
    // needs the old one.
    const auto code = controller().pairingPayload();
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    const auto rotation = await<PavoCredentialRotate>(tablet).value();
    const auto token = await<PavoWelcome>(tablet)->sessionToken.value();

    restartHost();

    TestTablet onlooker({.deviceId = "onlooker", .network = &network});
    onlooker.pair(code);
    onlooker.dial();
    EXPECT_TRUE(until([&] { return wasRefusedByTls(onlooker); }));

    tablet.dial();
    ASSERT_TRUE(streamsTo(tablet));
    EXPECT_EQ(tablet.view().keyIdentity, rotation.identity);

    for (const auto& secret :
         {rotation.secret, token, *code.pairingToken, code.transportCredential->secret}) {
        EXPECT_FALSE(log.contains(secret));
    }
}

TEST_F(Pairing, ATabletWithoutATokenIsRejectedThenApprovedThenRemoved) {
    auto code = controller().pairingPayload();
    // The credential stays in the code, so the TLS link still succeeds and the decision falls to
    // the host's user.
    code.pairingToken.reset();
    TestTablet tablet({.network = &network});
    tablet.pair(code);

    tablet.dial();
    ASSERT_TRUE(await<PavoAuthPrompt>(tablet));
    EXPECT_THAT(state().pendingAuth->remoteAddress,
                testing::StartsWith(TabletNetwork::tabletAddress));
    controller().rejectPendingAuth();
    ASSERT_TRUE(until([&] { return tablet.view().hasEnded; }));
    EXPECT_EQ(tablet.view().last<PavoAuthReject>(),
              PavoAuthReject{"Connection rejected by Mac host"});
    EXPECT_TRUE(tablet.view().frames.empty());

    // The same code prompts again: a rejection ends one link and does not bar the tablet.
    tablet.dial();
    ASSERT_TRUE(await<PavoAuthPrompt>(tablet));
    controller().approvePendingAuth();
    ASSERT_TRUE(streamsTo(tablet));
    // Waits out the rotation, so that the removal below has a new key to withdraw and not the
    // scanned one.
    ASSERT_TRUE(until([&] { return state().transportCredential != code.transportCredential; }));
    EXPECT_EQ(state().pairedDevices, (std::vector<PairedDevice>{{"test-tablet", "Test iPad"}}));

    controller().removePairedDevice("test-tablet");
    ASSERT_TRUE(until([&] { return tablet.view().hasEnded; }));
    // Asks the keyring itself, without polling: the emptied list must be stored by the time the
    // link has ended.
    EXPECT_EQ(mustRun("secret-tool lookup service app.pavoline.secrets account mac.trusted"), "{}");
    tablet.dial();
    EXPECT_TRUE(until([&] { return wasRefusedByTls(tablet); }));
}

TEST_F(Pairing, ATabletPairedAfterAFactoryResetOutlivesARestart) {
    TestTablet before({.deviceId = "before", .network = &network});
    TestTablet after({.deviceId = "after", .network = &network});
    ASSERT_TRUE(pairAndStream(before));
    ASSERT_TRUE(controller().factoryReset());
    ASSERT_TRUE(pairAndStream(after));

    restartHost();

    // Still holds its key from before the reset, which the restart must not bring back.
    before.dial();
    EXPECT_TRUE(until([&] { return wasRefusedByTls(before); }));
    after.dial();
    EXPECT_TRUE(streamsTo(after));
}

TEST_F(Pairing, AHostThatStartedWithoutItsKeyringComesUpWithEveryPairing) {
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));

    mustRun("test-desktop stop keyring");
    restartHost();
    EXPECT_THAT(state().statusMessage,
                testing::StartsWith("Cannot access secure pairing credentials: "));

    mustRun("test-desktop start keyring");
    // The host is not restarted again, so it must notice the keyring's return and load the
    // pairings by itself.
    ASSERT_TRUE(until([&] { return state().statusMessage.starts_with("Ready for connection"); }));
    tablet.dial();
    EXPECT_TRUE(streamsTo(tablet));
}

}  // namespace
}  // namespace pavo::test
