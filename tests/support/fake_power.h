/*
 * Keeps power holds as entries in `held`, each removed through the handle that was given out for
 * it, and passes the test's events on to subscribers. The handles point back here, so this object
 * must outlive them.
 */
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/power.h"
#include "platform/subscribers.h"

namespace pavo::test {

class FakePower final : public Power {
public:
    Handle hold(PowerHold hold, const std::string& reason) override {
        // A refused hold yields an empty handle and is not counted in `holdsTaken`.
        if (refused.contains(hold)) return {};
        ++holdsTaken;
        // A multimap iterator stays valid while other entries come and go, so of two equal holds
        // each handle removes its own.
        return Handle([this, entry = held.emplace(hold, reason)] { held.erase(entry); });
    }

    int declareUserActivity(const std::string& reason) override {
        userActivities.push_back(reason);
        // The activity is recorded even when the test has set an error to return.
        return userActivityError;
    }

    Handle subscribe(std::function<void(PowerEvent)> onEvent) override {
        return subscribers_.add(std::move(onEvent));
    }

    void emit(PowerEvent event) { subscribers_.notify(event); }
    bool isHeld(PowerHold hold) const { return held.contains(hold); }

    std::set<PowerHold> refused;
    int userActivityError = 0;

    /// The holds in force, with their reasons.
    std::multimap<PowerHold, std::string> held;
    int holdsTaken = 0;
    std::vector<std::string> userActivities;

private:
    Subscribers<PowerEvent> subscribers_;
};

}  // namespace pavo::test
