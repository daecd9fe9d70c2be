#include "host/ui/tray_icon_accessibility.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QWindow>
#include <qpa/qplatformwindow.h>

namespace pavo::ui {
namespace {

/// On X11 the tray icon is a window of ours inside the tray's.
bool isTrayIcon(const QObject& object) {
    return object.isWidgetType() && static_cast<const QWidget&>(object).isWindow() &&
           object.objectName() == "QSystemTrayIconSys";
}

bool isInsideAnotherProgram(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    return native != nullptr && native->handle() != nullptr && native->handle()->isEmbedded();
}

/// Qt leaves the windows that live inside another program's out of the application's tree, and
/// so a screen reader would never find the tray icon.
class AccessibleApplication final : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(embedded().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleApplication::childCount();
        if (index < own) return QAccessibleApplication::child(index);
        const auto windows = embedded();
        return index - own < static_cast<int>(windows.size())
                   ? QAccessible::queryAccessibleInterface(windows[index - own])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || child == nullptr) return index;
        const auto windows = embedded();
        const auto found = std::ranges::find(windows, child->object());
        return found != windows.end() ? QAccessibleApplication::childCount() +
                                            static_cast<int>(found - windows.begin())
                                      : -1;
    }

private:
    static std::vector<QObject*> embedded() {
        std::vector<QObject*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && isInsideAnotherProgram(*window)) windows.push_back(window);
        }
        return windows;
    }
};

QAccessibleInterface* accessibleApplication(const QString&, QObject* object) {
    return object == qApp ? new AccessibleApplication : nullptr;
}

}  // namespace

TrayIconAccessibility::TrayIconAccessibility(Describe describe, std::function<void()> placed)
    : describe_(std::move(describe)), placed_(std::move(placed)) {
    QAccessible::installFactory(accessibleApplication);
    qApp->installEventFilter(this);
}

TrayIconAccessibility::~TrayIconAccessibility() {
    QAccessible::removeFactory(accessibleApplication);
}

void TrayIconAccessibility::describeAll() const {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isTrayIcon(*window)) describe_(*window);
    }
}

bool TrayIconAccessibility::eventFilter(QObject* object, QEvent* event) {
    // A tray that starts again docks the icon anew, and paints it only once it is in place.
    const QEvent::Type type = event->type();
    const bool isPlaced = type == QEvent::Show || type == QEvent::Move || type == QEvent::Paint;
    if (!isPlaced || !isTrayIcon(*object)) return false;
    if (type == QEvent::Show) describe_(static_cast<QWidget&>(*object));
    placed_();
    return false;
}

}  // namespace pavo::ui
