/*
 * Plays the login item and the launch agent as plain fields, which a test may also set or read
 * directly. Changes made through the interface pass through `change`, where the two refusal flags
 * make them throw.
 */
#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/login_items.h"

namespace pavo::test {

class FakeLoginItems final : public LoginItems {
public:
    std::string programPath() const override { return "/home/ada/pavoline"; }
    bool isProgramInstalled() const override { return false; }

    bool isItemEnabled() const override { return hasItem; }
    void registerItem() override { change(hasItem, true, refusesItem); }
    void unregisterItem() override { change(hasItem, false, refusesItem); }

    std::string agentPath(const std::string& label) const override { return "/agents/" + label; }
    bool isAgentEnabled(const std::string& label) const override {
        return agent && agent->label == label;
    }
    // There is one slot, so this also replaces an agent with another label.
    void installAgent(const LaunchAgent& wanted) override { change(agent, wanted, refusesAgent); }

    bool removeAgent(const std::string& label) override {
        // Comes before the refusal, so removing an absent agent returns false even while
        // `refusesAgent` is set.
        if (!isAgentEnabled(label)) return false;
        change(agent, std::nullopt, refusesAgent);
        return true;
    }

    bool hasItem = false;
    std::optional<LaunchAgent> agent;
    bool refusesItem = false;
    bool refusesAgent = false;

private:
    static void change(auto& state, const auto& value, bool isRefused) {
        // Throws before assigning, so a refused change leaves the state as it was.
        if (isRefused) throw std::runtime_error("refused");
        state = value;
    }
};

}  // namespace pavo::test
