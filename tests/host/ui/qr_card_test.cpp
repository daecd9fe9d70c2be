/*
 * Renders the card with the pairing code in a real window, scans the picture and compares the
 * payload that comes out with the one that went in. The card is given a pointer to the payload, so
 * a test changes its own copy and then looks at whether, and when, the picture follows. That
 * depends on a refresh of the window or on a scheduler that the test moves by hand.
 */
#include "host/ui/qr_card.h"

#include <QLayout>
#include <gtest/gtest.h>

#include "host/ui/kit/symbols.h"
#include "host/ui/qr_code_generator.h"
#include "tests/host/ui/offscreen.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

PavoPairingPayload fullPayload() {
    // Fills each field, with a long name and a letter outside ASCII, to get a dense code whose
    // modules are small. The time has a fraction of a second, which must survive the trip through
    // JSON.
    const std::string id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    return {.name = "Zoë's rather long-named workstation",
            .deviceId = id,
            .wifiIP = "192.168.100.124",
            .tailscaleIP = "100.101.102.103",
            .usbIP = "169.254.100.100",
            .pairingToken = "9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D",
            .transportCredential = {{id, "q88iJwOTiPo63dWmSUmIg02gJuZKqCy03aNtPJtZf94="}},
            .timestamp = WallTime(1'800'000'000.1234567s)};
}

/// A window with the card on a dark ground, against which only a real quiet zone helps.
struct Poster : QWidget {
    Poster(int side, const PavoPairingPayload& payload) {
        setPalette(QColor(Qt::darkGray));
        ui::embed(*this, ui::qrCard(main, side, &payload), {5, 5, 5, 5});
        // Ties the window's size to its layout, so that it shrinks to the bare margins when the
        // card is left out.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        ui::refresh(*this);
        show();
    }

    ManualScheduler main;
};

// Grows from an empty rectangle by one pixel at a time. Only pure black counts, so the dark grey
// ground and blended edges stay outside.
QRect boundsOfBlack(const QImage& picture) {
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == Qt::black) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

class QRCardAtScale : public testing::TestWithParam<double> {
    Offscreen qt_{GetParam()};
};

TEST_P(QRCardAtScale, HasWholeModulesAndAQuietZoneAndScansAtBothSizes) {
    const PavoPairingPayload payload = fullPayload();
    // The reference picture has one pixel for each module, which is why dividing the widths below
    // gives the pixels per module.
    const QImage modules = *ui::PavoQRCodeGenerator::generateQRCode(*payload.jsonString());
    for (const int side : {150, 156}) {
        SCOPED_TRACE(side);
        Poster poster(side, payload);
        EXPECT_EQ(PavoPairingPayload::fromJSONString(scan(poster)), payload);

        // Images of different formats never compare equal, so the screenshot is converted to the
        // reference's format first.
        const QImage picture = poster.grab().toImage().convertToFormat(modules.format());
        const QRect symbol = boundsOfBlack(picture);
        // The division drops any remainder. A symbol drawn with uneven modules is then caught by
        // the comparison with the evenly scaled reference.
        const int pixels = symbol.width() / modules.width();
        EXPECT_GE(pixels, 2);
        EXPECT_TRUE(picture.copy(symbol) == modules.scaled(modules.size() * pixels));

        // The card's hairline lies in the last pixel of the four modules.
        const int quiet = 4 * pixels - 2;
        EXPECT_EQ(picture.pixelColor(symbol.left() - quiet, symbol.center().y()), Qt::white);
        EXPECT_EQ(picture.pixelColor(symbol.center().x(), symbol.bottom() + quiet), Qt::white);
    }
}

INSTANTIATE_TEST_SUITE_P(, QRCardAtScale, testing::Values(1, 1.5, 2));

TEST(QRCard, HoldsStillAsTimePassesAndIsLeftOutWithoutACode) {
    const Offscreen qt;
    PavoPairingPayload payload = fullPayload();
    Poster poster(150, payload);

    // After one second the refresh keeps the old picture: the scan still yields the original time,
    // so the code does not flicker with each update.
    payload.timestamp += 1s;
    ui::refresh(poster);
    EXPECT_EQ(PavoPairingPayload::fromJSONString(scan(poster)), fullPayload());

    // More than a QR code can hold, so none can be generated. What is left of the window is its
    // margins of 5 above and below.
    payload.name = std::string(5000, 'x');
    ui::refresh(poster);
    EXPECT_LT(poster.height(), 20);
}

TEST(QRCard, StaysFreshThoughNothingRefreshesItsWindow) {
    const Offscreen qt;
    PavoPairingPayload payload = fullPayload();
    Poster poster(150, payload);

    // The clock may jump either way. After each leap the card has to notice within a minute that
    // its time is out of date, with no refresh from outside.
    for (const auto leap : {20min, -60min}) {
        payload.timestamp += leap;
        poster.main.advance(1min);
        EXPECT_EQ(PavoPairingPayload::fromJSONString(scan(poster)), payload);
    }

    poster.hide();
    // A hidden card leaves no timer waiting; showing it has to bring the code up to date by
    // itself.
    EXPECT_FALSE(poster.main.nextDue());
    payload.timestamp += 20min;
    poster.show();
    EXPECT_EQ(PavoPairingPayload::fromJSONString(scan(poster)), payload);
}

TEST(Images, EverySymbolIsCompiledIn) {
    const Offscreen qt;
    for (const auto shape : allCases<ui::Symbol>()) {
        EXPECT_FALSE(ui::image(rawValue(shape)).pixmap(16).isNull()) << rawValue(shape);
    }
}

}  // namespace
}  // namespace pavo::test
