#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace pavo {

// The records that are the whole payload of a packet of their own type. Positions run from 0 to 1
// across the streamed display. Modifier flags are 0x1 Command, 0x2 Shift, 0x4 Option, 0x8 Control.
//
// Touch, pencil and cursor events have a compact binary form. `encodeForWire` falls back to JSON
// for a phase that has no code, and to no bytes for what JSON cannot hold; `decodeFromWire` reads
// both forms. Values are not checked: a position may be anything, NaN included.

/// Phases that are not pointer positions give `x` and `y` a meaning of their own.
struct PavoTouchEvent {
    std::string phase;
    double x = 0;
    double y = 0;
    std::int64_t tapCount = 0;
    std::optional<std::uint32_t> modifierFlags;

    /// A phase's index is its code on the wire.
    static constexpr auto wirePhases = std::to_array<std::string_view>(
        {"began", "moved", "ended", "cancelled", "move", "click", "rightClick", "scroll",
         "relativeMove", "magnify", "systemGesture"});

    Bytes encodeForWire() const;
    static std::optional<PavoTouchEvent> decodeFromWire(ByteView payload);

    static void fields(auto& self, auto& field) {
        field("phase", self.phase);
        field("x", self.x);
        field("y", self.y);
        field("tapCount", self.tapCount);
        field("modifierFlags", self.modifierFlags);
    }
    bool operator==(const PavoTouchEvent&) const = default;
};

/// The pressure runs from 0 to 1; angles are in radians.
struct PavoPencilEvent {
    std::string phase;
    double x = 0;
    double y = 0;
    double pressure = 0;
    double azimuth = 0;
    double altitude = 0;
    double rollAngle = 0;
    std::optional<std::uint32_t> modifierFlags;

    static constexpr auto wirePhases =
        std::to_array<std::string_view>({"began", "moved", "ended", "cancelled", "hover"});

    Bytes encodeForWire() const;
    static std::optional<PavoPencilEvent> decodeFromWire(ByteView payload);

    static void fields(auto& self, auto& field) {
        field("phase", self.phase);
        field("x", self.x);
        field("y", self.y);
        field("pressure", self.pressure);
        field("azimuth", self.azimuth);
        field("altitude", self.altitude);
        field("rollAngle", self.rollAngle);
        field("modifierFlags", self.modifierFlags);
    }
    bool operator==(const PavoPencilEvent&) const = default;
};

struct PavoCursorEvent {
    double x = 0;
    double y = 0;
    bool isVisible = false;
    std::uint8_t shape = 0;  ///< A `PavoCursorShape` code.

    Bytes encodeForWire() const;
    static std::optional<PavoCursorEvent> decodeFromWire(ByteView payload);

    static void fields(auto& self, auto& field) {
        field("x", self.x);
        field("y", self.y);
        field("isVisible", self.isVisible);
        field("shape", self.shape);
    }
    bool operator==(const PavoCursorEvent&) const = default;
};

/// Travels as JSON only.
struct PavoKeyEvent {
    std::string text;
    bool isSpecial = false;                ///< The key is pressed without its text.
    std::optional<std::uint16_t> keyCode;  ///< A USB HID keyboard usage.
    std::optional<bool> isKeyDown;
    std::optional<std::uint32_t> modifierFlags;

    Bytes encodeForWire() const;
    static std::optional<PavoKeyEvent> decodeFromWire(ByteView payload);

    static void fields(auto& self, auto& field) {
        field("text", self.text);
        field("isSpecial", self.isSpecial);
        field("keyCode", self.keyCode);
        field("isKeyDown", self.isKeyDown);
        field("modifierFlags", self.modifierFlags);
    }
    bool operator==(const PavoKeyEvent&) const = default;
};

}  // namespace pavo
