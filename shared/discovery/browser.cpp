#include "shared/discovery/browser.h"

#include <utility>

#include <fmt/ranges.h>

#include "platform/log.h"
#include "shared/discovery/host_address.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoDiscovery"};

enum class Reach { ipv6, thisLinkOnly, localNetwork };

Reach reachOf(const Endpoint& endpoint) {
    if (!isDottedIPv4(endpoint.host)) return Reach::ipv6;
    return isLoopbackOrLinkLocal(endpoint.host) ? Reach::thisLinkOnly : Reach::localNetwork;
}

}  // namespace

void PavoBrowser::start() {
    if (browsing_) return;
    const auto handle = lifetime_.guard([this](const std::vector<BonjourResult>& results) {
        if (browsing_) handleResults(results);
    });
    browsing_ = bonjour_.browse(PavoDiscoveredDevice::serviceType,
                                [&main = main_, handle](const std::vector<BonjourResult>& results) {
                                    main.post([handle, results] { handle(results); });
                                });
}

void PavoBrowser::stop() {
    browsing_.reset();
}

std::vector<PavoDiscoveredDevice> PavoBrowser::devices() const {
    std::vector<PavoDiscoveredDevice> list;
    for (const auto& [name, device] : discovered_) list.push_back(device);
    return list;
}

void PavoBrowser::handleResults(const std::vector<BonjourResult>& results) {
    auto chosen = chooseOnePerName(results);
    if (chosen == discovered_) return;

    for (const auto& [name, device] : chosen) {
        if (const auto* known = find(name); known != nullptr && *known == device) continue;
        logger.notice("Discovered endpoint: {}, metadata: {}, extractedTxt: {}", asPrivate(name),
                      asPrivate(device.endpoint.text()), asPrivate(device.txtRecord));
    }
    discovered_ = std::move(chosen);
    if (onDevicesUpdated) onDevicesUpdated(devices());
}

PavoBrowser::DevicesByName PavoBrowser::chooseOnePerName(
    const std::vector<BonjourResult>& results) const {
    // Among endpoints that are equally good, a device keeps the one that it has.
    const auto merit = [this](const auto& entry) {
        const auto* known = find(entry.name);
        return std::pair(reachOf(entry.endpoint), known && known->endpoint == entry.endpoint);
    };
    DevicesByName chosen;
    for (const auto& result : results) {
        const auto rival = chosen.find(result.name);
        if (rival != chosen.end() && merit(rival->second) >= merit(result)) continue;
        chosen[result.name] = {result.name, result.endpoint, result.txtRecord};
    }
    return chosen;
}

const PavoDiscoveredDevice* PavoBrowser::find(const std::string& name) const {
    const auto entry = discovered_.find(name);
    return entry == discovered_.end() ? nullptr : &entry->second;
}

}  // namespace pavo
