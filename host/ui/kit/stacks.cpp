/*
 * Arranges views in columns, rows and lists, and animates content that folds away. Columns and
 * rows share one helper and differ in direction and alignment. `unfolding` pairs a `Fold`, whose
 * height hint follows a timeline, with a condition that keeps it shown until it has closed.
 * `arrangeRows` changes a list in place: it drops old rows, puts the remaining and new ones in
 * order and then rebuilds the window's Tab order from the order of the children.
 */
#include "host/ui/kit/stacks.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QTimeLine>
#include <QWidget>

namespace pavo::ui {
namespace {

constexpr int unfoldingMilliseconds = 200;
constexpr int animationFrameMilliseconds = 16;

View stack(QBoxLayout::Direction direction, int spacing, const std::vector<View>& children,
           Qt::Alignment alignment) {
    auto* widget = new QWidget;
    auto* layout = new QBoxLayout(direction, widget);
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    for (const View child : children) layout->addWidget(child.widget(), 0, alignment);
    return View(widget);
}

struct Line final : QWidget {
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), colorOf(separator, *this));
    }
};

/// Shows as much of its content, from the top, as the movement has uncovered.
class Fold final : public QWidget {
public:
    explicit Fold(View content) : content_(content.widget()) {
        content_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        movement_.setUpdateInterval(animationFrameMilliseconds);
        connect(&movement_, &QTimeLine::valueChanged, this, [this] { updateGeometry(); });
        // The refresh lets the condition in `unfolding` ask `isFolded` again. Without it a closed
        // fold would stay shown, at no height, until something else caused a refresh.
        connect(&movement_, &QTimeLine::finished, this, refreshWindows);
    }

    bool isFolded() const { return movement_.currentTime() == 0; }

    void setOpen(bool isOpen) {
        // Runs at each refresh while the fold is shown, so an unchanged state must leave the
        // movement alone.
        if (std::exchange(isOpen_, isOpen) == isOpen) return;
        movement_.setDirection(isOpen ? QTimeLine::Forward : QTimeLine::Backward);
        // `resume` goes on from the current time, where `start` would jump to an end. A running
        // movement needs only its new direction: closed 80 ms into opening, it folds back from
        // there.
        if (movement_.state() != QTimeLine::Running) movement_.resume();
    }

    QSize sizeHint() const override {
        // Content 120 high gives a hint of 60 when the movement's value is 0.5.
        return {0, qRound(content_->sizeHint().height() * movement_.currentValue())};
    }

private:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
            // No layout manages the content, so it is sized here, at its full height; the fold's
            // own edge cuts off what is still covered.
            content_->resize(width(), content_->sizeHint().height());
            updateGeometry();
        }
        return QWidget::event(event);
    }

    QWidget* content_;
    QTimeLine movement_{unfoldingMilliseconds};
    bool isOpen_ = false;
};

/// Qt puts a new control last in the Tab order, wherever it stands.
void orderFocusAsLaidOut(QWidget& window) {
    QWidget* previous = nullptr;
    for (auto* widget : window.findChildren<QWidget*>()) {
        // Controls in a window of their own, though descendants, have a separate Tab order.
        if (widget->window() != &window || widget->focusPolicy() == Qt::NoFocus) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

}  // namespace

View column(int spacing, const std::vector<View>& children) {
    return stack(QBoxLayout::TopToBottom, spacing, children, {});
}

View row(int spacing, const std::vector<View>& children) {
    return stack(QBoxLayout::LeftToRight, spacing, children, Qt::AlignVCenter);
}

View spacer() {
    auto* widget = new QWidget;
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return View(widget);
}

View divider() {
    return View(new Line).height(1);
}

View verticalDivider(int height) {
    return View(new Line).width(1).height(height);
}

View unfolding(const Condition& isOpen, View content) {
    auto* fold = new Fold(content);
    // A refresh tests the outer condition before it reaches the inner binding. On closing, the
    // fold is not yet folded, so the condition still holds and `setOpen(false)` gets its turn;
    // once time is back at 0, the view is hidden.
    return View(fold).bind([=] { fold->setOpen(isOpen()); }).when([=] {
        return isOpen() || !fold->isFolded();
    });
}

void arrangeRows(View list, const std::vector<View>& rows) {
    QLayout& layout = *list.widget()->layout();
    // Deletes the layout's items but not their widgets, so rows that stay keep their state.
    while (const std::unique_ptr<QLayoutItem> item{layout.takeAt(0)}) {
        if (std::ranges::find(rows, item->widget(), &View::widget) != rows.end()) continue;
        item->widget()->hide();
        // Not at once: it may be this row's own button that removed it.
        item->widget()->deleteLater();
    }
    for (const View view : rows) {
        layout.addWidget(view.widget());
        // Brings the row up to date before it is shown.
        refresh(*view.widget());
        view.widget()->raise();  // Puts the children, which the Tab order follows, in this order.
        view.widget()->show();
    }
    orderFocusAsLaidOut(*list.widget()->window());
}

}  // namespace pavo::ui
