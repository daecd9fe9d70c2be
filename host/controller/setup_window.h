#pragma once

namespace pavo {

class PavoMacController;

/// All that the controller asks of the interface. Called on the main thread.
class SetupWindow {
public:
    virtual ~SetupWindow() = default;

    /// Opens the setup assistant or brings it forward; a floating one stays above other windows.
    virtual void show(PavoMacController& controller, bool floating) = 0;

    /// Does nothing while there is no window.
    virtual void setFloating(bool floating) = 0;
};

}  // namespace pavo
