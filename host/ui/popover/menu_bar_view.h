#pragma once

#include "host/ui/host.h"
#include "host/ui/kit/window.h"
#include "platform/workspaces.h"

namespace pavo::ui {

/// The popover: the host's state and every control. Escape, the tray icon and a click elsewhere,
/// which takes the focus from it, close it; nothing else does.
class MacMenuBarView final : public Window {
public:
    MacMenuBarView(const Host& host, SetupWindow& setupWindow, Workspaces& workspaces);

    /// `anchor` is the tray icon, or the pointer. The popover stays beside it as its height
    /// changes.
    void openBeside(QRect anchor);

private:
    QRect usableScreen() const;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent* event) override;

    QRect anchor_;
    Workspaces& workspaces_;
    bool isOutOfTaskLists_ = false;
};

}  // namespace pavo::ui
