// The benchmark; `scripts/bench` runs it on a test desktop. A missed target is a line of the table,
// and only something that does not work at all is a failure.

#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "bench/lip_sync.h"
#include "bench/report.h"
#include "bench/scene.h"
#include "bench/viewer.h"

namespace pavo::bench {
namespace {

// Progress goes to stderr, as do the lines of `tell`, so that standard output holds only what
// `run` prints: the report and the note on a quick run.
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
    // Kept round by round and combined after the loop, since a median needs all the rounds at
    // once.
    std::vector<ReferenceMotion> references;
    std::vector<Motion> motion;
    for (int number = 1; number <= effort.rounds; ++number) {
        announce(codec, "over USB, " + roundOf(number, effort));
        // The references run while no session is open: `cable` lives only to the end of its round,
        // so it is gone again before the next round's references.
        references.push_back(measureReferenceMotion(codec, PavoTransportType::usb,
                                                    Scene::scrollingText,
                                                    figures.references.drawingLoad, effort));
        // Without a network, where the Wi-Fi sessions are given one.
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
        // Each round starts by hanging up and ends with the tablet connected. The parts that use
        // the session after this one rely on that end state.
        session.leave();
        textReferences.push_back(measureReferenceMotion(
            codec, PavoTransportType::wifi, Scene::scrollingText, references.drawingLoad, effort));
        fullMotionReferences.push_back(
            measureReferenceMotion(codec, PavoTransportType::wifi, Scene::fullMotion,
                                   references.fullMotionDrawingLoad, effort));
        // Single changes are pooled over the rounds as they come. They have no rate or CPU time
        // that would need a median, so `combined` has no part in them.
        references.singleChange.add(measureBareChanges(codec, effort));
        // Measured once, in the first HEVC round, however many rounds there are. In the figures
        // for H.264 this field keeps its initial value.
        if (codec == VideoCodec::hevc && number == 1) {
            references.heldFullMotion =
                measureHeldFullMotion(references.fullMotionDrawingLoad, effort);
        }

        // Undoes the `leave` above. The wait for the bitrate stays outside `measureMotion`, so
        // that none of it counts towards the motion.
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

/// A tablet that decodes every frame, and a square and a video that it watches.
void measureLatency(VideoCodec codec, const test::TabletNetwork& network, const Effort& effort,
                    Figures& figures) {
    // Declared before the session, so that it is destroyed after it: the session holds what
    // `watch` returned for as long as it lives.
    Viewer viewer;
    Session session(codec, &network, viewer.watch());
    session.awaitTopBitrate();
    announce(codec, "a square that changes at a steady pace");
    figures.pacedChanges = measurePacedChanges(session, viewer, effort);
    announce(codec, "a video with sound");
    figures.lipSync = measureLipSync(session, viewer, effort);
}

/// All but `Part::usb` and `Part::latency` share one session, in this order.
void measureOverWifi(VideoCodec codec, const test::TabletNetwork& network, const Effort& effort,
                     const Parts& parts, Figures& figures) {
    // Hides the function of the same name to spare the codec argument. The call inside has to be
    // qualified, or the name would mean the lambda itself.
    const auto announce = [&](std::string_view step) { bench::announce(codec, step); };
    announce("over Wi-Fi");
    Session session(codec, &network);
    // `Part::screen` is measured in two places. Starts and the still screen come before any
    // motion, and touches after it, so a run of all parts has the motion in between.
    if (parts.contains(Part::screen)) {
        figures.starts = measureStarts(session, effort);
        figures.stillScreen = measureStillScreen(session, effort);
    }
    if (parts.contains(Part::motion)) measureWifi(session, codec, effort, figures);
    if (parts.contains(Part::screen)) figures.touches = measureTouches(session, effort);
    if (parts.contains(Part::link)) {
        announce("a link that is cut");
        figures.linkCut = measureLinkCut(session, network, effort);
    }
    if (parts.contains(Part::memory)) {
        announce("switches of the target display");
        // The order matters from here on. `measureReconnects` takes its late footprint with the
        // tablet still connected, then `measureNoTablet` hangs up and does not reconnect, so its
        // figures are of a host that has been through all those reconnects, and `measureVisits` is
        // handed a session whose tablet has left.
        figures.targetSwitches = measureTargetSwitches(session, effort);
        announce("reconnects, and no tablet");
        figures.reconnects = measureReconnects(session, effort);
        figures.noTablet = measureNoTablet(session, effort);
        announce("tablets of two sizes");
        figures.visits = measureVisits(session, effort);
    }
    if (parts.contains(Part::sound)) {
        announce("sound");
        figures.sound = measureSound(session, effort);
    }
}

Figures measure(VideoCodec codec, const test::TabletNetwork& network, const Effort& effort,
                const Parts& parts) {
    // Figures of parts that were not asked for keep their initial values, which is why `report` is
    // given the parts as well.
    Figures figures{.codec = codec};
    // Has to come before `measureUsb` and `measureWifi`: both hand the drawing loads found here to
    // every measurement of motion, for the host and for its references. The other parts do not use
    // them.
    if (parts.contains(Part::usb) || parts.contains(Part::motion)) {
        announce(codec, "compared with " + ffmpegReference(codec));
        measureDrawingLoads(figures.references, effort);
    }
    if (parts.contains(Part::usb)) measureUsb(codec, effort, figures);
    // The parts that `measureOverWifi` looks for; with none of them no shared session is opened. A
    // part added there has to be added here too, or it would be passed over when it is asked for
    // alone.
    const Parts wifiParts{Part::motion, Part::screen, Part::link, Part::memory, Part::sound};
    if (std::ranges::any_of(wifiParts, [&](Part part) { return parts.contains(part); })) {
        measureOverWifi(codec, network, effort, parts, figures);
    }
    // Opens a session of its own, because only this one is given a viewer. The shared session has
    // ended by now, as it was local to `measureOverWifi`.
    if (parts.contains(Part::latency)) measureLatency(codec, network, effort, figures);
    return figures;
}

void run(bool isQuick, const Parts& parts) {
    const Effort effort = isQuick ? quickEffort : Effort{};
    const test::TabletNetwork network;
    // One codec is measured to the end before the other begins, both over the same network, and
    // nothing is reported until both are done. An exception in either therefore leaves no report.
    const Figures h264 = measure(VideoCodec::h264, network, effort, parts);
    const Figures hevc = measure(VideoCodec::hevc, network, effort, parts);
    fmt::print("\n{}", report(h264, hevc, parts));
    if (isQuick) fmt::print("\nThis was a quick run: too few samples to judge by.\n");
}

// What a run without arguments does: full effort, and every part.
struct Options {
    bool isQuick = false;
    Parts parts = allParts();
};

// Gives nothing for an argument it does not know, for a part that `partsNamed` does not accept,
// and for `--only` as the last argument, which falls through to the final branch. If `--only` is
// given twice, the later list replaces the earlier one.
std::optional<Options> optionsOf(std::span<char*> arguments) {
    Options options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        const std::string_view name(*argument);
        if (name == "--quick") {
            options.isQuick = true;
        } else if (name == "--only" && std::next(argument) != arguments.end()) {
            // Steps onto the value, and the loop's own increment then steps past it. The check for
            // a next argument above keeps this from running off the end.
            const auto parts = partsNamed(*++argument);
            if (!parts) return std::nullopt;
            options.parts = *parts;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace
}  // namespace pavo::bench

// The handler belongs to the whole function, so an exception from any measurement ends up there,
// after the sessions and the network have been destroyed on the way out.
int main(int argc, char** argv) try {
    const auto options = pavo::bench::optionsOf(std::span(argv + 1, argv + argc));
    // Only the presence of the variable counts, not its value. Without it the run stops before
    // anything is opened, with the same message as for wrong arguments.
    if (!options || std::getenv("PAVOLINE_TEST_DESKTOP") == nullptr) {
        throw std::invalid_argument(
            fmt::format("use scripts/bench [--quick] [--only PART,...], of the parts {}",
                        pavo::bench::partNames()));
    }
    pavo::bench::run(options->isQuick, options->parts);
} catch (const std::exception& error) {
    fmt::print(stderr, "bench: {}\n", error.what());
    return EXIT_FAILURE;
}
