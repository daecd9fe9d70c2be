#include "host/ui/popover/menu_bar_view.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <fmt/format.h>

#include "host/ui/popover/placement.h"
#include "host/ui/popover/rows.h"
#include "host/ui/popover/sections.h"
#include "host/ui/screens.h"

namespace pavo::ui {
namespace {

constexpr int panelWidth = 320;
constexpr int sideMargin = 14;
constexpr int tallestColumn = 540;

/// What a short screen must keep free beside the column, for the header and the footer.
constexpr int roomAroundColumn = 120;

std::string statusLine(const Host& host) {
    const HostState& state = host.state;
    if (!state.isConnected) return state.isHeadless ? "Headless · Idle" : "Idle";
    return fmt::format("{} · {}", host.tabletName(), rawValue(state.transportType));
}

View header(const Host& host, Action openAssistant) {
    const View status =
        row(5,
            dot(6, either<Ink>(&host.state.isConnected, Ink::green, {Ink::secondary, 0.4})),
            text([&] { return statusLine(host); }, caption),
            spacer());
    const Text help = "Setup Assistant & QR Code…";
    return row(9,
               appIcon(24),
               column(1, text("Pavoline", font(13).semibold()), status),
               customButton(help, symbol(Symbol::question, 14), std::move(openAssistant))
                   .help(help))
        .padded({sideMargin, 12, sideMargin, 10});
}

View sections(const Host& host) {
    const View items = column(sectionSpacing,
                              requestCard(host),
                              permissionsSection(host),
                              statusBlock(host),
                              divider(),
                              displaySection(host),
                              divider(),
                              streamControls(host).when(&host.state.isConnected),
                              connectTargets(host).unless(&host.state.isConnected),
                              divider(),
                              preferences(host));
    return highlightingRows(items.padded(sideMargin, 12));
}

View footer(Action arrangeDisplays) {
    return row(0,
               button("Arrange Displays…", plainButton, std::move(arrangeDisplays)),
               spacer(),
               withShortcuts({"Ctrl+Q"}, button("Quit", plainButton, [] { QApplication::exit(); })))
        .padded(sideMargin - plainButton.sidePadding, 6);
}

}  // namespace

MacMenuBarView::MacMenuBarView(const Host& host, SetupWindow& setupWindow, Workspaces& workspaces)
    // Not a popup, which Qt would close whenever the screens change and hide from screen readers.
    : Window("Pavoline", Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      workspaces_(workspaces) {
    const auto openAssistant = [&, this] {
        close();
        setupWindow.show(host.controller, false);
    };
    // Where nothing opens, the popover stays to say what would serve instead, in the status line
    // at the start of its column, which the user may have scrolled away from.
    const ViewState<bool> isAdvising;
    const auto arrangeDisplays = [&, this, isAdvising] {
        auto advice = host.platform.systemSettings.open(SettingsPane::displays);
        if (!advice) return static_cast<void>(close());
        isAdvising.set(true);
        host.advise(std::move(advice));
    };
    const auto isAdviceNew = [isAdvising] {
        const bool isNew = isAdvising();
        isAdvising.set(false);
        return isNew;
    };
    const auto maxHeight = [this] {
        return std::min(tallestColumn, usableScreen().height() - roomAroundColumn);
    };
    const View panel = column(0,
                              header(host, openAssistant),
                              divider(),
                              cappedScroll(maxHeight, scrolledToWhen(isAdviceNew, sections(host))),
                              divider(),
                              footer(arrangeDisplays));
    setContent(panel.width(panelWidth).onAppear([&] { host.controller.refreshPermissions(); }));
    followScreens();
}

void MacMenuBarView::openBeside(std::function<QRect()> icon) {
    icon_ = std::move(icon);
    anchor_ = QRect(QCursor::pos(), QSize(1, 1));
    place();
    // Before it is mapped, or a task bar might show it for a moment.
    workspaces_.leaveOutOfTaskLists(winId());
    show();
    raise();
    // A window manager may give the focus to a window that no task bar lists only when asked, once
    // it is mapped. Qt, asked, counts the window active before the focus has come, and if another
    // of ours lost the focus just before, reports a moment later that none is: that would close it.
    workspaces_.focus(winId());
}

/// The icon moves with its monitor, and a display that goes may take the popover with it.
void MacMenuBarView::followScreens() {
    const auto follow = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &MacMenuBarView::placeAgainSoon);
        connect(screen, &QScreen::availableGeometryChanged, this, &MacMenuBarView::placeAgainSoon);
    };
    std::ranges::for_each(QGuiApplication::screens(), follow);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
        follow(screen);
        placeAgainSoon();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &MacMenuBarView::placeAgainSoon);
}

/// Once the news of the screens has all come in, which it does in a burst.
void MacMenuBarView::placeAgainSoon() {
    if (!isVisible() || std::exchange(isPlacingSoon_, true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            isPlacingSoon_ = false;
            catchUpWithScreens();
            if (isVisible()) place();
        },
        Qt::QueuedConnection);
}

void MacMenuBarView::place() {
    if (const QRect icon = icon_ ? icon_() : QRect(); !icon.isEmpty()) anchor_ = icon;
    move(placeBeside(anchor_, size(), usableScreen()));
}

QRect MacMenuBarView::usableScreen() const {
    const QScreen* anchorScreen = QApplication::screenAt(anchor_.center());
    return (anchorScreen != nullptr ? anchorScreen : screen())->availableGeometry();
}

void MacMenuBarView::resizeEvent(QResizeEvent*) {
    place();
}

void MacMenuBarView::keyPressEvent(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Cancel)) return Window::keyPressEvent(event);
    close();
}

void MacMenuBarView::changeEvent(QEvent* event) {
    Window::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
    // The list that a menu of the popover opens takes the focus too.
    const QWindow* focused = QGuiApplication::focusWindow();
    if (focused != nullptr && focused->transientParent() == windowHandle()) return;
    close();
}

void MacMenuBarView::paintEvent(QPaintEvent*) {
    paint(*this, {.border = {Ink::primary, 0.3}});
}

}  // namespace pavo::ui
