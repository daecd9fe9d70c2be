/*
 * Builds two pickers from the same kind of list: a row of exclusive segments and a drop-down menu.
 * In both, a new pick runs `select` and refreshes the windows, and the refresh brings the picker
 * back in line with `isSelected`, so the state behind the choices decides what is shown. The
 * factory describes both to screen readers.
 */
#include "host/ui/kit/pickers.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWheelEvent>

#include "host/ui/kit/buttons.h"
#include "host/ui/kit/control.h"
#include "host/ui/kit/labels.h"
#include "host/ui/kit/stacks.h"

namespace pavo::ui {
namespace {

constexpr int pickerHeight = 22;
constexpr int grooveMargin = 2;
constexpr Surface groove{6.5, {Ink::primary, 0.075}};
constexpr Surface thumb{5, raised.fill, {Ink::primary, 0.14}};
constexpr TextStyle titleStyle = font(12);

View segment(const Choice& choice) {
    const View title = text(choice.title, titleStyle);
    // Segments are equally wide, unless that would cut a title short.
    title.widget()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* control =
        new Control(choice.title, title.centered().padded(5, 0), [](const Control& self) {
            // An unchecked segment still gives its radius, which Control needs for the hover and
            // press shades.
            return self.isChecked() ? thumb : Surface{thumb.radius};
        });
    // Checking one segment makes Qt uncheck its neighbour under the same parent. `onFlip` ignores
    // that unchecking, so only the new choice's `select` runs.
    control->setAutoExclusive(true);
    // A height of 22 less a margin of 2 above and below leaves 18; the padding inside the groove
    // makes it 22 again.
    return control->onFlip(choice.isSelected, choice.select)
        .height(pickerHeight - 2 * grooveMargin)
        .equalShare();
}

/// Its segments, as one picker to a screen reader.
struct Segments final : QWidget {};

class Menu final : public QComboBox {
public:
    explicit Menu(std::vector<Choice> choices) : choices_(std::move(choices)) {
        setFont(fontOf(titleStyle));
        setFocusPolicy(Qt::TabFocus);
        // The width comes from the layout alone, so a long title is cut short and doesn't widen
        // the column.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The items start empty, because `showChoices` writes their titles and may change them at
        // a refresh.
        for (std::size_t i = 0; i < choices_.size(); ++i) addItem({});
        view()->installEventFilter(this);
        View(this).bind([this] { showChoices(); });

        const Text title = [this] { return currentText().toStdString(); };
        embed(*this,
              row(4, text(title, titleStyle), spacer(), symbol(Symbol::chevrons, 10)),
              {9, 0, 7, 0});
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            // `showChoices` moves the index too, which also lands here. That choice is already
            // selected, so its `select` isn't run again.
            if (choices_[index].isSelected()) return;
            choices_[index].select();
            refreshWindows();
        });
    }

private:
    void showChoices() {
        for (int i = 0; i < count(); ++i) {
            setItemText(i, QString::fromStdString(choices_[i].title()));
            if (choices_[i].isSelected()) setCurrentIndex(i);
        }
    }

    // Draws the bezel in place of the combo box's own look; the embedded row shows the title and
    // the chevrons.
    void paintEvent(QPaintEvent*) override { paint(*this, raised); }

    /// Qt would close the list before Escape arrives, which would then close the popover too.
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::ShortcutOverride &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
    }

    /// The wheel is for scrolling past the menu, and must not change the choice on its way.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    // Matches the combo box's items index for index, so items can't be added, removed or sorted
    // without it.
    std::vector<Choice> choices_;
};

/// Named, as on other systems, for what it chooses, and described by the choice. Qt on Linux would
/// name it by the choice alone.
class AccessibleMenu final : public QAccessibleWidget {
public:
    explicit AccessibleMenu(Menu* menu) : QAccessibleWidget(menu, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        const auto& menu = static_cast<const Menu&>(*widget());
        if (kind == QAccessible::Value || kind == QAccessible::Description) {
            return menu.currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString& action) override {
        if (action != showMenuAction()) return QAccessibleWidget::doAction(action);
        static_cast<Menu&>(*widget()).showPopup();
    }
};

}  // namespace

// The key is of no use here: neither class has the Q_OBJECT macro, so Qt knows them by the names
// of their bases. Null leaves an object to Qt's other factories.
QAccessibleInterface* accessiblePicker(const QString&, QObject* object) {
    if (auto* segments = dynamic_cast<Segments*>(object)) {
        return new QAccessibleWidget(segments, QAccessible::Grouping);
    }
    if (auto* menu = dynamic_cast<Menu*>(object)) return new AccessibleMenu(menu);
    return nullptr;
}

View segmentedPicker(const std::string& name, const std::vector<Choice>& choices) {
    std::vector<View> segments;
    std::ranges::transform(choices, std::back_inserter(segments), segment);
    auto* group = new Segments;
    embed(*group, row(0, segments));
    group->setAccessibleName(QString::fromStdString(name));
    return View(group).padded(grooveMargin).on(groove);
}

View menuPicker(const std::string& name, const std::vector<Choice>& choices) {
    auto* menu = new Menu(choices);
    menu->setAccessibleName(QString::fromStdString(name));
    return View(menu).height(pickerHeight);
}

}  // namespace pavo::ui
