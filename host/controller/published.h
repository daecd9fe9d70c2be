#pragma once

#include <functional>

#include "platform/scheduler.h"
#include "platform/subscribers.h"

namespace pavo {

/// A value that tells its observers when it has changed: once, in a later turn, however many edits
/// there were, so that they never see it half way. Main thread only.
template <class T>
class Published {
public:
    explicit Published(Scheduler& main) : main_(main) {}

    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    /// The reference is good for the current turn.
    T& edit() {
        if (!announcement_) announcement_ = main_.after(Duration::zero(), [this] { announce(); });
        return value_;
    }

    Handle observe(std::function<void()> onChange) { return observers_.add(std::move(onChange)); }

private:
    void announce() {
        announcement_.reset();
        if (value_ == announced_) return;
        announced_ = value_;
        observers_.notify();
    }

    Scheduler& main_;
    T value_;
    T announced_;
    Subscribers<> observers_;
    Handle announcement_;
};

}  // namespace pavo
