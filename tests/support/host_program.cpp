/*
 * Prepares the keyring and preferences that the real program will find, then runs it as a separate
 * process and watches it from outside. The constructor writes a pairing for the default tablet and
 * keeps the matching code in `code_`; `start` launches the program, and `awaitListening` polls for
 * its port.
 */
#include "tests/support/host_program.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include <fmt/core.h>

#include "host/controller/trust_store.h"
#include "platform/linux/host_name/system_host_name.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/secrets/secret_service_store.h"
#include "platform/random.h"
#include "shared/credentials/device_identity.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {

Rect workArea() {
    Rect area;
    // Keeps the first four numbers, which are the first desktop's: "= 0, 27, 1280, 693, 0, 27"
    // becomes "0 27 1280 693", read as x, y, width and height.
    std::istringstream(
        mustRun("xprop -root _NET_WORKAREA | tr -dc '0-9 ,' | cut -d, -f1-4 | tr , ' '")) >>
        area.x >> area.y >> area.width >> area.height;
    return area;
}

HostProgram::HostProgram(Past past) {
    // Has to stay ahead of the secret store, since what follows writes to whichever keyring the
    // session has.
    if (std::getenv("PAVOLINE_TEST_DESKTOP") == nullptr) {
        throw std::logic_error(
            "this would change the user's own keyring; use scripts/test-desktop");
    }
    const auto secrets = makeSecretServiceStore(patience);
    const SystemHostName hostName;
    FilePreferences preferences(PavoMacSettings::domain);
    PavoKeychain keychain(*secrets);
    DeviceIdentity identity(keychain, preferences, hostName);
    PavoTrustStore trustStore(keychain, preferences);

    const WallTime now = Clock().wallTime();
    // The port is not set here, so it keeps the payload's default, and `awaitListening` looks for
    // that one.
    code_ = {
        .deviceId = identity.current(),
        .wifiIP = TabletNetwork::hostAddress,
        .pairingToken = makeUuid(),
        .transportCredential =
            trustStore.loadOrBootstrapLedger(identity, now).ledger.value().bootstrap.credential,
        .timestamp = now,
    };
    // Stores the very token that the code carries, under the ID that a default tablet reports, so
    // the two match when it pairs.
    if (!trustStore.trustDevice(TabletOptions().deviceId, *code_.pairingToken)) {
        throw std::runtime_error("the keyring did not take the pairing");
    }
    if (past == Past::setUp) PavoMacSettings(preferences).setHasCompletedOnboarding(true);
}

HostProgram::TabletKeys HostProgram::storeRetiredTabletKey(Seconds graceLeft) {
    const auto secrets = makeSecretServiceStore(patience);
    const SystemHostName hostName;
    FilePreferences preferences(PavoMacSettings::domain);
    PavoKeychain keychain(*secrets);
    DeviceIdentity identity(keychain, preferences, hostName);
    PavoTrustStore trustStore(keychain, preferences);

    const WallTime now = Clock().wallTime();
    auto ledger = trustStore.loadOrBootstrapLedger(identity, now).ledger.value();
    const auto& base = ledger.bootstrap.credential.identity;
    // The retired key is number 1 and its successor number 2. Its expiry is then set by hand: a
    // `graceLeft` of 10 s ends it ten seconds from now, and a negative one has ended it already.
    auto retired = PavoRotatingCredential::generate(base, 1, now - 2h);
    retired.expiresAt = now + graceLeft;
    const auto current = PavoRotatingCredential::generate(base, 2, now);
    // Replaces only this tablet's entry; the rest of the loaded ledger is saved back unchanged.
    ledger.devices[TabletOptions().deviceId] = {.current = current, .previous = retired};
    trustStore.saveLedger(ledger);
    return {current.credential, retired.credential};
}

void HostProgram::start() {
    // `emplace` destroys the old process before it makes the new one, so two never run together.
    // The log is opened with `>>` to keep what earlier starts wrote.
    process_.emplace(fmt::format("'{}' 2>>{}", PAVOLINE_PROGRAM, logFile().string()));
}

void HostProgram::awaitListening() const {
    const auto isListening = [&] {
        // The process name is checked too, so another program on that port does not count.
        return shell(fmt::format("ss -Hltnp sport = :{}", code_.port)).output.find("pavoline") !=
               std::string::npos;
    };
    if (!eventually(isListening)) throw std::runtime_error("the host does not listen:\n" + log());
}

}  // namespace pavo::test
