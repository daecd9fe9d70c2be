// The payloads of touch, pencil, cursor and key packets, in their compact or their JSON form.
// Writing what was read and reading it again must give the same bytes, and the same event wherever
// the compact form holds its values exactly.

#include "shared/protocol/input_events.h"

#include <limits>

#include "fuzz/fuzzed_input.h"

using namespace pavo;

namespace {

bool isCompact(ByteView payload) {
    return !payload.empty() && payload.front() >= 0xB1 && payload.front() <= 0xB3;
}

/// What the compact form narrows: a touch's tap count to 16 bits, and a pencil's pressure and
/// angles to single precision.
bool isHeldExactly(const PavoTouchEvent& event) {
    return event.tapCount >= 0 && event.tapCount <= std::numeric_limits<std::uint16_t>::max() &&
           event.modifierFlags != 0U;
}

bool isHeldExactly(const PavoPencilEvent& event) {
    const auto isSingle = [](double value) { return static_cast<float>(value) == value; };
    return isSingle(event.pressure) && isSingle(event.azimuth) && isSingle(event.altitude) &&
           isSingle(event.rollAngle) && event.modifierFlags != 0U;
}

bool isHeldExactly(const PavoCursorEvent&) {
    return true;
}

bool isHeldExactly(const PavoKeyEvent&) {
    return true;
}

template <class Event>
void check(ByteView payload) {
    const auto event = Event::decodeFromWire(payload);
    if (!event) return;
    const Bytes written = event->encodeForWire();
    const auto reread = Event::decodeFromWire(written);
    fuzz::require(reread.has_value(), "an event that was read can be read once written");
    fuzz::require(reread->encodeForWire() == written, "writing what was read is stable");
    if (!isCompact(payload) && isHeldExactly(*event)) {
        fuzz::require(reread == event, "an event read from JSON survives writing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView payload(data, size);
    check<PavoTouchEvent>(payload);
    check<PavoPencilEvent>(payload);
    check<PavoCursorEvent>(payload);
    check<PavoKeyEvent>(payload);
    return 0;
}
