/*
 * Puts a label on a Control that runs the action and then refreshes the windows. A fixed size
 * policy keeps a button to its content's width; without it the button can fill its column.
 */
#include "host/ui/kit/buttons.h"

#include <QShortcut>

#include "host/ui/kit/control.h"
#include "host/ui/kit/labels.h"
#include "host/ui/kit/stacks.h"

namespace pavo::ui {
namespace {

View bezelled(const Text& name, View label, ButtonStyle style, Action action) {
    auto* control = new Control(name,
                                label.centered().padded(style.sidePadding, 0),
                                [=](const Control&) { return style.bezel; });
    return control->onPress(std::move(action)).height(style.height);
}

View hugging(View view) {
    view.widget()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return view;
}

}  // namespace

View button(const Text& title, ButtonStyle style, Action action) {
    return hugging(wideButton(title, style, std::move(action)));
}

View wideButton(const Text& title, ButtonStyle style, Action action) {
    return bezelled(title, text(title, style.title), style, std::move(action));
}

View symbolButton(const Live<Symbol>& shape, const Text& title, ButtonStyle style, Action action) {
    const View label =
        row(5, symbol(shape, style.title.size, style.title.ink), text(title, style.title));
    return hugging(bezelled(title, label, style, std::move(action)));
}

View customButton(const Text& name, View content, Action action) {
    return (new Control(name, content))->onPress(std::move(action));
}

View withShortcuts(std::initializer_list<const char*> keys, View control) {
    // The view's own widget must be a button; for another the cast throws std::bad_cast.
    auto& button = dynamic_cast<QAbstractButton&>(*control.widget());
    for (const char* key : keys) {
        // `click` does nothing while the button is disabled, so a key can do no more than the
        // mouse. The button owns the shortcut, which goes when it does.
        new QShortcut(QKeySequence(key), &button, &button, &QAbstractButton::click);
    }
    return control;
}

}  // namespace pavo::ui
