/*
 * Puts a host through motion, single changes, touches, restarts, reconnects and a throttled link,
 * and turns what the tablet and the system saw into figures. Most measurements go the same way:
 * put up a page, let the session or the motion settle, note the times of what is done, and compare
 * them with the times at which frames or events came. Times of drawing, capture and arrival are
 * subtracted from one another, so they must all be of one clock. The session is the shared state:
 * each function takes it as the one before left it, and `measureNoTablet` leaves it without a
 * tablet.
 */
#include "bench/measurements.h"

#include "bench/scene.h"
#include "tests/support/input_window.h"

namespace pavo::bench {
namespace {

using std::this_thread::sleep_for;

/// Out of step with the frames, so that touches meet every stage of one.
constexpr Duration touchInterval = 7ms;
constexpr Duration pingInterval = 100ms;

/// Matches each frame with the newest drawing in it. A frame's time of capture is cut to whole
/// milliseconds; a drawing within that millisecond counts only if nothing older was left to show.
Samples latenciesOf(const std::vector<Frame>& frames, const std::vector<Period>& drawings) {
    // How many drawings began strictly before `time`. The binary search needs the drawings in
    // order of their beginning.
    const auto countBefore = [&](Duration time) {
        return std::ranges::lower_bound(drawings, Instant(time), {}, &Period::begin) -
               drawings.begin();
    };
    Samples latencies;
    std::ptrdiff_t shown = 0;
    for (const Frame& frame : frames) {
        const auto shownBefore = shown;
        // `shown` counts drawings, so the newest one shown has the index `shown - 1`. Say drawings
        // began at 90 ms and 100.4 ms, and a frame was captured at 100: the bounds are 1 and 2. If
        // nothing was shown before, the result is 1, the older drawing; if that one was shown
        // already, it is 2, the drawing within the millisecond.
        shown =
            std::clamp(shown + 1, countBefore(frame.captured), countBefore(frame.captured + 1ms));
        // A frame that shows nothing new adds no latency, and drawings that were skipped over add
        // none either: going from 3 to 5 counts only the fifth.
        if (shown > shownBefore) latencies.add(frame.arrival - drawings[shown - 1].end);
    }
    return latencies;
}

// The period is taken from the clock and not from `duration`, as a sleep may last longer than
// asked and rates are divided by the true length.
Period sleepThrough(Duration duration) {
    const Instant begin = now();
    sleep_for(duration);
    return {begin, now()};
}

/// A ping that gets no answer counts with all the time that it was waited for.
Samples pingFor(test::TestTablet& tablet, Duration duration) {
    Samples roundTrips;
    for (const Instant end = now() + duration; now() < end; sleep_for(pingInterval)) tablet.ping();
    // Gives the last pings time to be answered, a second after pinging for five.
    sleep_for(duration / 5);
    for (const auto& ping : tablet.view().pings) {
        roundTrips.add(ping.answered.value_or(now()) - ping.sent);
    }
    return roundTrips;
}

}  // namespace

// Each field takes its own minimum, so the result may mix several looks. Five looks with 100 ms
// between them span some 400 ms.
Footprint footprintAtRest(Session& session) {
    constexpr int looks = 5;
    constexpr Duration between = 100ms;
    session.awaitStillness();
    // Qt's pool keeps the threads of the last drawing for half a minute, and a count that catches
    // some of them says nothing of what the host keeps.
    await("Qt's pooled threads to end", [&] { return !hasQtPoolThreads(session.host()); });
    Footprint least = footprintOf(session.host());
    for (int look = 1; look < looks; ++look) {
        sleep_for(between);
        const Footprint footprint = footprintOf(session.host());
        least = {std::min(least.residentMegabytes, footprint.residentMegabytes),
                 std::min(least.threads, footprint.threads),
                 std::min(least.descriptors, footprint.descriptors)};
    }
    return least;
}

Motion combined(const std::vector<Motion>& rounds) {
    std::vector<double> rates;
    std::vector<Milliseconds> cpu;
    Motion motion;
    for (const Motion& round : rounds) {
        rates.push_back(round.fps);
        // Latencies are pooled, so a round with more frames weighs more in them, while rates and
        // CPU times count once for each round.
        motion.latencies.add(round.latencies);
        cpu.push_back(round.cpuPerFrame);
    }
    motion.fps = medianOf(rates);
    motion.cpuPerFrame = medianOf(cpu);
    return motion;
}

// The warm-up comes before both the meter and the period, so that CPU time and frames cover the
// same stretch of motion.
Motion measureMotion(Session& session, Scene scene, int fps, double drawingLoad,
                     const Effort& effort) {
    Page page;
    session.awaitStillness();
    Animation animation(page, scene, fps);
    sleep_for(effort.warmUp);

    const CpuMeter cpu(session.host(), drawingLoad);
    const Period period = sleepThrough(effort.motion);
    const Milliseconds cpuTime = cpu.used();

    const auto frames = session.framesIn(period);
    // A floating-point count, so that a period without frames gives a rate of 0 and a CPU time per
    // frame that is not finite, instead of a division by an integer zero.
    const auto count = static_cast<double>(frames.size());
    // The drawings include those of the warm-up. The lower bound in `latenciesOf` skips them at
    // the first frame, which is matched with the newest drawing before it.
    return {count / period.seconds(), latenciesOf(frames, animation.stop()), cpuTime / count};
}

Samples measureSingleChanges(Session& session, const Effort& effort) {
    Page page;
    session.awaitStillness();
    Samples latencies;
    for (int change = 0; change < effort.singleChanges; ++change) {
        const Period drawing = page.nudge();
        std::vector<Frame> frames;
        await("the frame of a change", [&] {
            frames = session.framesIn({drawing.begin, now()});
            // Drops frames grabbed before the drawing began. With a beginning at 100.4 ms, a
            // capture time of 99 goes, but 100 stays, as it may stand for anything up to 101.
            std::erase_if(frames, [&](const Frame& frame) {
                return Instant(frame.captured + 1ms) <= drawing.begin;
            });
            return !frames.empty();
        });
        latencies.add(frames.front().arrival - drawing.end);
        // Later frames of this change must have passed before the next one, or they could be taken
        // for its first.
        session.awaitStillness();
    }
    return latencies;
}

StillScreen measureStillScreen(Session& session, const Effort& effort) {
    const Page page;
    session.awaitStillness();
    sleep_for(effort.warmUp);
    const Instant begin = now();
    // Measured between `begin` and the second `now()`, so that load and bitrate are of the same
    // rest.
    const double load = loadOf(session.host(), effort.rest);
    return {load, session.megabitsPerSecondIn({begin, now()})};
}

/// The touches go to a strip below the page, each to a pixel of its own that tells them apart.
Samples measureTouches(Session& session, const Effort& effort) {
    constexpr int stripHeight = 64;
    constexpr int spacing = 4;
    Page page({stage.x, stage.y, stage.width, stage.height - stripHeight});
    const test::InputWindow strip({stage.x, stage.maxY() - stripHeight, stage.width, stripHeight});
    const Scrolling scrolling(page, wifiFps);
    sleep_for(effort.warmUp);

    std::vector<Instant> sent;
    for (int touch = 0; touch < effort.touches; ++touch, sleep_for(touchInterval)) {
        sent.push_back(now());
        // Touch n goes to x = 4n + 2, the middle of its four pixels, so that dividing by the
        // spacing gives n back even if the position is a pixel off: touch 3 lands at 14, and 14 /
        // 4 is 3. The stage has to be wide enough for all of them, 2000 pixels for 500 touches.
        session.tablet().touch("move", (touch + 0.5) * spacing / stage.width,
                               1 - stripHeight / 2.0 / stage.height);
    }
    Samples latencies;
    for (const auto& event : strip.await(XCB_MOTION_NOTIFY, sent.size())) {
        latencies.add(event.time - sent.at(event.position.x / spacing));
    }
    return latencies;
}

Samples measureStarts(Session& session, const Effort& effort) {
    Samples waits;
    for (int start = 0; start < effort.starts; ++start) waits.add(session.restart());
    return waits;
}

Reconnects measureReconnects(Session& session, const Effort& effort) {
    const Page page;
    Reconnects reconnects;
    for (int count = 1; count <= effort.reconnects; ++count) {
        reconnects.keyframeWaits.add(session.reconnect());
        // Counted from 1, so the early footprint follows the tenth reconnect at full effort and
        // the late one the 200th. What the host gains in between shows as their difference.
        // `earlyReconnects` must lie within the number of reconnects, or `early` stays empty.
        if (count == effort.earlyReconnects) reconnects.early = footprintAtRest(session);
    }
    reconnects.late = footprintAtRest(session);
    return reconnects;
}

LinkCut measureLinkCut(Session& session, const test::TabletNetwork& network, const Effort& effort) {
    const Duration glance = 2 * effort.warmUp;
    Page page;
    const Scrolling scrolling(page, wifiFps, heavySpeed);
    sleep_for(effort.warmUp);

    LinkCut cut;
    cut.megabitsBefore = session.megabitsPerSecondIn(sleepThrough(glance));
    {
        // Held only within this block, so that the recovery below begins where it ends.
        const Handle throttle = network.throttle(LinkCut::megabitsPerSecond);
        sleep_for(effort.adapting);
        cut.roundTrips = pingFor(session.tablet(), effort.adapted);
    }
    // The last glance is part of the recovery: of 14 s, 12 are slept through and 2 measured.
    // `recovering` therefore has to be longer than twice the warm-up.
    sleep_for(effort.recovering - glance);
    cut.megabitsAfter = session.megabitsPerSecondIn(sleepThrough(glance));

    // Looked at last, so that a connection lost during the recovery counts too.
    const auto view = session.tablet().view();
    cut.staysConnected = !view.hasEnded && !view.failure;
    return cut;
}

NoTablet measureNoTablet(Session& session, const Effort& effort) {
    session.leave();
    sleep_for(effort.warmUp);
    // Braces evaluate from left to right, so the footprint is taken after the load, when the host
    // has been without a tablet for the whole rest.
    return {loadOf(session.host(), effort.rest), footprintOf(session.host())};
}

}  // namespace pavo::bench
