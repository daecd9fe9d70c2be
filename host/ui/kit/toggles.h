#pragma once

#include "host/ui/kit/view.h"

namespace pavo::ui {

// A toggle shows `isOn` and nothing else: a flip that `flip` refuses leaves it as it was.

/// The title at the left of the column and a switch at its right.
View toggleSwitch(const std::string& title, const Condition& isOn, Action flip);

View checkbox(const std::string& title, const std::string& detail, const Condition& isOn,
              Action flip);

/// A heading that shows and hides `content`, which starts hidden.
View disclosure(const std::string& title, TextStyle style, View content);

}  // namespace pavo::ui
