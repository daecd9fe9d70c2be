#pragma once

#include "platform/login_items.h"

namespace pavo {

/// Has the host started at login, which a headless machine needs to be reachable after a restart:
/// as a login item or, when that is refused, as a launch agent. Used on the main thread.
class PavoLaunchAtLoginManager {
public:
    static constexpr auto launchAgentLabel = "app.pavoline.mac.launcher";

    explicit PavoLaunchAtLoginManager(LoginItems& loginItems) : loginItems_(loginItems) {}

    /// Asks the system each time.
    bool isEnabled() const;

    /// Returns the state that was reached.
    bool setEnabled(bool enabled);

private:
    bool setLoginItem(bool enabled);
    void installLaunchAgent();
    void removeLaunchAgent();

    LoginItems& loginItems_;
};

}  // namespace pavo
