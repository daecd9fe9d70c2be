#pragma once

namespace pavo {

enum class SettingsPane { screenCapture, accessibility, displays };

/// The desktop's own settings program.
class SystemSettings {
public:
    virtual ~SystemSettings() = default;

    /// Does not wait for the pane, and does nothing on a desktop that has no such pane.
    virtual void open(SettingsPane pane) = 0;
};

}  // namespace pavo
