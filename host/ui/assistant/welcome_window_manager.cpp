#include "host/ui/assistant/welcome_window_manager.h"

#include <QScreen>
#include <QWindow>

#include "host/ui/assistant/welcome_view.h"
#include "host/ui/kit/window.h"
#include "host/ui/screens.h"

namespace pavo::ui {

class PavoWelcomeWindowManager::WelcomeWindow final : public Window {
public:
    WelcomeWindow(Host host, Workspaces& workspaces, Action close)
        : Window("Pavoline Setup Assistant", titledAndFixed), host_(host), workspaces_(workspaces) {
        setContent(welcomeView(host_, std::move(close)));
        move(screen()->availableGeometry().center() - QRect({}, sizeHint()).center());
        create();
    }

    void bringToFront() {
        showNormal();
        raise();
        activateWindow();
    }

private:
    static constexpr auto titledAndFixed = Qt::Window | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                           Qt::WindowMinimizeButtonHint;

    /// The first painting is the first sign that the window is really on screen.
    void paintEvent(QPaintEvent*) override {
        if (!std::exchange(isOnAllWorkspaces_, true)) workspaces_.showOnAll(winId());
    }

    void hideEvent(QHideEvent*) override { isOnAllWorkspaces_ = false; }

    const Host host_;
    Workspaces& workspaces_;
    bool isOnAllWorkspaces_ = false;
};

void PavoWelcomeWindowManager::show(PavoMacController& controller, bool floating) {
    catchUpWithScreens();
    if (!window_) {
        window_ = std::make_shared<WelcomeWindow>(
            Host{controller, platform_, main_}, workspaces_, [this] { close(); });
    }
    setFloating(floating || controller.state().pendingAuth.has_value());
    window_->bringToFront();
}

void PavoWelcomeWindowManager::setFloating(bool floating) {
    // On the native window, because changing the widget's flags would hide it.
    if (window_) window_->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, floating);
}

void PavoWelcomeWindowManager::close() {
    if (!window_) return;
    window_->hide();
    // The window's own button is calling, so it must last until the next turn of the loop.
    disposal_ = main_.after(0s, [window = std::move(window_)] {});
}

}  // namespace pavo::ui
