#include "bench/paced_changes.h"

#include <optional>

namespace pavo::bench {
namespace {

/// Each far from the others in some channel, and none grey, as the text around the square is. A
/// colour comes back only after all the others, long after any frame of it has come.
constexpr auto palette = std::to_array<test::Rgb>({
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {0, 255, 255},
    {255, 0, 255},
    {255, 128, 0},
    {128, 0, 255},
    {128, 255, 0},
    {255, 0, 128},
    {0, 128, 255},
    {0, 255, 128},
});
constexpr auto colourCount = static_cast<std::ptrdiff_t>(palette.size());

/// Far more than compression changes a flat square, and less than half the distance of colours.
constexpr int tolerance = 50;

std::optional<std::ptrdiff_t> colourOf(test::Rgb seen) {
    for (std::ptrdiff_t colour = 0; colour < colourCount; ++colour) {
        if (palette[colour].distanceTo(seen) <= tolerance) return colour;
    }
    return std::nullopt;
}

/// The square takes the next colour of the palette at each drawing.
class ChangingSquare : public Animation {
public:
    ChangingSquare(test::CanvasWindow& square, int perSecond)
        : Animation(
              [&square, drawing = std::size_t{0}]() mutable {
                  const Instant begin = now();
                  square.fill(palette[drawing++ % palette.size()]);
                  return Period{begin, now()};
              },
              perSecond) {}
};

/// A frame shows the newest drawing of the colour seen that began before its picture was grabbed.
/// The time of the grab is cut to whole milliseconds, so a drawing within the next one may count
/// too. As colours come back only after all the others, one of the last few drawings has it.
std::vector<std::optional<Instant>> firstSightsOf(const std::vector<Period>& drawings,
                                                  const std::vector<Viewer::Sight>& sights) {
    std::vector<std::optional<Instant>> firstSights(drawings.size());
    for (const Viewer::Sight& sight : sights) {
        const auto colour = colourOf(sight.square);
        if (!colour) continue;
        const Instant grabbed(sight.frame.captured + 1ms);
        const auto begun =
            std::ranges::lower_bound(drawings, grabbed, {}, &Period::begin) - drawings.begin();
        for (auto drawing = begun - 1; drawing >= std::max<std::ptrdiff_t>(0, begun - colourCount);
             --drawing) {
            if (drawing % colourCount != *colour) continue;
            auto& first = firstSights[drawing];
            if (!first) first = sight.frame.arrival;
            break;
        }
    }
    return firstSights;
}

/// The drawings of `counted`, each against the first frame that shows it.
PacedChanges judged(int perSecond, const std::vector<Period>& drawings,
                    const std::vector<Viewer::Sight>& sights, Period counted) {
    const auto firstSights = firstSightsOf(drawings, sights);
    PacedChanges changes{.perSecond = perSecond};
    for (std::size_t drawing = 0; drawing < drawings.size(); ++drawing) {
        if (!counted.contains(drawings[drawing].begin)) continue;
        if (const auto& sight = firstSights[drawing]) {
            changes.latencies.add(*sight - drawings[drawing].end);
        } else {
            ++changes.unseen;
        }
    }
    return changes;
}

PacedChanges measurePace(Session& session, const Viewer& viewer, int perSecond,
                         const Effort& effort) {
    test::CanvasWindow square(onStage(squareArea));
    session.awaitStillness();
    ChangingSquare changing(square, perSecond);
    const Period counted = sleepThroughWarmUp(effort.warmUp, effort.pacedChanges);
    const auto drawings = changing.stop();
    awaitSights(session, viewer);
    return judged(perSecond, drawings, viewer.sights(), counted);
}

}  // namespace

std::array<PacedChanges, pacesPerSecond.size()> measurePacedChanges(Session& session,
                                                                    const Viewer& viewer,
                                                                    const Effort& effort) {
    const Page page;
    std::array<PacedChanges, pacesPerSecond.size()> paces;
    std::ranges::transform(pacesPerSecond, paces.begin(), [&](int perSecond) {
        return measurePace(session, viewer, perSecond, effort);
    });
    return paces;
}

}  // namespace pavo::bench
