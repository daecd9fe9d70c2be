#include "host/services/cursor/cursor_tracker.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoCursorTracker"};

constexpr Duration shapeInterval = 45ms;
constexpr int minPollHz = 30;
constexpr int maxPollHz = 120;
constexpr Seconds minEmitInterval{1.0 / 240};
/// As a fraction of the display's width or height.
constexpr double minMovement = 0.0003;

}  // namespace

bool PavoCursorTracker::Report::isOutdatedBy(const Report& next) const {
    if (next.event.shape != event.shape || next.event.isVisible != event.isVisible) return true;
    const bool hasMoved = std::abs(next.event.x - event.x) > minMovement ||
                          std::abs(next.event.y - event.y) > minMovement;
    return hasMoved && next.time - time >= minEmitInterval;
}

PavoCursorTracker::PavoCursorTracker(DisplayId targetDisplayId, PavoCursorTrackerDelegate& delegate,
                                     Pointer& pointer, Accessibility& accessibility,
                                     const DisplayLayout& displays, const Permissions& permissions,
                                     Scheduler& shapeQueue)
    : targetDisplayId_(targetDisplayId),
      delegate_(delegate),
      pointer_(pointer),
      displays_(displays),
      shapeQueue_(shapeQueue),
      classifier_(pointer, accessibility, permissions) {}

void PavoCursorTracker::start(int pollHz) {
    stop();
    run_.emplace();
    eventTap_ = pointer_.listen(
        run_->guard([this](Point location) { emitCursorUpdate(location, std::nullopt); }));
    if (eventTap_) {
        logger.notice("Event tap active: tracking cursor at native mouse event rate");
        sampleEvery(shapeInterval);
    } else {
        logger.error("Event tap unavailable (permissions); falling back to {} Hz polling", pollHz);
        sampleEvery(Duration(1s) / std::clamp(pollHz, minPollHz, maxPollHz));
    }
}

void PavoCursorTracker::stop() {
    run_.reset();
    sampleTimer_.reset();
    eventTap_.reset();
}

void PavoCursorTracker::sampleEvery(Duration interval) {
    const auto sample = run_->guard([this] { sampleCursor(); });
    shapeQueue_.post(sample);
    sampleTimer_ = shapeQueue_.every(interval, sample);
}

void PavoCursorTracker::sampleCursor() {
    const Point location = pointer_.location().value_or(Point{});
    const bool isOnDisplay = displays_.bounds(targetDisplayId_).contains(location);
    emitCursorUpdate(
        location, isOnDisplay ? classifier_.classifyCursorShape(location) : PavoCursorShape::arrow);
}

void PavoCursorTracker::emitCursorUpdate(Point location, std::optional<PavoCursorShape> shape) {
    const Rect bounds = displays_.bounds(targetDisplayId_);
    if (bounds.isEmpty()) return;

    const auto lock = lastReport_.lock();
    std::optional<Report>& last = *lock;
    Report next{last ? last->event : PavoCursorEvent{}, shapeQueue_.now()};
    next.event.isVisible = bounds.contains(location);
    if (next.event.isVisible) {
        next.event.x = (location.x - bounds.x) / bounds.width;
        next.event.y = (location.y - bounds.y) / bounds.height;
    }
    if (shape) next.event.shape = static_cast<std::uint8_t>(*shape);

    if (last ? last->isOutdatedBy(next) : next.event.isVisible) {
        last = next;
        delegate_.cursorTrackerDidUpdate(next.event);
    }
}

}  // namespace pavo
