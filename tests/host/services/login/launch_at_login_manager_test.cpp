#include "host/services/login/launch_at_login_manager.h"

#include <gtest/gtest.h>

#include "tests/support/fake_login_items.h"
#include "tests/support/log_recorder.h"

namespace pavo::test {
namespace {

const LaunchAgent agent{"app.pavoline.mac.launcher", "/home/ada/pavoline", true, true, true};

TEST(LaunchAtLoginManager, PrefersTheLoginItemAndReportsTheStateThatWasReached) {
    enum Which { none = 0, item = 1, fallback = 2, both = 3 };
    const struct {
        Which before;
        Which refused;
        bool wanted;
        Which after;
        const char* logged;
    } cases[] = {
        {none, none, true, item, "SMAppService registered successfully"},
        {none, item, true, fallback, "LaunchAgent installed: true"},
        {none, both, true, none, "LaunchAgent installed: false"},
        {both, none, false, none, "LaunchAgent removed"},
        {none, item, false, none, "returned: <private>. Falling back to LaunchAgent plist."},
        {fallback, item, false, none, "LaunchAgent removed"},
        {item, item, false, item, "Falling back"},
        {both, fallback, false, fallback, "Failed to remove LaunchAgent: <private>"},
    };

    for (const auto& [before, refused, wanted, after, logged] : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", int{before}, int{refused}, wanted));
        const auto agentIn = [](Which state) {
            return state & fallback ? std::optional(agent) : std::nullopt;
        };
        const LogRecorder log;
        FakeLoginItems items;
        items.hasItem = before & item;
        items.agent = agentIn(before);
        items.refusesItem = refused & item;
        items.refusesAgent = refused & fallback;
        PavoLaunchAtLoginManager manager(items);

        EXPECT_EQ(manager.isEnabled(), before != none);
        EXPECT_EQ(manager.setEnabled(wanted), after != none);
        EXPECT_EQ(items.hasItem, (after & item) != 0);
        EXPECT_EQ(items.agent, agentIn(after));
        EXPECT_TRUE(log.contains(logged));
    }
}

}  // namespace
}  // namespace pavo::test
