/*
 * Sends the answers to a connection request to the controller, and marks a permission by one
 * condition that picks both the shape and its ink.
 */
#include "host/ui/consent_views.h"

namespace pavo::ui {

// The actions keep `host` by reference, so it must outlive the buttons.
View requestAnswers(const Host& host, ButtonStyle style) {
    return row(
        8,
        button("Allow & Trust", style.prominent(), [&] { host.controller.approvePendingAuth(); }),
        button("Reject", style, [&] { host.controller.rejectPendingAuth(); }),
        spacer());
}

View permissionMark(const Condition& isGranted, int fontSize) {
    return symbol(either(isGranted, Symbol::checkmarkCircle, Symbol::dashedCircle),
                  fontSize,
                  either<Ink>(isGranted, Ink::green, Ink::secondary));
}

}  // namespace pavo::ui
