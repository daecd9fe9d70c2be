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
}

void MainLoop::quit() {
    post([] { QApplication::exit(); });
}

void MainLoop::wake() {
    if (isWoken_.exchange(true)) return;
    // By name, so that no memory of ours crosses threads through Qt, whose locks the thread
    // sanitizer cannot see.
    QMetaObject::invokeMethod(&alarm_, "start", Qt::QueuedConnection, Q_ARG(int, 0));
}

void MainLoop::runWhatIsDue() {
    isWoken_ = false;
    const Instant endOfTurn = now() + longestTurn;
    while (now() < endOfTurn && runNext()) {
    }
    if (const auto due = nextDue()) {
        alarm_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(*due - now()), 0ms));
    }
}

}  // namespace pavo::ui
