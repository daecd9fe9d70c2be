#include "platform/linux/settings/desktop_settings.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "tests/support/scoped_variable.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::HasSubstr;
using testing::Optional;

TEST(DesktopSettings, OpensTheRunningDesktopsDisplaySettingsOrElseAGeneralProgram) {
    const TemporaryFolder programs;
    const auto opened = programs.path() / "opened";
    for (const auto* name : {"gnome-control-center", "xfce4-display-settings", "arandr"}) {
        writeFile(programs.path() / name,
                  fmt::format("#!/bin/sh\necho {} \"$@\" >{}\n", name, opened.string()));
        std::filesystem::permissions(programs.path() / name, std::filesystem::perms::owner_all);
    }
    const ScopedVariable path("PATH", programs.path());

    const std::pair<const char*, const char*> cases[] = {
        {"ubuntu:GNOME", "gnome-control-center display\n"},
        {"KDE", "arandr\n"},
        {"XFCE", "xfce4-display-settings\n"},
        {"", "arandr\n"}};
    for (const auto& [name, command] : cases) {
        const ScopedVariable desktop("XDG_CURRENT_DESKTOP", name);
        EXPECT_EQ(DesktopSettings().open(SettingsPane::displays), std::nullopt) << name;
        EXPECT_TRUE(eventually([&] { return readFile(opened) == command; })) << name;
    }
}

TEST(DesktopSettings, SaysWhatServesWhereThereIsNoPane) {
    const TemporaryFolder nothing;
    const ScopedVariable path("PATH", nothing.path());
    const ScopedVariable desktop("XDG_CURRENT_DESKTOP", "GNOME");
    EXPECT_THAT(DesktopSettings().open(SettingsPane::displays),
                Optional(HasSubstr("Install arandr")));
    for (const auto pane : {SettingsPane::screenCapture, SettingsPane::accessibility}) {
        EXPECT_THAT(DesktopSettings().open(pane), Optional(HasSubstr("needs an X11 session")));
    }
}

}  // namespace
}  // namespace pavo::test
