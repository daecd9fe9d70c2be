#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "platform/scheduler.h"

namespace pavo {

/// A coroutine that starts at once and waits on a scheduler. Cancelling, replacing or destroying
/// the task ends it where it waits, so code after a `co_await` runs only while it is still wanted.
/// A task that is cancelled while it runs goes on to its next wait. Used on one thread only.
///
///     Task Controller::watchdog() {
///         co_await sleep(main_, 30s);
///         disconnect();
///     }
class [[nodiscard]] Task {
    struct State;

public:
    class promise_type;
    class Wait;

    Task() = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& other) noexcept;
    ~Task() { cancel(); }

    void cancel();

    /// False once the task has returned or was cancelled.
    bool isActive() const;

    /// Awaits the end of this task, however it comes; the waiter resumes in a later turn.
    Wait ended(Scheduler& scheduler) const;

private:
    std::shared_ptr<State> state_;
};

/// What a task can `co_await`.
class [[nodiscard]] Task::Wait {
public:
    /// Arranges for `resume` to be called later; dropping the handle takes that back.
    using Arm = std::function<Handle(Scheduler::Work resume)>;

    explicit Wait(Arm arm) : arm_(std::move(arm)) {}

    bool await_ready() const { return !arm_; }
    void await_suspend(std::coroutine_handle<promise_type> coroutine);
    void await_resume() const {}

private:
    Arm arm_;
};

class Task::promise_type {
public:
    promise_type();
    ~promise_type();

    Task get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

private:
    friend Wait;
    std::shared_ptr<State> state_;
};

Task::Wait sleep(Scheduler& scheduler, Duration duration);

}  // namespace pavo
