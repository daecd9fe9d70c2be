#pragma once

#include <atomic>
#include <vector>

#include "platform/permissions.h"
#include "platform/system_settings.h"

namespace pavo::test {

/// Grants both permissions until the test says otherwise.
class FakePermissions final : public Permissions {
public:
    bool isGranted(Permission permission) const override {
        return permission == Permission::screenCapture ? screenCapture : accessibility;
    }

    void request(Permission permission) override { requests.push_back(permission); }

    std::atomic<bool> screenCapture = true;
    std::atomic<bool> accessibility = true;
    std::vector<Permission> requests;
};

/// Has every pane until the test gives the advice for a desktop that lacks them.
class FakeSystemSettings final : public SystemSettings {
public:
    std::optional<std::string> open(SettingsPane pane) override {
        opened.push_back(pane);
        return advice;
    }

    HeadlessSetup headlessSetup() const override {
        return {"keep-awake --forever", "3. Let the machine start straight to the desktop."};
    }

    std::vector<SettingsPane> opened;
    std::optional<std::string> advice;
};

}  // namespace pavo::test
