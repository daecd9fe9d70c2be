/*
 * Registers programs with awkward names to start at login, and has the real tools read the result:
 * gio for the desktop entry, systemd for the unit that takes over when no entry can be written.
 * Each made program leaves a mark when started properly, which proves the quoting from end to end.
 * Everything is written below a temporary home, so the user's own login items stay untouched.
 */
#include "platform/linux/login/xdg_login_items.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "host/services/login/launch_at_login_manager.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// These hold what a shell, a desktop entry or a unit would expand or split. Left unescaped, the
// line break in the last would add a Hidden=true line that switches the entry off.
const std::string awkwardNames[] = {"plain", "with spaces & $HOME `id` ü",
                                    "\"it's\" 100%u \\ a=b\nHidden=true"};

/// Systemd quotes the command that it has understood as the shell would, line breaks apart.
std::string commandIn(const std::string& loadedUnit) {
    const std::string_view heading = "Command Line: ";
    const auto rest = loadedUnit.substr(loadedUnit.find(heading) + heading.size());
    auto command = rest.substr(0, rest.find('\n'));
    // One replacement is enough, as no name holds more than one line break.
    if (const auto at = command.find("\\n"); at != std::string::npos) command.replace(at, 2, "\n");
    return command;
}

class XdgLoginItemsTest : public testing::Test {
protected:
    /// A program that leaves a mark when it is started without arguments.
    fs::path makeProgram(const std::string& name) const {
        const auto program = home / name;
        // The check for no arguments catches a command that was split at a space and still found a
        // program to run.
        writeFile(program, fmt::format("#!/bin/sh\n[ $# = 0 ] && touch {}\n", mark.string()));
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

    /// What systemd says of the unit once it has loaded it.
    std::string loadUnit() const {
        const auto name = unit.filename().string();
        // default.target is loaded along with the unit, so that the link between them shows up as
        // WantedBy.
        const auto dump = mustRun(fmt::format(
            "XDG_CONFIG_HOME={} SYSTEMD_LOG_LEVEL=debug systemd-analyze --user verify {} "
            "default.target 2>/dev/null",
            home.string(), name));
        return dump.substr(dump.find("Unit " + name));
    }

    /// What the service manager will do with the unit at the next login.
    std::string unitState() const {
        // With --root, systemctl reads the unit files itself and needs no running service manager.
        // is-enabled fails for a unit that is off, hence the `|| true`, as mustRun would not
        // accept that.
        return mustRun(
            fmt::format("XDG_CONFIG_HOME={} systemctl --user --root=/ is-enabled {} 2>&1 || true",
                        home.string(), unit.filename().string()));
    }

    const TemporaryFolder folder;
    const fs::path home = folder.path();
    const fs::path mark = home / "started";
    const fs::path entry = home / "autostart/pavoline.desktop";
    const fs::path unit = home / "systemd/user/app.pavoline.mac.launcher.service";
};

TEST_F(XdgLoginItemsTest, TheDesktopStartsTheProgramFromAnyPath) {
    for (const auto& name : awkwardNames) {
        XdgLoginItems items(makeProgram(name), home);
        PavoLaunchAtLoginManager manager(items);
        ASSERT_TRUE(manager.setEnabled(true)) << name;
        EXPECT_FALSE(fs::exists(unit));

        mustRun("gio launch " + entry.string());
        // remove() is true only if the mark was there, so this waits for the program and clears up
        // for the next name in one step.
        EXPECT_TRUE(eventually([&] { return fs::remove(mark); })) << name;

        // The result is the state that setEnabled() ends in, not its success, so false is right
        // here.
        EXPECT_FALSE(manager.setEnabled(false));
        EXPECT_FALSE(fs::exists(entry));
    }
}

TEST_F(XdgLoginItemsTest, AnEntryThatTheUserSwitchedOffCountsAsOff) {
    XdgLoginItems items("/usr/bin/pavoline", home);
    for (const auto* line : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        // In the second round this must write the entry anew, without the line that switched it
        // off.
        items.registerItem();
        ASSERT_TRUE(items.isItemEnabled());
        writeFile(entry, readFile(entry) + line);
        EXPECT_FALSE(items.isItemEnabled()) << line;
    }
}

TEST_F(XdgLoginItemsTest, FallsBackToAUnitThatSystemdAccepts) {
    // A plain file by this name keeps the autostart folder from being made, so no entry can be
    // written.
    writeFile(home / "autostart", "a file in the folder's place");
    for (const auto& name : awkwardNames) {
        XdgLoginItems items(makeProgram(name), home);
        PavoLaunchAtLoginManager manager(items);
        ASSERT_TRUE(manager.setEnabled(true)) << name;

        const auto loaded = loadUnit();
        EXPECT_THAT(loaded, HasSubstr("WantedBy: default.target"));
        EXPECT_THAT(readFile(unit), HasSubstr("Restart=on-failure\n"));
        EXPECT_EQ(unitState(), "enabled\n");

        mustRun(commandIn(loaded));
        EXPECT_TRUE(fs::remove(mark)) << name;

        EXPECT_FALSE(manager.setEnabled(false));
        EXPECT_FALSE(fs::exists(unit));
        EXPECT_TRUE(fs::is_empty(home / "systemd/user/default.target.wants"));
    }
}

TEST_F(XdgLoginItemsTest, AUnitCountsAsEnabledOnlyWhereEveryLoginStartsIt) {
    XdgLoginItems items("/usr/bin/pavoline", home);
    const std::string label = PavoLaunchAtLoginManager::launchAgentLabel;
    items.installAgent({.label = label, .program = "/usr/bin/pavoline"});
    // A link made by hand ties the unit to graphical sessions alone. A login without one would not
    // start it, so it must not count as enabled.
    const auto wantedBySession =
        home / "systemd/user/graphical-session.target.wants" / unit.filename();
    fs::create_directories(wantedBySession.parent_path());
    fs::create_symlink(unit, wantedBySession);
    EXPECT_FALSE(items.isAgentEnabled(label));

    items.installAgent({.label = label, .program = "/usr/bin/pavoline", .runsAtLogin = true});
    EXPECT_TRUE(items.isAgentEnabled(label));
    // symlink_status() looks at the link itself, so even a dangling one would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(wantedBySession)));
    EXPECT_EQ(unitState(), "enabled\n");
}

}  // namespace
}  // namespace pavo::test
