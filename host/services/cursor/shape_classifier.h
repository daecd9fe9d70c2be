#pragma once

#include <optional>
#include <set>

#include "platform/accessibility.h"
#include "platform/permissions.h"
#include "platform/pointer.h"

namespace pavo {

/// Tells which cursor belongs at a place: by the interface element that is there, and failing that
/// by the cursor that the system shows. Not thread-safe.
class CursorShapeClassifier {
public:
    CursorShapeClassifier(const Pointer& pointer, Accessibility& accessibility,
                          const Permissions& permissions)
        : pointer_(pointer), accessibility_(accessibility), permissions_(permissions) {}

    PavoCursorShape classifyCursorShape(Point location);

private:
    std::optional<PavoCursorShape> shapeOfElementAt(Point location);
    void requestFullDetailOnce(int processId);

    const Pointer& pointer_;
    Accessibility& accessibility_;
    const Permissions& permissions_;
    std::set<int> enhancedAccessibilityPids_;
};

}  // namespace pavo
