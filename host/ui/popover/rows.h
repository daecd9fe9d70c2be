#pragma once

#include <optional>

#include "host/ui/kit/kit.h"

namespace pavo::ui {

constexpr TextStyle sectionTitle = font(11).semibold().secondary();

/// Behind a block that only informs.
constexpr Surface wash{7, {Ink::primary, 0.04}};

/// Between the items of the popover's column.
constexpr int sectionSpacing = 14;

View popoverSection(const std::string& title, View content,
                    std::optional<View> trailing = std::nullopt);

struct DeviceRow {
    Symbol icon = Symbol::tablet;
    std::string name;
    std::optional<std::string> subtitle;
    std::optional<bool> isOnline;
    std::string action;
    bool disabled = false;
    Action perform;
};

View deviceRow(const DeviceRow& device);

/// Copies `value` when pressed.
View copyAddressRow(Scheduler& main, Symbol icon, const std::string& label, const Text& value);

/// Lights the row of `content` that is under the pointer. The light reaches beyond the row's
/// edges, where the row itself cannot paint.
View highlightingRows(View content);

}  // namespace pavo::ui
