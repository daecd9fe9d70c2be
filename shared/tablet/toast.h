#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/protocol/enum_table.h"

namespace pavo {

/// A short notice on the tablet's screen. Symbols are named as in the tablet's own symbol set.
struct PavoToast {
    enum class Style { success, info, warning, error, usb };

    std::string id;
    std::string title;
    std::string subtitle;
    Style style = Style::info;
    /// A symbol that replaces the style's, unless it is empty.
    std::optional<std::string> customImage;

    /// A notice of success or of an error, with a new id.
    static PavoToast make(std::string title, std::string subtitle, bool isError);

    std::string symbolName() const;
    bool isWarningOrError() const { return style == Style::warning || style == Style::error; }

    bool operator==(const PavoToast&) const = default;
};

struct ToastStyleRow {
    std::string_view rawValue, symbolName;
};

constexpr auto tableOf(PavoToast::Style) {
    return std::to_array<ToastStyleRow>({
        {"success", "checkmark.circle.fill"},
        {"info", "info.circle.fill"},
        {"warning", "exclamationmark.triangle.fill"},
        {"error", "xmark.octagon.fill"},
        {"usb", "cable.connector"},
    });
}

}  // namespace pavo
