/*
 * Checks the secret store against a real keyring service on the session bus. The tests write and
 * read through the store and, as a second process, through `secret-tool`; then they stop, lock,
 * freeze or empty the keyring and compare how each call fails. All of them share one keyring, so
 * each begins by removing the items of our service. A test that locks the keyring restarts it,
 * which unlocks it again.
 */
#include "platform/linux/secrets/secret_service_store.h"

#include <gmock/gmock.h>

#include "host/controller/trust_store.h"
#include "tests/support/fake_host_name.h"
#include "tests/support/fake_preferences.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using Status = SecretStore::Failure::Status;

const std::string service = PavoKeychain::service;
// Ends in a dot: callers append the method and its arguments.
const std::string callService =
    "dbus-send --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
    "org.freedesktop.Secret.Service.";

void lockKeyring() {
    mustRun(callService + "Lock array:objpath:/org/freedesktop/secrets/collection/login");
}

void restartKeyring() {
    mustRun("test-desktop stop keyring && test-desktop start keyring");
}

void signalKeyring(const std::string& signal) {
    mustRun("kill -" + signal + " $(cat /run/desktop/keyring.pids)");
}

std::string toolLookup(const std::string& account) {
    return shell("secret-tool lookup service " + service + " account " + account).output;
}

void toolStore(const std::string& service, const std::string& account, const std::string& value) {
    mustRun("printf " + value + " | secret-tool store --label=test service " + service +
            " account " + account);
}

// Gives nothing when the work succeeds. Exceptions of other types pass through and fail the test.
std::optional<Status> failureOf(const std::function<void()>& work) {
    try {
        work();
        return std::nullopt;
    } catch (const SecretStore::Failure& failure) {
        return failure.status;
    }
}

struct SecretServiceTest : testing::Test {
    std::unique_ptr<SecretStore> store = makeSecretServiceStore(patience);

    void SetUp() override { store->remove(service, std::nullopt); }

    // Even the absent account must fail: an answer of "no such item" would make a keyring that is
    // out of reach look empty. The writes and the removal are tried as well, so a caller can check
    // afterwards that "kept" has its old value.
    void expectEveryCallToFail(Status status) {
        for (const std::string account : {"kept", "absent"}) {
            EXPECT_EQ(failureOf([&] { store->lookup(service, account); }), status);
            EXPECT_EQ(failureOf([&] { store->store(service, account, "new"); }), status);
        }
        EXPECT_EQ(failureOf([&] { store->remove(service, std::nullopt); }), status);
    }
};

TEST_F(SecretServiceTest, SharesItsItemsWithOtherProcesses) {
    EXPECT_EQ(store->lookup(service, "device.id"), std::nullopt);
    store->store(service, "device.id", "first");
    store->store(service, "device.id", "Zoë");
    EXPECT_EQ(toolLookup("device.id"), "Zoë");

    toolStore(service, "theirs", "hello");
    // The items have to survive in the keyring's own storage, and the same store object has to
    // find the new process.
    restartKeyring();
    EXPECT_EQ(store->lookup(service, "device.id"), "Zoë");
    EXPECT_EQ(store->lookup(service, "theirs"), "hello");
    // Writing over an item that another program made must replace it. A second item beside it
    // would make the count below 3 instead of 2.
    store->store(service, "theirs", "ours");
    EXPECT_EQ(toolLookup("theirs"), "ours");
    EXPECT_EQ(mustRun("secret-tool search --all service " + service + " 2>&1 | grep -c ^secret"),
              "2\n");
}

TEST_F(SecretServiceTest, AValueMayBeEmptyOrNoTextAtAll) {
    // The length is given because the value has a zero byte in the middle, where a plain literal
    // would end.
    for (const std::string& value : {std::string(), std::string("\xff\0\xfe", 3)}) {
        store->store(service, "odd", value);
        EXPECT_EQ(store->lookup(service, "odd"), value);
    }
    // The loop ends with the bytes that are not text. The store returns them as they are, but the
    // keychain on top reports no value.
    EXPECT_EQ(PavoKeychain(*store).lookup("odd"), std::nullopt);
}

TEST_F(SecretServiceTest, RemovesOneItemOrAllOfOneService) {
    for (const auto* account : {"a", "b", "c"}) store->store(service, account, account);
    // The same account name under another service shows that removal goes by service too.
    toolStore("another.service", "a", "theirs");

    store->remove(service, "a");
    EXPECT_EQ(store->lookup(service, "a"), std::nullopt);
    EXPECT_EQ(store->lookup(service, "b"), "b");

    store->remove(service, std::nullopt);
    EXPECT_EQ(toolLookup("b") + toolLookup("c"), "");
    EXPECT_EQ(store->lookup("another.service", "a"), "theirs");
}

