// The installation's identifier as the keyring and the preferences hold it, either of them damaged,
// absent or out of reach. Whatever the host settles on must be able to carry its keys.

#include "shared/credentials/device_identity.h"

#include "fuzz/fuzzed_input.h"
#include "shared/credentials/rotating_credential.h"
#include "tests/support/fake_host_name.h"
#include "tests/support/fake_preferences.h"
#include "tests/support/fake_secret_store.h"

using namespace pavo;

namespace {

void requireCarriesKeys(const std::string& identifier) {
    try {
        PavoRotatingCredential::generate(PavoTLSCredential::generate(identifier).identity, 1,
                                         WallTime{});
    } catch (const PavoTLSError&) {
        fuzz::fail("the identifier can carry the QR key and the tablets' own");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzedInput input(data, size);
    const std::uint8_t choices = input.byte();
    test::FakeSecretStore store;
    test::FakePreferences preferences;
    const test::FakeHostName hostName;
    if (choices & 1) store.items["device.id"] = std::string(input.part());
    if (choices & 2)
        preferences.set(rawValue(PavoSettingsKey::deviceUUID), std::string(input.part()));
    if (choices & 4) store.outage = PavoKeychain::Failure::Status::locked;
    if (choices & 8) store.writeOutage = PavoKeychain::Failure::Status::refused;

    PavoKeychain keychain(store);
    DeviceIdentity identity(keychain, preferences, hostName);
    requireCarriesKeys(identity.current());
    try {
        requireCarriesKeys(identity.confirmed());
    } catch (const PavoKeychain::Failure&) {
        fuzz::require(store.outage.has_value(),
                      "the identifier is confirmed once the keyring answers");
    }
    return 0;
}
