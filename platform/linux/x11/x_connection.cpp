#include "platform/linux/x11/x_connection.h"

#include <future>
#include <stdexcept>

#include "platform/serial_queue.h"

namespace pavo {
namespace {

constexpr auto firstAttemptPatience = 2s;

struct Opened {
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection{nullptr,
                                                                            xcb_disconnect};
    int screenNumber = 0;
};

Opened open() {
    Opened opened;
    opened.connection.reset(xcb_connect(nullptr, &opened.screenNumber));
    return opened;
}

/// Xorg never answers the first client that comes after the system bus has gone, and XCB's wait for
/// it cannot be ended. So the first attempt is made on a thread that can be left behind.
Opened openWithSecondAttempt() {
    std::packaged_task attempt(open);
    auto opened = attempt.get_future();
    std::thread(std::move(attempt)).detach();
    return opened.wait_for(firstAttemptPatience) == std::future_status::ready ? opened.get()
                                                                              : open();
}

}  // namespace

XConnection::XConnection() : connection_(nullptr, xcb_disconnect) {
    auto [connection, screenNumber] = openWithSecondAttempt();
    connection_ = std::move(connection);
    if (isLost()) throw std::runtime_error("cannot open the X display; is DISPLAY set?");

    auto screens = xcb_setup_roots_iterator(xcb_get_setup(get()));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
}

bool XConnection::succeeded(xcb_void_cookie_t cookie) const {
    return !XOwned<xcb_generic_error_t>(xcb_request_check(get(), cookie)) && !isLost();
}

const xcb_query_extension_reply_t* XConnection::extension(xcb_extension_t& id) const {
    const auto* extension = xcb_get_extension_data(get(), &id);
    return extension != nullptr && extension->present ? extension : nullptr;
}

xcb_atom_t XConnection::atom(std::string_view name) const {
    const auto reply = ask(xcb_intern_atom, xcb_intern_atom_reply, false, name.size(), name.data());
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string XConnection::property(xcb_window_t window, xcb_atom_t name) const {
    constexpr std::uint32_t maxWords = 1 << 20;
    const auto reply = ask(xcb_get_property, xcb_get_property_reply, false, window, name,
                           XCB_GET_PROPERTY_TYPE_ANY, 0, maxWords);
    if (!reply) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

XEventThread::XEventThread(const XConnection& x, std::string_view label,
                           std::function<void(const xcb_generic_event_t&)> onEvent,
                           std::function<void()> onServerLost)
    : x_(x), doorbell_(xcb_generate_id(x.get())) {
    // XCB's wait cannot be interrupted, so the thread is told to stop by this window's destruction.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(x.get(), 0, doorbell_, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    x.flush();

    thread_ = std::thread([this, label = std::string(label), onEvent = std::move(onEvent),
                           onServerLost = std::move(onServerLost)] {
        nameThisThread(label);
        while (const XOwned<xcb_generic_event_t> event{xcb_wait_for_event(x_.get())}) {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(*event);
            if (eventType(*event) == XCB_DESTROY_NOTIFY && destroyed.window == doorbell_) return;
            onEvent(*event);
        }
        if (onServerLost) onServerLost();
    });
}

XEventThread::~XEventThread() {
    xcb_destroy_window(x_.get(), doorbell_);
    x_.flush();
    thread_.join();
}

}  // namespace pavo
