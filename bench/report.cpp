/*
 * Judges the figures of both codecs against their targets and prints them as one Markdown table.
 * Each row of a constant table holds its part, its texts and a judge: a plain function that takes
 * one codec's figures and returns whether the target is met, with the text to show. The report
 * walks the rows in order, skips the parts that were not asked for, and calls the judge once for
 * H.264 and once for HEVC. The judges only read the figures, so none depends on another having
 * run.
 */
#include "bench/report.h"

#include <array>

#include <fmt/core.h>

#include "bench/scene.h"

namespace pavo::bench {
namespace {

// The text is shown whether or not the target is met, and may hold numbers that take no part in
// the judgement.
struct Verdict {
    bool isMet;
    std::string figure;
};

// The target is only text for the reader. The limit that counts stands in the judge, so the two
// have to be changed together.
struct Row {
    Part part;
    std::string_view figure;
    std::string_view target;
    Verdict (*judge)(const Figures&);
};

/// Every pace, H.264 and HEVC alike.
constexpr Milliseconds pacedP99Limit = 60ms;
/// A few drawings may go unseen as the next one comes before the grab; many would hide a stall.
constexpr double pacedUnseenLimit = 0.05;
constexpr Milliseconds lipSyncLimit = 40ms;

bool isHevc(const Figures& f) {
    return f.codec == VideoCodec::hevc;
}

// There are two ways to pass: 97% of the rate asked, or, where the machine cannot reach that,
// ffmpeg's rate and 95% of the bare loop's. With 120 asked, 116.4 is enough. A host at 100 still
// passes beside a bare loop at 104, which demands 98.8, and ffmpeg at 98.
Verdict frameRate(const Motion& host, const ReferenceMotion& reference, int asked) {
    const auto& [bare, ffmpeg] = reference;
    const bool keepsUp = host.fps >= 0.95 * bare.fps && host.fps >= ffmpeg.fps;
    return {host.fps >= 0.97 * asked || keepsUp,
            fmt::format("{:.1f} (bare {:.1f}, ffmpeg {:.1f})", host.fps, bare.fps, ffmpeg.fps)};
}

/// In full motion the host is held to ffmpeg with x265 in its zero-delay mode, beside which the
/// three frame threads of ffmpeg's own choice are on record.
Verdict fullMotionRate(const Figures& f) {
    const auto& [bare, ffmpeg] = f.references.fullMotion;
    const double fps = f.fullMotion.fps;
    const std::string held =
        isHevc(f) ? fmt::format("; 3 frame threads {:.1f}", f.references.heldFullMotion.fps) : "";
    // The bare loop is printed but does not count here, unlike in `frameRate`. With 60 asked, 58.2
    // passes, and below that the host has to match ffmpeg.
    return {fps >= 0.97 * wifiFps || fps >= ffmpeg.fps,
            fmt::format("{:.1f} (bare {:.1f}, ffmpeg {:.1f}{})", fps, bare.fps, ffmpeg.fps, held)};
}

// The limit moves with the bare loop: its 8 ms and a margin of 2 ms allow the host 10 ms. When
// either side has no samples, its time is not a number, the comparison is false and the target is
// missed.
Verdict nearBare(Milliseconds host, Milliseconds bare, Milliseconds margin) {
    return {host.count() <= (bare + margin).count(),
            fmt::format("{:.1f} ms (bare {:.1f})", host.count(), bare.count())};
}

// Reaching the limit exactly is enough. The time is compared before it is rounded, so 5.004 ms
// misses a limit of 5 ms although it prints as 5.00.
Verdict atMost(Milliseconds time, Milliseconds limit, int decimals = 0) {
    return {time.count() <= limit.count(), fmt::format("{:.{}f} ms", time.count(), decimals)};
}

// The unit follows the number as it stands, so it has to bring its own leading space where one is
// wanted.
Verdict atMost(double value, double limit, std::string_view unit, int decimals) {
    return {value <= limit, fmt::format("{:.{}f}{}", value, decimals, unit)};
}

Verdict singleChange(const Figures& f) {
    constexpr Milliseconds hevcLimit = 25ms;
    Verdict verdict = nearBare(f.singleChange.median(), f.references.singleChange.median(), 2ms);
    // HEVC has to keep a fixed limit on top of the margin. Beside a bare loop at 24 ms the margin
    // alone would allow 26 ms, but 25.5 ms is missed.
    if (isHevc(f)) verdict.isMet = verdict.isMet && f.singleChange.median() <= hevcLimit;
    return verdict;
}

// `pace` is an index, not a rate: 0 is the row for 20 changes a second. `at` throws when it is
// past the end.
Verdict pacedChanges(const Figures& f, std::size_t pace) {
    const Milliseconds medianLimit = isHevc(f) ? 40ms : 10ms;
    const PacedChanges& changes = f.pacedChanges.at(pace);
    const auto& [perSecond, latencies, unseen] = changes;
    const Milliseconds median = latencies.median();
    const Milliseconds p99 = latencies.p99();
    const bool isSeen = changes.unseenShare() <= pacedUnseenLimit;
    // All three have to hold, so a good median cannot make up for a slow tail or for too many
    // unseen changes. The unseen ones are mentioned as soon as there is one, even when their share
    // is within the limit.
    return {median <= medianLimit && p99 <= pacedP99Limit && isSeen,
            fmt::format("{:.1f} ms, p99 {:.1f}{}", median.count(), p99.count(),
                        unseen > 0 ? fmt::format(" ({} unseen)", unseen) : "")};
}

// Only the median is judged, and the p99 is there for the reader.
Verdict lipSync(const Figures& f) {
    const Milliseconds median = f.lipSync.median();
    return {median <= lipSyncLimit,
            fmt::format("{:.0f} ms (p99 {:.0f})", median.count(), f.lipSync.p99().count())};
}

Verdict latencyInMotion(const Motion& host, const ReferenceMotion& reference) {
    // The margin is one frame at the Wi-Fi rate: 1000 ms / 60 = 16.7 ms.
    return nearBare(host.latencies.p99(), reference.bare.frameTimes.p99(), Seconds(1) / wifiFps);
}

Verdict cpuPerFrame(const Motion& host, const ReferenceMotion& reference) {
    const double ffmpeg = reference.ffmpeg.cpuPerFrame.count();
    // A tie is a miss, as the host has to be cheaper than ffmpeg.
    return {host.cpuPerFrame.count() < ffmpeg,
            fmt::format("{:.1f} ms (ffmpeg {:.1f})", host.cpuPerFrame.count(), ffmpeg)};
}

Verdict memoryAfterReconnects(const Figures& f) {
    const double early = f.reconnects.early.residentMegabytes;
    const double late = f.reconnects.late.residentMegabytes;
    // The allowance is a share of the early figure, so 60 MB may grow to about 66 MB.
    return {late <= 1.1 * early, fmt::format("{:.0f} → {:.0f} MB", early, late)};
}

Verdict handlesAfterReconnects(const Figures& f) {
    const auto& [waits, early, late] = f.reconnects;
    // There is no margin, and both counts have to hold: 12 → 12 threads with 40 → 41 descriptors
    // is a miss. The text gives the threads first.
    return {late.threads <= early.threads && late.descriptors <= early.descriptors,
            fmt::format("{} → {}, {} → {}", early.threads, late.threads, early.descriptors,
                        late.descriptors)};
}

Verdict soundAfterPicture(const Figures& f) {
    const double median = f.sound.afterPicture.median().count();
    const double worst = f.sound.afterPicture.worst().count();
    // The worst start decides, so a single sound later than 150 ms is a miss, whatever the median.
    return {worst <= 150, fmt::format("{:.0f} ms (worst {:.0f})", median, worst)};
}

Verdict memoryKept(const Lasting& lasting) {
    const double before = lasting.before.residentMegabytes;
    const double after = lasting.after.residentMegabytes;
    // The allowance is a fixed amount, not a share as after the reconnects: from 60.0 MB, 61.9 is
    // met and 62.1 is missed.
    return {after <= before + 2, fmt::format("{:.1f} → {:.1f} MB", before, after)};
}

Verdict roundTripWhenCut(const Figures& f) {
    const double median = f.linkCut.roundTrips.median().count();
    const double worst = f.linkCut.roundTrips.worst().count();
    // The median decides here, and the worst is only shown, the reverse of `soundAfterPicture`.
    return {median < 150, fmt::format("{:.0f} ms (worst {:.0f})", median, worst)};
}

Verdict recovery(const Figures& f) {
    const LinkCut& cut = f.linkCut;
    // A lost connection is a miss even if the bitrate came back. From 40 Mbps before the cut, at
    // least 36 have to return.
    return {cut.staysConnected && cut.megabitsAfter >= 0.9 * cut.megabitsBefore,
            fmt::format("{}, {:.0f} → {:.0f} Mbps", cut.staysConnected ? "connected" : "lost",
                        cut.megabitsBefore, cut.megabitsAfter)};
}

// Rows are printed in this order, and "the same" points to the target of the row above, so such a
// row has to stay right below it. The lambdas must not capture anything, since only then do they
// convert to the plain function pointer in `Row`.
const auto rows = std::to_array<Row>({
    {Part::motion, "Frames a second, 60 asked",
     "97% of that, or ffmpeg's and 95% of the bare loop's",
     [](const Figures& f) { return frameRate(f.wifi, f.references.wifi, wifiFps); }},
    {Part::usb, "Frames a second, 120 asked over USB", "the same",
     [](const Figures& f) { return frameRate(f.usb, f.references.usb, usbFps); }},
    {Part::motion, "Frames a second in full motion, 60 asked",
     "97% of that, or ffmpeg's with zero delay", fullMotionRate},
    {Part::motion, "Drawing to packet, single change, median", "bare loop + 2 ms; HEVC 25 ms",
     singleChange},
    {Part::latency, "Drawing to arrival, square 20 times a second",
     "median 10 ms, HEVC 40 ms; p99 60 ms; unseen 5%",
     [](const Figures& f) { return pacedChanges(f, 0); }},
    {Part::latency, "Drawing to arrival, square 30 times a second", "the same",
     [](const Figures& f) { return pacedChanges(f, 1); }},
    {Part::latency, "Drawing to arrival, square 60 times a second", "the same",
     [](const Figures& f) { return pacedChanges(f, 2); }},
    {Part::motion, "Drawing to packet, in motion, p99", "bare loop + 16.7 ms",
     [](const Figures& f) { return latencyInMotion(f.wifi, f.references.wifi); }},
    {Part::motion, "Drawing to packet, in full motion, p99", "the same",
     [](const Figures& f) { return latencyInMotion(f.fullMotion, f.references.fullMotion); }},
    {Part::motion, "CPU per frame, host and X server", "below ffmpeg's",
     [](const Figures& f) { return cpuPerFrame(f.wifi, f.references.wifi); }},
    {Part::motion, "CPU per frame in full motion, host and X server", "the same",
     [](const Figures& f) { return cpuPerFrame(f.fullMotion, f.references.fullMotion); }},
    {Part::screen, "Still screen, CPU", "2% of a core",
     [](const Figures& f) { return atMost(f.stillScreen.load, 2, "%", 2); }},
    {Part::screen, "Still screen, video", "0.1 Mbps",
     [](const Figures& f) { return atMost(f.stillScreen.megabitsPerSecond, 0.1, " Mbps", 2); }},
    {Part::memory, "No tablet (after one has left), CPU", "0.5% of a core",
     [](const Figures& f) { return atMost(f.noTablet.load, 0.5, "%", 2); }},
    {Part::memory, "No tablet (after one has left), resident", "80 MB",
     [](const Figures& f) { return atMost(f.noTablet.footprint.residentMegabytes, 80, " MB", 0); }},
    {Part::screen, "Touch to X event while streaming, median", "1 ms",
     [](const Figures& f) { return atMost(f.touches.median(), 1ms, 2); }},
    {Part::screen, "Touch to X event while streaming, p99", "5 ms",
     [](const Figures& f) { return atMost(f.touches.p99(), 5ms, 2); }},
    {Part::screen, "Hello to keyframe, new display, median", "400 ms",
     [](const Figures& f) { return atMost(f.starts.median(), 400ms); }},
    {Part::memory, "Hello to keyframe, reconnecting to text, median", "400 ms",
     [](const Figures& f) { return atMost(f.reconnects.keyframeWaits.median(), 400ms); }},
    {Part::memory, "10th → 200th reconnect, resident", "within 10%", memoryAfterReconnects},
    {Part::memory, "10th → 200th reconnect, threads, descriptors", "no more",
     handlesAfterReconnects},
    {Part::memory, "40 visits of tablets of two sizes, resident", "no more than 2 MB more",
     [](const Figures& f) { return memoryKept(f.visits); }},
    {Part::memory, "60 switches of the target display, resident", "no more than 2 MB more",
     [](const Figures& f) { return memoryKept(f.targetSwitches); }},
    {Part::sound, "Still screen, sound server sending silence, CPU", "2% of a core",
     [](const Figures& f) {
         // The packet rate travels inside the unit and is not judged. A load of 1.25 with 50
         // packets a second reads "1.25% (50 packets/s)".
         return atMost(f.sound.stillLoad, 2,
                       fmt::format("% ({:.0f} packets/s)", f.sound.packetsPerSecond), 2);
     }},
    {Part::sound, "First sound after first picture, music playing", "150 ms", soundAfterPicture},
    {Part::latency, "Picture after its sound, video at 30 fps, median", "40 ms", lipSync},
    {Part::link, "Link cut to 12 Mbps, round trip 10 s on, median", "under 150 ms",
     roundTripWhenCut},
    {Part::link, "Link cut to 12 Mbps, video before → after", "connected, back to 90%", recovery},
});

std::string cell(const Verdict& verdict) {
    return fmt::format("{}: {}", verdict.isMet ? "met" : "**missed**", verdict.figure);
}

std::string line(std::string_view figure, std::string_view target, std::string_view h264,
                 std::string_view hevc) {
    // The widths are minimums that line up the source text. A longer cell is not cut, it only
    // pushes its row out of line.
    return fmt::format("| {:48} | {:52} | {:56} | {:56} |\n", figure, target, h264, hevc);
}

}  // namespace

std::string report(const Figures& h264, const Figures& hevc, const Parts& parts) {
    // The row of dashes is what makes Markdown take the first line as the table's head.
    std::string table = line("Figure", "Target", "H.264", "HEVC") + line("-", "-", "-", "-");
    for (const Row& row : rows) {
        // This comes before the judges, so that the figures of a part that was not asked for are
        // never judged.
        if (!parts.contains(row.part)) continue;
        table += line(row.figure, row.target, cell(row.judge(h264)), cell(row.judge(hevc)));
    }
    return table;
}

}  // namespace pavo::bench
