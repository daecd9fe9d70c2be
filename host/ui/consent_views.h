#pragma once

#include "host/ui/host.h"
#include "host/ui/kit/kit.h"

namespace pavo::ui {

// What the popover and the assistant share in asking for the user's consent.

constexpr Surface requestSurface(double radius) {
    return {radius, {Ink::primary, 0.05}, {Ink::primary, 0.12}};
}

/// The two answers to a connection request.
View requestAnswers(const Host& host, ButtonStyle style);

View permissionMark(const Condition& isGranted, int fontSize);

}  // namespace pavo::ui
