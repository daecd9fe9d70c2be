#pragma once

#include <string>

namespace pavo {

/// A job for the user's service manager.
struct LaunchAgent {
    std::string label;
    std::string program;
    bool runsAtLogin = false;
    bool restartsAfterCrash = false;
    /// Scheduled like an application that the user is working with, not like a background job.
    bool isInteractive = false;

    bool operator==(const LaunchAgent&) const = default;
};

/// The two ways to have this program started at login: as a login item of the desktop, or as an
/// agent of the service manager. Nothing is cached. A change that fails throws
/// `std::runtime_error`.
class LoginItems {
public:
    virtual ~LoginItems() = default;

    virtual std::string programPath() const = 0;

    /// Whether the program lies where installed applications do, and so is likely to stay there.
    virtual bool isProgramInstalled() const = 0;

    /// False too for an item that the user has switched off in the desktop's settings.
    virtual bool isItemEnabled() const = 0;
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;

    virtual std::string agentPath(const std::string& label) const = 0;
    virtual bool isAgentEnabled(const std::string& label) const = 0;
    virtual void installAgent(const LaunchAgent& agent) = 0;

    /// False when there was none.
    virtual bool removeAgent(const std::string& label) = 0;
};

}  // namespace pavo
