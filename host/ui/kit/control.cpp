#include "host/ui/kit/control.h"

namespace pavo::ui {
namespace {

constexpr Ink hoverShade{Ink::primary, 0.05};
constexpr Ink pressShade{Ink::primary, 0.12};

}  // namespace

Control::Control(const Text& name, View content, Background background)
    : background_(std::move(background)) {
    // A click takes no focus, so the ring shows only for those who use the keyboard.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    embed(*this, content);
    View(this).bind([this, name] {
        const QString next = QString::fromStdString(name());
        if (accessibleName() != next) setAccessibleName(next);
    });
}

View Control::onPress(Action action) {
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        action();
        refreshWindows();
    });
    return View(this);
}

View Control::onFlip(const Condition& isOn, Action flip) {
    setCheckable(true);

    // Not `clicked`, which a screen reader's toggle doesn't send.
    connect(this, &QAbstractButton::toggled, this, [=, this](bool isChecked) {
        const bool gaveWayToNeighbour = autoExclusive() && !isChecked;
        if (isChecked == isOn() || gaveWayToNeighbour) return;
        flip();
        refreshWindows();
    });
    return View(this).bind([this, isOn] { showChecked(isOn()); });
}

void Control::showChecked(bool isChecked) {
    // Qt would refuse to leave an exclusive group with nothing checked.
    const bool isExclusive = autoExclusive();
    setAutoExclusive(isExclusive && isChecked);
    setChecked(isChecked);
    setAutoExclusive(isExclusive);
}

void Control::focusInEvent(QFocusEvent* event) {
    // A button would take a picker's other segments out of the Tab order here. The arrow keys are
    // no substitute, as they choose each segment that they pass.
    QWidget::focusInEvent(event);
}

void Control::paintEvent(QPaintEvent*) {
    if (!background_) return;
    const Surface surface = background_(*this);
    paint(*this, surface);
    if (isEnabled() && (isDown() || underMouse())) {
        paint(*this, {surface.radius, isDown() ? pressShade : hoverShade});
    }
}

}  // namespace pavo::ui
