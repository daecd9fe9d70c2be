#include "platform/linux/input/x11_pointer.h"

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace pavo {
namespace {

/// Toolkits ask for a cursor by its CSS name, by its name in X's cursor font, or by one of their
/// own.
std::map<xcb_atom_t, PavoCursorShape> internCursorNames(const XConnection& x) {
    using enum PavoCursorShape;
    const std::map<PavoCursorShape, std::vector<std::string_view>> names{
        {iBeam, {"text", "xterm", "ibeam"}},
        {pointingHand, {"pointer", "hand", "hand1", "hand2", "pointing_hand"}},
        {openHand, {"grab", "openhand"}},
        {closedHand, {"grabbing", "closedhand"}},
        {resizeLeftRight,
         {"ew-resize", "col-resize", "e-resize", "w-resize", "sb_h_double_arrow", "h_double_arrow",
          "left_side", "right_side", "size_hor", "split_h"}},
        {resizeUpDown,
         {"ns-resize", "row-resize", "n-resize", "s-resize", "sb_v_double_arrow", "v_double_arrow",
          "top_side", "bottom_side", "size_ver", "split_v"}},
        {crosshair, {"crosshair", "cross", "tcross"}},
    };
    std::map<xcb_atom_t, PavoCursorShape> shapes;
    for (const auto& [shape, namesOfShape] : names) {
        for (const auto name : namesOfShape) shapes[x.atom(name)] = shape;
    }
    return shapes;
}

std::optional<Point> queryLocation(const XConnection& x, const X11Displays& displays) {
    const auto pointer = x.ask(xcb_query_pointer, xcb_query_pointer_reply, x.root());
    if (!pointer || !pointer->same_screen) return std::nullopt;
    return displays.toPoint({pointer->root_x, pointer->root_y});
}

bool selectRawPointerEvents(const XConnection& x) {
    // From version 2.1 on, raw events arrive during another client's grab too, as in every drag.
    if (!x.extension(xcb_input_id) ||
        !x.ask(xcb_input_xi_query_version, xcb_input_xi_query_version_reply, 2, 2)) {
        return false;
    }
    const struct {
        xcb_input_event_mask_t head{.deviceid = XCB_INPUT_DEVICE_ALL_MASTER, .mask_len = 1};
        std::uint32_t events = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    } mask;
    return x.succeeded(xcb_input_xi_select_events_checked(x.get(), x.root(), 1, &mask.head));
}

struct RawEventListener {
    XConnection x;
    std::optional<XEventThread> events;
};

}  // namespace

X11Pointer::X11Pointer(const X11Displays& displays) : displays_(displays) {
    if (x_.extension(xcb_xfixes_id)) followCursorName();
}

std::optional<Point> X11Pointer::location() const {
    // Every client is told of changes to the keyboard, and unread they would pile up.
    while (XOwned<xcb_generic_event_t>(xcb_poll_for_queued_event(queries_.get()))) {
    }
    return queryLocation(queries_, displays_);
}

PavoCursorShape X11Pointer::shape() const {
    const auto known = shapesByName_.find(cursorName_);
    return known != shapesByName_.end() ? known->second : PavoCursorShape::arrow;
}

Handle X11Pointer::listen(std::function<void(Point)> onEvent) try {
    const auto listener = std::make_shared<RawEventListener>();
    const XConnection& x = listener->x;
    if (!selectRawPointerEvents(x)) return {};

    // A raw event tells what the device did, but not where that left the pointer.
    listener->events.emplace(x, "app.pavoline.cursor.tap",
                             [&x, &displays = displays_,
                              onEvent = std::move(onEvent)](const xcb_generic_event_t& event) {
                                 if (eventType(event) != XCB_GE_GENERIC) return;
                                 if (const auto location = queryLocation(x, displays))
                                     onEvent(*location);
                             });
    return Handle([listener] { listener->events.reset(); });
} catch (const std::runtime_error&) {
    return {};
}

void X11Pointer::followCursorName() {
    x_.ask(xcb_xfixes_query_version, xcb_xfixes_query_version_reply, 2, 0);
    shapesByName_ = internCursorNames(x_);
    xcb_xfixes_select_cursor_input(x_.get(), x_.root(),
                                   XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    if (const auto cursor = x_.ask(xcb_xfixes_get_cursor_image_and_name,
                                   xcb_xfixes_get_cursor_image_and_name_reply)) {
        cursorName_ = cursor->cursor_atom;
    }

    const int cursorNotify = x_.extension(xcb_xfixes_id)->first_event + XCB_XFIXES_CURSOR_NOTIFY;
    cursorEvents_.emplace(
        x_, "app.pavoline.cursor.name", [this, cursorNotify](const xcb_generic_event_t& event) {
            if (eventType(event) != cursorNotify) return;
            cursorName_ = reinterpret_cast<const xcb_xfixes_cursor_notify_event_t&>(event).name;
        });
}

}  // namespace pavo
