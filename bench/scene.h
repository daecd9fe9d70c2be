#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "bench/samples.h"
#include "tests/support/canvas_window.h"

namespace pavo::bench {

/// Where the virtual display of an 11-inch tablet comes up on the test desktop.
constexpr XArea stage{2560, 0, 2388, 1668};

/// Where a part of the stage, counted from its corner, is on the screen.
constexpr XArea onStage(XArea part) {
    return {stage.x + part.x, stage.y + part.y, part.width, part.height};
}

constexpr int wifiFps = 60;
constexpr int usbFps = 120;

/// In pixels a second: as a reader scrolls, and so fast that no encoder finds the motion.
constexpr int readingSpeed = 480;
constexpr int heavySpeed = 23'820;

/// What moves in front of the host and both references.
enum class Scene {
    /// Text that scrolls as a reader scrolls it: all of it changes, by a motion that encoders find.
    scrollingText,

    /// A bar of text that sweeps across stripes, which take new colours in every frame: as a video
    /// played full screen, or a window dragged about. Nothing of one frame is found in the next.
    fullMotion,
};

/// A window that shows one of the scenes, and text to begin with.
class Page {
public:
    explicit Page(XArea area = stage) : window_(area), size_(area.size()) { window_.showText(); }

    /// Both time from asking the X server to its answer that it has drawn.
    Period scrollBy(int pixels);

    /// The next picture of `Scene::fullMotion`, which begins with the first call.
    Period sweep();

    /// One step of scrolling, by itself.
    Period nudge() { return scrollBy(readingSpeed / wifiFps); }

    /// All of the page in one colour.
    Period fill(test::Rgb colour);

private:
    test::CanvasWindow window_;
    Size size_;
    int offset_ = 0;
    int sweeps_ = 0;
};

/// Keeps a page moving, on a thread of its own.
class Animation {
public:
    Animation(Page& page, Scene scene, int fps);

    /// Tells when each picture was drawn.
    std::vector<Period> stop();

protected:
    /// `draw` makes the next picture.
    Animation(std::function<Period()> draw, int fps);

private:
    std::vector<Period> drawings_;
    std::jthread thread_;
};

/// Text at any speed, such as `heavySpeed`.
class Scrolling : public Animation {
public:
    Scrolling(Page& page, int fps, int pixelsPerSecond = readingSpeed);
};

/// The CPU time that a process and the X server use from now on, while the page moves at the Wi-Fi
/// rate. What the X server needs for the drawing itself is left out.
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

/// The X server's percentage of one core while the scene moves and nobody captures it.
double measureDrawingLoad(Scene scene, Duration duration);

}  // namespace pavo::bench
