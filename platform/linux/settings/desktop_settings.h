#pragma once

#include "platform/system_settings.h"

namespace pavo {

/// Opens the running desktop's display settings, or else a tool that serves any desktop. X has
/// no permissions to grant, and so no panes for them.
class DesktopSettings final : public SystemSettings {
public:
    std::optional<std::string> open(SettingsPane pane) override;
    HeadlessSetup headlessSetup() const override;
};

}  // namespace pavo
