#include "host/ui/kit/text_field.h"

#include <QEvent>
#include <QLineEdit>

#include "host/ui/kit/buttons.h"

namespace pavo::ui {
namespace {

constexpr Surface well{raised.radius, Ink::card, raised.border};
constexpr Ink placeholderInk = Ink::secondary;

/// Lets the well show through, and writes its placeholder in the secondary ink of the rest of the
/// interface: a desktop's palette that names no colour for placeholders leaves Qt's, which is
/// nearly black on a dark ground as on a light one.
class BareField final : public QLineEdit {
public:
    BareField() {
        setFrame(false);
        setFont(fontOf(smallButton.title));
        setTextMargins(5, 0, 5, 0);
        followPalette();
    }

private:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) followPalette();
        QLineEdit::changeEvent(event);
    }

    /// Sets only what differs, since setting the palette is a change of its own.
    void followPalette() {
        const QColor placeholder = colorOf(placeholderInk, *this);
        if (palette().color(QPalette::Base) == Qt::transparent &&
            palette().color(QPalette::PlaceholderText) == placeholder) {
            return;
        }
        QPalette ownColours = palette();
        ownColours.setColor(QPalette::Base, Qt::transparent);
        ownColours.setColor(QPalette::PlaceholderText, placeholder);
        setPalette(ownColours);
    }
};

}  // namespace

View textField(const std::string& placeholder, const Text& value,
               std::function<void(const std::string&)> store) {
    auto* field = new BareField;
    field->setPlaceholderText(QString::fromStdString(placeholder));
    field->setAccessibleName(field->placeholderText());
    QObject::connect(field, &QLineEdit::textChanged, field, [=](const QString& edited) {
        if (edited.toStdString() == value()) return;
        store(edited.toStdString());
        refreshWindows();
    });
    const auto showValue = [=] {
        const QString stored = QString::fromStdString(value());
        if (field->text() != stored) field->setText(stored);
    };
    return View(field).height(smallButton.height).bind(showValue).on(well);
}

}  // namespace pavo::ui
