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

    void requestScreenCapture() const {
        requestScreenCapturePermission(platform.permissions, platform.systemSettings);
    }

    void requestAccessibility() const {
        requestAccessibilityPermission(platform.permissions, platform.systemSettings);
    }
};

}  // namespace pavo::ui
