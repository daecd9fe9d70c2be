/*
 * Settles on one identifier from two stores, the keyring first and the preferences second. Once
 * the keyring has answered, the result is held in confirmed_ and later calls reuse it. While the
 * keyring can't be read, current falls back to the copy in the preferences, making one up if need
 * be, and leaves confirmed_ empty so that the next call tries again. The private methods rely on
 * their caller holding mutex_.
 */
#include "shared/credentials/device_identity.h"

#include "platform/log.h"
#include "platform/random.h"
#include "shared/credentials/rotating_credential.h"

namespace pavo {
namespace {

constexpr Log logger{"DeviceIdentity"};
constexpr auto account = "device.id";

/// An identifier that can't be the base of keys is damaged, and gives way to a new one.
std::optional<std::string> ifUsable(std::optional<std::string> text, const char* where) {
    // Absent and empty are ordinary here, so neither is logged as damage.
    if (!text || text->empty()) return std::nullopt;
    if (PavoRotatingCredential::isUsableBaseIdentity(*text)) return text;
    logger.error("Ignoring a damaged device identity in {}", where);
    return std::nullopt;
}

void warnOfFailedWrite(const PavoKeychain::Failure& failure) {
    logger.error(
        "WARNING: Keychain write failed ({}); device identity persists in UserDefaults only",
        failure.what());
}

}  // namespace

std::string DeviceIdentity::current() {
    try {
        return confirmed();
    } catch (const PavoKeychain::Failure& failure) {
        // The lock taken in confirmed was released when the exception left it, so taking it again
        // can't deadlock. Another thread may have confirmed the identifier in between, hence the
        // second look.
        const std::scoped_lock lock(mutex_);
        return confirmed_ ? *confirmed_ : provisional(failure);
    }
}

std::string DeviceIdentity::confirmed() {
    const std::scoped_lock lock(mutex_);
    if (!confirmed_) confirmed_ = resolve();
    return *confirmed_;
}

bool DeviceIdentity::renew() {
    const std::scoped_lock lock(mutex_);
    // Forgotten first, so that after a failed write the next call resolves again. The copy is
    // touched only once the keyring has accepted the new identifier.
    confirmed_.reset();
    const auto identifier = makeUuid();
    try {
        keychain_.write(identifier, account);
    } catch (const PavoKeychain::Failure& failure) {
        logger.error("Could not store a new device identity: {}", failure.what());
        return false;
    }
    saveCopy(identifier);
    confirmed_ = identifier;
    return true;
}

std::string DeviceIdentity::resolve() {
    // A failure to read passes through to the caller. Taking it for "absent" would lead on to a
    // write over an identifier that the keyring may still hold.
    if (const auto stored = ifUsable(keychain_.lookup(account), "Keychain")) {
        if (isCopyMadeUp_) saveCopy(*stored);
        return *stored;
    }
    const auto copy = savedCopy();
    // The copy may be one that provisional made up. If the keyring turns out to be empty, that
    // identifier becomes the lasting one.
    return copy ? restore(*copy) : create();
}

std::string DeviceIdentity::restore(const std::string& identifier) {
    try {
        keychain_.write(identifier, account);
    } catch (const PavoKeychain::Failure& failure) {
        // Not fatal: the copy in the preferences remains, so a later run can try again.
        logger.error("Could not restore device identity into Keychain: {}", failure.what());
    }
    return identifier;
}

std::string DeviceIdentity::create() {
    auto identifier = makeUuid();
    try {
        keychain_.write(identifier, account);
    } catch (const PavoKeychain::Failure& failure) {
        warnOfFailedWrite(failure);
    }
    saveCopy(identifier);
    return identifier;
}

std::string DeviceIdentity::provisional(const PavoKeychain::Failure& cause) {
    if (const auto copy = savedCopy()) return *copy;
    // Nothing was written: the keyring could not even be read.
    logger.error(
        "WARNING: Keychain read failed ({}); device identity persists in UserDefaults only",
        cause.what());
    auto identifier = makeUuid();
    saveCopy(identifier);
    // Tells resolve to replace this copy if the keyring later names another identifier.
    isCopyMadeUp_ = true;
    return identifier;
}

std::optional<std::string> DeviceIdentity::savedCopy() const {
    return ifUsable(settings_.string(PavoSettingsKey::deviceUUID), "UserDefaults");
}

void DeviceIdentity::saveCopy(const std::string& identifier) {
    settings_.setString(identifier, PavoSettingsKey::deviceUUID);
}

}  // namespace pavo
