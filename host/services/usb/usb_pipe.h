#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/stream_sockets.h"

namespace pavo {

/// Copies bytes both ways between two sockets, on a thread for each direction, until either side
/// ends or the pipe is destroyed.
class PavoUsbPipe {
public:
    /// `onFinished` is called on one of the pipe's threads, so it must not destroy the pipe.
    PavoUsbPipe(std::unique_ptr<StreamSocket> first, std::unique_ptr<StreamSocket> second,
                std::function<void()> onFinished);
    ~PavoUsbPipe() { shutDown(); }

    bool isFinished() const { return runningPumps_ == 0; }

private:
    void pump(StreamSocket& source, StreamSocket& target);
    void shutDown();

    const std::unique_ptr<StreamSocket> first_;
    const std::unique_ptr<StreamSocket> second_;
    const std::function<void()> onFinished_;
    std::atomic<int> runningPumps_ = 2;
    std::jthread forward_;
    std::jthread backward_;
};

}  // namespace pavo
