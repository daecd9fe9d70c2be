/*
 * Raises a flag that a timer lowers, and does so for each copied text.
 */
#include "host/ui/kit/confirmation.h"

#include <QClipboard>
#include <QGuiApplication>

#include "host/ui/kit/view.h"

namespace pavo::ui {

void Confirmation::show() const {
    state_->isShown = true;
    // Showings at 0 s and 1 s that last 2 s both end at 2 s, by the first timer. Equal durations
    // let the front handle go first.
    state_->endings.push_back(main_.after(duration_, [&state = *state_] {
        state.isShown = false;
        state.endings.pop_front();
        refreshWindows();
    }));
}

void copyToClipboard(const std::string& text, const Confirmation& copied) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    copied.show();
}

}  // namespace pavo::ui
