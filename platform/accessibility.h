#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/geometry.h"

namespace pavo {

enum class AccessibleRole {
    other,
    button,
    checkBox,
    comboBox,
    document,
    link,
    menuBarItem,
    menuButton,
    menuItem,
    popUpButton,
    radioButton,
    searchField,
    secureTextField,
    splitter,
    staticText,
    tabGroup,
    textArea,
    textField,
    toolbar,
    webArea,
    window,
};

/// A piece of an application's interface. What could not be read has its default value.
struct AccessibleElement {
    AccessibleRole role = AccessibleRole::other;
    AccessibleRole subrole = AccessibleRole::other;
    bool isEditable = false;
    bool isHorizontal = false;
    Rect frame;
    std::optional<int> processId;
};

/// What other applications tell about their interfaces. `timeout` bounds each question that is put
/// to one of them. Thread-safe.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// The element at `location` and then its ancestors, at most `limit` in all.
    virtual std::vector<AccessibleElement> elementsAt(Point location, std::size_t limit,
                                                      Duration timeout) = 0;

    /// Some applications describe their content only after they were asked to.
    virtual void requestFullDetail(int processId, Duration timeout) = 0;
};

}  // namespace pavo
