#include "host/services/cursor/shape_classifier.h"

#include <gmock/gmock.h>

#include "tests/support/fake_accessibility.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/fake_pointer.h"

namespace pavo::test {
namespace {

using Role = AccessibleRole;
using enum PavoCursorShape;

class ShapeClassifier : public testing::Test {
protected:
    /// What the system shows, and so the answer whenever the elements decide nothing.
    static constexpr auto undecided = closedHand;

    ShapeClassifier() { pointer.cursor = undecided; }

    PavoCursorShape shapeOver(std::vector<AccessibleElement> elements, Point location = {}) {
        accessibility.elements.exchange(std::move(elements));
        return classifier.classifyCursorShape(location);
    }

    FakePermissions permissions;
    FakePointer pointer;
    FakeAccessibility accessibility;
    CursorShapeClassifier classifier{pointer, accessibility, permissions};
};

TEST_F(ShapeClassifier, TheNearestElementThatImpliesAShapeDecides) {
    const std::pair<std::vector<AccessibleElement>, PavoCursorShape> cases[]{
        {{}, undecided},
        {{{.role = Role::link, .isEditable = true}}, pointingHand},
        {{{.subrole = Role::link}}, pointingHand},
        {{{.isEditable = true}, {Role::link}}, iBeam},
        {{{Role::comboBox}}, iBeam},
        {{{.subrole = Role::secureTextField}}, iBeam},
        {{{.role = Role::splitter, .isHorizontal = true}}, resizeUpDown},
        {{{Role::splitter}}, resizeLeftRight},
        {{{Role::staticText}, {Role::button}, {Role::webArea}}, arrow},
        {{{Role::staticText}, {}, {Role::webArea}}, iBeam},
        {{{}, {Role::staticText}, {Role::webArea}}, undecided},
        {{{}, {}, {}, {}, {Role::link}}, pointingHand},
        {{{}, {}, {}, {}, {}, {Role::link}}, undecided},
    };
    for (int row = 0; const auto& [elements, shape] : cases) {
        EXPECT_EQ(shapeOver(elements), shape) << "row " << row;
        ++row;
    }
}

TEST_F(ShapeClassifier, TheEdgesOfALargeWindowResizeIt) {
    const AccessibleElement window{.role = Role::window, .frame = {100, 100, 400, 300}};
    EXPECT_EQ(shapeOver({window}, {103, 200}), resizeLeftRight);
    EXPECT_EQ(shapeOver({window}, {200, 394.5}), resizeUpDown);
    EXPECT_EQ(shapeOver({window}, {499, 101}), resizeLeftRight);
    EXPECT_EQ(shapeOver({window}, {106, 106}), undecided);
    EXPECT_EQ(shapeOver({{.role = Role::window, .frame = {0, 0, 400, 80}}}), undecided);
}

TEST_F(ShapeClassifier, AsksEachApplicationForDetailOnceAndNoneWithoutPermission) {
    for (const int processId : {7, 0, 7, 8}) shapeOver({{.processId = processId}});
    permissions.accessibility = false;
    EXPECT_EQ(shapeOver({{.role = Role::link, .processId = 9}}), undecided);
    EXPECT_THAT(accessibility.detailedProcesses.copy(), testing::ElementsAre(7, 8));
}

}  // namespace
}  // namespace pavo::test
