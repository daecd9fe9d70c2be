/*
 * Checks the cache that the keychain keeps in front of a secret store, and how it reports
 * failures. Answers that are certain are remembered, while doubtful ones are asked for again. The
 * tests change the fake store behind the keychain's back or count its calls to see which of the
 * two happened.
 */
#include "shared/credentials/keychain.h"

#include <gmock/gmock.h>

#include "tests/support/fake_secret_store.h"

namespace pavo::test {
namespace {

using Status = PavoKeychain::Failure::Status;

struct KeychainTest : testing::Test {
    FakeSecretStore store;
    PavoKeychain keychain{store};
};

TEST_F(KeychainTest, AsksTheKeyringOnlyWhatItDoesNotKnow) {
    store.items["empty"] = "";
    // The second round is answered from memory, for the empty value as well as for the absent key,
    // which leaves two lookups in all.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(keychain.read("empty"), "");
        EXPECT_EQ(keychain.read("key"), std::nullopt);
    }
    keychain.write("value", "key");
    // Writing the value that is already known does not reach the store, so only one write is
    // counted.
    keychain.write("value", "key");
    EXPECT_EQ(keychain.read("key"), "value");
    EXPECT_EQ(store.items["key"], "value");
    EXPECT_EQ(store.lookups, 2);
    EXPECT_EQ(store.writes, 1);
}

TEST_F(KeychainTest, TellsAnUnreadableItemFromAnAbsentOneAndAsksAgain) {
    store.items["key"] = "value";
    store.outage = Status::locked;
    // read() turns a failure into an empty result, while lookup() throws. The failure must not be
    // remembered as absence, or the value would stay hidden after the outage.
    EXPECT_EQ(keychain.read("key"), std::nullopt);
    EXPECT_THROW(keychain.lookup("key"), PavoKeychain::Failure);

    store.outage.reset();
    EXPECT_EQ(keychain.lookup("key"), "value");
}

TEST_F(KeychainTest, BytesThatAreNotTextReadAsAbsentUntilMended) {
    // The byte 0xFF cannot occur in UTF-8. Unlike an absent key, this result is not remembered, so
    // a repaired item is seen at once.
    store.items["key"] = "\xff";
    EXPECT_EQ(keychain.lookup("key"), std::nullopt);
    store.items["key"] = "mended";
    EXPECT_EQ(keychain.lookup("key"), "mended");
}

TEST_F(KeychainTest, AFailedWriteLeavesTheValueAsItWas) {
    keychain.write("old", "key");
    store.writeOutage = Status::refused;
    EXPECT_THROW(keychain.write("new", "key"), PavoKeychain::Failure);
    // A refusal is a definite answer, so the old value remains valid.
    EXPECT_EQ(keychain.read("key"), "old");
    EXPECT_EQ(store.items["key"], "old");
}

TEST_F(KeychainTest, NoticesAnUnansweredWriteThatTookEffectAfterAll) {
    keychain.write("old", "key");
    // Without an answer the write may or may not have happened. The known value is given up and
    // the next read asks the store, which here has taken "new" late.
    store.writeOutage = Status::unresponsive;
    EXPECT_THROW(keychain.write("new", "key"), PavoKeychain::Failure);
    store.items["key"] = "new";
    EXPECT_EQ(keychain.read("key"), "new");
}

TEST_F(KeychainTest, ErasingTellsWhetherItSucceeded) {
    keychain.write("1", "a");
    keychain.write("2", "b");
    store.writeOutage = Status::locked;
    EXPECT_FALSE(keychain.remove("a"));
    // A failed removal must not drop the value from memory, or the key would look erased while the
    // store still has it.
    EXPECT_EQ(keychain.read("a"), "1");
    EXPECT_FALSE(keychain.deleteAll());
    EXPECT_EQ(keychain.read("b"), "2");

    store.writeOutage.reset();
    EXPECT_TRUE(keychain.remove("a"));
    EXPECT_EQ(keychain.read("a"), std::nullopt);
    EXPECT_EQ(store.items.size(), 1u);
    EXPECT_TRUE(keychain.deleteAll());
    EXPECT_EQ(keychain.read("b"), std::nullopt);
}

}  // namespace
}  // namespace pavo::test
