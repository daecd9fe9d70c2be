/*
 * Starts Qt on a virtual screen and lets tests find, read and operate widgets much as a user
 * would. Lookups consider only what is shown and go by window titles and accessible names, so
 * hidden widgets do not count.
 */
#include "tests/host/ui/offscreen.h"

#include <stdexcept>

#include <QAccessible>
#include <QLabel>
#include <fmt/format.h>

#include "tests/support/shell.h"

namespace pavo::test {
namespace {

template <class Widget>
std::vector<Widget*> visible(const QWidget& window) {
    // In Qt a widget scrolled out of its viewport is still visible, whereas one with a hidden
    // parent is not.
    std::vector<Widget*> found;
    std::ranges::copy_if(window.findChildren<Widget*>(), std::back_inserter(found),
                         &QWidget::isVisible);
    return found;
}

}  // namespace

// The screen file and the variables must be ready before the loop starts Qt, which reads them once
// at startup. That is why `loop_` is filled last.
Offscreen::Offscreen(double scale, QSize screen) {
    const auto configuration = folder_.path() / "screens.json";
    writeFile(configuration,
              fmt::format(R"({{"screens": [{{"name": "screen", "width": {}, "height": {}}}]}})",
                          screen.width(), screen.height()));
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configuration.c_str());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    qputenv("QT_LOGGING_RULES", "*.warning=false");  // It tells of all that it cannot do.
    loop_.emplace(argc_, &argv_);
}

QWidget* findWindow(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Closed windows can remain among the top-level widgets, hence the test for visibility.
        if (window->isVisible() && window->windowTitle() == title) return window;
    }
    return nullptr;
}

std::vector<std::string> textsOf(const QWidget& window) {
    std::vector<std::string> texts;
    for (const auto* label : visible<QLabel>(window)) texts.push_back(label->text().toStdString());
    return texts;
}

std::vector<QAbstractButton*> controlsOf(const QWidget& window) {
    return visible<QAbstractButton>(window);
}

QAbstractButton& control(const QWidget& window, const std::string& name, int index) {
    for (QAbstractButton* candidate : controlsOf(window)) {
        const QString spoken =
            QAccessible::queryAccessibleInterface(candidate)->text(QAccessible::Name);
        // The index falls only on a matching name: with 1, the first namesake lowers it to 0 and
        // the second is returned.
        if (spoken.toStdString() == name && index-- == 0) return *candidate;
    }
    throw std::runtime_error("no control is named " + name);
}

void activate(QAbstractButton& control) {
    auto* actions = QAccessible::queryAccessibleInterface(&control)->actionInterface();
    actions->doAction(actions->actionNames().constFirst());
}

std::string scan(QWidget& widget) {
    const TemporaryFolder folder;
    const std::string file = folder.path() / "picture.png";
    widget.grab().save(QString::fromStdString(file));
    // All symbologies are switched off before QR is switched on, so the order of the options
    // matters.
    return shell("zbarimg --quiet --nodbus --oneshot --raw -Sdisable -Sqr.enable -Sbinary " + file)
        .output;
}

}  // namespace pavo::test

/// These tests need no test desktop, but its allowances for Qt.
extern "C" [[gnu::no_sanitize_thread]] const char* __tsan_default_options() {
    // The inner quotes keep a path with spaces in one piece.
    return "suppressions='" TSAN_SUPPRESSIONS "'";
}
