#include "host/ui/qr_card.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QWidget>

#include "host/ui/kit/stacks.h"
#include "host/ui/qr_code_generator.h"

namespace pavo::ui {
namespace {

constexpr Surface whiteCard{10, Ink::white, {Ink::primary, 0.08}};
constexpr int cardPadding = 8;
constexpr int quietZoneModules = 4;
constexpr int smallestModulePoints = 2;

/// A tablet refuses a code with an old time stamp, but one that followed the clock would keep
/// changing under the camera.
constexpr auto restampAfter = 1min;

class QRCard final : public QWidget {
public:
    QRCard(Scheduler& main, int side, Live<PavoPairingPayload> payload)
        : main_(main), side_(side), payload_(std::move(payload)) {
        setAccessibleName("Pairing QR code");
    }

    bool hasCode() const { return code_.has_value(); }

    void present() {
        if (const PavoPairingPayload payload = payload_(); isNews(payload)) {
            shown_ = payload;
            const auto json = payload.jsonString();
            code_ = json ? PavoQRCodeGenerator::generateQRCode(*json) : std::nullopt;
            update();
        }
        if (code_) setFixedSize(cardSide(), cardSide());
    }

private:
    bool isNews(PavoPairingPayload payload) const {
        if (!shown_ || abs(payload.timestamp - shown_->timestamp) >= restampAfter) return true;
        payload.timestamp = shown_->timestamp;
        return payload != *shown_;
    }

    int modulePixels() const {
        const double points = std::max<double>(1.0 * side_ / code_->width(), smallestModulePoints);
        return static_cast<int>(points * devicePixelRatio());
    }

    int cardSide() const {
        const int pixels = (code_->width() + 2 * quietZoneModules) * modulePixels();
        return std::max(side_ + 2 * cardPadding, qCeil(pixels / devicePixelRatio()));
    }

    void paintEvent(QPaintEvent*) override {
        if (!code_) return;
        paint(*this, whiteCard);

        // Placed in the screen's own pixels, so that no scale factor comes between it and them.
        QPainter painter(this);
        const QTransform toPixels = painter.deviceTransform();
        QRect symbol(QPoint(), code_->size() * modulePixels());
        symbol.moveCenter(toPixels.mapRect(rect()).center());
        painter.setWorldTransform(toPixels.inverted());
        painter.drawImage(symbol.topLeft(), code_->scaled(symbol.size()));
    }

    /// An idle host has no news, so no refresh would come.
    void showEvent(QShowEvent*) override {
        present();
        restamping_ = main_.every(restampAfter, [this] { present(); });
    }

    void hideEvent(QHideEvent*) override { restamping_ = {}; }

    Scheduler& main_;
    const int side_;
    const Live<PavoPairingPayload> payload_;
    std::optional<PavoPairingPayload> shown_;
    std::optional<QImage> code_;
    Handle restamping_;
};

}  // namespace

View qrCard(Scheduler& main, int side, Live<PavoPairingPayload> payload) {
    auto* card = new QRCard(main, side, std::move(payload));
    return View(card).centered().when([=] {
        card->present();
        return card->hasCode();
    });
}

}  // namespace pavo::ui
