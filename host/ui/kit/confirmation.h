#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/scheduler.h"

namespace pavo::ui {

/// A condition that holds for a while after something was done, for a "Copied" or the like. Copies
/// share it.
class Confirmation {
public:
    Confirmation(Scheduler& main, Duration duration) : main_(main), duration_(duration) {}

    bool operator()() const { return state_->isShown; }

    /// Showing it again doesn't prolong it.
    void show() const;

private:
    struct State {
        bool isShown = false;
        std::deque<Handle> endings;
    };

    Scheduler& main_;
    Duration duration_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// Replaces what the clipboard holds with plain text.
void copyToClipboard(const std::string& text, const Confirmation& copied);

}  // namespace pavo::ui
