/*
 * Takes the credential ledger through pairing, key rotation, expiry and damage, on a clock that
 * the tests move by hand. A tablet starts with a copy of the bootstrap (QR) key, is issued its own
 * key as pending, and moves to it by acknowledging or using it. The bootstrap secret can be
 * renewed only once no tablet depends on it. The last tests cover creating and storing a ledger,
 * and the plan that decides which key to dial with next.
 */
#include "shared/credentials/credential_ledger.h"

#include <gmock/gmock.h>

#include "shared/connection/tls_parameters.h"
#include "shared/credentials/credential_storage.h"
#include "shared/credentials/dial_plan.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using Action = PavoRotationAction;
using std::chrono::days;
using testing::ElementsAre;

// Holds one ledger and the clock it is asked with. The helpers pass the clock's current time to
// the ledger, so a test changes the outcome by advancing the clock between calls. The clock must
// stay the first member, because the ledger's initializer already reads it.
struct LedgerTest : testing::Test {
    ManualScheduler clock;
    PavoCredentialLedger ledger = PavoCredentialLedger::create("host", std::nullopt, now());

    WallTime now() const { return clock.wallTime(); }
    // Returns a copy, so a test can keep the old key and compare it after a renewal.
    PavoTLSCredential bootstrap() const { return ledger.bootstrap.credential; }
    auto accepted() const { return ledger.acceptedCredentials(now()); }

    // The third argument tells a pairing, as here, from the mere greeting of a tablet in hello().
    auto pair(const std::string& id) { return ledger.rotationAction(id, true, true, now()); }
    auto hello(const std::string& id, bool supportsRotation = true) {
        return ledger.rotationAction(id, supportsRotation, false, now());
    }
    // Throws when the ledger has no key to issue, as for a tablet it keeps no slots for.
    auto issue(const std::string& id) { return ledger.issueCredential(id, now()).value(); }
    bool acknowledge(const std::string& id, const PavoRotatingCredential& key) {
        return ledger.acknowledgeRotation(id, key.epoch, key.credential.identity, now());
    }
    // A complete rotation: the key is issued as pending and the acknowledgement makes it current.
    PavoTLSCredential rotate(const std::string& id) {
        const auto key = issue(id);
        EXPECT_TRUE(acknowledge(id, key));
        return key.credential;
    }
};

TEST_F(LedgerTest, APairedTabletMovesToItsOwnKeyAndTheQRKeyIsRetired) {
    const auto qrKey = bootstrap();
    EXPECT_EQ(pair("a"), Action::issue);
    const auto first = issue("a");
    EXPECT_EQ(first.epoch, 1);
    // Both keys work while the tablet has yet to confirm the new one; otherwise a lost message
    // would lock it out.
    EXPECT_THAT(accepted(), ElementsAre(qrKey, first.credential));

    // The message was lost, so the same key is sent again.
    EXPECT_EQ(hello("a"), Action::issue);
    EXPECT_EQ(issue("a"), first);
    // An acknowledgement must match the pending key in both epoch and identity; each of these two
    // gets one of them wrong.
    EXPECT_FALSE(ledger.acknowledgeRotation("a", 2, first.credential.identity, now()));
    EXPECT_FALSE(ledger.acknowledgeRotation("a", 1, "host.other", now()));
    // Too early: the tablet has not confirmed its own key and may still need the QR key.
    EXPECT_FALSE(ledger.rotateBootstrapAfterFirstRotation("a", {"a"}, now()));

    EXPECT_TRUE(acknowledge("a", first));
    // Only a current key is left: nothing is pending and the QR copy is not kept as a previous
    // key.
    EXPECT_EQ(ledger.devices["a"], PavoCredentialSlots{first});
    EXPECT_TRUE(ledger.rotateBootstrapAfterFirstRotation("a", {"a"}, now()));
    EXPECT_EQ(bootstrap().identity, "host");
    // The identity stays "host" and only the secret changes, which is enough to shut out the old
    // QR key.
    EXPECT_NE(bootstrap().secret, qrKey.secret);
    EXPECT_THAT(accepted(), ElementsAre(bootstrap(), first.credential));
}

TEST_F(LedgerTest, AKeyIsReplacedAfterAnHourAndWorksForOneMoreDay) {
    pair("a");
    const auto first = rotate("a");
    clock.advance(1h - 1s);
    EXPECT_EQ(hello("a"), Action::none);
    clock.advance(1s);
    EXPECT_EQ(hello("a"), Action::issue);
    const auto second = rotate("a");
    // This was the tablet's second rotation, and only the first one retires the QR key.
    EXPECT_FALSE(ledger.rotateBootstrapAfterFirstRotation("a", {"a"}, now()));

    // The replaced key lapses 24 hours after the rotation. It still works one second before that
    // moment and no longer at it.
    EXPECT_EQ(ledger.nextAcceptanceChange(now()), now() + 24h);
    clock.advance(24h - 1s);
    EXPECT_THAT(accepted(), ElementsAre(bootstrap(), second, first));
    clock.advance(1s);
    EXPECT_THAT(accepted(), ElementsAre(bootstrap(), second));
    // Nothing else is due to lapse, so there is no time to wait for.
    EXPECT_EQ(ledger.nextAcceptanceChange(now()), std::nullopt);
}

