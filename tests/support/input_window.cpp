/*
 * Opens a plain X11 window, waits for the focus and then records key, button and motion events on
 * a thread of its own. That thread passes each event through `record`, which looks keys up in the
 * current layout and appends to `received_`; the test's thread reads copies of that list. Two
 * locks keep apart what `stall` holds back and what readers need, so the list can be read during a
 * stall.
 */
#include "tests/support/input_window.h"

#include <array>
#include <ostream>
#include <stdexcept>

#include <fmt/core.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "tests/support/test_scheduler.h"

namespace pavo::test {

std::ostream& operator<<(std::ostream& stream, const ReceivedInput& input) {
    return stream << fmt::format("{} {} at ({}, {}) with {:#x}", input.detail, input.symbol,
                                 input.position.x, input.position.y, input.state);
}

InputWindow::InputWindow(XArea area) {
    // The keymap queries in `lookUpKey` need the XKB extension set up on this connection.
    xkb_x11_setup_xkb_extension(x_.get(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                nullptr, nullptr, nullptr, nullptr);
    show(area);
    const bool hasFocus = eventually([&] {
        const auto focus = x_.ask(xcb_get_input_focus, xcb_get_input_focus_reply);
        return focus && focus->focus == window_;
    });
    if (!hasFocus) throw std::runtime_error("the window never got the focus");
    // Comes last, as the thread uses the other members. `events_` is also declared last, so it is
    // destroyed before them.
    events_.emplace(x_, "input.window", [this](const auto& event) { record(event); });
}

std::vector<ReceivedInput> InputWindow::received(int type) const {
    auto matching = received_.copy();
    std::erase_if(matching, [&](const ReceivedInput& input) { return input.type != type; });
    return matching;
}

std::vector<ReceivedInput> InputWindow::await(int type, std::size_t count) const {
    (void)eventually([&] { return received(type).size() >= count; });
    // Reads the list anew, so the result may hold more than `count` if further events came
    // meanwhile.
    return received(type);
}

std::string InputWindow::typedText() const {
    std::string text;
    for (const ReceivedInput& key : received(XCB_KEY_PRESS)) {
        // Shift does not exclude a key: state 0x1 adds its "A", while 0x4 (Control) or 0x8 (Alt)
        // adds nothing.
        if ((key.state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)) == 0) text += key.text;
    }
    return text;
}

void InputWindow::setCursor(const std::string& name) {
    xcb_cursor_context_t* theme = nullptr;
    if (xcb_cursor_context_new(x_.get(), const_cast<xcb_screen_t*>(&x_.screen()), &theme) < 0) {
        throw std::runtime_error("there is no cursor theme");
    }
    const xcb_cursor_t cursor = xcb_cursor_load_cursor(theme, name.c_str());
    xcb_cursor_context_free(theme);
    if (cursor == XCB_NONE) throw std::runtime_error("the theme has no cursor " + name);
    // XFixes expects a client to agree on a version before other requests, and cursor names came
    // with version 2.
    x_.ask(xcb_xfixes_query_version, xcb_xfixes_query_version_reply, 2, 0);
    xcb_xfixes_set_cursor_name(x_.get(), cursor, name.size(), name.data());
    xcb_change_window_attributes(x_.get(), window_, XCB_CW_CURSOR, &cursor);
    // Frees only the ID. The server keeps the cursor for as long as the window uses it.
    xcb_free_cursor(x_.get(), cursor);
    x_.flush();
}

void InputWindow::show(XArea area) {
    // The values must stand in the order of their mask bits, so the background comes before the
    // events.
    const std::array<std::uint32_t, 2> backgroundAndEvents{
        x_.screen().white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                     XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, window_, x_.root(), area.x, area.y,
                      area.width, area.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      backgroundAndEvents.data());

    // The first word holds the flags for a position and a size chosen by the user, which window
    // managers tend to respect instead of placing the window themselves. The other words stay
    // zero.
    const std::array<std::uint32_t, 18> placedAndSizedByUser{0x1 | 0x2};
    xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, placedAndSizedByUser.size(),
                        placedAndSizedByUser.data());
    // The flag 0x2 says that the decorations field, the third word, counts; its zero then asks for
    // no frame. Both hints are set before the window is mapped, since the window manager reads
    // them at that point.
    const std::array<std::uint32_t, 5> withoutDecorations{0x2};
    const xcb_atom_t motifHints = x_.atom("_MOTIF_WM_HINTS");
    xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, window_, motifHints, motifHints, 32,
                        withoutDecorations.size(), withoutDecorations.data());
    xcb_map_window(x_.get(), window_);
}

void InputWindow::record(const xcb_generic_event_t& event) {
    const int type = eventType(event);
    // The core protocol numbers these types 2 to 6 without a gap, from key press to motion, so one
    // range covers them.
    if (type < XCB_KEY_PRESS || type > XCB_MOTION_NOTIFY) return;

    // An event waits here during a stall. Its time and its layout are therefore those of the
    // moment after the stall, not of the key press.
    const std::scoped_lock lock(reading_);
    // All five kinds are laid out alike.
    const auto& fields = reinterpret_cast<const xcb_key_press_event_t&>(event);
    ReceivedInput input{.type = type,
                        .detail = fields.detail,
                        .position = {fields.event_x, fields.event_y},
                        .state = fields.state,
                        .time = Clock().now()};
    if (type <= XCB_KEY_RELEASE) lookUpKey(input);
    received_.lock()->push_back(std::move(input));
}

void InputWindow::lookUpKey(ReceivedInput& key) const {
    // Built afresh for each key, so a layout change between two keys is noticed.
    const std::shared_ptr<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES),
                                               xkb_context_unref);
    const std::shared_ptr<xkb_keymap> keymap(
        xkb_x11_keymap_new_from_device(context.get(), x_.get(),
                                       xkb_x11_get_core_keyboard_device_id(x_.get()),
                                       XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    // The key is still recorded, with an empty symbol and text.
    if (!keymap) return;
    const std::shared_ptr<xkb_state> state(xkb_state_new(keymap.get()), xkb_state_unref);
    // The low eight bits are the modifiers, and bits 13 and 14 the layout group. State 0x2001
    // gives modifiers 1 and group 1: Shift in the second layout.
    const int modifiers = key.state & 0xFF;
    const int group = key.state >> 13 & 0x3;
    xkb_state_update_mask(state.get(), modifiers, 0, 0, 0, 0, group);

    std::array<char, 64> buffer{};
    xkb_keysym_get_name(xkb_state_key_get_one_sym(state.get(), key.detail), buffer.data(),
                        buffer.size());
    // Copied now, because the text overwrites the same buffer.
    key.symbol = buffer.data();
    xkb_state_key_get_utf8(state.get(), key.detail, buffer.data(), buffer.size());
    key.text = buffer.data();
}

}  // namespace pavo::test
