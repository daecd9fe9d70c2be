#pragma once

#include <mutex>
#include <utility>

namespace pavo {

/// A value that can only be reached under its own lock.
///
///     counters.lock()->frames += 1;         // locked for the statement
///     const auto state = state_.lock();     // locked for the scope
template <class T>
class Guarded {
public:
    template <class Value>
    class Access {
    public:
        Access(std::mutex& mutex, Value& value) : lock_(mutex), value_(value) {}
        Value* operator->() const { return &value_; }
        Value& operator*() const { return value_; }

    private:
        std::scoped_lock<std::mutex> lock_;
        Value& value_;
    };

    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    Access<T> lock() { return {mutex_, value_}; }
    Access<const T> lock() const { return {mutex_, value_}; }

    T copy() const { return *lock(); }

    /// The old value comes out, so that it is destroyed outside the lock.
    T exchange(T value) { return std::exchange(*lock(), std::move(value)); }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace pavo
