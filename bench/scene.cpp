/*
 * Draws the moving pages that the benchmark watches, and accounts for what the drawing itself
 * costs. A page notes when each drawing began and ended, and an animation calls it at a steady
 * rate on its own thread and collects those periods until it is stopped. The CPU meter adds the X
 * server's time to that of a process, then takes off the share that the drawing load, measured
 * beforehand, explains.
 */
#include "bench/scene.h"

#include <array>

#include "bench/process_usage.h"

namespace pavo::bench {
namespace {

constexpr int stripeCount = 64;
constexpr int barShare = 6;
constexpr int sweepsAcross = 60;

/// Odd steps, so that no stripe comes back to a colour within 256 pictures.
test::Rgb stripeColour(int stripe, int picture) {
    // Stripe 1 goes from (97, 57, 13) in picture 0 to (128, 128, 164) in picture 1.
    return {(stripe * 97 + picture * 31) % 256, (stripe * 57 + picture * 71) % 256,
            (stripe * 13 + picture * 151) % 256};
}

}  // namespace

Period Page::scrollBy(int pixels) {
    const Instant begin = now();
    window_.showText(offset_ += pixels);
    return {begin, now()};
}

Period Page::fill(test::Rgb colour) {
    const Instant begin = now();
    window_.fill(colour);
    return {begin, now()};
}

/// The bar crosses the page in `sweepsAcross` pictures, and the text in it scrolls.
Period Page::sweep() {
    std::array<test::Rgb, stripeCount> colours;
    for (int stripe = 0; stripe < stripeCount; ++stripe) {
        colours[stripe] = stripeColour(stripe, sweeps_);
    }
    const int barWidth = size_.width / barShare;
    const int travel = size_.width - barWidth;
    // Dividing by one less than the count lets the last picture touch the right edge. On a page
    // 1920 wide the bar is 320 and travels 1600: picture 0 is at 0, picture 59 at 1600, and the
    // next starts over at 0.
    const int x = travel * (sweeps_ % sweepsAcross) / (sweepsAcross - 1);
    ++sweeps_;

    // The clock starts once the colours are ready, so that the period covers the drawing alone.
    const Instant begin = now();
    window_.showStripes(colours, {x, 0, barWidth, size_.height}, offset_ += readingSpeed / wifiFps);
    return {begin, now()};
}

Animation::Animation(Page& page, Scene scene, int fps)
    : Animation(
          [&page, scene, step = readingSpeed / fps] {
              return scene == Scene::fullMotion ? page.sweep() : page.scrollBy(step);
          },
          fps) {}

Animation::Animation(std::function<Period()> draw, int fps)
    : thread_([this, draw = std::move(draw), fps](const std::stop_token& token) {
          for (Instant next = now(); !token.stop_requested();) {
              drawings_.push_back(draw());
              // A late drawing moves the schedule instead of being made up for by a burst. At 60
              // fps, one that took 40 ms is followed by the next at once, and the steps of 16.7 ms
              // go on from there.
              next = std::max(next + Duration(1s) / fps, now());
              std::this_thread::sleep_until(next);
          }
      }) {}

std::vector<Period> Animation::stop() {
    // Replacing the thread asks it to stop and waits for it, so nothing adds to the drawings while
    // they are copied.
    thread_ = {};
    return drawings_;
}

Scrolling::Scrolling(Page& page, int fps, int pixelsPerSecond)
    : Animation([&page, step = pixelsPerSecond / fps] { return page.scrollBy(step); }, fps) {}

CpuMeter::CpuMeter(pid_t process, double drawingLoad)
    : process_(process), xServer_(xServer()), drawingLoad_(drawingLoad) {}

Milliseconds CpuMeter::used() const {
    // With a drawing load of 10%, one second that cost 600 ms in both processes counts as 500 ms.
    return total() - before_ - (now() - begin_) * drawingLoad_ / 100;
}

Seconds CpuMeter::total() const {
    return cpuTimeOf(process_) + cpuTimeOf(xServer_);
}

double measureDrawingLoad(Scene scene, Duration duration) {
    // The page comes before the animation, whose thread draws on it, so that it is destroyed after
    // that thread has ended.
    Page page;
    const Animation animation(page, scene, wifiFps);
    return loadOf(xServer(), duration);
}

}  // namespace pavo::bench
