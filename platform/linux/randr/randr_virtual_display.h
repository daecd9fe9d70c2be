#pragma once

#include "platform/displays.h"
#include "platform/linux/randr/randr_screen.h"

namespace pavo {

/// A mode of ours on a borrowed output, which X and its clients take for a monitor like any other.
class RandrVirtualDisplay final : public VirtualDisplay {
public:
    RandrVirtualDisplay(RandrScreen& screen, const std::string& name,
                        const std::vector<ModeRequest>& modes);

    DisplayId id() const override { return output_; }
    bool offerModes(const std::vector<ModeRequest>& modes) override;
    std::vector<DisplayMode> modes() const override;
    void setMode(const DisplayMode& mode) override;
    void extend(DisplayId anchor, Point origin) override;
    void becomeMain() override;

private:
    void addModes();
    void showFirstPossibleMode();
    void show(const DisplayMode& mode);
    void place(const RandrState& state, XPixel origin, xcb_randr_output_t primary);
    void apply(const RandrState& state, const RandrCrtc& crtc, xcb_randr_output_t primary);

    /// The one that shows the display, or one that could while the display is off.
    RandrCrtc crtcIn(const RandrState& state) const;

    RandrScreen& screen_;
    const XConnection& x_;
    xcb_randr_output_t output_ = XCB_NONE;
    std::vector<ModeRequest> offered_;
    bool hasEveryMode_ = false;
    Handle loan_;
};

}  // namespace pavo
