#include "platform/linux/application/x_single_instance.h"

#include <memory>

namespace pavo {

XSingleInstance::XSingleInstance() : owner_(claimSelection()) {}

xcb_window_t XSingleInstance::claimSelection() const {
    const xcb_atom_t selection = x_.atom("_PAVOLINE_HOST");
    xcb_create_window(x_.get(), 0, window_, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);

    // Without the grab, two copies that start together could both find the selection free.
    xcb_grab_server(x_.get());
    const auto held = x_.ask(xcb_get_selection_owner, xcb_get_selection_owner_reply, selection);
    const bool isFree = !held || held->owner == XCB_WINDOW_NONE;
    if (isFree) xcb_set_selection_owner(x_.get(), window_, selection, XCB_CURRENT_TIME);
    xcb_ungrab_server(x_.get());
    x_.flush();
    return isFree ? window_ : held->owner;
}

void XSingleInstance::requestReopen() {
    const xcb_client_message_event_t message{
        .response_type = XCB_CLIENT_MESSAGE, .format = 32, .window = owner_, .type = reopen_};
    // Waited for, because the server may drop the last requests of a client that exits.
    x_.succeeded(xcb_send_event_checked(x_.get(), false, owner_, XCB_EVENT_MASK_NO_EVENT,
                                        reinterpret_cast<const char*>(&message)));
}

Handle XSingleInstance::onReopenRequest(std::function<void()> callback) {
    auto listener = std::make_shared<XEventThread>(
        x_, "app.pavoline.reopen",
        [this, callback = std::move(callback)](const xcb_generic_event_t& event) {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (eventType(event) == XCB_CLIENT_MESSAGE && message.type == reopen_) callback();
        });
    return Handle([listener = std::move(listener)]() mutable { listener.reset(); });
}

}  // namespace pavo
