#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/displays.h"
#include "platform/lifetime.h"
#include "platform/task.h"
#include "shared/protocol/screen_mode.h"
#include "shared/settings/display_preset.h"

namespace pavo {

/// Owns the host's one virtual display: sizes it for the tablet, and keeps it beside the main
/// display or, on a machine without a monitor, as the main display. Used, and calls back, on the
/// main thread.
class PavoScreenManager {
public:
    enum class VirtualDisplayProbe { available, classesMissing, settingsSelectorMissing };

    PavoScreenManager(Displays& displays, Scheduler& main);

    /// Replaces the display, if there is one. After a failure, `lastFailureReason` says why.
    std::optional<DisplayId> createVirtualDisplay(int pixelWidth, int pixelHeight,
                                                  const std::string& name, DisplayPreset preset,
                                                  bool proMotion);

    /// Keeps the preset, and the ProMotion choice unless one is given.
    void updateVirtualDisplay(int pixelWidth, int pixelHeight,
                              std::optional<bool> proMotion = std::nullopt);

    /// Without a display, not even the arguments are kept. False when the system cannot show the
    /// preset: the display then keeps its size and its settings, and `lastFailureReason` says why.
    bool applySettings(DisplayPreset preset, bool proMotion);

    void destroyVirtualDisplay();

    /// `virtualWidth` is in points. Without `force`, a display that is in its place is left alone.
    void arrangeDisplays(int virtualWidth, bool force);

    /// Also moves the display, if there is one.
    void setDisplayPosition(PavoScreenPosition position);

    bool hasPhysicalDisplay(DisplayId excluded) const;
    bool isHeadless() const { return !hasPhysicalDisplay(displayId()); }
    VirtualDisplayProbe probeVirtualDisplaySupport() const;

    /// `noDisplay` while there is none.
    DisplayId displayId() const { return virtualDisplay_ ? virtualDisplay_->id() : noDisplay; }

    int nativePixelWidth() const { return tabletPixels_.width; }
    int nativePixelHeight() const { return tabletPixels_.height; }
    DisplayPreset currentPreset() const { return currentPreset_; }
    bool isProMotion() const { return isProMotion_; }
    const std::optional<std::string>& lastFailureReason() const { return lastFailureReason_; }

    /// Takes effect with the next arrangement.
    PavoScreenPosition displayPosition = PavoScreenPosition::right;

    /// Called in a later turn after a display has come, gone or become the main one, the virtual
    /// display included. Moves and changes of mode do not count. A virtual display that the system
    /// has given to a monitor is gone for good: `displayId` is then `noDisplay`.
    std::function<void()> onDisplayConfigurationChanged;

private:
    struct Topology {
        std::vector<DisplayId> on;
        std::vector<DisplayId> physical;
        DisplayId main = noDisplay;

        bool operator==(const Topology&) const = default;
    };

    bool isDisplayOn() const;
    bool isTakenOver() const;
    /// False when no mode of the preset's size could be set.
    bool lockDisplayMode();
    void arrangeAtPresentWidth(bool force);
    void extendBeside(const DisplayInfo& anchor, const DisplayInfo& display, int width, bool force);
    void makeMainDisplay(const DisplayInfo& display);
    Task settle();

    Topology readTopology() const;
    void handleDisplayReconfiguration();

    Displays& displays_;
    Scheduler& main_;
    std::unique_ptr<VirtualDisplay> virtualDisplay_;
    Size tabletPixels_{2388, 1668};
    DisplayPreset currentPreset_ = DisplayPreset::native;
    bool isProMotion_ = false;
    std::optional<std::string> lastFailureReason_;
    Topology topology_;
    Task settling_;
    Lifetime lifetime_;
    Handle subscription_;
};

}  // namespace pavo
