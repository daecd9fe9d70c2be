/*
 * Switches launch at login on and off by two means: the login item is tried first, and the launch
 * agent is installed only when registering the item throws. The runtime errors of either are
 * caught here, so callers learn the outcome from the state that `setEnabled` reads back at the
 * end.
 */
#include "host/services/login/launch_at_login_manager.h"

#include <stdexcept>

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoLaunchAtLogin"};

}  // namespace

bool PavoLaunchAtLoginManager::isEnabled() const {
    return loginItems_.isItemEnabled() || loginItems_.isAgentEnabled(launchAgentLabel);
}

bool PavoLaunchAtLoginManager::setEnabled(bool enabled) {
    const bool isItemSet = setLoginItem(enabled);
    if (!enabled) {
        // Done even if the item could not be unregistered: an agent left by an earlier fallback
        // would keep `isEnabled` true.
        removeLaunchAgent();
    } else if (!isItemSet) {
        installLaunchAgent();
    }
    // Read back rather than assumed, so this can still be true after a failed attempt to switch
    // off.
    return isEnabled();
}

bool PavoLaunchAtLoginManager::setLoginItem(bool enabled) {
    try {
        enabled ? loginItems_.registerItem() : loginItems_.unregisterItem();
        logger.notice("SMAppService {} successfully", enabled ? "registered" : "unregistered");
        return true;
    } catch (const std::runtime_error& error) {
        logger.error("SMAppService registration returned: {}. Falling back to LaunchAgent plist.",
                     asPrivate(error.what()));
        return false;
    }
}

void PavoLaunchAtLoginManager::installLaunchAgent() {
    const auto program = loginItems_.programPath();
    if (!loginItems_.isProgramInstalled()) {
        logger.notice("Installing LaunchAgent from non-/Applications path: {}", asPrivate(program));
    }

    bool isWritten = true;
    try {
        loginItems_.installAgent({.label = launchAgentLabel,
                                  .program = program,
                                  .runsAtLogin = true,
                                  .restartsAfterCrash = true,
                                  .isInteractive = true});
    } catch (const std::runtime_error&) {
        // The failure shows only as false in the log line below and in the state that `setEnabled`
        // returns.
        isWritten = false;
    }
    logger.notice("LaunchAgent installed: {} at {}", isWritten,
                  asPrivate(loginItems_.agentPath(launchAgentLabel)));
}

void PavoLaunchAtLoginManager::removeLaunchAgent() {
    try {
        if (loginItems_.removeAgent(launchAgentLabel)) logger.notice("LaunchAgent removed");
    } catch (const std::runtime_error& error) {
        logger.error("Failed to remove LaunchAgent: {}", asPrivate(error.what()));
    }
}

}  // namespace pavo
