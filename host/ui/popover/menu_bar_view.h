#pragma once

#include <functional>

#include "host/ui/host.h"
#include "host/ui/kit/window.h"
#include "platform/workspaces.h"

namespace pavo::ui {

/// The popover: the host's state and every control. Escape, the tray icon and a click elsewhere,
/// which takes the focus from it, close it; nothing else does.
class MacMenuBarView final : public Window {
public:
    MacMenuBarView(const Host& host, SetupWindow& setupWindow, Workspaces& workspaces);

    /// `icon` tells where the tray icon is now. The popover stays beside it as its height changes
    /// and as the screens change. Where no tray shows the icon, it opens beside the pointer; while
    /// a tray starts again, it stays where it was.
    void openBeside(std::function<QRect()> icon);

    /// Places it again, for an icon that has moved.
    void followIcon() { placeAgainSoon(); }

private:
    void followScreens();
    void placeAgainSoon();
    void place();
    QRect usableScreen() const;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

    std::function<QRect()> icon_;
    QRect anchor_;
    bool isPlacingSoon_ = false;
    Workspaces& workspaces_;
};

}  // namespace pavo::ui
