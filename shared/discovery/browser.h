#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/bonjour.h"
#include "platform/lifetime.h"
#include "platform/scheduler.h"
#include "shared/discovery/discovered_device.h"

namespace pavo {

/// Keeps the list of hosts and tablets on the local network: one entry for each service name, in
/// the order of the names. Lives and calls back on the main thread.
class PavoBrowser {
public:
    PavoBrowser(Bonjour& bonjour, Scheduler& main) : bonjour_(bonjour), main_(main) {}

    /// Gets the whole list after every change.
    std::function<void(const std::vector<PavoDiscoveredDevice>&)> onDevicesUpdated;

    void start();

    /// The list keeps its last content.
    void stop();

    std::vector<PavoDiscoveredDevice> devices() const;

private:
    using DevicesByName = std::map<std::string, PavoDiscoveredDevice>;

    void handleResults(const std::vector<BonjourResult>& results);
    DevicesByName chooseOnePerName(const std::vector<BonjourResult>& results) const;
    const PavoDiscoveredDevice* find(const std::string& name) const;

    Bonjour& bonjour_;
    Scheduler& main_;
    DevicesByName discovered_;
    Handle browsing_;
    Lifetime lifetime_;
};

}  // namespace pavo
