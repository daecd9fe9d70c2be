#pragma once

#include <memory>
#include <utility>

namespace pavo {

/// Keeps callbacks from reaching an object that is gone, whichever thread they arrive on. Make it
/// the object's last member, or end it first thing in the destructor.
///
///     main_.post(lifetime_.guard([this] { publish(); }));
class Lifetime {
    struct State;

public:
    /// Refers to a lifetime without prolonging it. A default one refers to one that has ended.
    class Watch {
    public:
        /// The lifetime cannot end on another thread while `work` runs.
        template <class Work>
        void ifAlive(Work&& work) const {
            if (const Visit visit{state_}) std::forward<Work>(work)();
        }

    private:
        friend Lifetime;
        std::shared_ptr<State> state_;
    };

    Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { end(); }

    /// Turns later calls away and waits for those that are running on other threads.
    void end();

    Watch watch() const { return watch_; }

    /// Wraps `callback` so that it does nothing once this lifetime has ended.
    template <class Callback>
    auto guard(Callback callback) const {
        return [watch = watch_, callback = std::move(callback)](auto&&... arguments) {
            watch.ifAlive([&] { callback(std::forward<decltype(arguments)>(arguments)...); });
        };
    }

private:
    class Visit {
    public:
        explicit Visit(std::shared_ptr<State> state);
        Visit(const Visit&) = delete;
        ~Visit();
        explicit operator bool() const { return state_ != nullptr; }

    private:
        std::shared_ptr<State> state_;
    };

    Watch watch_;
};

}  // namespace pavo
