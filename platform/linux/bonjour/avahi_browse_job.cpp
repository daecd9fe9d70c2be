#include "platform/linux/bonjour/avahi_browse_job.h"

#include <array>

#include <avahi-common/error.h>
#include <net/if.h>

#include "platform/bytes.h"
#include "platform/log.h"
#include "platform/text.h"

namespace pavo {
namespace {

constexpr Log logger{"Bonjour"};

std::string hostText(const AvahiAddress& address, AvahiIfIndex interface) {
    std::array<char, AVAHI_ADDRESS_STR_MAX> text{};
    const std::string host = avahi_address_snprint(text.data(), text.size(), &address);

    // A link-local IPv6 address means nothing without its interface.
    std::array<char, IF_NAMESIZE> zone{};
    const bool hasZone = host.starts_with("fe80:") && if_indextoname(interface, zone.data());
    return hasZone ? host + '%' + zone.data() : host;
}

TxtRecord readTxt(AvahiStringList* list) {
    TxtRecord record;
    for (; list != nullptr; list = list->next) {
        const auto entry = asText({avahi_string_list_get_text(list), list->size});
        const auto key = entry.substr(0, entry.find('='));
        if (key.empty() || !isValidUtf8(entry)) continue;
        record[std::string(key)] = key == entry ? "" : entry.substr(key.size() + 1);
    }
    return record;
}

}  // namespace

void AvahiBrowseJob::begin(AvahiClient& client) {
    const auto callback = [](AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                             AvahiBrowserEvent event, const char* name, const char*,
                             const char* domain, AvahiLookupResultFlags, void* job) {
        static_cast<AvahiBrowseJob*>(job)->didBrowse(
            event, {name ? name : "", domain ? domain : "", interface, protocol});
    };
    client_ = &client;
    browser_.reset(avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                             type_.c_str(), nullptr, {}, callback, this));
    if (!browser_) logFailure();
}

void AvahiBrowseJob::end() {
    browser_.reset();
    resolutions_.clear();
    publishIfChanged();
}

void AvahiBrowseJob::didBrowse(AvahiBrowserEvent event, const Sighting& sighting) {
    if (event == AVAHI_BROWSER_NEW) resolve(sighting);
    if (event == AVAHI_BROWSER_REMOVE) resolutions_.erase(sighting);
    if (event == AVAHI_BROWSER_FAILURE) logFailure();
    publishIfChanged();
}

void AvahiBrowseJob::resolve(const Sighting& sighting) {
    const auto callback = [](AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol,
                             AvahiResolverEvent event, const char* name, const char*, const char*,
                             const char*, const AvahiAddress* address, std::uint16_t port,
                             AvahiStringList* txt, AvahiLookupResultFlags, void* job) {
        std::optional<BonjourResult> result;
        if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
            result = {name, {hostText(*address, interface), port}, readTxt(txt)};
        }
        static_cast<AvahiBrowseJob*>(job)->didResolve(resolver, result);
    };
    resolutions_[sighting].resolver.reset(avahi_service_resolver_new(
        client_, sighting.interface, sighting.protocol, sighting.name.c_str(), type_.c_str(),
        sighting.domain.c_str(), sighting.protocol, {}, callback, this));
}

void AvahiBrowseJob::didResolve(const AvahiServiceResolver* resolver,
                                const std::optional<BonjourResult>& result) {
    for (auto& [sighting, resolution] : resolutions_) {
        if (resolution.resolver.get() == resolver) resolution.result = result;
    }
    publishIfChanged();
}

void AvahiBrowseJob::publishIfChanged() {
    std::vector<BonjourResult> results;
    for (const auto& [sighting, resolution] : resolutions_) {
        if (resolution.result) results.push_back(*resolution.result);
    }
    if (results == published_) return;
    published_ = std::move(results);
    onResults_(published_);
}

void AvahiBrowseJob::logFailure() const {
    logger.error("Cannot browse for {}: {}", type_, avahi_strerror(avahi_client_errno(client_)));
}

}  // namespace pavo
