#include "host/ui/application.h"

#include <QApplication>

#include "host/ui/kit/symbols.h"
#include "host/ui/screens.h"

namespace pavo::ui {
namespace {

struct Badge {
    std::string_view image;
    const char* toolTip;
    const char* state;
};

Badge badgeFor(const HostState& state) {
    if (state.pendingAuth) {
        return {"tray_request", "Pavoline — Approval Required", "Approval Required"};
    }
    if (state.isConnected) return {"tray_connected", "Pavoline — Connected", "Connected"};
    return {"tray_idle", "Pavoline — Idle", "Idle"};
}

}  // namespace

PavolineMacApp::PavolineMacApp(Host host, SetupWindow& setupWindow, Workspaces& workspaces)
    : host_(host), setupWindow_(setupWindow), workspaces_(workspaces) {
    QApplication::setApplicationName("Pavoline");
    QApplication::setDesktopFileName("pavoline");
    QApplication::setWindowIcon(image("pavoline"));
    trayIconAccessibility_.emplace(
        [this](QWidget& icon) {
            icon.setAccessibleName("Pavoline");
            icon.setAccessibleDescription(badgeFor(host_.state).state);
        },
        [this] {
            if (popover_) popover_->followIcon();
        });

    observation_ = host_.controller.observe([this] {
        showBadge();
        refreshWindows();
    });
    listenToTray();
    showBadge();
    trayIcon_.show();
}

void PavolineMacApp::listenToTray() {
    QObject::connect(
        &trayIcon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Context) togglePopover();
        });

    // Some trays, GNOME's among them, answer a click with the icon's menu and nothing else.
    trayMenu_.addAction("Open Pavoline", [this] { togglePopover(); });
    trayIcon_.setContextMenu(&trayMenu_);
}

void PavolineMacApp::showBadge() {
    const Badge badge = badgeFor(host_.state);
    if (trayIcon_.toolTip() == badge.toolTip) return;
    trayIcon_.setIcon(image(badge.image));
    trayIcon_.setToolTip(badge.toolTip);
    trayIconAccessibility_->describeAll();
}

void PavolineMacApp::togglePopover() {
    if (!popover_) popover_ = std::make_unique<MacMenuBarView>(host_, setupWindow_, workspaces_);
    if (popover_->isVisible()) return popover_->hide();

    catchUpWithScreens();
    popover_->openBeside([this] { return trayIcon_.geometry(); });
}

}  // namespace pavo::ui
