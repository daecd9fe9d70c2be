#pragma once

#include <atomic>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

#include "platform/scheduler.h"

namespace pavo::ui {

/// Starts Qt, and is its loop as the scheduler of the main thread. It sleeps while nothing is due.
/// Make it before any widget, and let it outlive all that posts to it.
class MainLoop final : public Scheduler {
public:
    MainLoop(int& argc, char** argv);

    /// Returns after `quit`, or the user's Quit. Closing the last window is not quitting. The
    /// loss of the display ends the process.
    void run();

    /// Does not wait for the work that is queued. Thread-safe.
    void quit();

private:
    void wake() override;
    void runWhatIsDue();

    QApplication application_;
    QAbstractEventDispatcher& dispatcher_ = *QApplication::eventDispatcher();
    QTimer alarm_;
    std::atomic<bool> isWoken_ = false;
    std::atomic<bool> isQuitRequested_ = false;
};

}  // namespace pavo::ui
