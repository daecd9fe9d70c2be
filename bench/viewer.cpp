#include "bench/viewer.h"

#include <array>
#include <cstdlib>

#include "bench/scene.h"

namespace pavo::bench {
namespace {

/// Of a click that is 24,000 at its loudest; silence is 0.
constexpr int loudness = 8000;

/// In every channel, as a flash shows after compression.
constexpr int white = 235;

/// At `x` and `y` of the area's width and height. The stream may be scaled from the stage.
test::Rgb colourAt(const test::DecodedPicture& picture, XArea area, double x, double y) {
    const Size size = picture.size();
    return picture.rgb(static_cast<int>((area.x + x * area.width) * size.width / stage.width),
                       static_cast<int>((area.y + y * area.height) * size.height / stage.height));
}

/// At three places across the video, whose stripes are all but never white at all three at once.
bool isWhite(const test::DecodedPicture& picture, XArea area) {
    return std::ranges::all_of(std::array{0.125, 0.5, 0.875}, [&](double x) {
        const test::Rgb colour = colourAt(picture, area, x, 0.5);
        return std::min({colour.red, colour.green, colour.blue}) >= white;
    });
}

}  // namespace

test::TabletWatch Viewer::watch() {
    return {.onPicture = [this](const Frame& frame,
                                const test::DecodedPicture& picture) { see(frame, picture); },
            .onSound = [this](Instant arrival,
                              std::span<const std::int16_t> left) { hear(arrival, left); }};
}

void Viewer::see(const Frame& frame, const test::DecodedPicture& picture) {
    sights_.lock()->push_back(
        {frame, colourAt(picture, squareArea, 0.5, 0.5), isWhite(picture, videoArea)});
}

void Viewer::hear(Instant arrival, std::span<const std::int16_t> left) {
    const bool isLoud =
        std::ranges::any_of(left, [](std::int16_t sample) { return std::abs(sample) > loudness; });
    const auto hearing = hearing_.lock();
    if (isLoud && !hearing->wasLoud) hearing->clicks.push_back(arrival);
    hearing->wasLoud = isLoud;
}

Period sleepThroughWarmUp(Duration warmUp, Duration counted) {
    std::this_thread::sleep_for(warmUp);
    const Instant begin = now();
    std::this_thread::sleep_for(counted);
    return {begin, now()};
}

void awaitSights(Session& session, const Viewer& viewer) {
    session.awaitStillness();
    const Instant last = session.tablet().view().frames.back().arrival;
    await("the tablet to decode its frames", [&] {
        const auto sights = viewer.sights();
        return !sights.empty() && sights.back().frame.arrival >= last;
    });
}

}  // namespace pavo::bench
