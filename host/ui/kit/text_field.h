#pragma once

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// One line to type in, which takes what is left of its row. It shows `value`, and hands every
/// edit to `store`.
View textField(const std::string& placeholder, const Text& value,
               std::function<void(const std::string&)> store);

}  // namespace pavo::ui
