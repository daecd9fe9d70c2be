/*
 * Fits a window to its content and marks the focused control with a ring. The ring is a child made
 * after the content, so it lies on top, and it works out its place anew at each painting.
 */
#include "host/ui/kit/window.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>

namespace pavo::ui {
namespace {

/// Lies over the whole window, because the ring reaches beyond the control that it marks.
class FocusRing final : public QWidget {
public:
    explicit FocusRing(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No layout manages the ring, so it is made as large as Qt allows and need not follow the
        // window's size.
        resize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
        // A refresh can move the control without a change of focus. `update` only schedules the
        // painting, so the area is measured after the layouts have settled.
        View(this).bind([this] {
            if (!focusedArea().isEmpty()) update();
        });
    }

private:
    QRect focusedArea() const {
        const QWidget* control = window()->focusWidget();
        if (control == nullptr || control == window() || !control->hasFocus()) return {};
        // Only the visible part is ringed, so a control half scrolled away gets a smaller ring.
        return control->visibleRegion().boundingRect().translated(
            control->mapTo(window(), QPoint()));
    }

    void paintEvent(QPaintEvent*) override {
        constexpr int distance = 3;
        constexpr double radius = 8;
        const QRect area = focusedArea();
        if (area.isEmpty()) return;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen({colorOf({Ink::accent, 0.8}, *this), 2});
        painter.drawRoundedRect(area + (QMargins() + distance), radius, radius);
    }
};

}  // namespace

Window::Window(const QString& title, Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    setWindowTitle(title);
}

void Window::setContent(View content) {
    embed(*this, content);
    // Keeps the window at its content's size hint, also when that changes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    new FocusRing(this);
}

void Window::setVisible(bool isVisible) {
    if (isVisible && isHidden()) {
        // `refreshWindows` passes over hidden windows, so their views may be out of date until
        // now.
        refresh(*this);
        // Focus on the window itself shows no ring until the user moves on to a control.
        setFocus();
    }
    QWidget::setVisible(isVisible);
}

}  // namespace pavo::ui
