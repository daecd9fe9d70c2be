#include "host/ui/kit/text_field.h"

#include <QLineEdit>

#include "host/ui/kit/buttons.h"

namespace pavo::ui {
namespace {

constexpr Surface well{raised.radius, Ink::card, raised.border};

QLineEdit* bareField() {
    auto* field = new QLineEdit;
    field->setFrame(false);
    field->setFont(fontOf(smallButton.title));
    field->setTextMargins(5, 0, 5, 0);

    QPalette seeThrough;
    seeThrough.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(seeThrough);
    return field;
}

}  // namespace

View textField(const std::string& placeholder, const Text& value,
               std::function<void(const std::string&)> store) {
    QLineEdit* field = bareField();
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
