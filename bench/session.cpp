/*
 * Runs the host program against a test tablet and times how long streams take to begin. The
 * constructor pairs the two, starts the host, links them by dialling or by cable, and waits for a
 * keyframe; `restart` and `reconnect` go through the later steps again without pairing anew. Waits
 * for a stream, a display or a bitrate go through `await`, which polls the tablet's view, the X
 * server or the host's log.
 */
#include "bench/session.h"

#include <csignal>
#include <regex>
#include <stdexcept>

#include <fmt/core.h>

#include "bench/scene.h"
#include "host/services/usb/usbmux_client.h"
#include "shared/settings/stream_quality.h"
#include "tests/support/test_scheduler.h"

namespace pavo::bench {
namespace {

/// Looking often would take time from what is being measured. Times are noted where things arrive.
constexpr Duration pollInterval = 20ms;

// Searches for the size and the place together, `2388x1668+2560+0`, so a display of the right size
// elsewhere does not count.
bool isStageShown() {
    const auto geometry = fmt::format("{}x{}+{}+{}", stage.width, stage.height, stage.x, stage.y);
    return test::mustRun("xrandr --current").find(geometry) != std::string::npos;
}

}  // namespace

void await(std::string_view what, const std::function<bool()>& condition) {
    // The condition is tried before the clock, so it gets one more chance after the last sleep.
    for (const Instant deadline = now() + test::patience; !condition();) {
        if (now() > deadline) throw std::runtime_error(fmt::format("gave up waiting for {}", what));
        std::this_thread::sleep_for(pollInterval);
    }
}

Session::EmptyKeyring::EmptyKeyring() {
    test::shell("secret-tool clear service app.pavoline.secrets");
}

// `decodesVideo` is set before `watch` is moved from, as braced initializers run in order.
Session::Session(VideoCodec codec, const test::TabletNetwork* network, test::TabletWatch watch)
    // The tablet asks for ProMotion, which the host gives it over the cable only.
    : topMbps_(maxMbps(StreamQuality::automatic,
                       network != nullptr ? PavoTransportType::wifi : PavoTransportType::usb,
                       network == nullptr)),
      tablet_({.panel = stage.size(),
               .codec = codec == VideoCodec::hevc ? "hevc" : "h264",
               .isProMotion = true,
               .decodesVideo = watch.onPicture != nullptr,
               .network = network,
               .watch = std::move(watch)}) {
    tablet_.pair(host_.code());
    host_.start();
    host_.awaitListening();
    if (network != nullptr) {
        tablet_.dial();
    } else {
        plugIn();
    }
    awaitKeyframe();
    // Pages are drawn at the stage's fixed coordinates, so a display elsewhere would not stream
    // them.
    if (!isStageShown()) throw std::runtime_error("the virtual display is not where the stage is");
}

Session::~Session() {
    if (std::uncaught_exceptions() > 0) fmt::print(stderr, "The host's log:\n{}", host_.log());
    quit();
}

Duration Session::restart() {
    quit();
    host_.start();
    host_.awaitListening();
    tablet_.dial();
    return awaitKeyframe();
}

Duration Session::reconnect() {
    tablet_.hangUp();
    tablet_.dial();
    return awaitKeyframe();
}

void Session::leave() {
    tablet_.hangUp();
    await("the virtual display to go", [] { return !isStageShown(); });
}

void Session::awaitTopBitrate() const {
    // What the log says after the encoder's latest start.
    static const std::regex bitrate(R"((?:fps \(|bitrate to )(\d+) Mbps)");
    await("the top bitrate", [&] {
        const std::string log = host_.log();
        // Bitrates logged for an earlier encoder must not count.
        const auto start = log.rfind("Video encoder configured for");
        if (start == std::string::npos) return false;
        std::optional<int> latest;
        for (std::sregex_iterator
                 match(log.begin() + static_cast<std::ptrdiff_t>(start), log.end(), bitrate),
             end;
             match != end; ++match) {
            // The last match wins: after `fps (20 Mbps` and `bitrate to 50 Mbps`, this holds 50.
            latest = std::stoi((*match)[1]);
        }
        // An empty `latest` equals no number, so the wait goes on until a bitrate is logged.
        return latest == topMbps_;
    });
}

void Session::awaitStillness() const {
    const Instant begin = now();
    await("the video to rest", [&] {
        // Counting from `begin` at the earliest leaves time for a change made just before the call
        // to arrive. A frame 150 ms into the wait moves its end from 200 to 350 ms.
        return now() - std::max(begin, tablet_.view().frames.back().arrival) >= pauseBeforeChange;
    });
}

std::vector<Frame> Session::framesIn(Period period) const {
    auto frames = tablet_.view().frames;
    std::erase_if(frames, [&](const Frame& frame) { return !period.contains(frame.arrival); });
    return frames;
}

double Session::megabitsPerSecondIn(Period period) const {
    double bytes = 0;
    for (const Frame& frame : framesIn(period)) bytes += static_cast<double>(frame.bytes);
    // 1,500,000 bytes in 2 seconds are 12 megabits, which gives 6.
    return bytes * 8 / 1e6 / period.seconds();
}

void Session::plugIn() {
    usbmuxd_.emplace(PavoUsbmuxClient::defaultSocketPath);
    // Leads from the port in the host's code to the one where the tablet listens.
    usbmuxd_->attach({.ports = {{host_.code().port, tablet_.listen()}}});
}

Duration Session::awaitKeyframe() const {
    std::optional<Duration> wait;
    await("a keyframe", [&] {
        const auto view = tablet_.view();
        const auto keyframe = std::ranges::find_if(view.frames, &Frame::isKeyframe);
        if (keyframe != view.frames.end()) wait = keyframe->arrival - view.helloSent.value();
        return wait.has_value();
    });
    return *wait;
}

/// In good order, so that the host takes its display away.
void Session::quit() {
    host_.process().signal(SIGTERM);
    // The result is dropped so that a host which does not exit in time raises no error here, as
    // the destructor may be running during another exception.
    static_cast<void>(test::eventually([&] { return host_.process().exitStatus().has_value(); }));
}

}  // namespace pavo::bench
