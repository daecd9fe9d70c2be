/*
 * Shows text that is read anew at each refresh and stored in a QLabel, while the classes here
 * measure and paint it. Both kinds fold their text to one line first; one then cuts out its middle
 * where it is too wide, the other breaks it to the width and reports the height that this takes.
 */
#include "host/ui/kit/labels.h"

#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace pavo::ui {
namespace {

/// A `QLabel` for the sake of screen readers; it measures and paints by itself.
class Label : public QLabel {
public:
    explicit Label(TextStyle style) : ink_(style.ink) {
        setTextFormat(Qt::PlainText);
        setFont(fontOf(style));
    }

    // A width of zero lets a layout squeeze a label below its text instead of widening the window.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

    QSize sizeHint() const override {
        const double width = QFontMetricsF(font()).horizontalAdvance(oneLine());
        return {static_cast<int>(std::ceil(width)), fontMetrics().height()};
    }

protected:
    // Line breaks and runs of spaces become single spaces, so the text itself can't add lines.
    QString oneLine() const { return text().simplified(); }
    QColor color() const { return colorOf(ink_, *this); }

private:
    Ink ink_;
};

class SingleLine final : public Label {
public:
    using Label::Label;

private:
    void paintEvent(QPaintEvent*) override {
        const bool fits = sizeHint().width() <= width();
        QPainter painter(this);
        painter.setPen(color());
        painter.drawText(
            rect(),
            Qt::AlignVCenter | Qt::TextSingleLine,
            fits ? oneLine() : fontMetrics().elidedText(oneLine(), Qt::ElideMiddle, width()));
    }
};

class Paragraph final : public Label {
public:
    using Label::Label;

    bool hasHeightForWidth() const override { return true; }

    // Breaks the lines just as `paintEvent` does, so the height asked for is the height painted.
    int heightForWidth(int width) const override {
        QTextLayout lines(oneLine(), font());
        return breakLines(lines, width);
    }

private:
    /// Returns the height of the lines.
    int breakLines(QTextLayout& lines, int width) const {
        QTextOption option;
        // A word longer than the line is broken inside, or it would run past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines.setTextOption(option);
        lines.beginLayout();
        int bottom = 0;
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            // The gap goes between lines only: with a font 15 pixels high, one, two and three
            // lines take 15, 31 and 47.
            if (bottom > 0) bottom += lineGap;
            line.setLineWidth(width);
            line.setPosition(QPoint(0, bottom));
            bottom += fontMetrics().height();
        }
        lines.endLayout();
        return bottom;
    }

    void paintEvent(QPaintEvent*) override {
        QTextLayout lines(oneLine(), font());
        breakLines(lines, width());
        QPainter painter(this);
        painter.setPen(color());
        lines.draw(&painter, {});
    }

    static constexpr int lineGap = 1;
};

View showing(const Text& content, QLabel* label) {
    return View(label).bind([=] { label->setText(QString::fromStdString(content())); });
}

}  // namespace

View text(const Text& content, TextStyle style) {
    return showing(content, new SingleLine(style));
}

View paragraph(const Text& content, TextStyle style) {
    return showing(content, new Paragraph(style));
}

}  // namespace pavo::ui
