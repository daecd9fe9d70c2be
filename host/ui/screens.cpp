#include "host/ui/screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

namespace pavo::ui {

void catchUpWithScreens() {
    // Qt's X11 plug-in has the right figures, and only fails to pass them on.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPlatformScreen& native = *screen->handle();
        QWindowSystemInterface::handleScreenGeometryChange(
            screen, native.geometry(), native.availableGeometry());
    }
    QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pavo::ui
