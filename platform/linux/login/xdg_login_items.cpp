#include "platform/linux/login/xdg_login_items.h"

#include <utility>

#include "platform/linux/glib_owners.h"
#include "platform/linux/login/login_files.h"
#include "platform/linux/user_files.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

/// False also when a file stands where one of its folders should be.
bool removeIfThere(const fs::path& file) {
    return fs::exists(fs::symlink_status(file)) && fs::remove(file);
}

}  // namespace

XdgLoginItems::XdgLoginItems()
    : XdgLoginItems(fs::read_symlink("/proc/self/exe"), userConfigFolder()) {}

XdgLoginItems::XdgLoginItems(fs::path program, fs::path configFolder)
    : program_(std::move(program)), configFolder_(std::move(configFolder)) {}

bool XdgLoginItems::isProgramInstalled() const {
    return program_.native().starts_with("/usr/") || program_.native().starts_with("/opt/");
}

bool XdgLoginItems::isItemEnabled() const {
    const glib::Owned<GKeyFile, g_key_file_unref> entry(g_key_file_new());
    const auto says = [&](const char* key, std::string_view value) {
        const glib::Owned<char, g_free> found(
            g_key_file_get_value(entry.get(), G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
        return found && found.get() == value;
    };
    return g_key_file_load_from_file(entry.get(), itemPath().c_str(), G_KEY_FILE_NONE, nullptr) &&
           !says("Hidden", "true") && !says("X-GNOME-Autostart-enabled", "false");
}

void XdgLoginItems::registerItem() {
    replaceFile(itemPath(), autostartEntry(program_));
}

void XdgLoginItems::unregisterItem() {
    removeIfThere(itemPath());
}

std::string XdgLoginItems::agentPath(const std::string& label) const {
    return configFolder_ / "systemd/user" / (label + ".service");
}

/// The service manager starts the unit at login, and knows it by that link.
bool XdgLoginItems::isAgentEnabled(const std::string& label) const {
    std::error_code unreadable;
    return fs::equivalent(enablingLink(label), agentPath(label), unreadable);
}

void XdgLoginItems::installAgent(const LaunchAgent& agent) {
    const fs::path unit = agentPath(agent.label);
    const fs::path link = enablingLink(agent.label);
    replaceFile(unit, systemdUnit(agent));

    removeIfThere(link);
    removeIfThere(sessionLink(agent.label));
    if (agent.runsAtLogin) {
        fs::create_directories(link.parent_path());
        fs::create_symlink(".." / unit.filename(), link);
    }
}

bool XdgLoginItems::removeAgent(const std::string& label) {
    removeIfThere(enablingLink(label));
    removeIfThere(sessionLink(label));
    return removeIfThere(agentPath(label));
}

fs::path XdgLoginItems::itemPath() const {
    return configFolder_ / "autostart/pavoline.desktop";
}

/// What `systemctl --user enable` would make.
fs::path XdgLoginItems::enablingLink(const std::string& label) const {
    return wantsLink(label, loginTarget);
}

/// Where earlier versions enabled the unit, which many X11 sessions never started.
fs::path XdgLoginItems::sessionLink(const std::string& label) const {
    return wantsLink(label, sessionTarget);
}

fs::path XdgLoginItems::wantsLink(const std::string& label, std::string_view target) const {
    const fs::path unit = agentPath(label);
    return unit.parent_path() / (std::string(target) + ".wants") / unit.filename();
}

}  // namespace pavo
