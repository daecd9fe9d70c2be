#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>

#include <gtest/gtest.h>

#include "platform/linux/application/quit_signals.h"
#include "platform/linux/application/x_single_instance.h"
#include "platform/linux/application/x_workspaces.h"
#include "platform/linux/x11/ewmh.h"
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

TEST(Workspaces, AWindowLeftOutOfTheTaskListsBeforeItIsMappedIsNeverInThem) {
    const XConnection x;
    const xcb_window_t window = xcb_generate_id(x.get());
    ASSERT_TRUE(x.succeeded(xcb_create_window_checked(
        x.get(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 100, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr)));
    // As a toolkit may have stated before.
    const xcb_atom_t above = x.atom("_NET_WM_STATE_ABOVE");
    ASSERT_TRUE(x.succeeded(xcb_change_property_checked(x.get(), XCB_PROP_MODE_REPLACE, window,
                                                        x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                                                        1, &above)));
    const auto hasState = [&](const char* name) {
        return std::ranges::count(readHint(x, window, "_NET_WM_STATE"), x.atom(name)) == 1;
    };

    XWorkspaces().leaveOutOfTaskLists(window);
    for (const char* state :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_TRUE(hasState(state)) << state;
    }

    // Once it manages the window, the window manager writes the state that it keeps.
    ASSERT_TRUE(x.succeeded(xcb_map_window_checked(x.get(), window)));
    EXPECT_TRUE(eventually([&] {
        return std::ranges::count(readHint(x, x.root(), "_NET_CLIENT_LIST"), window) == 1;
    }));
    EXPECT_TRUE(hasState("_NET_WM_STATE_SKIP_TASKBAR") && hasState("_NET_WM_STATE_SKIP_PAGER"));
}

}  // namespace
}  // namespace pavo::test
