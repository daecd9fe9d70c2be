#include "bench/scene.h"

#include "bench/process_usage.h"

namespace pavo::bench {

Period Page::scrollBy(int pixels) {
    const Instant begin = now();
    window_.showText(offset_ += pixels);
    return {begin, now()};
}

Scrolling::Scrolling(Page& page, int fps, int pixelsPerSecond)
    : thread_([this, &page, fps, pixelsPerSecond](const std::stop_token& token) {
          for (Instant next = now(); !token.stop_requested();) {
              drawings_.push_back(page.scrollBy(pixelsPerSecond / fps));
              next = std::max(next + Duration(1s) / fps, now());
              std::this_thread::sleep_until(next);
          }
      }) {}

std::vector<Period> Scrolling::stop() {
    thread_ = {};
    return drawings_;
}

CpuMeter::CpuMeter(pid_t process, double drawingLoad)
    : process_(process), xServer_(xServer()), drawingLoad_(drawingLoad) {}

Milliseconds CpuMeter::used() const {
    return total() - before_ - (now() - begin_) * drawingLoad_ / 100;
}

Seconds CpuMeter::total() const {
    return cpuTimeOf(process_) + cpuTimeOf(xServer_);
}

double measureDrawingLoad(Duration duration) {
    Page page;
    const Scrolling scrolling(page, wifiFps);
    return loadOf(xServer(), duration);
}

}  // namespace pavo::bench
