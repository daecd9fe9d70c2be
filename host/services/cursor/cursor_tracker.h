#pragma once

#include <optional>
#include <string_view>

#include "host/services/cursor/shape_classifier.h"
#include "platform/display_layout.h"
#include "platform/guarded.h"
#include "platform/lifetime.h"
#include "platform/scheduler.h"
#include "shared/protocol/input_events.h"

namespace pavo {

class PavoCursorTrackerDelegate {
public:
    virtual ~PavoCursorTrackerDelegate() = default;

    /// Called one at a time and in order, on the shape queue or on the pointer's thread. It must
    /// neither block nor call the tracker.
    virtual void cursorTrackerDidUpdate(const PavoCursorEvent& event) = 0;
};

/// Reports where the pointer is on one display and which shape it has, because the video does not
/// show it: at most 240 times a second while it moves, and not at all while it rests. Start and
/// stop it on one thread.
class PavoCursorTracker {
public:
    static constexpr std::string_view shapeQueueLabel = "app.pavoline.cursor.shape";

    /// Every sample runs on `shapeQueue`, whose clock also spaces the reports.
    PavoCursorTracker(DisplayId targetDisplayId, PavoCursorTrackerDelegate& delegate,
                      Pointer& pointer, Accessibility& accessibility, const DisplayLayout& displays,
                      const Permissions& permissions, Scheduler& shapeQueue);
    ~PavoCursorTracker() { stop(); }

    DisplayId targetDisplayId() const { return targetDisplayId_; }

    /// `pollHz` counts only where the pointer cannot be listened to.
    void start(int pollHz);

    /// No report is delivered once this has returned.
    void stop();

private:
    struct Report {
        PavoCursorEvent event;
        Instant time;

        bool isOutdatedBy(const Report& next) const;
    };

    void sampleEvery(Duration interval);
    void sampleCursor();
    /// Without a shape, the last one is kept.
    void emitCursorUpdate(Point location, std::optional<PavoCursorShape> shape);

    const DisplayId targetDisplayId_;
    PavoCursorTrackerDelegate& delegate_;
    Pointer& pointer_;
    const DisplayLayout& displays_;
    Scheduler& shapeQueue_;

    /// Used on the shape queue alone.
    CursorShapeClassifier classifier_;
    Guarded<std::optional<Report>> lastReport_;

    Handle eventTap_;
    Handle sampleTimer_;
    std::optional<Lifetime> run_;
};

}  // namespace pavo
