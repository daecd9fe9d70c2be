// The benchmark; `scripts/bench` runs it on a test desktop. A missed target is a line of the table,
// and only something that does not work at all is a failure.

#include <cstdlib>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "bench/report.h"
#include "bench/scene.h"

namespace pavo::bench {
namespace {

void announce(VideoCodec codec, std::string_view step) {
    fmt::print(stderr, "{}: {}\n", codec == VideoCodec::hevc ? "HEVC" : "H.264", step);
}

std::string roundOf(int number, const Effort& effort) {
    return fmt::format("round {} of {}", number, effort.rounds);
}

/// What a round of one scene gave, for a reader to see how much the rounds differ.
void tell(VideoCodec codec, std::string_view scene, const Motion& host,
          const ReferenceMotion& reference) {
    announce(codec,
             fmt::format("  {}: {:.1f} frames a second (bare {:.1f}, ffmpeg {:.1f}), {:.0f} ms "
                         "of CPU a frame (ffmpeg {:.0f})",
                         scene, host.fps, reference.bare.fps, reference.ffmpeg.fps,
                         host.cpuPerFrame.count(), reference.ffmpeg.cpuPerFrame.count()));
}

// The host and its references take turns, so that a machine whose speed drifts moves them alike.

/// Scrolling text over the cable, each round with a new host.
void measureUsb(VideoCodec codec, const Effort& effort, Figures& figures) {
    std::vector<ReferenceMotion> references;
    std::vector<Motion> motion;
    for (int number = 1; number <= effort.rounds; ++number) {
        announce(codec, "over USB, " + roundOf(number, effort));
        references.push_back(measureReferenceMotion(codec, PavoTransportType::usb,
                                                    Scene::scrollingText,
                                                    figures.references.drawingLoad, effort));
        Session cable(codec, nullptr);
        cable.awaitTopBitrate();
        motion.push_back(measureMotion(cable, Scene::scrollingText, usbFps,
                                       figures.references.drawingLoad, effort));
        tell(codec, "scrolling text", motion.back(), references.back());
    }
    figures.references.usb = combined(references);
    figures.usb = combined(motion);
}

/// Both scenes and single changes over Wi-Fi. The tablet hangs up for the references, which need
/// the stage where the virtual display was.
void measureWifi(Session& session, VideoCodec codec, const Effort& effort, Figures& figures) {
    References& references = figures.references;
    std::vector<ReferenceMotion> textReferences, fullMotionReferences;
    std::vector<Motion> text, fullMotion;
    for (int number = 1; number <= effort.rounds; ++number) {
        announce(codec, "over Wi-Fi, " + roundOf(number, effort));
        session.leave();
        textReferences.push_back(measureReferenceMotion(
            codec, PavoTransportType::wifi, Scene::scrollingText, references.drawingLoad, effort));
        fullMotionReferences.push_back(
            measureReferenceMotion(codec, PavoTransportType::wifi, Scene::fullMotion,
                                   references.fullMotionDrawingLoad, effort));
        references.singleChange.add(measureBareChanges(codec, effort));

        session.reconnect();
        session.awaitTopBitrate();
        text.push_back(
            measureMotion(session, Scene::scrollingText, wifiFps, references.drawingLoad, effort));
        fullMotion.push_back(measureMotion(session, Scene::fullMotion, wifiFps,
                                           references.fullMotionDrawingLoad, effort));
        figures.singleChange.add(measureSingleChanges(session, effort));
        tell(codec, "scrolling text", text.back(), textReferences.back());
        tell(codec, "full motion", fullMotion.back(), fullMotionReferences.back());
    }
    references.wifi = combined(textReferences);
    references.fullMotion = combined(fullMotionReferences);
    figures.wifi = combined(text);
    figures.fullMotion = combined(fullMotion);
}

Figures measure(VideoCodec codec, const test::TabletNetwork& network, const Effort& effort) {
    const auto announce = [&](std::string_view step) { bench::announce(codec, step); };
    Figures figures;
    measureDrawingLoads(figures.references, effort);
    measureUsb(codec, effort, figures);

    announce("over Wi-Fi");
    Session session(codec, &network);
    figures.starts = measureStarts(session, effort);
    figures.stillScreen = measureStillScreen(session, effort);
    measureWifi(session, codec, effort, figures);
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
