// Shows the host at work where there is no desktop to show it on: the real program streams
// scrolling text to the test tablet, whose last picture is saved. `scripts/run` starts it on a test
// desktop.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fmt/core.h>

#include "tests/support/canvas_window.h"
#include "tests/support/host_program.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

constexpr Size panel{2388, 1668};
// Takes its size from `panel`, so that the text covers as many pixels as the tablet's picture has.
constexpr XArea virtualDisplayArea{2560, 0, panel.width, panel.height};
constexpr Duration streamingTime = 5s;

using Frames = std::vector<TabletView::Frame>;

/// Gives the frames that reached the tablet meanwhile.
Frames scrollText(CanvasWindow& canvas, const TestTablet& tablet) {
    // At 60 steps a second this scrolls 240 pixels a second.
    constexpr int pixelsPerStep = 4;
    int offset = 0;
    canvas.showText(offset);

    TestScheduler loop;
    const Handle scrolling =
        loop.every(Duration(1s) / 60, [&] { canvas.showText(offset += pixelsPerStep); });
    const Instant start = loop.now();
    // The condition is the passing of time itself, so the result tells nothing new.
    static_cast<void>(loop.runUntil([&] { return loop.now() - start >= streamingTime; }));

    Frames frames = tablet.view().frames;
    // The view also holds frames from before the scrolling. They would inflate the figures, which
    // are divided by the fixed streaming time.
    std::erase_if(frames, [&](const auto& frame) {
        return frame.arrival < start || frame.arrival > start + streamingTime;
    });
    return frames;
}

void printFigures(const Frames& frames) {
    // Without frames the median below would read past the end of an empty list.
    if (frames.empty()) throw std::runtime_error("no frame reached the tablet");
    double bits = 0;
    std::vector<Seconds> latencies;
    for (const auto& frame : frames) {
        bits += 8.0 * frame.bytes;
        // Both times must count from the same epoch for the difference to be a latency.
        latencies.emplace_back(frame.arrival.time_since_epoch() - frame.captured);
    }
    std::ranges::sort(latencies);

    // The whole period counts, not the span between first and last frame, so stalls at either end
    // lower the rate: 300 frames in 5 s are 60.0 a second.
    const double seconds = Seconds(streamingTime).count();
    fmt::print("  Frame rate  {:.1f} frames a second\n", frames.size() / seconds);
    fmt::print("  Bitrate     {:.1f} Mbps\n", bits / seconds / 1e6);
    // With an even count this takes the upper of the two middle values: of four, the third.
    fmt::print("  Latency     {:.0f} ms from capture to the tablet (median)\n",
               latencies[latencies.size() / 2] / 1ms);
}

void savePng(const DecodedPicture& picture, const std::filesystem::path& file) {
    const auto [width, height] = picture.size();
    // A binary PPM: a text header, then three bytes for each pixel, row by row from the top.
    auto pixmap = fmt::format("P6 {} {} 255\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb colour = picture.rgb(x, y);
            for (const int level : {colour.red, colour.green, colour.blue})
                pixmap += static_cast<char>(level);
        }
    }
    // ffmpeg works on fixed names in a folder of its own, so the caller's path never becomes part
    // of the shell command.
    const TemporaryFolder folder;
    writeFile(folder.path() / "picture.ppm", pixmap);
    mustRun(fmt::format("cd {} && ffmpeg -nostdin -loglevel error -i picture.ppm picture.png",
                        folder.path().string()));
    copy_file(folder.path() / "picture.png", file,
              std::filesystem::copy_options::overwrite_existing);
}

// The order matters: the host must listen before the tablet pairs, and pairing needs the host's
// code. The canvas opens only once the tablet shows a picture of the panel's size, so that
// start-up is not measured.
void demonstrate(const std::filesystem::path& pictureFile) {
    HostProgram host;
    const TabletNetwork network;
    host.start();
    host.awaitListening();

    TestTablet tablet({.panel = panel, .network = &network});
    tablet.pair(host.code());
    tablet.dial();
    if (!eventually([&] { return tablet.view().shows(panel); })) {
        throw std::runtime_error("the tablet got no picture; the host's log:\n" + host.log());
    }

    fmt::print("Streaming a {}×{} display of scrolling text to the test tablet, as H.264…\n",
               panel.width, panel.height);
    CanvasWindow canvas(virtualDisplayArea);
    printFigures(scrollText(canvas, tablet));
    savePng(tablet.view().picture.value(), pictureFile);
    fmt::print("  Picture     {}, as the tablet decoded it\n", pictureFile.string());

    host.process().signal(SIGTERM);
    // A host that hangs and one that exits with an error both end here; the status is compared
    // only once there is one.
    if (!eventually([&] { return host.process().exitStatus().has_value(); }) ||
        host.process().exitStatus() != 0) {
        throw std::runtime_error("the host did not quit cleanly; its log:\n" + host.log());
    }
}

}  // namespace
}  // namespace pavo::test

int main(int argc, char** argv) {
    try {
        // The program's own name counts too, so 2 means one argument.
        if (argc != 2) throw std::invalid_argument("give the name of the picture to save");
        pavo::test::demonstrate(argv[1]);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        fmt::print(stderr, "demonstration: {}\n", error.what());
        return EXIT_FAILURE;
    }
}
