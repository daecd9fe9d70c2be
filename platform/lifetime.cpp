#include "platform/lifetime.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pavo {

struct Lifetime::State {
    std::mutex mutex;
    std::condition_variable visitorLeft;
    std::vector<std::thread::id> visitors;
    bool hasEnded = false;
};

Lifetime::Lifetime() {
    watch_.state_ = std::make_shared<State>();
}

void Lifetime::end() {
    State& state = *watch_.state_;
    std::unique_lock lock(state.mutex);
    state.hasEnded = true;
    // A callback may destroy its own object; waiting for that one would never end.
    const auto isThisThread = [](std::thread::id id) { return id == std::this_thread::get_id(); };
    state.visitorLeft.wait(lock, [&] { return std::ranges::all_of(state.visitors, isThisThread); });
}

Lifetime::Visit::Visit(std::shared_ptr<State> state) {
    if (!state) return;
    const std::scoped_lock lock(state->mutex);
    if (state->hasEnded) return;
    state->visitors.push_back(std::this_thread::get_id());
    state_ = std::move(state);
}

Lifetime::Visit::~Visit() {
    if (!state_) return;
    const std::scoped_lock lock(state_->mutex);
    state_->visitors.erase(std::ranges::find(state_->visitors, std::this_thread::get_id()));
    state_->visitorLeft.notify_all();
}

}  // namespace pavo
