#pragma once

#include <functional>
#include <optional>

#include "platform/handle.h"
#include "platform/lifetime.h"
#include "platform/scheduler.h"

namespace pavo {

/// Decides when a frame is captured: as soon as one is wanted and the frame rate allows. Places on
/// the schedule are an interval apart, and a turn may come up to half an interval before its place;
/// so two frames are never closer than half an interval, and over time there are no more than the
/// frame rate. While the encoder works on a frame, the next one is captured to be ready as the
/// encoder lets go, as far as the frames before tell; so a slow encoder finds its next picture
/// waiting, and the picture waits only a moment for it. No more than two frames are out at once.
/// Lives on its scheduler.
class FramePacer {
public:
    /// `onTurn` may destroy the pacer.
    FramePacer(Scheduler& scheduler, int fps, std::function<void()> onTurn);

    void setFps(int fps);

    /// No turn comes before `until`, which takes the place of any hold before. The frames that are
    /// out now end by the pause, and tell nothing of how long the encoder takes.
    void holdUntil(Instant until);

    /// Any number of requests before the next turn make one turn.
    void requestTurn();

    /// Uses the last turn for a frame, which is out until the handle is dropped. The handle may be
    /// dropped on any thread and after the pacer has gone, and frames are let go in order.
    Handle beginFrame();

private:
    void endFrame();
    void giveTurnIfDue();
    std::optional<Instant> earliestTurn() const;

    Scheduler& scheduler_;
    std::function<void()> onTurn_;
    Duration interval_{};
    Instant nextTurn_{};
    bool isTurnWanted_ = false;
    int framesOut_ = 0;
    int framesHeld_ = 0;
    Instant holdEnd_{};
    Handle timer_;

    /// When the last turn was given, and when the encoder began on the oldest frame that is out.
    Instant turnTime_{};
    Instant encodingSince_{};
    /// Smoothed, from the turn to the frame, and from the encoder's start on a frame to its end.
    std::optional<Duration> captureTime_;
    std::optional<Duration> encodeTime_;
    Lifetime lifetime_;
};

}  // namespace pavo
