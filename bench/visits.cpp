#include "bench/visits.h"

#include "bench/measurements.h"
#include "bench/scene.h"
#include "platform/linux/video/encoder_shelf.h"

namespace pavo::bench {
namespace {

/// A 10.2-inch tablet's panel, beside the stage's 11-inch one.
constexpr Size otherPanel{2048, 1536};

constexpr std::int64_t hostScreenIndex = 1;
constexpr std::int64_t virtualDisplayIndex = 2;

/// Until the shelf has given up the last encoder.
void awaitEmptyShelf() {
    std::this_thread::sleep_for(EncoderShelf::shelfLife + 1s);
}

std::size_t keyframesOf(const test::TabletView& view) {
    return std::ranges::count_if(view.frames, &test::TabletView::Frame::isKeyframe);
}

/// x265 takes the memory of each picture that it keeps to refer to only when a run of frames first
/// needs it, some 50 MB each on the stage, and keeps it while it is open. On a still page a run
/// long enough may come at any switch, so scrolling first gives the virtual display's encoder all
/// of it.
void scrollAWhile(Session& session, Page& page) {
    constexpr std::size_t runOfFrames = 10;
    const std::size_t before = session.tablet().view().frames.size();
    Scrolling scrolling(page, wifiFps);
    await("frames of the scrolling page",
          [&] { return session.tablet().view().frames.size() >= before + runOfFrames; });
    scrolling.stop();
}

}  // namespace

Lasting measureVisits(Session& session, const Effort& effort) {
    const Page page;
    awaitEmptyShelf();
    Lasting lasting{.before = footprintOf(session.host())};
    for (int visit = 0; visit < effort.visits; ++visit) {
        session.tablet().setPanel(visit % 2 == 0 ? otherPanel : stage.size());
        session.reconnect();
    }
    session.tablet().setPanel(stage.size());
    session.leave();
    awaitEmptyShelf();
    lasting.after = footprintOf(session.host());
    return lasting;
}

/// An even count ends on the virtual display.
void switchTargets(Session& session, int count) {
    for (int change = 0; change < count; ++change) {
        const std::size_t keyframes = keyframesOf(session.tablet().view());
        const auto target = change % 2 == 0 ? hostScreenIndex : virtualDisplayIndex;
        session.tablet().send(PavoTargetDisplayChange{target});
        await("the other display",
              [&] { return keyframesOf(session.tablet().view()) > keyframes; });
    }
}

/// Moves the page of the display where it ends, and streams from both before it counts, so that
/// before and after have the same past.
Lasting measureTargetSwitches(Session& session, const Effort& effort) {
    Page page;
    const auto footprintWithEmptyShelf = [&] {
        session.awaitStillness();
        awaitEmptyShelf();
        return footprintAtRest(session);
    };
    scrollAWhile(session, page);
    switchTargets(session, 2);
    Lasting lasting{.before = footprintWithEmptyShelf()};
    switchTargets(session, effort.targetSwitches);
    lasting.after = footprintWithEmptyShelf();
    return lasting;
}

}  // namespace pavo::bench
