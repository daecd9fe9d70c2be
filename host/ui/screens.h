#pragma once

namespace pavo::ui {

/// Qt 6.4 doesn't notice that a monitor has moved, as ours do whenever the tablet's display is put
/// to their left or becomes the only one. Call this before placing a window.
void catchUpWithScreens();

}  // namespace pavo::ui
