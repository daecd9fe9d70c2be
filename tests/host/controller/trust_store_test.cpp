/*
 * Checks how the map of trusted devices and the credential ledger are kept in the keyring. The
 * tests plant raw items in a fake secret store, load or change them through the trust store, and
 * compare the stored text and the number of writes. Two cases are kept apart throughout: a damaged
 * item is dropped or replaced, whereas a keyring that cannot be read makes the call fail and
 * leaves what is stored untouched.
 */
#include "host/controller/trust_store.h"

#include <gmock/gmock.h>

#include "shared/connection/tls_parameters.h"
#include "shared/protocol/json_record.h"
#include "tests/support/fake_host_name.h"
#include "tests/support/fake_preferences.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/log_recorder.h"

namespace pavo::test {
namespace {

using Status = PavoKeychain::Failure::Status;

// A fixed time, passed in explicitly, lets whole ledgers be compared for equality.
constexpr WallTime now{1'800'000'000s};

struct TrustStoreTest : testing::Test {
    FakeSecretStore store;
    FakePreferences preferences;
    FakeHostName hostName;
    // The order of these members matters, as each is built from ones declared above it.
    PavoKeychain keychain{store};
    DeviceIdentity identity{keychain, preferences, hostName};
    PavoTrustStore trust{keychain, preferences};

    TrustStoreTest() { store.items["device.id"] = "host"; }

    auto load() { return trust.loadOrBootstrapLedger(identity, now); }

    // Stores a ledger with one device, "tablet", and returns it for comparison. It is dated an
    // hour back, so that it cannot equal one newly made at `now`. No transport key is stored with
    // it.
    PavoCredentialLedger storeLedgerOf(const std::string& hostId) {
        auto ledger = PavoCredentialLedger::create(hostId, std::nullopt, now - 1h);
        ledger.rotationAction("tablet", true, true, now);
        store.items["mac.ledger"] = json::encode(ledger).value();
        return ledger;
    }
};

TEST_F(TrustStoreTest, TheMapIsWrittenOnlyWhenItChanges) {
    EXPECT_TRUE(trust.trustDevice("a", "1"));
    EXPECT_TRUE(trust.trustDevice("a", "1"));
    EXPECT_TRUE(trust.untrustDevice("stranger"));
    // The one write is the first call's: repeating a known pair or removing a stranger succeeds
    // without touching the keyring.
    EXPECT_EQ(store.writes, 1);

    EXPECT_TRUE(trust.trustDevice("a", "2"));
    EXPECT_TRUE(trust.trustDevice("b", "3"));
    EXPECT_EQ(store.items["mac.trusted"], R"({"a":"2","b":"3"})");
    EXPECT_TRUE(trust.untrustDevice("a"));

    store.writeOutage = Status::refused;
    EXPECT_FALSE(trust.trustDevice("c", "4"));
    EXPECT_FALSE(trust.untrustDevice("b"));
    // Reads still work during a write outage and show the map as it was before both refused
    // changes.
    EXPECT_EQ(trust.loadTrustedDevices(), (TextMap{{"b", "3"}}));
}

TEST_F(TrustStoreTest, DamagedItemsReadAsAbsent) {
    // The token is a number where text is expected, and the ledger below is not even valid JSON.
    store.items["mac.trusted"] = R"({"a":1})";
    store.items["mac.ledger"] = "\xff";
    preferences.set("pavoline_trusted_devices", "old");
    EXPECT_EQ(trust.loadTrustedDevices(), TextMap{});
    // Loading the map also removes this preference, without taking its value over.
    EXPECT_TRUE(preferences.values.empty());

    const auto ledger = load().ledger.value();
    EXPECT_EQ(ledger.bootstrap.credential.identity, "host");
    EXPECT_EQ(store.items["mac.ledger"], json::encode(ledger));
    EXPECT_EQ(store.items["mac.transport"], json::encode(ledger.bootstrap.credential));
}

TEST_F(TrustStoreTest, ADamagedKeyIsDroppedAndLoggedWithoutItsSecret) {
    const LogRecorder log;
    auto ledger = storeLedgerOf("host");
    // A second, intact device shows that damage costs one entry and not the whole ledger.
    ledger.rotationAction("other", true, true, now);
    ledger.devices["tablet"].current.credential.secret = "c2VjcmV0";
    store.items["mac.ledger"] = json::encode(ledger).value();

    ledger.devices.erase("tablet");
    EXPECT_EQ(load().ledger, ledger);
    EXPECT_EQ(store.items["mac.ledger"], json::encode(ledger));
    EXPECT_TRUE(log.contains("Security: dropped 1 damaged pairing keys from the ledger"));
    EXPECT_FALSE(log.contains("c2VjcmV0"));
}

TEST_F(TrustStoreTest, ADamagedTransportKeyIsNotTakenIntoANewLedger) {
    store.items["mac.transport"] = R"({"identity":"host","secret":"c2VjcmV0"})";
    const auto ledger = load().ledger.value();
    EXPECT_EQ(ledger.bootstrap.credential.identity, "host");
    // Builds parameters from the accepted credentials, where a damaged key that had been taken
    // over would show.
    EXPECT_NO_THROW(PavoTLS::makeParameters(ledger.acceptedCredentials(now)));
}

TEST_F(TrustStoreTest, AnotherHostsLedgerIsReplacedAroundThisHostsTransportKey) {
    storeLedgerOf("another");
    const auto transport = PavoTLSCredential::generate("host");
    store.items["mac.transport"] = json::encode(transport).value();
    // The expected ledger names no devices: "tablet" goes with the other host's ledger, while the
    // stored transport key is kept.
    EXPECT_EQ(load().ledger, (PavoCredentialLedger{.bootstrap = {transport, 0, now}}));
}

TEST_F(TrustStoreTest, ALedgerThatCannotBeStoredIsNotUsed) {
    store.writeOutage = Status::refused;
    const auto outcome = load();
    EXPECT_EQ(outcome.ledger, std::nullopt);
    EXPECT_EQ(outcome.failure, "The keyring refused the request.");
    // Refused attempts are counted too, so 1 means that no further item was tried after the first
    // refusal.
    EXPECT_EQ(store.writes, 1);
}

TEST_F(TrustStoreTest, ALedgerIsKeptOnlyTogetherWithItsTransportKey) {
    for (const bool isStoredBefore : {false, true}) {
        FakeSecretStore secrets;
        secrets.items["device.id"] = "host";
        PavoKeychain keyring{secrets};
        PavoTrustStore ledgerStore{keyring, preferences};
        auto ledger = PavoCredentialLedger::create("host", std::nullopt, now);
        if (isStoredBefore) secrets.items["mac.ledger"] = json::encode(ledger).value();
        const auto stored = secrets.items;

        int changes = 0;
        secrets.onChange = [&] {
            // A save changes two items. The first change passes, the second fails, and the outage
            // is lifted again for the third, so that the first can be undone.
            secrets.writeOutage = ++changes == 2 ? std::optional(Status::locked) : std::nullopt;
        };
        ledger.bootstrap.epoch = 1;
        EXPECT_THROW(ledgerStore.saveLedger(ledger), PavoKeychain::Failure);
        // Undoing means removing the ledger item if there was none before, and restoring its old
        // text if there was.
        EXPECT_EQ(secrets.items, stored);
    }
}

TEST_F(TrustStoreTest, AKeyringThatCannotBeReadIsNotTakenForAnEmptyOne) {
    const auto ledger = storeLedgerOf("host");
    store.items["mac.trusted"] = R"({"tablet":"token"})";
    store.outage = Status::locked;
    EXPECT_NE(identity.current(), "host");
    EXPECT_EQ(load().ledger, std::nullopt);

    // The keyring goes away again just after it has told the identity.
    store.outage.reset();
    // This read is needed: it makes the identity known, so that the next load fails at the ledger
    // and not before it. It also shows that the substitute identity used during the lock was not
    // kept.
    EXPECT_EQ(identity.current(), "host");
    store.outage = Status::unreachable;
    EXPECT_THAT(load().failure, testing::StartsWith("No keyring is running."));
    // No value means unreadable, unlike the empty map that a damaged item gives.
    EXPECT_EQ(trust.loadTrustedDevices(), std::nullopt);
    EXPECT_FALSE(trust.trustDevice("other", "token"));
    EXPECT_FALSE(trust.untrustDevice("tablet"));

    store.outage.reset();
    EXPECT_EQ(load().ledger, ledger);
    EXPECT_EQ(trust.loadTrustedDevices(), (TextMap{{"tablet", "token"}}));
    EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace pavo::test
