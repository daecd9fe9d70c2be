#pragma once

#include "host/ui/kit/view.h"

namespace pavo::ui {

// Whatever a text holds is shown as it stands, never as markup, and no text widens its window.

/// One line, which loses its middle when it is too long.
View text(const Text& content, TextStyle style);

/// As many lines as it takes.
View paragraph(const Text& content, TextStyle style);

}  // namespace pavo::ui
