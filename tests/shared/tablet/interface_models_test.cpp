/*
 * Checks small models behind the tablet's interface: toasts, touch modes, and the mapping between
 * a touch in the view and a point in the picture.
 */
#include <gmock/gmock.h>

#include "shared/tablet/pointer_geometry.h"
#include "shared/tablet/toast.h"
#include "shared/tablet/touch_mode.h"

namespace pavo::test {
namespace {

using Geometry = PavoPointerGeometry;

TEST(Toast, ShowsItsStylesSymbolUnlessItHasItsOwn) {
    auto toast = PavoToast::make("Connected", "", /*isError=*/false);
    // Two toasts with equal contents still differ.
    EXPECT_NE(toast, PavoToast::make("Connected", "", /*isError=*/false));
    EXPECT_FALSE(toast.isWarningOrError());
    toast.customImage = "";
    EXPECT_EQ(toast.symbolName(), "checkmark.circle.fill");
    toast.customImage = "wifi";
    EXPECT_EQ(toast.symbolName(), "wifi");
    EXPECT_EQ(PavoToast::make("Lost", "", /*isError=*/true).symbolName(), "xmark.octagon.fill");
}

TEST(TouchMode, IsStoredByItsNameAndShownByItsTitle) {
    EXPECT_EQ(fromRawValue<PavoTouchMode>("trackpad"), PavoTouchMode::trackpad);
    EXPECT_EQ(describe(PavoTouchMode::touchPointer).title, "Virtual Trackpad");
}

TEST(PointerGeometry, MapsBetweenTheViewAndThePictureCentredInIt) {
    // The last argument is the share of the view that the picture fills. Here it is 500 wide after
    // a margin of 250, so x is (375 - 250) / 500 = 0.25.
    EXPECT_EQ(Geometry::normalizedPoint({375, 400}, {1000, 800}, {0.5, 1}), (Point{0.25, 0.5}));
    EXPECT_EQ(Geometry::normalizedPoint({900, 100}, {1000, 800}, {0.5, 0.5}), (Point{1, 0}));
    EXPECT_EQ(Geometry::normalizedPoint({0.5, 0.25}, {0, 0}, {1, 1}), (Point{0.5, 0.25}));
    // Unlike `normalizedPoint`, this direction does not clamp: 200 + 1.5 * 400 = 800.
    EXPECT_EQ(Geometry::viewPoint({0.25, 1.5}, {1000, 800}, {0.5, 0.5}), (Point{375, 800}));
}

TEST(PointerGeometry, AnOffsetPointerStillReachesEveryRow) {
    // The pointer sits 75 above the touch until the last 90 rows, where the offset shrinks to 0 at
    // the edge. At 755, halfway through them, it is 37.5, which gives 717.5. Results outside the
    // picture are clamped.
    const std::pair<double, double> touchAndPointer[] = {{50, 0},      {400, 325}, {710, 635},
                                                         {755, 717.5}, {800, 800}, {900, 800}};
    for (const auto& [touch, pointer] : touchAndPointer) {
        // The picture is 800 high, below a margin of 400.
        EXPECT_EQ(
            Geometry::normalizedOffsetPoint({250, 400 + touch}, {1000, 1600}, {1, 0.5}, 75, 90),
            (Point{0.25, pointer / 800}));
    }
}

}  // namespace
}  // namespace pavo::test
