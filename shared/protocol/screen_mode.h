#pragma once

#include "shared/protocol/enum_table.h"

namespace pavo {

/// Whether the tablet adds to the desktop or repeats the main display.
enum class PavoScreenMode { extend, mirror };

/// The edge of the host's display at which the virtual display sits.
enum class PavoScreenPosition { right, left, bottom };

/// The raw value also identifies the choice in a picker.
struct ScreenChoiceRow {
    std::string_view rawValue, displayName, shortName, symbolName;
};

constexpr auto tableOf(PavoScreenMode) {
    return std::to_array<ScreenChoiceRow>({
        {"extend", "Extend Desktop", "Extend", "rectangle.split.2x1"},
        {"mirror", "Mirror Display", "Mirror", "rectangle.on.rectangle"},
    });
}

constexpr auto tableOf(PavoScreenPosition) {
    return std::to_array<ScreenChoiceRow>({
        {"right", "Right of Mac", "Right", "rectangle.righthalf.inset.filled"},
        {"left", "Left of Mac", "Left", "rectangle.lefthalf.inset.filled"},
        {"bottom", "Below Mac", "Below", "rectangle.bottomhalf.inset.filled"},
    });
}

}  // namespace pavo
