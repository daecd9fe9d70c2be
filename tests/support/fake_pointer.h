/*
 * Holds a pointer position and passes each move on to the registered listeners. Listeners are kept
 * by a growing id, so they are called in the order they were added.
 */
#pragma once

#include <atomic>
#include <map>

#include "platform/guarded.h"
#include "platform/pointer.h"

namespace pavo::test {

/// A pointer that the test moves. It starts nowhere.
class FakePointer final : public Pointer {
public:
    std::optional<Point> location() const override { return location_.copy(); }
    PavoCursorShape shape() const override { return cursor; }

    Handle listen(std::function<void(Point)> onEvent) override {
        // An empty handle tells the caller that listening was denied. Listeners added earlier go
        // on hearing moves.
        if (!allowsListening) return {};
        const int id = ++lastId_;
        listeners_.lock()->emplace(id, std::move(onEvent));
        // The handle refers back to this object, which must therefore outlive it.
        return Handle([this, id] { listeners_.lock()->erase(id); });
    }

    /// The listeners hear of it on the calling thread.
    void moveTo(Point location) {
        // Stored first, so a listener that asks for `location` gets the new point.
        location_.exchange(location);
        // Runs over a copy with the lock released, so a listener may add or remove listeners; one
        // removed during the round may still be called in it.
        for (const auto& [id, listener] : listeners_.copy()) listener(location);
    }

    std::size_t listenerCount() const { return listeners_.lock()->size(); }

    std::atomic<PavoCursorShape> cursor = PavoCursorShape::arrow;
    std::atomic<bool> allowsListening = true;

private:
    Guarded<std::optional<Point>> location_;
    Guarded<std::map<int, std::function<void(Point)>>> listeners_;
    std::atomic<int> lastId_ = 0;
};

}  // namespace pavo::test
