#pragma once

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>

#include "platform/scheduler.h"

namespace pavo {

/// Names the calling thread after the end of `label`, for debuggers and `top`.
void nameThisThread(std::string_view label);

/// A scheduler with a thread of its own. Destruction waits for the work that is running and drops
/// the rest, so as an object's last member it makes `this` safe to capture.
class SerialQueue final : public Scheduler {
public:
    explicit SerialQueue(std::string_view label);
    ~SerialQueue() override;

    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    /// Runs `work` after what is already queued and hands back its result or its exception.
    template <class Function>
    std::invoke_result_t<Function> sync(Function&& work) {
        if (isCurrent()) return work();

        // The job stays with the caller, so that its outcome is destroyed on the thread that reads
        // it.
        std::packaged_task<std::invoke_result_t<Function>()> job(std::ref(work));
        const auto done = std::make_shared<std::promise<void>>();
        const auto finished = done->get_future();
        post([&job, done] {
            job();
            done->set_value();
        });
        finished.wait();
        return job.get_future().get();
    }

private:
    void wake() override;
    void run();

    std::mutex mutex_;
    std::condition_variable woken_;
    bool isWoken_ = false;
    std::atomic<bool> isStopping_ = false;
    std::thread thread_;
};

}  // namespace pavo
