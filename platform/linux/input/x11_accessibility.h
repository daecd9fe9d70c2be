#pragma once

#include "platform/accessibility.h"

namespace pavo {

/// Finds no element. X11 tells the cursor that an application really shows, which is better than
/// any guess from its interface.
class X11Accessibility final : public Accessibility {
public:
    std::vector<AccessibleElement> elementsAt(Point, std::size_t, Duration) override { return {}; }
    void requestFullDetail(int, Duration) override {}
};

}  // namespace pavo
