#include "platform/serial_queue.h"

#include <string>

#include <pthread.h>

namespace pavo {

void nameThisThread(std::string_view label) {
    constexpr std::string_view prefix = "app.pavoline.";
    constexpr std::size_t longestName = 15;
    if (label.starts_with(prefix)) label.remove_prefix(prefix.size());
    pthread_setname_np(pthread_self(), std::string(label.substr(0, longestName)).c_str());
}

SerialQueue::SerialQueue(std::string_view label)
    : thread_([this, label = std::string(label)] {
          nameThisThread(label);
          run();
      }) {}

SerialQueue::~SerialQueue() {
    isStopping_ = true;
    wake();
    thread_.join();
}

void SerialQueue::wake() {
    const std::scoped_lock lock(mutex_);
    isWoken_ = true;
    woken_.notify_one();
}

void SerialQueue::run() {
    while (!isStopping_) {
        if (runNext()) continue;
        const auto due = nextDue();
        std::unique_lock lock(mutex_);
        woken_.wait_until(lock, due.value_or(Instant::max()), [&] { return isWoken_; });
        isWoken_ = false;
    }
}

}  // namespace pavo
