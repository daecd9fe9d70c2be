#pragma once

#include "host/ui/kit/live.h"
#include "host/ui/kit/theme.h"

namespace pavo::ui {

struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// A widget on its way into a window, whose tree then owns it. A window's views are built once, as
/// one expression, and whatever is `Live` in them is read again at every refresh:
///
///     row(8, text(&state.statusMessage, font(12)), spacer(), button("Stop", smallButton, stop))
///         .padded(14, 9)
///         .when(&state.isConnected)
///
/// Sizes are in points. Main thread only, like all of the interface.
class View {
public:
    explicit View(QWidget* widget) : widget_(widget) {}

    QWidget* widget() const { return widget_; }

    /// While the condition fails the view takes no room and nothing in it is read, so what it shows
    /// may rely on the condition.
    View when(Condition condition) const;
    View unless(const Condition& condition) const { return when(no(condition)); }

    View enabled(const Condition& condition) const;
    View help(const Text& toolTip) const;

    /// Runs each time the view comes on screen.
    View onAppear(Action action) const;

    /// Runs at every refresh.
    View bind(Action update) const;

    View padded(Insets insets) const;
    View padded(int x, int y) const { return padded({x, y, x, y}); }
    View padded(int all) const { return padded(all, all); }
    View on(Surface background) const;
    View width(int points) const;
    View height(int points) const;
    View centered() const;

    /// Shares the width of its row equally with the others that say so.
    View equalShare() const;

private:
    QWidget* widget_;
};

/// Makes `content` fill `parent`.
void embed(QWidget& parent, View content, Insets insets = {});

/// Reads all that is `Live` below `root` and changes, in place, what differs.
void refresh(QWidget& root);

/// Refreshes the windows that are on screen. Controls do this after their action.
void refreshWindows();

}  // namespace pavo::ui
