#pragma once

#include <QAbstractButton>

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// What every button, switch and segment is made of: views on a background, which the mouse, the
/// keyboard and a screen reader can all press.
class Control final : public QAbstractButton {
public:
    using Background = std::function<Surface(const Control&)>;

    /// `name` is what a screen reader says. A background darkens under the pointer.
    Control(const Text& name, View content, Background background = nullptr);

    View onPress(Action action);

    /// Makes it checkable. It always shows `isOn`, whatever `flip` made of the user's wish.
    View onFlip(const Condition& isOn, Action flip);

private:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent* event) override;
    void showChecked(bool isChecked);

    Background background_;
};

}  // namespace pavo::ui
