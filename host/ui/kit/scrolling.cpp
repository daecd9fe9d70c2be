/*
 * Puts views into vertical scroll areas and brings a view into sight when a condition turns true.
 * Both scroll areas share one base, which embeds the content in a page, keeps horizontal scrolling
 * off and follows the keyboard focus. One then adds a slim bar over the content's edge, the other
 * a height limit that is read live. `scrollTo` finds scrollers by walking up from a widget, so it
 * needs the view to be in place already and does nothing outside a scroller.
 */
#include "host/ui/kit/scrolling.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>

namespace pavo::ui {
namespace {

class SlimBar final : public QScrollBar {
public:
    static constexpr int thickness = 12;

    SlimBar() {
        setFixedWidth(thickness);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    QSize sizeHint() const override { return {thickness, QScrollBar::sizeHint().height()}; }

private:
    void paintEvent(QPaintEvent*) override {
        // A maximum of 0 means that all the content fits, so the bar stays in place but paints
        // nothing.
        if (maximum() == 0) return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(
            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        // Where the style's slider is as wide as the bar, 12 less 3 on each side leaves 6, which
        // the radius of 3 rounds off fully.
        paint(*this, {3, {Ink::primary, 0.3}}, handle - QMargins(3, 0, 3, 0));
    }
};

/// Room kept beside a control that the keyboard reaches, for the ring around it.
constexpr int focusMargin = 8;

class Scroller : public QScrollArea {
public:
    explicit Scroller(View content) {
        auto* page = new QWidget;
        embed(*page, content);
        // The stretch takes the spare height, so short content stays at the top. The cast relies
        // on `embed` giving the page a box layout.
        static_cast<QBoxLayout*>(page->layout())->addStretch(1);
        page->layout()->setSpacing(0);
        setWidget(page);
        // Has to follow `setWidget`, which turns the page's background on.
        page->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);

        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

        // Qt scrolls to what Tab reaches only when it came from within, and not from above or
        // below.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* focused) {
            if (focused != nullptr && widget()->isAncestorOf(focused)) {
                ensureWidgetVisible(focused, 0, focusMargin);
            }
        });
    }
};

class BarScroll final : public Scroller {
public:
    explicit BarScroll(View content) : Scroller(content) {
        // The bar lies over the content's margin, so the content stays centred with it or without.
        setVerticalScrollBar(new SlimBar);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Widens the viewport by the 12 that the bar takes, so the content keeps the full width.
        setViewportMargins(0, 0, -SlimBar::thickness, 0);
    }
};

class CappedScroll final : public Scroller {
public:
    CappedScroll(Live<int> maxHeight, View content)
        : Scroller(content), maxHeight_(std::move(maxHeight)) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With a fixed vertical policy the height comes from `sizeHint` alone, so a change in it
        // must be announced with `updateGeometry`.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const int contentHeight = widget()->hasHeightForWidth() ? widget()->heightForWidth(width())
                                                                : widget()->sizeHint().height();
        return {0, std::min(contentHeight, maxHeight_())};
    }

private:
    bool event(QEvent* event) override {
        // New content or a new width can alter the height. `refresh` also sends a LayoutRequest to
        // scroll areas, which is how a changed `maxHeight_` gets read.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
            updateGeometry();
        }
        if (event->type() == QEvent::Show) verticalScrollBar()->setValue(0);
        return Scroller::event(event);
    }

    Live<int> maxHeight_;
};

/// Qt would centre a view that is taller than the column, and cut off its start.
void scrollTo(QWidget* widget) {
    constexpr int margin = 18;
    // Goes on past the first scroller, since that one may itself lie inside another.
    for (QWidget* parent = widget; parent != nullptr; parent = parent->parentWidget()) {
        auto* scroller = dynamic_cast<Scroller*>(parent);
        if (scroller == nullptr) continue;
        // In a viewport 300 high, a view of up to 264 fits with its margins; a taller one is
        // aligned by its top instead.
        if (widget->height() + 2 * margin <= scroller->viewport()->height()) {
            scroller->ensureWidgetVisible(widget, 0, margin);
        } else {
            const int top = widget->mapTo(scroller->widget(), QPoint()).y();
            // The bar clamps the value to its range: a top of 10 asks for -8 and gets 0.
            scroller->verticalScrollBar()->setValue(top - margin);
        }
    }
}

}  // namespace

View scrollArea(View content) {
    return View(new BarScroll(content));
}

View cappedScroll(const Live<int>& maxHeight, View content) {
    return View(new CappedScroll(maxHeight, content));
}

View scrolledToWhen(const Condition& isWanted, View view) {
    return view.bind([widget = view.widget(), isWanted, wasWanted = false]() mutable {
        // `exchange` stores the new answer and returns the old one, so only a change from false to
        // true gets past. A condition that holds at the first refresh counts as such a change.
        if (std::exchange(wasWanted, isWanted()) || !wasWanted) return;
        // Only after this refresh does the view have its size.
        QTimer::singleShot(1, widget, [widget] { scrollTo(widget); });
    });
}

}  // namespace pavo::ui
