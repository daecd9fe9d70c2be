/*
 * Puts a cache in front of the secret store. Lookups fill it, and successful writes and removals
 * update it, so repeated calls for a key needn't reach the store.
 */
#include "shared/credentials/keychain.h"

#include "platform/log.h"
#include "platform/text.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoKeychain"};

}  // namespace

std::optional<std::string> PavoKeychain::lookup(const std::string& key) {
    if (const auto cache = cache_.lock(); cache->contains(key)) return cache->at(key);

    auto value = store_.lookup(service, key);
    // Not cached, so unreadable text is asked for again each time.
    if (value && !isValidUtf8(*value)) return std::nullopt;
    cache_.lock()->insert_or_assign(key, value);
    return value;
}

std::optional<std::string> PavoKeychain::read(const std::string& key) {
    try {
        return lookup(key);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

void PavoKeychain::write(const std::string& value, const std::string& key) {
    // Spares the slow store a write that would change nothing.
    if (isCached(value, key)) return;
    try {
        store_.store(service, key, value);
    } catch (const Failure& failure) {
        // The keyring may yet carry the write out, so only it can say what it holds.
        if (failure.status == Failure::Status::unresponsive) cache_.lock()->erase(key);
        // After other failures the cached value stays, as the stored one is unchanged.
        throw;
    }
    cache_.lock()->insert_or_assign(key, value);
}

bool PavoKeychain::remove(const std::string& key) {
    if (!erase(key)) {
        // The item may or may not be left, so the next lookup has to ask.
        cache_.lock()->erase(key);
        return false;
    }
    cache_.lock()->insert_or_assign(key, std::nullopt);
    return true;
}

bool PavoKeychain::deleteAll() {
    const bool isErased = erase(std::nullopt);
    // Cleared even after a failure, since some items may be gone.
    cache_.lock()->clear();
    return isErased;
}

bool PavoKeychain::isCached(const std::string& value, const std::string& key) const {
    const auto cache = cache_.lock();
    return cache->contains(key) && cache->at(key) == value;
}

bool PavoKeychain::erase(const std::optional<std::string>& key) {
    try {
        store_.remove(service, key);
        return true;
    } catch (const Failure& failure) {
        logger.error("Could not erase secrets: {}", failure.what());
        return false;
    }
}

}  // namespace pavo