TEST_F(LedgerTest, UsingAKeyAcknowledgesItAndUsingItAgainDropsTheOldOne) {
    pair("a");
    const auto first = rotate("a");
    const auto second = issue("a").credential;
    EXPECT_FALSE(ledger.markAuthenticated("a", std::nullopt, now()));
    // The tablet still uses its current key, which says nothing about the pending one.
    EXPECT_FALSE(ledger.markAuthenticated("a", first.identity, now()));

    // Using the pending key proves that it arrived, so it becomes current just as if it had been
    // acknowledged. The first key stays on as the previous one.
    EXPECT_TRUE(ledger.markAuthenticated("a", second.identity, now()));
    EXPECT_FALSE(ledger.markAuthenticated("a", first.identity, now()));
    EXPECT_THAT(accepted(), ElementsAre(bootstrap(), second, first));
    // The second use shows that the tablet has settled on the new key, so the previous one goes
    // before its day is over.
    EXPECT_TRUE(ledger.markAuthenticated("a", second.identity, now()));
    EXPECT_THAT(accepted(), ElementsAre(bootstrap(), second));
}

TEST_F(LedgerTest, ATabletThatExpiresOrDowngradesIsRefusedUntilItPairsAgain) {
    pair("a");
    // The tablet never took a key of its own, so it lives on the copy from its pairing, which runs
    // out after exactly seven days.
    clock.advance(days(7) - 1s);
    EXPECT_EQ(hello("a"), Action::issue);
    clock.advance(1s);
    EXPECT_EQ(hello("a"), Action::rejectExpired);
    // Losing support for rotation is reported ahead of the expiry, which still applies here. Only
    // pairing clears both.
    EXPECT_EQ(hello("a", false), Action::rejectDowngrade);
    EXPECT_EQ(pair("a"), Action::issue);
    EXPECT_EQ(hello("a"), Action::issue);
}

TEST_F(LedgerTest, ATabletThatCannotRotateIsNotedUntilItLearnsTo) {
    const auto firstSeen = now();
    EXPECT_EQ(hello("old", false), Action::none);
    clock.advance(1h);
    EXPECT_EQ(hello("old", false), Action::none);
    // A later hello leaves the first time in place; pairing, below, sets it anew.
    EXPECT_EQ(ledger.legacyFirstSeen.at("old"), firstSeen);
    EXPECT_EQ(ledger.rotationAction("old", false, true, now()), Action::none);
    EXPECT_EQ(ledger.legacyFirstSeen.at("old"), now());
    // No slots are kept for such a tablet, so there is nothing to issue a key into.
    EXPECT_EQ(ledger.issueCredential("old", now()), std::nullopt);

    EXPECT_EQ(hello("old"), Action::issue);
    EXPECT_TRUE(ledger.legacyFirstSeen.empty());
}

TEST_F(LedgerTest, TheBootstrapSecretIsRenewedAfterThirtyDaysUnlessATabletNeedsIt) {
    clock.advance(days(30));
    // Exactly 30 days is not yet too old; one second more is.
    EXPECT_FALSE(ledger.rotateBootstrapIfNeeded({}, now(), false));
    clock.advance(1s);
    // A tablet on the list for which the ledger has no slots can only be using the bootstrap key,
    // so the renewal has to wait.
    EXPECT_FALSE(ledger.rotateBootstrapIfNeeded({"without slots"}, now(), false));
    pair("a");
    // The list is empty, but the ledger itself knows that "a" still holds just a copy of the
    // bootstrap key.
    EXPECT_FALSE(ledger.rotateBootstrapIfNeeded({}, now(), false));
    rotate("a");
    EXPECT_TRUE(ledger.rotateBootstrapIfNeeded({"a"}, now(), false));
    EXPECT_EQ(ledger.bootstrap.epoch, 1);

    // A later tablet depends on the renewed secret just as the first did on the original.
    pair("b");
    // Even a forced renewal is refused while "b" depends on the secret; forgetting "b" clears the
    // way.
    EXPECT_FALSE(ledger.rotateBootstrapIfNeeded({"a", "b"}, now(), true));
    ledger.forgetDevice("b");
    EXPECT_TRUE(ledger.rotateBootstrapIfNeeded({"a"}, now(), true));
}

