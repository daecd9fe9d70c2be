#include "host/ui/kit/view.h"

#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

#include "host/ui/kit/stacks.h"

namespace pavo::ui {
namespace {

/// A child of the widget that it keeps up to date, so the two go together.
struct Binding final : QObject {
    Binding(QWidget* widget, Action update) : QObject(widget), update(std::move(update)) {}

    const Action update;
};

struct Conditional final : QWidget {
    explicit Conditional(Condition holds) : holds(std::move(holds)) {}

    const Condition holds;
};

struct Backdrop final : QWidget {
    explicit Backdrop(Surface surface) : surface(surface) {}
    void paintEvent(QPaintEvent*) override { paint(*this, surface); }

    const Surface surface;
};

struct Appearance final : QWidget {
    explicit Appearance(Action action) : action(std::move(action)) {}
    void showEvent(QShowEvent*) override { action(); }

    const Action action;
};

View wrap(QWidget* wrapper, View content, Insets insets = {}) {
    wrapper->setSizePolicy(content.widget()->sizePolicy());
    embed(*wrapper, content, insets);
    return View(wrapper);
}

void update(QObject& node, std::vector<QWidget*>& leaving) {
    if (const auto* binding = dynamic_cast<Binding*>(&node)) binding->update();

    auto* conditional = dynamic_cast<Conditional*>(&node);
    if (conditional != nullptr && !conditional->holds()) return leaving.push_back(conditional);

    // A copy, because a list's binding adds to the children.
    for (QObject* child : QObjectList(node.children())) update(*child, leaving);
    if (conditional != nullptr) conditional->show();
}

/// Left to itself Qt settles one level per turn of its loop, and paints the steps in between.
void settleLayouts(QWidget& widget) {
    for (auto* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) settleLayouts(*child);
    }
    if (widget.layout() != nullptr) widget.layout()->activate();

    // A scroll area hears of its content's new size only while its window is on screen, so one
    // refreshed while hidden would come back fitted to what it showed before.
    if (dynamic_cast<QAbstractScrollArea*>(&widget) != nullptr) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&widget, &request);
    }
}

}  // namespace

View View::when(Condition condition) const {
    return wrap(new Conditional(std::move(condition)), *this);
}

View View::enabled(const Condition& condition) const {
    return bind([widget = widget_, condition] { widget->setEnabled(condition()); });
}

View View::help(const Text& toolTip) const {
    return bind(
        [widget = widget_, toolTip] { widget->setToolTip(QString::fromStdString(toolTip())); });
}

View View::onAppear(Action action) const {
    return wrap(new Appearance(std::move(action)), *this);
}

View View::bind(Action update) const {
    new Binding(widget_, std::move(update));
    return *this;
}

View View::padded(Insets insets) const {
    return wrap(new QWidget, *this, insets);
}

View View::on(Surface background) const {
    return wrap(new Backdrop(background), *this);
}

View View::width(int points) const {
    widget_->setFixedWidth(points);
    return *this;
}

View View::height(int points) const {
    widget_->setFixedHeight(points);
    return *this;
}

View View::centered() const {
    return row(0, spacer(), *this, spacer());
}

View View::equalShare() const {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    widget_->setSizePolicy(policy);
    return *this;
}

void embed(QWidget& parent, View content, Insets insets) {
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(insets.left, insets.top, insets.right, insets.bottom);
    layout->addWidget(content.widget());
}

void refresh(QWidget& root) {
    std::vector<QWidget*> leaving;
    update(root, leaving);

    // Hiding comes last, so that the focus can pass from a control to the one that replaces it.
    for (QWidget* widget : leaving) widget->hide();
    settleLayouts(root);
}

void refreshWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) refresh(*window);
    }
}

}  // namespace pavo::ui
