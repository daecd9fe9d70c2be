#pragma once

#include <string>
#include <vector>

#include <QAbstractButton>

#include "host/ui/main_loop.h"
#include "tests/support/shell.h"

namespace pavo::test {

/// Starts Qt with windows that are on no real screen, one of `screen` pixels.
class Offscreen {
public:
    explicit Offscreen(double scale = 1, QSize screen = {800, 600});

    ui::MainLoop& loop() { return *loop_; }

private:
    TemporaryFolder folder_;
    int argc_ = 1;
    std::string name_ = "ui_tests";
    char* argv_ = name_.data();
    std::optional<ui::MainLoop> loop_;
};

/// The open window with this title, or null.
QWidget* findWindow(const QString& title);

/// What a window shows, in reading order. It includes what only scrolling would bring into view.
std::vector<std::string> textsOf(const QWidget& window);
std::vector<QAbstractButton*> controlsOf(const QWidget& window);

/// By the name that a screen reader gives it; `index` tells namesakes apart. Throws without one.
QAbstractButton& control(const QWidget& window, const std::string& name, int index = 0);

/// Does what a screen reader offers first for the control.
void activate(QAbstractButton& control);

/// What a scanner reads in a picture of the widget.
std::string scan(QWidget& widget);

}  // namespace pavo::test
