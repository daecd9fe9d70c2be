#pragma once

#include "host/controller/controller.h"
#include "host/services/permissions/permission_prompts.h"

namespace pavo::ui {

/// What the views show and act on. They keep a reference to it.
struct Host {
    PavoMacController& controller;
    const Platform platform;
    Scheduler& main;
    const HostState& state = controller.state();

    PavoMacSettings settings() const { return PavoMacSettings(platform.preferences); }

    std::string tabletName() const {
        return state.connectedDeviceName.empty() ? "iPad" : state.connectedDeviceName;
    }

    bool hasAllPermissions() const {
        return state.isScreenCaptureTrusted && state.isAccessibilityTrusted;
    }

    /// Both give what the user can do where there is no pane to grant the permission in.
    std::optional<std::string> requestScreenCapture() const {
        return requestScreenCapturePermission(platform.permissions, platform.systemSettings);
    }

    std::optional<std::string> requestAccessibility() const {
        return requestAccessibilityPermission(platform.permissions, platform.systemSettings);
    }

    /// Puts the advice, if there is any, in the status line.
    void advise(std::optional<std::string> advice) const {
        if (advice) controller.showAdvice(std::move(*advice));
    }
};

}  // namespace pavo::ui
