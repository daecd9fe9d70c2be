#pragma once

#include <optional>
#include <string>

namespace pavo {

enum class SettingsPane { screenCapture, accessibility, displays };

/// The desktop's own settings program.
class SystemSettings {
public:
    virtual ~SystemSettings() = default;

    /// Does not wait for the pane. Where the desktop has no such pane, gives instead what the user
    /// can do, as a sentence for the status line.
    virtual std::optional<std::string> open(SettingsPane pane) = 0;
};

}  // namespace pavo
