#pragma once

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// Takes the height that its column leaves, and shows a slim bar while there is more to see.
View scrollArea(View content);

/// As tall as its content up to `maxHeight`, beyond which it scrolls, without a bar.
View cappedScroll(const Live<int>& maxHeight, View content);

/// Scrolls to `view` each time that the user has called for it, as `isWanted` tells.
View scrolledToWhen(const Condition& isWanted, View view);

}  // namespace pavo::ui
