#include "platform/linux/settings/desktop_settings.h"

#include <algorithm>
#include <array>

#include <glib.h>

#include "platform/linux/environment_variable.h"
#include "platform/log.h"
#include "platform/text.h"

namespace pavo {
namespace {

constexpr Log logger{"DesktopSettings"};

struct SettingsProgram {
    /// As in `XDG_CURRENT_DESKTOP`; empty for a program that serves any desktop.
    std::string_view desktop;
    const char* name;
    const char* argument = nullptr;
};

/// Desktops that are built on GNOME name it as well as themselves, so it comes after them.
constexpr auto displaySettings = std::to_array<SettingsProgram>({
    {"budgie", "budgie-control-center", "display"},
    {"cinnamon", "cinnamon-settings", "display"},
    {"gnome", "gnome-control-center", "display"},
    {"kde", "systemsettings", "kcm_kscreen"},
    {"lxqt", "lxqt-config-monitor"},
    {"mate", "mate-display-properties"},
    {"xfce", "xfce4-display-settings"},
    {"", "arandr"},
    {"", "lxrandr"},
});

/// The program is no child of ours afterwards: it outlives us, and needs no reaping.
bool launch(const SettingsProgram& program) {
    std::array<const char*, 3> words{program.name, program.argument, nullptr};
    return g_spawn_async(nullptr, const_cast<char**>(words.data()), nullptr, G_SPAWN_SEARCH_PATH,
                         nullptr, nullptr, nullptr, nullptr);
}

bool openDisplaySettings() {
    const auto desktops = lowercased(environmentVariable("XDG_CURRENT_DESKTOP"));
    return std::ranges::any_of(displaySettings, [&](const SettingsProgram& program) {
        return desktops.find(program.desktop) != std::string::npos && launch(program);
    });
}

}  // namespace

std::optional<std::string> DesktopSettings::open(SettingsPane pane) {
    if (pane != SettingsPane::displays) {
        logger.notice("X11 has no settings for permissions; the log's start says what is missing");
        return "No setting grants this: Pavoline needs an X11 session. Under Wayland, log out and "
               "choose one, such as \"GNOME on Xorg\" or \"Plasma (X11)\"; otherwise the log "
               "says what the X server lacks.";
    }
    if (openDisplaySettings()) return std::nullopt;
    logger.notice("This desktop has no display settings; arandr would serve");
    return "This desktop has no display settings program. Install arandr to arrange the displays, "
           "or use xrandr in a terminal.";
}

/// Masking the targets keeps logind, the desktop and the lid from suspending the machine.
HeadlessSetup DesktopSettings::headlessSetup() const {
    return {
        .stayAwakeCommand =
            "sudo systemctl mask sleep.target suspend.target hibernate.target hybrid-sleep.target",
        .bootStep =
            "3. Turn off disk encryption at boot and enable automatic login in your display "
            "manager so the Mac boots straight to the desktop.",
    };
}

}  // namespace pavo
