#include <atomic>
#include <csignal>
#include <optional>

#include <gtest/gtest.h>

#include "platform/linux/application/quit_signals.h"
#include "platform/linux/application/x_single_instance.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

TEST(SingleInstance, LaterCopiesReachTheFirstEvenBeforeItListens) {
    XSingleInstance first;
    XSingleInstance second;
    EXPECT_TRUE(first.isFirst());
    EXPECT_FALSE(second.isFirst());

    std::atomic<int> requests = 0;
    second.requestReopen();
    const Handle listening = first.onReopenRequest([&] { ++requests; });
    XSingleInstance().requestReopen();
    EXPECT_TRUE(eventually([&] { return requests == 2; }));
}

TEST(SingleInstance, ThePlaceIsFreeOnceTheFirstCopyHasGone) {
    std::optional<XSingleInstance> first(std::in_place);
    ASSERT_TRUE(first->isFirst());
    first.reset();
    EXPECT_TRUE(eventually([] { return XSingleInstance().isFirst(); }));
}

TEST(QuitSignals, ReportsEachSignalInsteadOfDyingEvenBeforeAnyoneListens) {
    QuitSignals signals;
    std::atomic<int> requests = 0;
    std::raise(SIGTERM);
    const Handle listening = signals.onQuitRequest([&] { ++requests; });
    std::raise(SIGINT);
    EXPECT_TRUE(eventually([&] { return requests == 2; }));
}

}  // namespace
}  // namespace pavo::test
