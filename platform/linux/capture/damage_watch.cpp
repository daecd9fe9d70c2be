#include "platform/linux/capture/damage_watch.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace pavo {
namespace {

/// Tells the number of the extension's event.
int enableDamage(const XConnection& x) {
    const auto* damage = x.extension(xcb_damage_id);
    if (damage == nullptr || x.extension(xcb_xfixes_id) == nullptr) {
        throw std::runtime_error("the X server lacks the DAMAGE extension");
    }
    x.ask(xcb_xfixes_query_version, xcb_xfixes_query_version_reply, 2, 0);
    x.ask(xcb_damage_query_version, xcb_damage_query_version_reply, 1, 1);
    return damage->first_event + XCB_DAMAGE_NOTIFY;
}

bool overlaps(const xcb_rectangle_t& box, const XArea& area) {
    return box.x < area.maxX() && box.x + box.width > area.x && box.y < area.maxY() &&
           box.y + box.height > area.y;
}

}  // namespace

DamageWatch::DamageWatch(const XConnection& x, std::function<void()> onDamage)
    : x_(x),
      notifyEvent_(enableDamage(x)),
      damage_(xcb_generate_id(x.get())),
      region_(xcb_generate_id(x.get())),
      thread_(
          x, "app.pavoline.damage",
          [this, onDamage](const xcb_generic_event_t& event) {
              if (isDamageInArea(event)) onDamage();
          },
          onDamage) {
    // At this level the server speaks up only about pixels that were not damaged already.
    xcb_damage_create(x.get(), damage_, x.root(), XCB_DAMAGE_REPORT_LEVEL_DELTA_RECTANGLES);
    xcb_xfixes_create_region(x.get(), region_, 0, nullptr);
    x.flush();
}

Rows DamageWatch::takeDamagedRows() {
    // The events would tell the same, but some of them may still be on their way.
    xcb_damage_subtract(x_.get(), damage_, XCB_NONE, region_);
    const auto region = x_.ask(xcb_xfixes_fetch_region, xcb_xfixes_fetch_region_reply, region_);
    if (!region) throw std::runtime_error("the X server is gone");
    const std::span boxes(xcb_xfixes_fetch_region_rectangles(region.get()),
                          xcb_xfixes_fetch_region_rectangles_length(region.get()));

    const XArea area = area_.copy();
    Rows rows{area.height, 0};
    for (const xcb_rectangle_t& box : boxes) {
        if (!overlaps(box, area)) continue;
        rows.top = std::min(rows.top, std::max(box.y - area.y, 0));
        rows.bottom = std::max(rows.bottom, std::min(box.y + box.height - area.y, area.height));
    }
    return {rows.top & ~1, (rows.bottom + 1) & ~1};
}

bool DamageWatch::isDamageInArea(const xcb_generic_event_t& event) const {
    return eventType(event) == notifyEvent_ &&
           overlaps(reinterpret_cast<const xcb_damage_notify_event_t&>(event).area, area_.copy());
}

}  // namespace pavo
