#include "host/ui/qr_code_generator.h"

#include <memory>

#include <qrencode.h>

namespace pavo::ui {

std::optional<QImage> PavoQRCodeGenerator::generateQRCode(const std::string& text) {
    constexpr int smallestVersion = 0;
    constexpr bool keepsCase = true;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), smallestVersion, QR_ECLEVEL_M, QR_MODE_8, keepsCase),
        QRcode_free);
    if (!code) return std::nullopt;

    QImage image(code->width, code->width, QImage::Format_RGB32);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            const bool isDark = (code->data[y * code->width + x] & 1) != 0;
            image.setPixelColor(x, y, isDark ? Qt::black : Qt::white);
        }
    }
    return image;
}

}  // namespace pavo::ui
