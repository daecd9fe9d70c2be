/*
 * Builds notices with a fresh id and picks their symbol, where a custom image goes before the
 * style's.
 */
#include "shared/tablet/toast.h"

#include "platform/random.h"

namespace pavo {

PavoToast PavoToast::make(std::string title, std::string subtitle, bool isError) {
    // A fresh id makes two notices with equal texts compare as different.
    return {.id = makeUuid(),
            .title = std::move(title),
            .subtitle = std::move(subtitle),
            .style = isError ? Style::error : Style::success};
}

std::string PavoToast::symbolName() const {
    if (customImage && !customImage->empty()) return *customImage;
    return std::string(describe(style).symbolName);
}

}  // namespace pavo
