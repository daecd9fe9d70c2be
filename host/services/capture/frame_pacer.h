#pragma once

#include <functional>

#include "platform/handle.h"
#include "platform/lifetime.h"
#include "platform/scheduler.h"

namespace pavo {

/// Decides when a frame is captured: as soon as one is wanted, the previous one has been let go of,
/// and the frame rate allows, with never less than half an interval between two frames. Lives on
/// its scheduler.
class FramePacer {
public:
    /// `onTurn` may destroy the pacer.
    FramePacer(Scheduler& scheduler, int fps, std::function<void()> onTurn);

    void setFps(int fps);

    /// Any number of requests before the next turn make one turn.
    void requestTurn();

    /// Uses the turn for a frame. There is no further turn until the handle is dropped, which may
    /// happen on any thread and after the pacer has gone.
    Handle beginFrame();

private:
    void endFrame();
    void giveTurnIfDue();

    Scheduler& scheduler_;
    std::function<void()> onTurn_;
    Duration interval_{};
    Instant nextTurn_{};
    bool isTurnWanted_ = false;
    bool isFrameOut_ = false;
    Handle timer_;
    Lifetime lifetime_;
};

}  // namespace pavo
