#pragma once

#include "platform/linux/x11/x_connection.h"
#include "platform/single_instance.h"

namespace pavo {

/// The first copy owns an X selection, which the server takes back however that copy ends.
class XSingleInstance final : public SingleInstance {
public:
    /// Throws `std::runtime_error` when there is no X display.
    XSingleInstance();

    bool isFirst() const override { return owner_ == window_; }
    void requestReopen() override;
    Handle onReopenRequest(std::function<void()> callback) override;

private:
    xcb_window_t claimSelection() const;

    XConnection x_;
    const xcb_atom_t reopen_ = x_.atom("_PAVOLINE_REOPEN");
    const xcb_window_t window_ = xcb_generate_id(x_.get());
    const xcb_window_t owner_;
};

}  // namespace pavo
