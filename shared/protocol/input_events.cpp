#include "shared/protocol/input_events.h"

#include <algorithm>

#include "shared/protocol/big_endian.h"
#include "shared/protocol/json_record.h"

namespace pavo {
namespace {

using Phases = std::span<const std::string_view>;

struct CompactForm {
    std::uint8_t tag;
    std::size_t size;

    /// What follows the tag, if the payload has this form.
    std::optional<BigEndianReader> open(ByteView payload) const {
        if (payload.size() != size || payload.front() != tag) return std::nullopt;
        return BigEndianReader(payload.subspan(1));
    }
};

constexpr CompactForm cursorForm{0xB1, 19};
constexpr CompactForm touchForm{0xB2, 24};
constexpr CompactForm pencilForm{0xB3, 38};

std::optional<std::uint8_t> codeOf(std::string_view phase, Phases phases) {
    const auto found = std::ranges::find(phases, phase);
    if (found == phases.end()) return std::nullopt;
    return static_cast<std::uint8_t>(found - phases.begin());
}

std::optional<std::uint32_t> readModifiers(BigEndianReader& reader) {
    const auto flags = reader.read<std::uint32_t>();
    return flags == 0 ? std::nullopt : std::optional(flags);
}

Bytes asJson(const auto& event) {
    return toBytes(json::encode(event).value_or(""));
}

}  // namespace

Bytes PavoTouchEvent::encodeForWire() const {
    const auto code = codeOf(phase, wirePhases);
    if (!code) return asJson(*this);
    const auto taps = static_cast<std::uint16_t>(std::clamp<std::int64_t>(tapCount, 0, UINT16_MAX));
    return bigEndian(touchForm.tag, *code, taps, modifierFlags.value_or(0), x, y);
}

std::optional<PavoTouchEvent> PavoTouchEvent::decodeFromWire(ByteView payload) {
    auto reader = touchForm.open(payload);
    if (!reader) return json::decode<PavoTouchEvent>(asText(payload));
    const auto code = reader->read<std::uint8_t>();
    if (code >= wirePhases.size()) return std::nullopt;

    PavoTouchEvent event{.phase = std::string(wirePhases[code])};
    event.tapCount = reader->read<std::uint16_t>();
    event.modifierFlags = readModifiers(*reader);
    event.x = reader->read<double>();
    event.y = reader->read<double>();
    return event;
}

Bytes PavoPencilEvent::encodeForWire() const {
    const auto code = codeOf(phase, wirePhases);
    if (!code) return asJson(*this);
    return bigEndian(pencilForm.tag, *code, modifierFlags.value_or(0), x, y,
                     static_cast<float>(pressure), static_cast<float>(azimuth),
                     static_cast<float>(altitude), static_cast<float>(rollAngle));
}

std::optional<PavoPencilEvent> PavoPencilEvent::decodeFromWire(ByteView payload) {
    auto reader = pencilForm.open(payload);
    if (!reader) return json::decode<PavoPencilEvent>(asText(payload));
    const auto code = reader->read<std::uint8_t>();
    if (code >= wirePhases.size()) return std::nullopt;

    PavoPencilEvent event{.phase = std::string(wirePhases[code])};
    event.modifierFlags = readModifiers(*reader);
    event.x = reader->read<double>();
    event.y = reader->read<double>();
    event.pressure = reader->read<float>();
    event.azimuth = reader->read<float>();
    event.altitude = reader->read<float>();
    event.rollAngle = reader->read<float>();
    return event;
}

Bytes PavoCursorEvent::encodeForWire() const {
    return bigEndian(cursorForm.tag, static_cast<std::uint8_t>(isVisible), shape, x, y);
}

std::optional<PavoCursorEvent> PavoCursorEvent::decodeFromWire(ByteView payload) {
    auto reader = cursorForm.open(payload);
    if (!reader) return json::decode<PavoCursorEvent>(asText(payload));

    PavoCursorEvent event;
    event.isVisible = reader->read<std::uint8_t>() != 0;
    event.shape = reader->read<std::uint8_t>();
    event.x = reader->read<double>();
    event.y = reader->read<double>();
    return event;
}

Bytes PavoKeyEvent::encodeForWire() const {
    return asJson(*this);
}

std::optional<PavoKeyEvent> PavoKeyEvent::decodeFromWire(ByteView payload) {
    return json::decode<PavoKeyEvent>(asText(payload));
}

}  // namespace pavo
