#pragma once

#include <xcb/damage.h>

#include "platform/guarded.h"
#include "platform/linux/capture/colour_conversion.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

/// Knows where one area of the screen has been drawn on, be it by applications or by a compositing
/// manager. Drawing elsewhere costs next to nothing.
class DamageWatch {
public:
    /// `onDamage` is called on a thread of the watch's own, also when the server is lost. Throws
    /// `std::runtime_error`. The watch takes all events of `x`, and ends in the server when `x`
    /// does.
    DamageWatch(const XConnection& x, std::function<void()> onDamage);

    void setArea(XArea area) { area_.exchange(area); }

    /// The area's rows that were drawn on since the last call, widened to even ones.
    Rows takeDamagedRows();

private:
    bool isDamageInArea(const xcb_generic_event_t& event) const;

    const XConnection& x_;
    const int notifyEvent_;
    const xcb_damage_damage_t damage_;
    const xcb_xfixes_region_t region_;
    Guarded<XArea> area_;
    XEventThread thread_;
};

}  // namespace pavo
