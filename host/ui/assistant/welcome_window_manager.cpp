#include "host/ui/assistant/welcome_window_manager.h"

#include <algorithm>

#include <QLayout>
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
        const View content = welcomeView(host_, std::move(close));
        content_ = content.widget();
        setContent(content);
        create();
        connect(windowHandle(), &QWindow::screenChanged, this, &WelcomeWindow::followScreen);
        followScreen(screen());
    }

    void bringToFront() {
        fitOnScreen(hasBeenShown_ ? Placement::kept : Placement::centred);
        showNormal();
        raise();
        activateWindow();
    }

private:
    static constexpr auto titledAndFixed = Qt::Window | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                           Qt::WindowMinimizeButtonHint;

    /// Enough for the header, the footer and a little of the steps between them.
    static constexpr int shortestHeight = 240;

    enum class Placement { centred, kept };

    void followScreen(QScreen* screen) {
        disconnect(screenWatch_);
        screenWatch_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            fitOnScreen(Placement::kept);
        });
        fitOnScreen(Placement::centred);
    }

    /// Keeps the whole window, frame included, within what the desktop's panels leave of its
    /// screen: a short screen takes height from the steps, which scroll, and an edge pushes the
    /// window back. It is centred when first shown, and on each new screen.
    void fitOnScreen(Placement placement) {
        const QRect area = screen()->availableGeometry();
        // Just after the monitors change, the work area may still be that of the old arrangement,
        // and leave nothing of this screen. The news of the new one follows.
        if (area.isEmpty()) return;
        frame_ = windowHandle()->frameMargins();
        const int height = std::clamp(
            area.height() - frame_.top() - frame_.bottom(), shortestHeight, welcomeViewHeight);
        const QSize outer = QSize(content_->width(), height).grownBy(frame_);
        const QPoint corner = placement == Placement::centred
                                  ? area.center() - QRect({}, outer).center()
                                  : (geometry() + frame_).topLeft();
        const auto within = [](int start, int length, int areaStart, int areaLength) {
            return std::max(areaStart, std::min(start, areaStart + areaLength - length));
        };
        const QRect place(within(corner.x(), outer.width(), area.x(), area.width()),
                          within(corner.y(), outer.height(), area.y(), area.height()),
                          outer.width(),
                          outer.height());
        const QRect inner = place - frame_;
        if (content_->maximumHeight() == height && geometry() == inner) return;
        content_->setFixedHeight(height);
        setGeometryAtOnce(inner);
    }

    /// Moves and resizes the window in one step. Qt judges a window's screen at each change of
    /// its geometry but tells of a new one only later: a resize where the window stands, on the
    /// screen that it is about to leave, would bring news of that screen once the window had
    /// left it, and fitting to that screen would bring news of this one, and so on for ever.
    void setGeometryAtOnce(const QRect& inner) {
        // The window keeps to the size of its content; widening the bounds alone resizes nothing.
        setMinimumSize(minimumSize().boundedTo(inner.size()));
        setMaximumSize(maximumSize().expandedTo(inner.size()));
        setGeometry(inner);
        layout()->activate();
    }

    /// The first painting is the first sign that the window is really on screen.
    void paintEvent(QPaintEvent*) override {
        if (std::exchange(isOnAllWorkspaces_, true)) return;
        workspaces_.showOnAll(winId());
        const bool isFirstShowing = !std::exchange(hasBeenShown_, true);
        fitToNewFrame(isFirstShowing ? Placement::centred : Placement::kept);
    }

    /// The window manager may tell of the frame that it draws only after the first painting.
    void moveEvent(QMoveEvent*) override {
        if (hasBeenShown_) fitToNewFrame(Placement::kept);
    }

    void fitToNewFrame(Placement placement) {
        if (windowHandle()->frameMargins() == frame_) return;
        QMetaObject::invokeMethod(
            this, [this, placement] { fitOnScreen(placement); }, Qt::QueuedConnection);
    }

    void hideEvent(QHideEvent*) override { isOnAllWorkspaces_ = false; }

    const Host host_;
    Workspaces& workspaces_;
    QWidget* content_ = nullptr;
    QMargins frame_;
    QMetaObject::Connection screenWatch_;
    bool isOnAllWorkspaces_ = false;
    bool hasBeenShown_ = false;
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
