#pragma once

#include <thread>
#include <vector>

#include "bench/samples.h"
#include "tests/support/canvas_window.h"

namespace pavo::bench {

/// Where the virtual display of an 11-inch tablet comes up on the test desktop.
constexpr XArea stage{2560, 0, 2388, 1668};

constexpr int wifiFps = 60;
constexpr int usbFps = 120;

/// In pixels a second: as a reader scrolls, and so fast that no encoder finds the motion.
constexpr int readingSpeed = 480;
constexpr int heavySpeed = 23'820;

/// A window full of text, which is what the host and both references are shown.
class Page {
public:
    explicit Page(XArea area = stage) : window_(area) { window_.showText(); }

    /// From asking the X server to its answer that it has drawn.
    Period scrollBy(int pixels);

    /// One step of scrolling, by itself.
    Period nudge() { return scrollBy(readingSpeed / wifiFps); }

private:
    test::CanvasWindow window_;
    int offset_ = 0;
};

/// Keeps a page scrolling, on a thread of its own.
class Scrolling {
public:
    Scrolling(Page& page, int fps, int pixelsPerSecond = readingSpeed);

    /// Tells when each step was drawn.
    std::vector<Period> stop();

private:
    std::vector<Period> drawings_;
    std::jthread thread_;
};

/// The CPU time that a process and the X server use from now on, while the page scrolls at the
/// Wi-Fi rate. What the X server needs for the drawing itself is left out.
class CpuMeter {
public:
    /// `drawingLoad` is what `measureDrawingLoad` gave.
    CpuMeter(pid_t process, double drawingLoad);

    Milliseconds used() const;

private:
    Seconds total() const;

    const pid_t process_;
    const pid_t xServer_;
    const double drawingLoad_;
    const Instant begin_ = now();
    const Seconds before_ = total();
};

/// The X server's percentage of one core while the page scrolls and nobody captures it.
double measureDrawingLoad(Duration duration);

}  // namespace pavo::bench
