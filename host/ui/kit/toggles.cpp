/*
 * Composes a switch, a checkbox and a disclosure heading from smaller views around a `Control`.
 * The switch and the checkbox draw a condition owned by the caller and hand the flip on, while the
 * disclosure keeps its own state and flips it itself.
 */
#include "host/ui/kit/toggles.h"

#include "host/ui/kit/buttons.h"
#include "host/ui/kit/canvas.h"
#include "host/ui/kit/control.h"
#include "host/ui/kit/labels.h"
#include "host/ui/kit/scrolling.h"
#include "host/ui/kit/stacks.h"

namespace pavo::ui {
namespace {

View track(const Condition& isOn) {
    constexpr int width = 32;
    constexpr int height = 18;
    constexpr double gap = 2;
    constexpr double knob = height - 2 * gap;
    return canvas(width, height, isOn, [](QWidget& widget, bool on) {
        paint(widget, {height / 2.0, on ? Ink(Ink::accent) : Ink(Ink::primary, 0.2)});
        // The knob is 18 - 2 * 2 = 14 across. It stands at x = 2 when off and at 32 - 2 - 14 = 16
        // when on.
        paint(widget, {knob / 2, Ink::white}, {on ? width - gap - knob : gap, gap, knob, knob});
    });
}

View box(const Condition& isOn) {
    constexpr int side = 16;
    const View frame = canvas(side, side, isOn, [](QWidget& widget, bool on) {
        paint(widget, on ? Surface{4, Ink::accent} : Surface{4, raised.fill, {Ink::primary, 0.35}});
    });
    // A symbol for size 10 has a side of 12, which the insets of 2 fit exactly into the box of 16.
    embed(*frame.widget(), symbol(Symbol::checkmark, 10, Ink::onAccent).when(isOn), {2, 2, 2, 2});
    return frame;
}

}  // namespace

View toggleSwitch(const std::string& title, const Condition& isOn, Action flip) {
    const View content = row(4, text(title, font(12)), spacer(), track(isOn));
    return (new Control(title, content))->onFlip(isOn, std::move(flip));
}

View checkbox(const std::string& title, const std::string& detail, const Condition& isOn,
              Action flip) {
    const View label =
        column(1, text(title, font(12).medium()), paragraph(detail, font(11).secondary()));
    auto* control = new Control(title, row(8, box(isOn), label.equalShare()));
    control->setAccessibleDescription(QString::fromStdString(detail));
    return control->onFlip(isOn, std::move(flip));
}

View disclosure(const std::string& title, TextStyle style, View content) {
    // The lambda below captures this by copy, so copies have to share one value for the chevron
    // and the content to follow a flip.
    const ViewState<bool> isOpen;
    const View chevron = symbol(either(isOpen, Symbol::chevronDown, Symbol::chevronRight), 8);
    auto* heading = new Control(title, row(5, chevron, text(title, style), spacer()).height(18));
    const View flipper = heading->onFlip(isOpen, [=] { isOpen.set(!isOpen()); });
    // The scroll target is the whole column, so opening brings heading and content into sight
    // together, and closing scrolls nothing.
    return scrolledToWhen(isOpen, column(0, flipper, content.when(isOpen)));
}

}  // namespace pavo::ui
