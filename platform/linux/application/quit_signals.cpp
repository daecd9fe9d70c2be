#include "platform/linux/application/quit_signals.h"

#include <csignal>
#include <memory>
#include <thread>

#include <semaphore.h>

#include "platform/serial_queue.h"

namespace pavo {
namespace {

/// A handler can reach nothing but a global, and may do little more with it than post. Blocking
/// the signals and reading them instead would pass the block on to every program that we start.
sem_t arrivals;

void handleQuitSignalsWith(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : {SIGTERM, SIGINT}) sigaction(number, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals() {
    sem_init(&arrivals, 0, 0);
    handleQuitSignalsWith([](int) { sem_post(&arrivals); });
}

QuitSignals::~QuitSignals() {
    handleQuitSignalsWith(SIG_DFL);
    sem_destroy(&arrivals);
}

Handle QuitSignals::onQuitRequest(std::function<void()> callback) {
    const auto waiter =
        std::make_shared<std::jthread>([callback = std::move(callback)](std::stop_token stop) {
            nameThisThread("app.pavoline.signals");
            const std::stop_callback wakeUp(stop, [] { sem_post(&arrivals); });
            while (!stop.stop_requested()) {
                if (sem_wait(&arrivals) == 0 && !stop.stop_requested()) callback();
            }
        });
    return Handle([waiter] { *waiter = {}; });
}

}  // namespace pavo
