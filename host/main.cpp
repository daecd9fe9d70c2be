#include <cstdio>
#include <cstdlib>
#include <exception>

#include <fmt/chrono.h>

#include "host/controller/controller.h"
#include "host/ui/application.h"
#include "host/ui/assistant/welcome_window_manager.h"
#include "host/ui/main_loop.h"
#include "platform/linux/application/quit_signals.h"
#include "platform/linux/application/x_single_instance.h"
#include "platform/linux/application/x_workspaces.h"
#include "platform/linux/linux_platform.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavolineMacApp"};

/// Leaving this function is quitting: the controller's destruction ends the link, lets go of held
/// input and removes the virtual display.
void runHost(SingleInstance& instance, int& argc, char** argv) {
    QuitSignals quitSignals;
    ui::MainLoop loop(argc, argv);
    logger.notice("Initialized {:%F %T} +0000", fmt::gmtime(std::time(nullptr)));

    LinuxPlatform system(PavoMacSettings::domain);
    XWorkspaces workspaces;
    const Platform platform = system.facilities();
    PavoKeychain keychain(platform.secretStore);
    DeviceIdentity identity(keychain, platform.preferences, platform.hostName);

    ui::PavoWelcomeWindowManager setupWindow(platform, workspaces, loop);
    PavoMacController controller(platform, loop, keychain, identity, setupWindow);
    ui::PavolineMacApp app({controller, platform, loop}, setupWindow, workspaces);

    const Handle reopening = instance.onReopenRequest([&] { loop.post([&] { app.reopen(); }); });
    const Handle quitting = quitSignals.onQuitRequest([&] { loop.quit(); });
    loop.run();
}

}  // namespace
}  // namespace pavo

int main(int argc, char** argv) {
    for (std::FILE* stream : {stdout, stderr}) std::setvbuf(stream, nullptr, _IOLBF, 0);
    try {
        // Before the platform is made, which would take the first copy's virtual display for a
        // leftover and remove it.
        pavo::XSingleInstance instance;
        if (instance.isFirst()) {
            pavo::runHost(instance, argc, argv);
        } else {
            instance.requestReopen();
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pavoline: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
