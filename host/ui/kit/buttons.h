#pragma once

#include "host/ui/kit/symbols.h"
#include "host/ui/kit/view.h"

namespace pavo::ui {

struct ButtonStyle {
    int height = 0;
    int sidePadding = 0;
    TextStyle title;
    Surface bezel;

    /// For the answer that is expected.
    constexpr ButtonStyle prominent() const {
        return {height, sidePadding, title.medium().in(Ink::onAccent), {bezel.radius, Ink::accent}};
    }

    /// For what ends or erases something.
    constexpr ButtonStyle destructive() const { return titled(title.in(Ink::red)); }

    constexpr ButtonStyle titled(TextStyle other) const {
        return {height, sidePadding, other, bezel};
    }
};

constexpr Surface raised{6, Ink::control, {Ink::primary, 0.18}};

constexpr ButtonStyle regularButton{24, 14, font(13), raised};
constexpr ButtonStyle smallButton{22, 9, font(11), raised};
constexpr ButtonStyle miniButton{18, 7, font(10), {5, raised.fill, raised.border}};

/// Has no bezel until the pointer is over it.
constexpr ButtonStyle plainButton{22, 5, font(12).secondary(), {.radius = 5}};

/// As wide as its title.
View button(const Text& title, ButtonStyle style, Action action);

/// As wide as its column.
View wideButton(const Text& title, ButtonStyle style, Action action);

View symbolButton(const Live<Symbol>& shape, const Text& title, ButtonStyle style, Action action);

/// Looks like `content` alone; `name` is for screen readers.
View customButton(const Text& name, View content, Action action);

/// Lets a key press `control` from anywhere in its window. `keys` is as in "Ctrl+Q".
View withShortcuts(std::initializer_list<const char*> keys, View control);

}  // namespace pavo::ui
