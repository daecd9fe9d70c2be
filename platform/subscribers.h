#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/guarded.h"
#include "platform/handle.h"
#include "platform/lifetime.h"

namespace pavo {

/// The callbacks that want to hear of an event. They are called on the notifying thread with no
/// lock held. Dropping a handle waits for its call on another thread, and is safe after this object
/// has gone. Thread-safe.
template <class... Arguments>
class Subscribers {
public:
    using Callback = std::function<void(Arguments...)>;

    Handle add(Callback callback) {
        const auto entry = std::make_shared<Entry>(std::move(callback));
        const auto entries = entries_.lock();
        std::erase_if(*entries, [](const auto& old) { return old.expired(); });
        entries->push_back(entry);
        return Handle([entry] { entry->lifetime.end(); });
    }

    void notify(Arguments... arguments) const {
        for (const auto& candidate : entries_.copy()) {
            if (const auto entry = candidate.lock()) {
                entry->lifetime.watch().ifAlive([&] { entry->callback(arguments...); });
            }
        }
    }

private:
    struct Entry {
        explicit Entry(Callback callback) : callback(std::move(callback)) {}

        Callback callback;
        Lifetime lifetime;
    };

    Guarded<std::vector<std::weak_ptr<Entry>>> entries_;
};

}  // namespace pavo
