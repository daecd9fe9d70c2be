/*
 * Checks how a device keeps one lasting identity in two places, the keyring and a copy in the
 * preferences. The fakes can refuse reads or only writes, and the tests then look at which text is
 * returned, what each place holds afterwards and what was logged. The stored text takes precedence
 * over the copy whenever the keyring answers. A text made up during an outage must not overwrite
 * one that the keyring may still hold.
 */
#include "shared/credentials/device_identity.h"

#include <gmock/gmock.h>

#include "tests/support/fake_host_name.h"
#include "tests/support/fake_preferences.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/log_recorder.h"

namespace pavo::test {
namespace {

using Status = PavoKeychain::Failure::Status;

struct DeviceIdentityTest : testing::Test {
    FakeSecretStore store;
    FakePreferences preferences;
    FakeHostName hostName;
    PavoKeychain keychain{store};
    DeviceIdentity identity{keychain, preferences, hostName};
    LogRecorder log;

    // Indexing creates an empty item when there is none, so a missing identity shows up as "" in a
    // comparison.
    std::string& stored() { return store.items["device.id"]; }
    void setCopy(const std::string& text) { preferences.set("app.pavoline.device_uuid", text); }
    std::string copy() {
        return std::get<std::string>(preferences.values.at("app.pavoline.device_uuid"));
    }

    // A new keychain and a new identity over the same fakes remember nothing, so what they return
    // must have come from the store or the preferences.
    std::string atNextStart() {
        PavoKeychain nextKeychain(store);
        return DeviceIdentity(nextKeychain, preferences, hostName).current();
    }
};

TEST_F(DeviceIdentityTest, ANewOneReplacesEmptyTextsAndLasts) {
    // An empty text counts as no identity in either place, so a new one is made and written to
    // both.
    stored() = "";
    setCopy("");
    const auto made = identity.current();
    EXPECT_THAT(made, testing::MatchesRegex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"));
    EXPECT_EQ(stored(), made);
    EXPECT_EQ(copy(), made);
    EXPECT_EQ(atNextStart(), made);

    // With both places wiped, the same object still answers with what it holds in memory.
    ASSERT_TRUE(keychain.deleteAll());
    preferences.values.clear();
    EXPECT_EQ(identity.current(), made);
}

TEST_F(DeviceIdentityTest, OneThatCannotBeTheBaseOfKeysIsReplaced) {
    // 239 is the longest accepted length: with the dot and 16 hex digits of a credential identity
    // it comes to 256.
    const std::string longest(239, 'a');
    stored() = longest;
    EXPECT_EQ(identity.current(), longest);

    // The explicit length 3 keeps the NUL inside the string; without it the text would end after
    // "a".
    for (const std::string& damaged : {std::string(240, 'a'), std::string("a\0b", 3)}) {
        SCOPED_TRACE(damaged.size());
        stored() = damaged;
        setCopy(damaged);
        // A fresh start is needed, since the fixture's identity has already settled on the longest
        // text.
        const auto made = atNextStart();
        EXPECT_THAT(made, testing::MatchesRegex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"));
        EXPECT_EQ(stored(), made);
        EXPECT_EQ(copy(), made);
        EXPECT_TRUE(log.contains("Ignoring a damaged device identity in Keychain"));
    }

    // When only the stored text is damaged, the sound copy wins and is written back to the
    // keyring.
    stored() = std::string(300, 'a');
    setCopy("copy");
    EXPECT_EQ(atNextStart(), "copy");
    EXPECT_EQ(stored(), "copy");
}

TEST_F(DeviceIdentityTest, ANewOneThatTheKeyringRefusesIsRestoredFromItsCopy) {
    // Reads still work here and only writes fail, so the keyring truthfully reports no identity
    // and confirmed() does not throw.
    store.writeOutage = Status::refused;
    const auto made = identity.confirmed();
    EXPECT_TRUE(log.contains("device identity persists in UserDefaults only"));
    EXPECT_EQ(atNextStart(), made);
    EXPECT_TRUE(log.contains("Could not restore device identity into Keychain"));

    store.writeOutage.reset();
    // Each start tries the restoration again, so the first one after the refusal ends puts the
    // copy into the keyring.
    EXPECT_EQ(atNextStart(), made);
    EXPECT_EQ(stored(), made);
}

TEST_F(DeviceIdentityTest, TheCopyOnlyStandsInUntilTheKeyringAnswers) {
    stored() = "stored";
    setCopy("copy");
    store.outage = Status::locked;
    EXPECT_EQ(identity.current(), "copy");
    // A caller that needs certainty gets an exception, because the copy may differ from what the
    // locked keyring holds.
    EXPECT_THROW(identity.confirmed(), PavoKeychain::Failure);

    store.outage.reset();
    // The copy was not remembered as the answer, so the same object asks the keyring again.
    EXPECT_EQ(identity.current(), "stored");
    EXPECT_EQ(copy(), "copy");
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DeviceIdentityTest, OneMadeUpForWantOfAKeyringNeverDisplacesTheStoredOne) {
    stored() = "stored";
    store.outage = Status::unreachable;
    const auto madeUp = identity.current();
    EXPECT_TRUE(log.contains("WARNING: Keychain read failed"));
    // After a failed read no write is even attempted, as it might replace the identity that is
    // there.
    EXPECT_FALSE(log.contains("write failed"));
    EXPECT_EQ(identity.current(), madeUp);
    // The made-up text survives a restart through the preferences, so the device does not change
    // its identity at every start of an outage.
    EXPECT_EQ(atNextStart(), madeUp);

    store.outage.reset();
    EXPECT_EQ(atNextStart(), "stored");
    EXPECT_EQ(identity.current(), "stored");
    EXPECT_EQ(copy(), "stored");
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DeviceIdentityTest, OneMadeUpIsKeptWhenTheKeyringTurnsOutToHaveNone) {
    store.outage = Status::locked;
    const auto madeUp = identity.current();
    store.outage.reset();
    // The keyring now answers that it has none, so the made-up text becomes the stored one.
    EXPECT_EQ(identity.confirmed(), madeUp);
    EXPECT_EQ(stored(), madeUp);
}

TEST_F(DeviceIdentityTest, RenewalTakesEffectOnlyWhenItCanLast) {
    const auto old = identity.current();
    store.writeOutage = Status::refused;
    // A refused write makes renewal fail as a whole; otherwise the old identity would come back at
    // the next start.
    EXPECT_FALSE(identity.renew());
    EXPECT_EQ(identity.current(), old);

    store.writeOutage.reset();
    EXPECT_TRUE(identity.renew());
    EXPECT_NE(identity.current(), old);
    EXPECT_EQ(stored(), identity.current());
    EXPECT_EQ(copy(), identity.current());
}

TEST_F(DeviceIdentityTest, TheNameFollowsTheComputersOrIsMac) {
    EXPECT_EQ(identity.deviceName(), "Studio");
    hostName.name.reset();
    EXPECT_EQ(identity.deviceName(), "Mac");
}

}  // namespace
}  // namespace pavo::test
