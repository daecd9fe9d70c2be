#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <xcb/xcb.h>

namespace pavo {

struct XFree {
    void operator()(void* memory) const { std::free(memory); }
};

/// A reply, an event or an error that XCB allocated.
template <class T>
using XOwned = std::unique_ptr<T, XFree>;

/// One connection to the X server. Each facility opens its own, so that none waits behind another's
/// requests. An X error or a lost server costs the request and never the process. Thread-safe.
class XConnection {
public:
    /// Throws `std::runtime_error` when there is no X display.
    XConnection();

    xcb_connection_t* get() const { return connection_.get(); }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t root() const { return screen_->root; }
    bool isLost() const { return xcb_connection_has_error(get()) != 0; }
    void flush() const { xcb_flush(get()); }

    /// Sends a request and waits for its reply, which is null after an error.
    ///
    ///     const auto pointer = x.ask(xcb_query_pointer, xcb_query_pointer_reply, x.root());
    template <class Request, class Reply, class Cookie, class... Arguments>
    XOwned<Reply> ask(Request request,
                      Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                      Arguments... arguments) const {
        xcb_generic_error_t* error = nullptr;
        XOwned<Reply> answer(reply(get(), request(get(), arguments...), &error));
        std::free(error);
        return answer;
    }

    /// Waits for the outcome of a request that was sent in its `_checked` form.
    bool succeeded(xcb_void_cookie_t cookie) const;

    /// Null when the server lacks it. Using a missing extension would close the connection.
    const xcb_query_extension_reply_t* extension(xcb_extension_t& id) const;

    xcb_atom_t atom(std::string_view name) const;

    /// The raw bytes of a window's property; empty when it has none.
    std::string property(xcb_window_t window, xcb_atom_t name) const;

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    const xcb_screen_t* screen_ = nullptr;
};

/// Hands each event of a connection to `onEvent`, on a thread of its own, until it is destroyed.
class XEventThread {
public:
    XEventThread(const XConnection& x, std::string_view label,
                 std::function<void(const xcb_generic_event_t&)> onEvent,
                 std::function<void()> onServerLost = nullptr);
    ~XEventThread();

private:
    const XConnection& x_;
    const xcb_window_t doorbell_;
    std::thread thread_;
};

/// Without the bit that marks an event as sent by a client.
inline int eventType(const xcb_generic_event_t& event) {
    return event.response_type & 0x7F;
}

}  // namespace pavo
