#include "host/ui/popover/rows.h"

#include <QWidget>

namespace pavo::ui {
namespace {

constexpr Surface highlight{6, {Ink::primary, 0.06}};
constexpr QMargins highlightOverhang{8, 0, 8, 0};
constexpr auto copiedFor = 1500ms;

struct InteractiveRow final : QWidget {
    void enterEvent(QEnterEvent*) override { window()->update(); }
    void leaveEvent(QEvent*) override { window()->update(); }
};

struct RowHighlighter final : QWidget {
    void paintEvent(QPaintEvent*) override {
        for (const auto* widget : findChildren<QWidget*>()) {
            if (!widget->underMouse() || !dynamic_cast<const InteractiveRow*>(widget)) continue;
            const QRect area(widget->mapTo(this, QPoint()), widget->size());
            paint(*this, highlight, area + highlightOverhang);
        }
    }
};

View interactiveRow(View content) {
    auto* widget = new InteractiveRow;
    embed(*widget, content, {.top = 6, .bottom = 6});
    return View(widget);
}

}  // namespace

View popoverSection(const std::string& title, View content, std::optional<View> trailing) {
    const View heading = text(title, sectionTitle);
    return column(8, trailing ? row(4, heading, spacer(), *trailing) : heading, content);
}

View deviceRow(const DeviceRow& device) {
    const Ink presence = device.isOnline == true ? Ink(Ink::green) : Ink(Ink::secondary, 0.35);
    const View name = row(5,
                          text(device.name, font(13).medium()),
                          dot(6, presence).when(device.isOnline.has_value()),
                          spacer());
    const View subtitle =
        text(device.subtitle.value_or(""), caption).when(device.subtitle.has_value());
    return interactiveRow(
        row(8,
            symbol(device.icon, 13).width(18),
            column(1, name, subtitle),
            button(device.action, smallButton, device.perform).enabled(!device.disabled)));
}

View copyAddressRow(Scheduler& main, Symbol icon, const std::string& label, const Text& value) {
    const Confirmation copied(main, copiedFor);
    const View content =
        interactiveRow(row(8,
                           symbol(icon, 12).width(16),
                           text(label, font(12).secondary()),
                           spacer(),
                           text(value, font(12).monospaced()),
                           symbol(either(copied, Symbol::checkmark, Symbol::copy), 10)));
    const Text name = [=] { return label + " " + value(); };
    return customButton(name, content, [=] { copyToClipboard(value(), copied); })
        .help(either<std::string>(copied, "Copied", "Copy " + label));
}

View highlightingRows(View content) {
    auto* widget = new RowHighlighter;
    embed(*widget, content);
    return View(widget);
}

}  // namespace pavo::ui
