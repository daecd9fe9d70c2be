#pragma once

#include <limits>
#include <optional>

#include "platform/displays.h"
#include "platform/guarded.h"
#include "platform/subscribers.h"

namespace pavo::test {

/// A desktop that starts with one monitor and has two pixels to a point. It is changed on the
/// test's thread and may be asked on any.
class FakeDisplays final : public Displays {
public:
    static constexpr DisplayId firstMonitor = 1;
    static constexpr Rect firstMonitorBounds{0, 0, 1512, 982};

    FakeDisplays();

    DisplayId mainDisplay() const override;
    Rect bounds(DisplayId display) const override;
    std::vector<DisplayInfo> all() const override;
    Handle subscribe(std::function<void()> onChange) override;
    VirtualDisplaySupport virtualDisplaySupport() const override { return support; }
    std::unique_ptr<VirtualDisplay> createVirtualDisplay(
        const std::string& name, const std::vector<ModeRequest>& modes) override;

    /// Plugs in a monitor, which is not made the main one.
    DisplayId plug(Rect bounds = firstMonitorBounds, DisplayKind kind = DisplayKind::external);

    /// What a user can do to any display, the virtual one too.
    void unplug(DisplayId display = firstMonitor);
    void setBounds(DisplayId display, Rect bounds);
    void setMain(DisplayId display);

    /// Gives the virtual display the size of its mode, after `lags`.
    void catchUp();

    /// Plugs a monitor into the output that the virtual display has borrowed. The monitor keeps
    /// that display's id and place, and stays when the virtual display goes.
    void plugIntoVirtualDisplay();

    VirtualDisplaySupport support = VirtualDisplaySupport::available;
    bool failsToCreate = false;
    /// The virtual display comes up as a square and keeps its size until `catchUp`.
    bool lags = false;
    /// Modes beyond these are listed, but fail when they are set.
    int maxWidth = std::numeric_limits<int>::max();
    double maxRefreshRate = 120;

    struct Virtual {
        DisplayId id = noDisplay;
        std::string name;
        std::vector<ModeRequest> offered;
        ModeRequest mode;
    };
    /// The virtual display, while there is one.
    std::optional<Virtual> virtualDisplay;
    int displaysCreated = 0;
    /// How often the virtual display was told to extend the desktop or to become the main one.
    int arrangements = 0;

private:
    class Display;

    bool canShow(const ModeRequest& mode) const;
    void resizeVirtualDisplay(Size size);
    void change(const std::function<void(std::vector<DisplayInfo>&)>& edit);

    Guarded<std::vector<DisplayInfo>> displays_;
    DisplayId lastId_ = noDisplay;
    Subscribers<> subscribers_;
};

}  // namespace pavo::test
