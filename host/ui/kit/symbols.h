#pragma once

#include <string_view>

#include "host/ui/kit/view.h"
#include "shared/protocol/enum_table.h"

class QIcon;

namespace pavo::ui {

enum class Symbol {
    cable,
    checkmark,
    checkmarkCircle,
    chevronDown,
    chevronRight,
    chevrons,
    computer,
    copy,
    dashedCircle,
    globe,
    menuBar,
    phone,
    question,
    shield,
    tablet,
    wifi,
};

/// The names of the files in host/ui/images.
constexpr auto tableOf(Symbol) {
    return std::to_array<RawValueRow>({{"cable"},
                                       {"checkmark"},
                                       {"checkmark_circle"},
                                       {"chevron_down"},
                                       {"chevron_right"},
                                       {"chevrons"},
                                       {"computer"},
                                       {"copy"},
                                       {"dashed_circle"},
                                       {"globe"},
                                       {"menu_bar"},
                                       {"phone"},
                                       {"question"},
                                       {"shield"},
                                       {"tablet"},
                                       {"wifi"}});
}

/// Drawn in one colour, at the size that suits text of `fontSize`.
View symbol(const Live<Symbol>& shape, int fontSize, const Live<Ink>& ink = Ink::secondary);

View dot(int diameter, const Live<Ink>& ink);
View appIcon(int side);

/// One of the compiled-in images, in its own colours.
QIcon image(std::string_view name);

}  // namespace pavo::ui
