/*
 * Follows a tablet that has no grounds for admission and must wait for the user's answer. The
 * fixture leaves such a request pending, and the tests then let time pass, drop the link or break
 * the keyring before answering. Request and link have separate lives: the request can outlast the
 * link, and an answer goes to the link that asked, or to the tablet by a fresh dial, but never to
 * another link.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct Approval : ControllerTest {
    Approval() {
        settings.setHasCompletedOnboarding(true);
        start();
        tablet.hello.wifiIP = "192.168.1.21";
        tablet.visit();
    }
};

TEST_F(Approval, AStrangerWaitsUntilTheUserAllowsIt) {
    EXPECT_THAT(
        tablet.link->sentMessages(),
        ElementsAre(PavoControlMessage(PavoAuthPrompt{"Studio", "Host approval required"})));
    EXPECT_EQ(state().pendingAuth,
              (PavoPendingAuth{"ada", "Ada's iPad", "iPad", "192.168.1.20:50123", tablet.hello}));
    EXPECT_EQ(status(), "Authorization required for Ada's iPad");
    EXPECT_TRUE(setupWindow.showCount == 1 && setupWindow.isFloating);

    // One second short of the 120 after which the link would be closed.
    main.advance(119s);
    host->approvePendingAuth();
    EXPECT_EQ(status(), streaming);
    EXPECT_FALSE(state().pendingAuth || setupWindow.isFloating);
    EXPECT_THAT(tablet.received<PavoCredentialRotate>(), SizeIs(1));
    // The answer must also call off the time-out, or the running stream would be cut a second
    // later.
    EXPECT_EQ(timeUntilClosed(tablet), never);

    tablet.hello.authToken = lastOf(tablet.received<PavoWelcome>()).sessionToken;
    host->disconnect();
    tablet.visit();
    EXPECT_TRUE(state().isConnected);
}

TEST_F(Approval, AnAnswerAtTheLastMomentOutlivesTheTimeOutWhileTheDisplayComesUp) {
    platform.displays.lags = true;
    // Half a second remains of the 120, and the lagging display takes the start of the stream past
    // that point. Only a time-out cancelled by the answer itself leaves the link open.
    main.advance(119s + 500ms);
    host->approvePendingAuth();
    EXPECT_EQ(timeUntilClosed(tablet), never);
    EXPECT_EQ(status(), streaming);
}

TEST_F(Approval, ARejectedTabletIsToldAndNotTrusted) {
    host->rejectPendingAuth();
    EXPECT_THAT(tablet.received<PavoAuthReject>(),
                ElementsAre(PavoAuthReject{"Connection rejected by Mac host"}));
    EXPECT_TRUE(tablet.link->isClosed());
    EXPECT_FALSE(state().pendingAuth || setupWindow.isFloating);
    EXPECT_EQ(status(), "Disconnected");

    // With the request gone, a late approval must have no effect; reloading makes sure that the
    // list reflects what is stored.
    host->approvePendingAuth();
    host->reloadPairedDevices();
    EXPECT_THAT(state().pairedDevices, IsEmpty());
}

TEST_F(Approval, TheLinkTimesOutButTheRequestCanStillBeAllowed) {
    EXPECT_EQ(timeUntilClosed(tablet), 120s);
    EXPECT_EQ(status(), "Authorization timed out for Ada's iPad.");

    host->approvePendingAuth();
    // The address comes from the hello. Port 50123 belonged to the call that the tablet had made,
    // so it is no place to dial.
    EXPECT_EQ(lastOf(dials())->endpoint, (Endpoint{"192.168.1.21", 9339}));
}

TEST_F(Approval, ATabletThatHasGoneIsDialledWhereBonjourFindsItsName) {
    tablet.loseLink();
    // The name matches despite its capitals, and the address found here is preferred to the one in
    // the hello.
    platform.bonjour.announce({{"ADA'S IPAD", {"192.168.1.77", 4000}, {}}});
    main.runUntilIdle();
    host->approvePendingAuth();
    EXPECT_EQ(lastOf(dials())->endpoint, (Endpoint{"192.168.1.77", 4000}));
}

TEST_F(Approval, TheTokenNeverGoesToALinkThatDidNotAsk) {
    tablet.loseLink();
    // Now the only open link, but it has sent no hello: an answer sent simply to the current link
    // would reach the wrong tablet.
    other.connect("192.168.1.66");
    host->approvePendingAuth();
    EXPECT_THAT(other.link->sent(), IsEmpty());
    EXPECT_FALSE(state().isConnected);
    EXPECT_EQ(lastOf(dials())->endpoint.host, "192.168.1.21");
}

TEST_F(Approval, TheRejectionNeverGoesToALinkThatDidNotAsk) {
    tablet.loseLink();
    other.connect("192.168.1.66");
    // Read after the other tablet has connected, so that the comparison below shows the effect of
    // the rejection alone.
    const auto otherStatus = status();
    host->rejectPendingAuth();
    EXPECT_THAT(other.link->sent(), IsEmpty());
    EXPECT_FALSE(other.link->isClosed());
    EXPECT_FALSE(state().pendingAuth);
    EXPECT_EQ(status(), otherStatus);
}

TEST_F(Approval, RejectingATabletThatHasGoneLeavesNoWordOfItsRequest) {
    tablet.link->finish();
    main.runUntilIdle();
    // The request outlives its link, and so does its status line, which the rejection then has to
    // clear.
    EXPECT_EQ(status(), "Authorization required for Ada's iPad");
    host->rejectPendingAuth();
    EXPECT_EQ(status(), "Disconnected");
    EXPECT_FALSE(state().pendingAuth || setupWindow.isFloating);
}

TEST_F(Approval, TheRequestStaysWhenTheKeyringCannotKeepTheAnswer) {
    platform.secretStore.writeOutage = locked;
    host->approvePendingAuth();
    EXPECT_EQ(status(), "Could not save pairing securely");
    EXPECT_FALSE(state().isConnected);

    platform.secretStore.writeOutage.reset();
    // No new visit is needed: the failed attempt kept the request, so the same answer can be given
    // again.
    host->approvePendingAuth();
    EXPECT_TRUE(state().isConnected);
}

TEST_F(Approval, AnAdmittedTabletEndsTheRequestOfAnEarlierOne) {
    tablet.link->finish();
    main.runUntilIdle();
    EXPECT_EQ(status(), "Authorization required for Ada's iPad");
    // This tablet gets in on its own pairing, which must also withdraw the earlier request and let
    // the setup window stop floating.
    other.pair();
    EXPECT_FALSE(state().pendingAuth || setupWindow.isFloating);
}

}  // namespace
}  // namespace pavo::test
