#pragma once

#include <optional>
#include <span>
#include <string>

#include "shared/tablet/saved_host.h"

namespace pavo {

/// How a tablet chooses its way to a host.
struct PavoRoutePolicy {
    /// By security identity when either has one, and else by address and port.
    static bool isSameHost(const PavoSavedHost& first, const PavoSavedHost& second);

    /// The USB address of the first saved record of `target`. The target's own counts only when
    /// there is no such record, and `allowTargetFallback` is set.
    static std::optional<std::string> usbRouteHost(const PavoSavedHost& target,
                                                   std::span<const PavoSavedHost> saved,
                                                   bool allowTargetFallback);

    /// Combines four route flags, whose meaning is up to the tablet app.
    static constexpr bool evaluate(bool first, bool second, bool third, bool fourth) {
        return !first || (!second && third && !fourth);
    }
};

/// Lets one route probe run at a time, and tells the result of a superseded one by its token.
class PavoRouteProbeState {
public:
    /// The new probe's token; nothing while another runs.
    std::optional<std::string> begin();

    /// True from `begin` until the probe is finished or invalidated, and never again.
    bool isCurrent(const std::string& token) const { return running_ == token; }

    void finish(const std::string& token);
    void invalidate() { running_.reset(); }

private:
    std::optional<std::string> running_;
};

}  // namespace pavo
