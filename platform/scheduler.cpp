#include "platform/scheduler.h"

#include <algorithm>

namespace pavo {

void Scheduler::post(Work work) {
    add(Duration::zero(), std::nullopt, std::move(work));
}

Handle Scheduler::after(Duration delay, Work work) {
    return cancellerOf(add(delay, std::nullopt, std::move(work)));
}

Handle Scheduler::every(Duration interval, Work work) {
    return cancellerOf(add(interval, interval, std::move(work)));
}

bool Scheduler::runNext() {
    Work work;
    {
        const auto agenda = agenda_->lock();
        const Instant time = now();
        if (agenda->entries.empty() || agenda->entries.begin()->first > time) return false;

        auto node = agenda->entries.extract(agenda->entries.begin());
        if (const auto interval = node.mapped().interval) {
            work = node.mapped().work;
            node.key() += *interval * ((time - node.key()) / *interval + 1);
            agenda->entries.insert(std::move(node));
        } else {
            work = std::move(node.mapped().work);
        }
    }
    work();
    return true;
}

std::optional<Instant> Scheduler::nextDue() const {
    const auto agenda = agenda_->lock();
    if (agenda->entries.empty()) return std::nullopt;
    return agenda->entries.begin()->first;
}

std::uint64_t Scheduler::add(Duration delay, std::optional<Duration> interval, Work work) {
    std::uint64_t id = 0;
    bool isFirst = false;
    {
        const auto agenda = agenda_->lock();
        id = ++agenda->lastId;
        const auto entry =
            agenda->entries.emplace(now() + delay, Entry{id, interval, std::move(work)});
        isFirst = entry == agenda->entries.begin();
    }
    if (isFirst) wake();
    return id;
}

Handle Scheduler::cancellerOf(std::uint64_t id) const {
    return Handle([id, weakAgenda = std::weak_ptr(agenda_)] {
        const auto guardedAgenda = weakAgenda.lock();
        if (!guardedAgenda) return;

        // Declared before the lock, because destroying the work may cancel other timers.
        decltype(Agenda::entries)::node_type cancelled;
        const auto agenda = guardedAgenda->lock();
        const auto entry = std::ranges::find_if(
            agenda->entries, [&](const auto& candidate) { return candidate.second.id == id; });
        if (entry != agenda->entries.end()) cancelled = agenda->entries.extract(entry);
    });
}

}  // namespace pavo