TEST_F(SecretServiceTest, AnUnreachableKeyringLosesNothing) {
    store->store(service, "kept", "old");
    mustRun("test-desktop stop keyring");
    expectEveryCallToFail(Status::unreachable);

    mustRun("test-desktop start keyring");
    EXPECT_EQ(store->lookup(service, "kept"), "old");
}

TEST_F(SecretServiceTest, ALockedKeyringLosesNothingAndPromptsOnce) {
    store->store(service, "kept", "old");
    lockKeyring();
    const TemporaryFolder folder;
    const auto trace = folder.path() / "trace";
    const BackgroundProcess monitor("dbus-monitor type=method_call >" + trace.string());
    const auto traces = [&](const char* text) {
        return readFile(trace).find(text) != std::string::npos;
    };
    // A connection that becomes a monitor loses its bus name, and this signal tells of it. Locked
    // calls made earlier could escape the trace.
    ASSERT_TRUE(eventually([&] { return traces("NameLost"); }));

    expectEveryCallToFail(Status::locked);
    // A marker: once this call is in the trace, the ones before it are too, so the count below is
    // complete.
    mustRun(callService + "ReadAlias string:end-of-trace");
    ASSERT_TRUE(eventually([&] { return traces("end-of-trace"); }));
    // Five calls met the locked keyring, two for each account and one removal, but the user is
    // asked only once.
    EXPECT_EQ(shell("grep -c 'member=Prompt$' " + trace.string()).output, "1\n");

    restartKeyring();
    EXPECT_EQ(store->lookup(service, "kept"), "old");
}

TEST_F(SecretServiceTest, AServiceWithoutADefaultKeyringIsNotAnEmptyOne) {
    // The service still answers, but its default collection is gone. That must be told apart from
    // a keyring with no items.
    mustRun(
        "dbus-send --print-reply --dest=org.freedesktop.secrets "
        "/org/freedesktop/secrets/collection/login org.freedesktop.Secret.Collection.Delete");
    expectEveryCallToFail(Status::notSetUp);
    restartKeyring();
}

TEST_F(SecretServiceTest, AFrozenKeyringIsGivenUpOnAndGetsNoLateWrite) {
    store->store(service, "kept", "old");
    // Six calls meet the frozen keyring below, so a short limit keeps the test brief.
    store = makeSecretServiceStore(2s);
    // A stopped process keeps its bus name and its connection, so calls reach it but get no
    // answer. That is why the status differs from that of a stopped keyring.
    signalKeyring("STOP");
    EXPECT_EQ(failureOf([&] { store->store(service, "kept", "late"); }), Status::unresponsive);
    expectEveryCallToFail(Status::unresponsive);

    signalKeyring("CONT");
    std::optional<std::string> value;
    // The keyring wakes with the abandoned calls possibly still queued, so the lookup is repeated
    // until one gets through.
    EXPECT_TRUE(
        eventually([&] { return !failureOf([&] { value = store->lookup(service, "kept"); }); }));
    // Neither "late" nor "new" was written, and the removal did not happen, although the callers
    // had given up long before.
    EXPECT_EQ(value, "old");
}

TEST_F(SecretServiceTest, AHostThatStartsWithoutItsKeyringComesUpWithEveryPairing) {
    // The order matters: the identity and the trust store are built on the members declared above
    // them.
    struct Host {
        PavoKeychain keychain;
        FakePreferences preferences{};
        FakeHostName hostName{};
        DeviceIdentity identity{keychain, preferences, hostName};
        PavoTrustStore trust{keychain, preferences};

        auto load() { return trust.loadOrBootstrapLedger(identity, Clock().wallTime()); }
    };
    Host first{PavoKeychain(*store)};
    const auto ledger = first.load().ledger;
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(first.trust.trustDevice("tablet", "token"));

    lockKeyring();
    Host second{PavoKeychain(*store)};
    // With the keyring locked, the second host cannot read the saved identity and goes by another
    // for now. It must not put that one in place of the saved one.
    EXPECT_NE(second.identity.current(), first.identity.current());
    EXPECT_EQ(second.load().failure, "The keyring is locked. Unlock your login keyring.");
    EXPECT_FALSE(second.keychain.deleteAll());

    // The same host object has to recover, without being built again.
    restartKeyring();
    EXPECT_EQ(second.load().ledger, ledger);
    EXPECT_EQ(second.trust.loadTrustedDevices(), (TextMap{{"tablet", "token"}}));
    EXPECT_EQ(second.identity.current(), first.identity.current());
}

}  // namespace
}  // namespace pavo::test
