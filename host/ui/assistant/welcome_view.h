#pragma once

#include "host/ui/host.h"
#include "host/ui/kit/kit.h"

namespace pavo::ui {

constexpr TextStyle stepTitle = font(12).semibold().secondary();
constexpr Surface assistantCard{10, Ink::card, separator};

/// The content of the setup assistant. "Done" records that it was seen and then calls `close`.
/// Its window gives it its height, this one where the screen has room; a shorter one scrolls.
View welcomeView(const Host& host, Action close);
constexpr int welcomeViewHeight = 580;

/// Its second step: the cable, the QR code and the host without a monitor, one tab each.
View connectionMethods(const Host& host);

/// A title with a smaller explanation under it, which takes what is left of a row.
View titleAndDetail(const Text& title, const Text& detail);

}  // namespace pavo::ui
