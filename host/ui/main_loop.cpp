#include "host/ui/main_loop.h"

#include <algorithm>

namespace pavo::ui {
namespace {

/// After working this long the loop sees to input and painting, however much more is due.
constexpr auto longestTurn = 10ms;

}  // namespace

MainLoop::MainLoop(int& argc, char** argv) : application_(argc, argv) {
    QApplication::setQuitOnLastWindowClosed(false);
    alarm_.setSingleShot(true);
    alarm_.setTimerType(Qt::PreciseTimer);
    alarm_.callOnTimeout([this] { runWhatIsDue(); });
    QObject::connect(&dispatcher_, &QAbstractEventDispatcher::awake, &alarm_, [this] {
        if (isWoken_.exchange(false)) alarm_.start(0);
    });
}

void MainLoop::quit() {
    post([] { QApplication::exit(); });
}

void MainLoop::wake() {
    if (!isWoken_.exchange(true)) dispatcher_.wakeUp();
}

void MainLoop::runWhatIsDue() {
    const Instant endOfTurn = now() + longestTurn;
    while (now() < endOfTurn && runNext()) {
    }
    if (const auto due = nextDue()) {
        alarm_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(*due - now()), 0ms));
    }
}

}  // namespace pavo::ui
