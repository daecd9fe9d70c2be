/*
 * Records input instead of acting on it, in one list per kind with its own lock. Order is kept
 * within a list but not between lists, and typing cancellations are only counted.
 */
#pragma once

#include <atomic>
#include <vector>

#include "platform/guarded.h"
#include "platform/input_sink.h"

namespace pavo::test {

/// Keeps what is posted, from whichever thread: `sink.mouseEvents.copy()`.
class FakeInputSink final : public InputSink {
public:
    void post(const MouseEvent& event) override { mouseEvents.lock()->push_back(event); }
    void post(const ScrollEvent& event) override { scrollEvents.lock()->push_back(event); }

    void post(std::span<const KeyEvent> events) override {
        // The lock is taken for one event at a time, so batches posted from two threads may
        // interleave.
        for (const KeyEvent& event : events) keyEvents.lock()->push_back(event);
    }

    void cancelTyping() override { ++typingCancellations; }

    void perform(DesktopAction action) override { actions.lock()->push_back(action); }

    Guarded<std::vector<MouseEvent>> mouseEvents;
    Guarded<std::vector<ScrollEvent>> scrollEvents;
    Guarded<std::vector<KeyEvent>> keyEvents;
    Guarded<std::vector<DesktopAction>> actions;
    std::atomic<int> typingCancellations = 0;
};

}  // namespace pavo::test
