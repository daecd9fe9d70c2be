#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_layout.h"
#include "platform/handle.h"

namespace pavo {

enum class DisplayKind {
    external,
    builtIn,
    /// Part of the desktop, but with no monitor to show it, as after one was unplugged.
    unattached,
    /// This program's own.
    virtualDisplay,
};

struct DisplayInfo {
    DisplayId id = noDisplay;
    DisplayKind kind = DisplayKind::external;
    Rect bounds;
    /// The desktop names it as its main display. If it names none, `mainDisplay` picks a stand-in.
    bool isMain = false;

    bool operator==(const DisplayInfo&) const = default;
};

/// A mode to ask for; the system decides how many pixels stand behind its points.
struct ModeRequest {
    Size size;
    double refreshRate = 0;

    bool operator==(const ModeRequest&) const = default;
};

struct DisplayMode {
    Size size;
    Size pixelSize;
    double refreshRate = 0;

    bool isHiDPI() const { return pixelSize.width > size.width; }
    bool operator==(const DisplayMode&) const = default;
};

/// A display that exists only in software. It goes with this object, and the desktop is then laid
/// out as it was before. Used on one thread.
///
/// A change to what is already so does nothing. One that fails throws `std::runtime_error` and
/// leaves the desktop as it was.
class VirtualDisplay {
public:
    virtual ~VirtualDisplay() = default;

    virtual DisplayId id() const = 0;

    /// Replaces the modes to choose from, but keeps the one in use. False when some were refused.
    virtual bool offerModes(const std::vector<ModeRequest>& modes) = 0;

    virtual std::vector<DisplayMode> modes() const = 0;

    /// Takes one of `modes`. Also switches the display back on, if someone has switched it off.
    virtual void setMode(const DisplayMode& mode) = 0;

    /// Moves the display to `origin` and makes `anchor` the main display, in one step; `origin`
    /// counts from the main display as it was before.
    virtual void extend(DisplayId anchor, Point origin) = 0;

    virtual void becomeMain() = 0;
};

enum class VirtualDisplaySupport { available, absent, outdated };

/// The desktop's displays. Only `createVirtualDisplay` is tied to one thread. The answers already
/// show a change made through this interface when its call returns.
class Displays : public DisplayLayout {
public:
    /// The displays that are on.
    virtual std::vector<DisplayInfo> all() const = 0;

    /// Calls `onChange`, on any thread, after a display has come, gone, moved, changed its size or
    /// become the main one. Dropping the handle waits for a call that is under way.
    virtual Handle subscribe(std::function<void()> onChange) = 0;

    virtual VirtualDisplaySupport virtualDisplaySupport() const = 0;

    /// Adds a display to the right of the others, in the first of `modes` that the system can show.
    /// There is one at a time, and it must not outlive this object. Throws `std::runtime_error`.
    virtual std::unique_ptr<VirtualDisplay> createVirtualDisplay(
        const std::string& name, const std::vector<ModeRequest>& modes) = 0;
};

}  // namespace pavo
