#pragma once

#include <memory>

#include "host/controller/setup_window.h"
#include "platform/platform.h"
#include "platform/scheduler.h"
#include "platform/workspaces.h"

namespace pavo::ui {

/// Owns the setup assistant's window, which it builds when first asked. The window's close button
/// only hides it, with its tab as it was; after `close` the next one is built afresh.
class PavoWelcomeWindowManager final : public SetupWindow {
public:
    PavoWelcomeWindowManager(const Platform& platform, Workspaces& workspaces, Scheduler& main)
        : platform_(platform), workspaces_(workspaces), main_(main) {}

    /// The window also floats while a request waits, whatever `floating` says.
    void show(PavoMacController& controller, bool floating) override;
    void setFloating(bool floating) override;
    void close();

private:
    class WelcomeWindow;

    const Platform platform_;
    Workspaces& workspaces_;
    Scheduler& main_;
    std::shared_ptr<WelcomeWindow> window_;
    Handle disposal_;
};

}  // namespace pavo::ui
