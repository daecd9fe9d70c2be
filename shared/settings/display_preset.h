#pragma once

#include <string>

#include "platform/geometry.h"
#include "shared/protocol/enum_table.h"

namespace pavo {

/// How large the virtual display is, relative to the tablet's pixels.
enum class DisplayPreset { largerText, native, moreSpace, native1x };

struct DisplayPresetRow {
    std::string_view rawValue, title, subtitle;
    bool isHiDPI;
};

constexpr auto tableOf(DisplayPreset) {
    return std::to_array<DisplayPresetRow>({
        {"largerText", "Larger Text (Retina @2x)", "Bigger text & controls for touch ergonomics",
         true},
        {"native", "Default (Retina @2x)", "Pixel-perfect Liquid Retina sharpness", true},
        {"moreSpace", "More Space (Retina @2x)", "More room for multitasking & windows", true},
        {"native1x", "Full Desktop (1x Native)", "Unscaled 1:1 physical pixel mapping", false},
    });
}

/// The virtual display's size in points: even each way, and of the tablet's shape.
Size resolution(DisplayPreset preset, Size tabletPixels);

struct DisplayModeInfo {
    int logicalWidth = 0;
    int logicalHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    double refreshRate = 0;
    bool isHiDPI = false;

    /// As in "1194x834@60.0Hz".
    std::string id() const;

    bool operator==(const DisplayModeInfo&) const = default;
};

}  // namespace pavo
