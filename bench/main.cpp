// The benchmark; `scripts/bench` runs it on a test desktop. A missed target is a line of the table,
// and only something that does not work at all is a failure.

#include <cstdlib>
#include <string_view>

#include <fmt/core.h>

#include "bench/report.h"
#include "bench/scene.h"

namespace pavo::bench {
namespace {

Figures measure(VideoCodec codec, const test::TabletNetwork& network, const Effort& effort) {
    const auto announce = [&](std::string_view step) {
        fmt::print(stderr, "{}: {}\n", codec == VideoCodec::hevc ? "HEVC" : "H.264", step);
    };
    Figures figures;

    announce("the bare loop and ffmpeg");
    figures.references = measureReferences(codec, effort);
    const double drawingLoad = figures.references.drawingLoad;
    {
        announce("over USB");
        Session cable(codec, nullptr);
        figures.usb = measureMotion(cable, Scene::scrollingText, usbFps, drawingLoad, effort);
    }

    announce("over Wi-Fi");
    Session session(codec, &network);
    figures.starts = measureStarts(session, effort);
    figures.stillScreen = measureStillScreen(session, effort);
    figures.wifi = measureMotion(session, Scene::scrollingText, wifiFps, drawingLoad, effort);
    figures.fullMotion = measureMotion(session, Scene::fullMotion, wifiFps,
                                       figures.references.fullMotionDrawingLoad, effort);
    figures.singleChange = measureSingleChanges(session, effort);
    figures.touches = measureTouches(session, effort);

    announce("a link that is cut");
    figures.linkCut = measureLinkCut(session, network, effort);

    announce("switches of the target display");
    figures.targetSwitches = measureTargetSwitches(session, effort);

    announce("reconnects, and no tablet");
    figures.reconnects = measureReconnects(session, effort);
    figures.noTablet = measureNoTablet(session, effort);

    announce("tablets of two sizes");
    figures.visits = measureVisits(session, effort);

    announce("sound");
    figures.sound = measureSound(session, effort);
    return figures;
}

void run(bool isQuick) {
    const Effort effort = isQuick ? quickEffort : Effort{};
    const test::TabletNetwork network;
    const Figures h264 = measure(VideoCodec::h264, network, effort);
    const Figures hevc = measure(VideoCodec::hevc, network, effort);
    fmt::print("\n{}", report(h264, hevc));
    if (isQuick) fmt::print("\nThis was a quick run: too few samples to judge by.\n");
}

}  // namespace
}  // namespace pavo::bench

int main(int argc, char** argv) try {
    const bool isQuick = argc == 2 && std::string_view(argv[1]) == "--quick";
    if ((argc > 1 && !isQuick) || std::getenv("PAVOLINE_TEST_DESKTOP") == nullptr) {
        throw std::invalid_argument("use scripts/bench [--quick]");
    }
    pavo::bench::run(isQuick);
} catch (const std::exception& error) {
    fmt::print(stderr, "bench: {}\n", error.what());
    return EXIT_FAILURE;
}
