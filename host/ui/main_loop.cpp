#include "host/ui/main_loop.h"

#include <algorithm>
#include <cstdlib>

#include "host/ui/kit/pickers.h"

namespace pavo::ui {
namespace {

/// After working this long the loop sees to input and painting, however much more is due.
constexpr auto longestTurn = 10ms;

/// When the display goes, Qt calls `exit`, which would destroy every library's statics under the
/// threads that still use them. A thread's own objects go first, so one of these gets in before.
struct ExitInterceptor {
    ~ExitInterceptor() {
        if (isArmed) std::_Exit(EXIT_FAILURE);
    }

    bool isArmed = false;
};

}  // namespace

MainLoop::MainLoop(int& argc, char** argv) : application_(argc, argv) {
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(accessiblePicker);
    alarm_.setSingleShot(true);
    alarm_.setTimerType(Qt::PreciseTimer);
    alarm_.callOnTimeout([this] { runWhatIsDue(); });
    QObject::connect(&dispatcher_, &QAbstractEventDispatcher::awake, &alarm_, [this] {
        if (isWoken_.exchange(false)) alarm_.start(0);
    });
}

void MainLoop::run() {
    thread_local ExitInterceptor interceptor;
    interceptor.isArmed = true;
    const Handle disarming([] { interceptor.isArmed = false; });
    QApplication::exec();
}

void MainLoop::quit() {
    isQuitRequested_ = true;
    wake();
}

void MainLoop::wake() {
    if (!isWoken_.exchange(true)) dispatcher_.wakeUp();
}

void MainLoop::runWhatIsDue() {
    const Instant endOfTurn = now() + longestTurn;
    while (!isQuitRequested_ && now() < endOfTurn && runNext()) {
    }
    if (isQuitRequested_.exchange(false)) return QApplication::exit();
    if (const auto due = nextDue()) {
        alarm_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(*due - now()), 0ms));
    }
}

}  // namespace pavo::ui
