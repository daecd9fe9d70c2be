/*
 * Runs the Linux parts of the application against a live X server and window manager, and against
 * real signals: which copy is the first, how quit signals are reported, and how a window leaves
 * the task lists and gets the focus. Results that come from another process or thread are polled
 * with eventually. The small helpers below create windows, set properties and read events on a
 * connection of the test's own, to watch the effects from outside.
 */
#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>

#include <gmock/gmock.h>

#include "platform/linux/application/quit_signals.h"
#include "platform/linux/application/x_single_instance.h"
#include "platform/linux/application/x_workspaces.h"
#include "platform/linux/x11/ewmh.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

xcb_window_t newWindow(const XConnection& x, xcb_window_t parent) {
    const xcb_window_t window = xcb_generate_id(x.get());
    // The checked form brings an error back to this call. Unchecked, it would turn up later as an
    // event, far from its cause.
    EXPECT_TRUE(x.succeeded(xcb_create_window_checked(
        x.get(), XCB_COPY_FROM_PARENT, window, parent, 0, 0, 100, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr)));
    return window;
}

void setProperty(const XConnection& x, xcb_window_t window, const char* name, xcb_atom_t type,
                 std::uint32_t value) {
    EXPECT_TRUE(x.succeeded(xcb_change_property_checked(x.get(), XCB_PROP_MODE_REPLACE, window,
                                                        x.atom(name), type, 32, 1, &value)));
}

void mapAndAwaitWindowManager(const XConnection& x, xcb_window_t window) {
    ASSERT_TRUE(x.succeeded(xcb_map_window_checked(x.get(), window)));
    // A window manager enters a window in this list once it manages it. Mapping alone does not
    // suffice, as requests made before then could go unheeded.
    EXPECT_TRUE(eventually([&] {
        return std::ranges::count(readHint(x, x.root(), "_NET_CLIENT_LIST"), window) == 1;
    }));
}

void listenOnRoot(const XConnection& x, std::uint32_t events) {
    // X keeps an event mask per client, so connections can listen to the same root window for
    // different events. Another call on the same connection replaces its mask instead of adding to
    // it.
    ASSERT_TRUE(x.succeeded(
        xcb_change_window_attributes_checked(x.get(), x.root(), XCB_CW_EVENT_MASK, &events)));
}

/// The times in the requests for the focus of `window` that `x` was sent, up to now.
std::vector<std::uint32_t> focusRequestsHeard(const XConnection& x, xcb_window_t window) {
    // The server sends the events before the answer to a later request.
    static_cast<void>(x.ask(xcb_get_input_focus, xcb_get_input_focus_reply));
    std::vector<std::uint32_t> times;
    // Empties the connection's queue and frees each event, so a later call hears only what came in
    // since.
    while (const XOwned<xcb_generic_event_t> event{xcb_poll_for_event(x.get())}) {
        if (eventType(*event) != XCB_CLIENT_MESSAGE) continue;
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(*event);
        if (message.window == window && message.type == x.atom("_NET_ACTIVE_WINDOW")) {
            // The second value of a _NET_ACTIVE_WINDOW request is the time of the user action
            // behind it.
            times.push_back(message.data.data32[1]);
        }
    }
    return times;
}

TEST(SingleInstance, LaterCopiesReachTheFirstEvenBeforeItListens) {
    XSingleInstance first;
    XSingleInstance second;
    EXPECT_TRUE(first.isFirst());
    EXPECT_FALSE(second.isFirst());

    std::atomic<int> requests = 0;
    // Nobody listens yet, so this request has to be kept until the first copy registers. With the
    // one sent afterwards that makes two.
    second.requestReopen();
    const Handle listening = first.onReopenRequest([&] { ++requests; });
    XSingleInstance().requestReopen();
    EXPECT_TRUE(eventually([&] { return requests == 2; }));
}

TEST(SingleInstance, ThePlaceIsFreeOnceTheFirstCopyHasGone) {
    // The optional lets the test end the first copy in mid-course. The place may be released with
    // a delay, hence the polling; each probe gives the place up again at once.
    std::optional<XSingleInstance> first(std::in_place);
    ASSERT_TRUE(first->isFirst());
    first.reset();
    EXPECT_TRUE(eventually([] { return XSingleInstance().isFirst(); }));
}

TEST(QuitSignals, ReportsEachSignalInsteadOfDyingEvenBeforeAnyoneListens) {
    QuitSignals signals;
    std::atomic<int> requests = 0;
    // The object already exists at this point. Without it, SIGTERM's default action would end the
    // test program.
    std::raise(SIGTERM);
    const Handle listening = signals.onQuitRequest([&] { ++requests; });
    std::raise(SIGINT);
    EXPECT_TRUE(eventually([&] { return requests == 2; }));
}

TEST(Workspaces, AWindowLeftOutOfTheTaskListsBeforeItIsMappedIsNeverInThem) {
    const XConnection x;
    const xcb_window_t window = newWindow(x, x.root());
    // As a toolkit may have stated before.
    setProperty(x, window, "_NET_WM_STATE", XCB_ATOM_ATOM, x.atom("_NET_WM_STATE_ABOVE"));
    const auto hasState = [&](const char* name) {
        return std::ranges::count(readHint(x, window, "_NET_WM_STATE"), x.atom(name)) == 1;
    };

    XWorkspaces().leaveOutOfTaskLists(window);
    // The state set beforehand has to survive: the two new atoms are added to the property, not
    // written over it.
    for (const char* state :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_TRUE(hasState(state)) << state;
    }

    // Once it manages the window, the window manager writes the state that it keeps.
    mapAndAwaitWindowManager(x, window);
    EXPECT_TRUE(hasState("_NET_WM_STATE_SKIP_TASKBAR") && hasState("_NET_WM_STATE_SKIP_PAGER"));
}

TEST(Workspaces, AWindowOutOfTheTaskListsGetsTheFocusForItsLastInputAndOnlyTheWindowManagerHears) {
    const XConnection x;
    const xcb_window_t window = newWindow(x, x.root());
    // As Qt keeps the time of the user's last input to a window.
    const xcb_window_t timeWindow = newWindow(x, window);
    // An arbitrary time that cannot be mistaken for the server's present one by accident; it has
    // to come back in the request. It is stored on a child window, so the code under test must
    // follow the reference to it.
    const std::uint32_t lastInput = 4242;
    setProperty(x, timeWindow, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL, lastInput);
    setProperty(x, window, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW, timeWindow);
    XWorkspaces workspaces;
    workspaces.leaveOutOfTaskLists(window);
    mapAndAwaitWindowManager(x, window);

    const XConnection windowManagerSide, toolkitSide;
    // A window manager selects the substructure events of the root, a toolkit only its structure
    // events. A request sent with the wrong mask would reach the toolkit's side too.
    listenOnRoot(windowManagerSide, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    listenOnRoot(toolkitSide, XCB_EVENT_MASK_STRUCTURE_NOTIFY);  // As Qt's X11 plug-in does.
    workspaces.focus(window);
    EXPECT_TRUE(eventually([&] {
        const auto focus = x.ask(xcb_get_input_focus, xcb_get_input_focus_reply);
        return focus && focus->focus == window;
    }));
    // Read once the focus has arrived, so the request is known to have been sent and an empty list
    // on the toolkit's side means that it was not delivered there.
    EXPECT_THAT(focusRequestsHeard(windowManagerSide, window), testing::ElementsAre(lastInput));
    EXPECT_THAT(focusRequestsHeard(toolkitSide, window), testing::IsEmpty());
}

}  // namespace
}  // namespace pavo::test
