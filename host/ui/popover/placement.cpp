#include "host/ui/popover/placement.h"

#include <algorithm>

namespace pavo::ui {

QPoint placeBeside(QRect anchor, QSize size, QRect screen) {
    constexpr QMargins gap(6, 6, 6, 6);
    const QRect room = screen - gap;
    const QRect taken = anchor + gap;
    const auto keptOnScreen = [&](int x, int y) {
        return QPoint(std::max(room.left(), std::min(x, room.right() + 1 - size.width())),
                      std::max(room.top(), std::min(y, room.bottom() + 1 - size.height())));
    };
    const QPoint centered = anchor.center() - QPoint(size.width() / 2, size.height() / 2);

    const bool isHigh = anchor.center().y() < screen.center().y();
    const QPoint aboveOrBelow =
        keptOnScreen(centered.x(), isHigh ? taken.bottom() + 1 : taken.top() - size.height());
    if (!QRect(aboveOrBelow, size).intersects(anchor)) return aboveOrBelow;

    const bool isLeft = anchor.center().x() < screen.center().x();
    return keptOnScreen(isLeft ? taken.right() + 1 : taken.left() - size.width(), centered.y());
}

}  // namespace pavo::ui