TEST_F(LedgerTest, ACopyOfARenewedQRKeyIsNotKeptOnceTheTabletHasItsOwn) {
    pair("a");
    rotate("a");
    ASSERT_TRUE(ledger.rotateBootstrapAfterFirstRotation("a", {"a"}, now()));
    pair("b");
    const auto own = rotate("b");
    // Equal to slots with nothing but a current key, so the copy of the renewed QR key was not
    // kept as the previous one.
    EXPECT_EQ(ledger.devices["b"], PavoCredentialSlots{ledger.devices["b"].current});
    EXPECT_EQ(ledger.devices["b"].current.credential, own);
}

TEST_F(LedgerTest, KeysAreListedInTheOrderInWhichToTryThem) {
    pair("b");
    const auto previous = rotate("b");
    const auto current = rotate("b");
    const auto pending = issue("b").credential;
    pair("a");
    const auto unconfirmed = issue("a").credential;
    clock.advance(1h);
    // Expires the QR copy that "a" started with, leaving its pending key as the only one of its
    // own that can be used.
    ledger.devices["a"].current.expiresAt = now();

    // The bootstrap key comes first, then the tablets by id, each with its current, previous and
    // pending keys as far as they are usable.
    EXPECT_THAT(accepted(), ElementsAre(bootstrap(), unconfirmed, current, previous, pending));
    // For dialling, the tablet's own keys come first and the bootstrap key is the last resort.
    EXPECT_THAT(ledger.dialCredentials("b", now()),
                ElementsAre(current, previous, pending, bootstrap()));
    EXPECT_THAT(ledger.dialCredentials("a", now()), ElementsAre(unconfirmed, bootstrap()));
    // An unknown tablet, or none, is tried with the one usable current key, that of "b", but not
    // with previous or pending ones.
    EXPECT_THAT(ledger.dialCredentials("stranger", now()), ElementsAre(current, bootstrap()));
    EXPECT_THAT(ledger.dialCredentials(std::nullopt, now()), ElementsAre(current, bootstrap()));

    // The wall clock now stands before the time the keys were issued, and a key is not usable
    // before that time either.
    clock.shiftWallTime(-days(2));
    EXPECT_TRUE(accepted().empty());
    EXPECT_TRUE(ledger.dialCredentials("b", now()).empty());
}

TEST_F(LedgerTest, ADamagedKeyIsRefusedAndCostsOnlyItsOwnTablet) {
    // No epoch can follow this one, so a key that carries it could never be replaced and counts as
    // damaged.
    constexpr auto lastEpoch = std::numeric_limits<std::int64_t>::max();
    pair("a");
    const auto own = rotate("a");
    issue("a");
    ledger.devices["a"].pending->epoch = lastEpoch;
    pair("b");
    // Eight Base64 characters cannot hold a 32-byte key.
    ledger.devices["b"].current.credential.secret = "c2VjcmV0";
    pair("c");
    ledger.devices["c"].current.credential.identity = "";
    pair("d");
    const auto seed = ledger.devices["d"];
    ledger.bootstrap.epoch = lastEpoch;

    // The four are the pending key of "a", the keys of "b" and "c", and the bootstrap key.
    EXPECT_EQ(ledger.refuseDamagedKeys(now()), 4);
    // A renewal normally adds one to the epoch. As nothing follows the last epoch, counting starts
    // again at 0.
    EXPECT_EQ(ledger.bootstrap.epoch, 0);
    EXPECT_TRUE(ledger.bootstrap.isUsable(now()));
    // Losing the current key removes a tablet's slots altogether, while "a" loses only its pending
    // key.
    EXPECT_THAT(ledger.devices, ElementsAre(testing::Key("a"), testing::Key("d")));
    EXPECT_EQ(ledger.devices["a"], (PavoCredentialSlots{.current = {own, 1, now()}}));
    EXPECT_EQ(ledger.devices["d"], seed);
    // A second pass finds nothing, so the keys put in place by the first are themselves usable.
    EXPECT_EQ(ledger.refuseDamagedKeys(now()), 0);
    EXPECT_EQ(issue("a").epoch, 2);
    EXPECT_EQ(hello("b"), Action::issue);

    // The extra padding makes the text invalid Base64. The epoch is sound this time, so the
    // renewal goes on from it.
    ledger.bootstrap.credential.secret += "=";
    const auto epoch = ledger.bootstrap.epoch;
    EXPECT_EQ(ledger.refuseDamagedKeys(now()), 1);
    EXPECT_EQ(ledger.bootstrap.epoch, epoch + 1);
    // One more step would reach the last epoch, which itself counts as damaged, so the renewal
    // starts again at 0.
    ledger.bootstrap.epoch = lastEpoch - 1;
    ledger.bootstrap.credential.secret = "QJK=";
    EXPECT_EQ(ledger.refuseDamagedKeys(now()), 1);
    EXPECT_EQ(ledger.bootstrap.epoch, 0);
    EXPECT_EQ(ledger.refuseDamagedKeys(now()), 0);
    // makeParameters refuses a whole list for one bad key, so this shows that none is left.
    EXPECT_NO_THROW(PavoTLS::makeParameters(accepted()));
    EXPECT_NO_THROW(PavoTLS::makeParameters(ledger.dialCredentials(std::nullopt, now())));
}

