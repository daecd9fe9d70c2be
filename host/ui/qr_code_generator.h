#pragma once

#include <optional>
#include <string>

#include <QImage>

namespace pavo::ui {

struct PavoQRCodeGenerator {
    /// One pixel for each module and no quiet zone, with medium error correction, so that whoever
    /// shows it can enlarge it by a whole factor. Nothing for a text that no code can hold.
    static std::optional<QImage> generateQRCode(const std::string& text);
};

}  // namespace pavo::ui
