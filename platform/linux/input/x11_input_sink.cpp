#include "platform/linux/input/x11_input_sink.h"

#include <algorithm>
#include <stdexcept>

#include "platform/linux/input/overview_shortcuts.h"
#include "platform/linux/input/workspaces.h"
#include "platform/linux/input/x_keyboard.h"
#include "platform/linux/input/x_mouse.h"
#include "platform/linux/input/xtest.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"X11InputSink"};

/// Reached only while the server does not answer.
constexpr std::size_t maxWaitingEvents = 100'000;

/// The server keeps a key or a button down when the program that pressed it is killed.
void releaseLeftovers(const XConnection& x) {
    if (const auto keymap = x.ask(xcb_query_keymap, xcb_query_keymap_reply)) {
        for (int key = 0; key <= UINT8_MAX; ++key) {
            if ((keymap->keys[key / 8] >> key % 8 & 1) != 0) injectXEvent(x, XCB_KEY_RELEASE, key);
        }
    }
    const auto pointer = x.ask(xcb_query_pointer, xcb_query_pointer_reply, x.root());
    if (pointer && (pointer->mask & XCB_BUTTON_MASK_1) != 0) {
        injectXEvent(x, XCB_BUTTON_RELEASE, XCB_BUTTON_INDEX_1);
    }
    x.flush();
}

}  // namespace

struct X11InputSink::Devices {
    Devices(const XConnection& x, const X11Displays& displays, Scheduler& queue, const Clock& clock)
        : x(x),
          keymap(x),
          modifiers(x, keymap),
          keyboard(x, keymap, modifiers, queue, clock),
          mouse(x, displays, clock) {}

    void press(const DesktopShortcut& shortcut) {
        const Handle none = modifiers.impose({});
        pavo::press(x, keymap, shortcut);
    }

    void point(const auto& event) {
        const Handle imposed = modifiers.impose(modifiers.resolve(event.modifiers));
        mouse.perform(event);
    }

    const XConnection& x;
    XKeymap keymap;
    ModifierKeys modifiers;
    XKeyboard keyboard;
    XMouse mouse;
};

X11InputSink::X11InputSink(const X11Displays& displays, const Clock& clock) {
    try {
        if (!x_.extension(xcb_test_id)) throw std::runtime_error("the X server has no XTEST");
        releaseLeftovers(x_);
        devices_ = std::make_unique<Devices>(x_, displays, queue_, clock);
    } catch (const std::runtime_error& error) {
        logger.error("Input is unavailable: {}", error.what());
    }
}

X11InputSink::~X11InputSink() {
    queue_.sync([this] { devices_.reset(); });
    // The server may discard the last requests of a client that leaves without waiting.
    x_.ask(xcb_get_input_focus, xcb_get_input_focus_reply);
}

void X11InputSink::post(const MouseEvent& event) {
    const bool isRelease = event.action == MouseEvent::Action::up;
    enqueue(1, !isRelease, [event](Devices& devices) { devices.point(event); });
}

void X11InputSink::post(const ScrollEvent& event) {
    enqueue(1, true, [event](Devices& devices) { devices.point(event); });
}

void X11InputSink::post(std::span<const KeyEvent> events) {
    auto strokes = keystrokesFor(events);
    const std::size_t count = strokes.size();
    const bool hasRelease = std::ranges::any_of(strokes, &Keystroke::isRelease);
    enqueue(count, !hasRelease,
            [strokes = std::move(strokes)](Devices& devices) { devices.keyboard.type(strokes); });
}

void X11InputSink::cancelTyping() {
    enqueue(0, false, [](Devices& devices) { devices.keyboard.cancelTyping(); });
}

void X11InputSink::perform(DesktopAction action) {
    switch (action) {
        case DesktopAction::spaceToRight: moveAlongWorkspaces(x_, 1); return;
        case DesktopAction::spaceToLeft: moveAlongWorkspaces(x_, -1); return;
        case DesktopAction::showAllWindows:
        case DesktopAction::showApplicationWindows: break;
    }
    if (const auto shortcut = overviewShortcut(x_, action)) {
        enqueue(1, true, [shortcut = *shortcut](Devices& devices) { devices.press(shortcut); });
    }
}

void X11InputSink::enqueue(std::size_t eventCount, bool mayDrop,
                           std::function<void(Devices&)> work) {
    if (!devices_ || (mayDrop && waitingEvents_ >= maxWaitingEvents)) return;
    waitingEvents_ += eventCount;
    queue_.post([this, eventCount, work = std::move(work)] {
        work(*devices_);
        x_.flush();
        waitingEvents_ -= eventCount;
    });
}

}  // namespace pavo
