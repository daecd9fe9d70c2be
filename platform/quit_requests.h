#pragma once

#include <functional>

#include "platform/handle.h"

namespace pavo {

/// The system's requests that the program end, as at logout or from a terminal. While this object
/// lives they are reported instead of killing the process, so that it can tidy up first.
class QuitRequests {
public:
    virtual ~QuitRequests() = default;

    /// Calls back on a thread of its own, also for a request that came earlier.
    virtual Handle onQuitRequest(std::function<void()> callback) = 0;
};

}  // namespace pavo
