#pragma once

#include <optional>

#include <QWidget>

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// A view of a fixed size that `draw(widget, look())` paints, again whenever the look has changed.
template <class Look, class Draw>
View canvas(int width, int height, Look look, Draw draw) {
    struct Canvas final : QWidget {
        explicit Canvas(Draw draw) : draw(std::move(draw)) {}

        void paintEvent(QPaintEvent*) override {
            if (shown) draw(*this, *shown);
        }

        const Draw draw;
        std::optional<std::invoke_result_t<Look>> shown;
    };

    auto* widget = new Canvas(std::move(draw));
    widget->setFixedSize(width, height);
    return View(widget).bind([=] {
        if (const auto next = look(); std::exchange(widget->shown, next) != next) widget->update();
    });
}

}  // namespace pavo::ui
