#pragma once

#include <memory>

#include <QMenu>
#include <QSystemTrayIcon>

#include "host/ui/host.h"
#include "host/ui/popover/menu_bar_view.h"
#include "host/ui/tray_icon_accessibility.h"
#include "platform/workspaces.h"

namespace pavo::ui {

/// The tray icon with its badge, and the popover that it opens. It also keeps every window in step
/// with the controller. The icon appears whenever the desktop has a tray, however late, and a
/// screen reader finds it as "Pavoline", described by the state.
class PavolineMacApp {
public:
    PavolineMacApp(Host host, SetupWindow& setupWindow, Workspaces& workspaces);

    /// What starting the program a second time does.
    void reopen() { setupWindow_.show(host_.controller, false); }

    QSystemTrayIcon& trayIcon() { return trayIcon_; }

private:
    void listenToTray();
    void showBadge();
    void togglePopover();

    const Host host_;
    SetupWindow& setupWindow_;
    Workspaces& workspaces_;
    QMenu trayMenu_;
    QSystemTrayIcon trayIcon_;
    std::optional<TrayIconAccessibility> trayIconAccessibility_;
    std::unique_ptr<MacMenuBarView> popover_;
    Handle observation_;
};

}  // namespace pavo::ui
