#pragma once

#include <optional>
#include <string>

namespace pavo {

enum class SettingsPane { screenCapture, accessibility, displays };

/// What the user does once so that this machine runs without a monitor, in the setup assistant's
/// words.
struct HeadlessSetup {
    /// For a terminal: keeps the machine from ever going to sleep.
    std::string stayAwakeCommand;

    /// The third step: what lets the machine start straight to the desktop.
    std::string bootStep;
};

/// The desktop's own settings program, and how this system is set up by hand.
class SystemSettings {
public:
    virtual ~SystemSettings() = default;

    /// Does not wait for the pane. Where the desktop has no such pane, gives instead what the user
    /// can do, as a sentence for the status line.
    virtual std::optional<std::string> open(SettingsPane pane) = 0;

    virtual HeadlessSetup headlessSetup() const = 0;
};

}  // namespace pavo
