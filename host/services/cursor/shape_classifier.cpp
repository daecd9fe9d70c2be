#include "host/services/cursor/shape_classifier.h"

#include <cmath>

namespace pavo {
namespace {

using Role = AccessibleRole;
using Decision = std::optional<PavoCursorShape>;

constexpr std::size_t maxElementsExamined = 5;
constexpr auto messagingTimeout = 25ms;
constexpr double resizeMargin = 5.5;
/// Smaller windows, such as tool tips, are taken to have a fixed size.
constexpr double minResizableSide = 80;

bool isOneOf(AccessibleRole role, auto... roles) {
    return ((role == roles) || ...);
}

bool takesText(const AccessibleElement& element) {
    return element.isEditable ||
           isOneOf(element.role, Role::textField, Role::textArea, Role::searchField,
                   Role::comboBox) ||
           isOneOf(element.subrole, Role::searchField, Role::secureTextField, Role::textField);
}

Decision shapeAtWindowEdge(const Rect& frame, Point location) {
    if (frame.width <= minResizableSide || frame.height <= minResizableSide) return std::nullopt;
    const auto isNear = [](double position, double edge, double otherEdge) {
        return std::abs(position - edge) <= resizeMargin ||
               std::abs(position - otherEdge) <= resizeMargin;
    };
    if (isNear(location.x, frame.x, frame.maxX())) return PavoCursorShape::resizeLeftRight;
    if (isNear(location.y, frame.y, frame.maxY())) return PavoCursorShape::resizeUpDown;
    return std::nullopt;
}

Decision shapeOver(const AccessibleElement& element, Point location) {
    if (element.role == Role::link || element.subrole == Role::link) {
        return PavoCursorShape::pointingHand;
    }
    if (takesText(element)) return PavoCursorShape::iBeam;
    if (element.role == Role::splitter) {
        return element.isHorizontal ? PavoCursorShape::resizeUpDown
                                    : PavoCursorShape::resizeLeftRight;
    }
    if (element.role == Role::window) return shapeAtWindowEdge(element.frame, location);
    return std::nullopt;
}

/// Static text is a label on a control, but can be selected in a document.
Decision shapeOverTextInside(AccessibleRole container) {
    if (isOneOf(container, Role::button, Role::popUpButton, Role::menuButton, Role::menuItem,
                Role::menuBarItem, Role::tabGroup, Role::radioButton, Role::checkBox,
                Role::toolbar)) {
        return PavoCursorShape::arrow;
    }
    if (isOneOf(container, Role::webArea, Role::document)) return PavoCursorShape::iBeam;
    return std::nullopt;
}

}  // namespace

PavoCursorShape CursorShapeClassifier::classifyCursorShape(Point location) {
    const Decision decision = shapeOfElementAt(location);
    return decision ? *decision : pointer_.shape();
}

Decision CursorShapeClassifier::shapeOfElementAt(Point location) {
    if (!permissions_.isGranted(Permission::accessibility)) return std::nullopt;
    const auto elements =
        accessibility_.elementsAt(location, maxElementsExamined, messagingTimeout);
    if (elements.empty()) return std::nullopt;

    const AccessibleElement& hit = elements.front();
    if (hit.processId > 0) requestFullDetailOnce(*hit.processId);
    for (const AccessibleElement& element : elements) {
        Decision decision = shapeOver(element, location);
        if (!decision && hit.role == Role::staticText) decision = shapeOverTextInside(element.role);
        if (decision) return decision;
    }
    return std::nullopt;
}

void CursorShapeClassifier::requestFullDetailOnce(int processId) {
    if (enhancedAccessibilityPids_.insert(processId).second) {
        accessibility_.requestFullDetail(processId, messagingTimeout);
    }
}

}  // namespace pavo
