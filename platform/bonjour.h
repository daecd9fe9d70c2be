#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/network.h"

namespace pavo {

using TxtRecord = std::map<std::string, std::string>;

/// A service as seen on one interface over one IP version, so a name often comes several times.
struct BonjourResult {
    std::string name;
    Endpoint endpoint;
    TxtRecord txtRecord;

    bool operator==(const BonjourResult&) const = default;
};

/// A service to make known on the local network.
struct BonjourService {
    std::string name;
    std::string type;
    std::uint16_t port = 0;
    TxtRecord txtRecord;

    bool operator==(const BonjourService&) const = default;
};

/// Keeps a service advertised for as long as it lives.
class Advertisement {
public:
    virtual ~Advertisement() = default;
    virtual void updateTxt(TxtRecord txtRecord) = 0;
};

/// Service discovery on the local network. No call waits or fails: while the system's responder is
/// away nothing is found or advertised, and both resume when it is back. Thread-safe; must outlive
/// what it hands out.
class Bonjour {
public:
    using ResultsHandler = std::function<void(const std::vector<BonjourResult>&)>;

    virtual ~Bonjour() = default;

    /// Hands over all current results after each change, on any thread but one call at a time,
    /// until the handle is dropped.
    virtual Handle browse(std::string type, ResultsHandler onResults) = 0;

    /// A name that is taken gets a number, and one that is too long is cut.
    [[nodiscard]] virtual std::unique_ptr<Advertisement> advertise(BonjourService service) = 0;
};

}  // namespace pavo
