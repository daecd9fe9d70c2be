#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pavo::bench {

/// The pieces of the benchmark that can run without the others, so that a change can be judged in
/// a few minutes by the rows that it touches.
enum class Part {
    /// Scrolling text over the cable.
    usb,
    /// Both scenes over Wi-Fi, single changes, and their references.
    motion,
    /// A square that changes at a steady pace, and a video with sound.
    latency,
    /// Starts, a still screen, touches.
    screen,
    /// A link that is cut.
    link,
    /// Switches of the target display, reconnects, no tablet, tablets of two sizes.
    memory,
    /// Sound from the start of a stream, and silence.
    sound,
};

using Parts = std::set<Part>;

/// Every part, in the order in which they run.
Parts allParts();

/// From names such as "latency,motion". Nothing when one is not a part's name.
std::optional<Parts> partsNamed(std::string_view names);

/// The names of all parts, as `partsNamed` takes them.
std::string partNames();

}  // namespace pavo::bench