TEST_F(LedgerTest, AnEpochIsNeverTakenPastTheLast) {
    constexpr auto lastEpoch = std::numeric_limits<std::int64_t>::max();
    ledger.bootstrap.epoch = lastEpoch - 1;
    // The last epoch itself may still be reached; only the step beyond it throws.
    EXPECT_TRUE(ledger.rotateBootstrapIfNeeded({}, now(), /*force=*/true));
    const auto renewed = ledger;
    EXPECT_THROW(ledger.rotateBootstrapIfNeeded({}, now(), /*force=*/true), PavoTLSError);
    // The failed renewal must not leave a new secret behind with an old epoch.
    EXPECT_EQ(ledger, renewed);

    pair("a");
    ledger.devices["a"].current.epoch = lastEpoch;
    EXPECT_THROW(issue("a"), PavoTLSError);
    // Issuing throws before it stores anything, so no half-made key is left pending.
    EXPECT_EQ(ledger.devices["a"].pending, std::nullopt);
}

TEST(CredentialLedger, IsNotMadeAroundAnUnusableTransportKey) {
    // The identity is fine but the secret is too short, so the ledger makes a key of its own under
    // the name "host".
    const PavoTLSCredential damaged{"host", "c2VjcmV0"};
    const auto ledger = PavoCredentialLedger::create("host", damaged, WallTime{});
    EXPECT_EQ(ledger.bootstrap.credential.identity, "host");
    EXPECT_TRUE(ledger.bootstrap.credential.key());
}

TEST(CredentialStorage, KeepsALedgerInItsStoredForm) {
    const std::string key =
        R"({"credential":{"identity":"host","secret":"c2VjcmV0"},"epoch":1,"issuedAt":5.5,"expiresAt":0.0})";
    // Leaves the outermost brace open: "whole" adds the last member and closes it, "partial" just
    // closes it.
    const std::string start = R"({"bootstrap":)" + key + R"(,"devices":{"a":{"current":)" + key +
                              R"(,"pending":)" + key + "}}";
    const std::string whole = start + R"(,"legacyFirstSeen":{"b":7.25}})";
    std::map<std::string, std::string> texts{{"whole", whole}, {"partial", start + "}"}};
    const PavoCredentialStorage storage{
        .read = [&](const auto& name) { return texts.at(name); },
        .write = [&](const auto& name, const auto& text) { texts[name] = text; }};

    // A stored ledger that lacks a member is not loaded at all, rather than filled up with
    // defaults.
    EXPECT_EQ(storage.load<PavoCredentialLedger>("partial"), std::nullopt);
    auto ledger = storage.load<PavoCredentialLedger>("whole").value();
    storage.save(ledger, "copy");
    // The match is exact, down to the order of members, the form of numbers and the absence of an
    // unset previous key.
    EXPECT_EQ(texts["copy"], whole);

    // JSON has no infinity. The save must fail before it writes, so that the text stored earlier
    // survives.
    ledger.bootstrap.issuedAt = WallTime(Seconds(INFINITY));
    EXPECT_THROW(storage.save(ledger, "copy"), std::runtime_error);
    EXPECT_EQ(texts["copy"], whole);
}

TEST(DialPlan, OffersEachIdentityOnce) {
    const PavoTLSCredential a{"a", "1"};
    const PavoTLSCredential b{"b", "2"};
    // The third credential repeats identity "a" with another secret; the first one wins.
    PavoDialPlan plan({a, b, {"a", "3"}});
    EXPECT_THAT(plan.candidates(), ElementsAre(a, b));
    EXPECT_EQ(plan.nextCandidate(), a);
    plan.markAttempted("a");
    // Marking an identity twice neither skips "b" nor lists "a" twice. Only marking moves the plan
    // on; asking for the next candidate does not.
    plan.markAttempted("a");
    EXPECT_EQ(plan.nextCandidate(), b);
    plan.markAttempted("b");
    EXPECT_EQ(plan.nextCandidate(), std::nullopt);
    EXPECT_THAT(plan.attempted(), ElementsAre("a", "b"));
}

}  // namespace
}  // namespace pavo::test
