#pragma once

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "tests/support/scoped_variable.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {

/// A second X server on the test desktop, with one 1024x768 screen and without one extension. It is
/// the `DISPLAY` while it lives.
class BareXServer {
public:
    explicit BareXServer(const std::string& missingExtension) {
        writeFile(folder_.path() / "xorg.conf", R"(
            Section "ServerFlags"
                Option "AutoAddDevices" "false"
                Option "AutoAddGPU" "false"
            EndSection
            Section "Device"
                Identifier "card"
                Driver "dummy"
            EndSection
        )");
        server_.emplace(fmt::format(
            "/usr/lib/xorg/Xorg :1 -config {0}/xorg.conf -configdir {0} -logfile {0}/log "
            "-nolisten tcp -nolisten unix -nolock -noreset -extension {1} 2>/dev/null",
            folder_.path().string(), missingExtension));
        EXPECT_TRUE(eventually([] { return shell("xdpyinfo 2>&1").status == 0; }));
    }

    void kill() { server_.reset(); }

private:
    TemporaryFolder folder_;
    ScopedVariable display_{"DISPLAY", ":1"};
    std::optional<BackgroundProcess> server_;
};

}  // namespace pavo::test
