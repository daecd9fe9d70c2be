#pragma once

#include <functional>

#include "platform/handle.h"

namespace pavo {

/// Keeps the program to one running copy on a desktop. The first copy holds its place until this
/// object is destroyed or the process dies.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    virtual bool isFirst() const = 0;

    /// For a later copy: asks the first to show itself.
    virtual void requestReopen() = 0;

    /// For the first copy. Calls back on a thread of its own, also for requests that came earlier.
    virtual Handle onReopenRequest(std::function<void()> callback) = 0;
};

}  // namespace pavo
