#pragma once

#include <memory>
#include <optional>

#include "platform/displays.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

class RandrScreen;

/// The displays of the X screen, through RandR. A display's id is its output's, and the virtual
/// display is a mode of ours on a spare output. Every question is answered from a cache, on any
/// thread and without a word to the server.
class X11Displays final : public Displays {
public:
    /// Takes away a virtual display that a killed run has left behind, so make sure first that no
    /// other copy of the program is running. Throws `std::runtime_error` when there is no X
    /// display.
    X11Displays();
    ~X11Displays() override;

    DisplayId mainDisplay() const override;
    Rect bounds(DisplayId display) const override;
    std::vector<DisplayInfo> all() const override;
    Handle subscribe(std::function<void()> onChange) override;
    VirtualDisplaySupport virtualDisplaySupport() const override;
    std::unique_ptr<VirtualDisplay> createVirtualDisplay(
        const std::string& name, const std::vector<ModeRequest>& modes) override;

    /// Nothing for a display that is off or gone.
    std::optional<XArea> area(DisplayId display) const;

    /// X pixels to a point, each way.
    int scale() const;

    /// The pixel that `point` lies in; it may be off the screen.
    XPixel toPixel(Point point) const;
    Point toPoint(XPixel pixel) const;

private:
    std::unique_ptr<RandrScreen> screen_;
};

}  // namespace pavo
