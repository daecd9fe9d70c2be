#include "platform/task.h"

#include <utility>

namespace pavo {

struct Task::State {
    /// Set only while the coroutine waits.
    std::coroutine_handle<> waiting;
    Handle wakeUp;
    std::vector<Scheduler::Work> onEnd;
    bool isCancelled = false;
    bool hasEnded = false;
};

Task& Task::operator=(Task&& other) noexcept {
    auto incoming = std::move(other.state_);
    cancel();
    state_ = std::move(incoming);
    return *this;
}

void Task::cancel() {
    const auto state = std::move(state_);
    if (!state) return;
    state->isCancelled = true;
    state->wakeUp.reset();
    if (const auto coroutine = std::exchange(state->waiting, nullptr)) coroutine.destroy();
}

bool Task::isActive() const {
    return state_ && !state_->hasEnded;
}

Task::Wait Task::ended(Scheduler& scheduler) const {
    if (!isActive()) return Wait(nullptr);
    return Wait([state = state_, &scheduler](Scheduler::Work resume) {
        state->onEnd.emplace_back(
            [&scheduler, resume = std::move(resume)] { scheduler.post(resume); });
        return Handle();
    });
}

void Task::Wait::await_suspend(std::coroutine_handle<promise_type> coroutine) {
    const auto state = coroutine.promise().state_;
    if (state->isCancelled) return coroutine.destroy();

    state->waiting = coroutine;
    state->wakeUp = arm_([weakState = std::weak_ptr(state)] {
        const auto state = weakState.lock();
        if (state && state->waiting) std::exchange(state->waiting, nullptr).resume();
    });
}

Task::promise_type::promise_type() : state_(std::make_shared<State>()) {}

Task::promise_type::~promise_type() {
    state_->hasEnded = true;
    for (const auto& notify : std::exchange(state_->onEnd, {})) notify();
}

Task Task::promise_type::get_return_object() {
    Task task;
    task.state_ = state_;
    return task;
}

Task::Wait sleep(Scheduler& scheduler, Duration duration) {
    return Task::Wait([&scheduler, duration](Scheduler::Work resume) {
        return scheduler.after(duration, std::move(resume));
    });
}

}  // namespace pavo
