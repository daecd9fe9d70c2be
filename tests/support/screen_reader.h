#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace pavo::test {

/// One thing on screen, as a screen reader presents it.
struct AccessibleElement {
    std::string role;
    std::string name;
    std::string description;
    bool isChecked = false;
    bool isFocused = false;
};

/// What a screen reader finds, walking from the desktop over the accessibility bus. It starts that
/// bus and, as a screen reader does, asks the toolkits to take part; programs that start later see
/// that at once.
class ScreenReader {
public:
    ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ~ScreenReader();

    /// The named elements of the application that are on screen, in the order of its tree. Empty
    /// while the application is not on the bus.
    std::vector<AccessibleElement> elementsOf(const std::string& application) const;

    /// Does what it offers first, for the element of this name that is on screen.
    [[nodiscard]] bool activate(const std::string& application, const std::string& name) const;

private:
    std::optional<BackgroundProcess> bus_;
};

}  // namespace pavo::test
