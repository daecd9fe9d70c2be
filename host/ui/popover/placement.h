#pragma once

#include <QRect>

namespace pavo::ui {

/// Where a popover of `size` goes: next to `anchor`, away from the edge of `screen` that the anchor
/// is at, and wholly on the screen.
QPoint placeBeside(QRect anchor, QSize size, QRect screen);

}  // namespace pavo::ui
