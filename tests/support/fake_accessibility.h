/*
 * Answers every position with the same preset elements and notes the process of each request for
 * full detail, both in guarded members that a test can reach directly.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "platform/accessibility.h"
#include "platform/guarded.h"

namespace pavo::test {

/// Finds the same elements everywhere; at first none.
class FakeAccessibility final : public Accessibility {
public:
    std::vector<AccessibleElement> elementsAt(Point, std::size_t limit, Duration) override {
        auto found = elements.copy();
        // Trims only the copy: of five elements a limit of 2 leaves two, while a limit of 9 leaves
        // all five.
        found.resize(std::min(found.size(), limit));
        return found;
    }

    void requestFullDetail(int processId, Duration) override {
        detailedProcesses.lock()->push_back(processId);
    }

    Guarded<std::vector<AccessibleElement>> elements;
    Guarded<std::vector<int>> detailedProcesses;
};

}  // namespace pavo::test
