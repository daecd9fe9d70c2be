// Which display a stream shows, and at what size.

#include <algorithm>

#include "host/controller/controller.h"
#include "host/controller/stream_size.h"

namespace pavo {

using controller::logger;

/// Nothing when the virtual display cannot be had; the link has then been ended.
std::optional<DisplayId> PavoMacController::chooseDisplay() {
    // Mirroring has no use for the virtual display, so it is removed before the main one is
    // chosen.
    if (state_->displayMode == PavoScreenMode::mirror) {
        displayManager_.destroyVirtualDisplay();
        state_.edit().selectedDisplayIndex = mainDisplayIndex;
        logger.notice("Mirror Mode active: Targeting Mac Main Display (ID: {})",
                      displayAt(mainDisplayIndex));
        return displayAt(mainDisplayIndex);
    }

    // The virtual display is made ready even if the user is viewing Display 1, so extend mode
    // fails as a whole when it cannot be had.
    if (!prepareVirtualDisplay()) {
        reportVirtualDisplayFailure();
        return std::nullopt;
    }
    // A headless host shows the virtual display whatever was selected before.
    if (state_->isHeadless) state_.edit().selectedDisplayIndex = virtualDisplayIndex;

    const DisplayId display = displayAt(state_->selectedDisplayIndex);
    if (state_->selectedDisplayIndex == mainDisplayIndex) {
        logger.notice("Extend Mode: Viewing Display 1 (Mac Screen ID: {})", display);
    } else {
        logger.notice("Extend Mode: Viewing Display 2 (Virtual Secondary ID: {})", display);
    }
    return display;
}

// Relies on prepareForStream having stored the tablet's size and the refresh rate of this run.
// Returns false only when a new display could not be created.
bool PavoMacController::prepareVirtualDisplay() {
    const auto [width, height] = streaming_.lastPixelSize;
    const auto preset = state_->currentPreset;

    // An existing display is resized and keeps its id. Its bounds may lag behind, which is why
    // startOrUpdateStream polls them afterwards.
    if (displayManager_.displayId() != noDisplay) {
        displayManager_.updateVirtualDisplay(width, height, state_->isProMotion);
        logger.notice(
            "Reused existing virtual display (ID: {}) at {}x{} @ {}Hz, maintaining preset {}",
            displayManager_.displayId(), width, height, asPrivate(frameRate()), rawValue(preset));
        return true;
    }

    const auto name =
        state_->connectedDeviceName.empty() ? "Pavoline" : state_->connectedDeviceName;
    const auto display =
        displayManager_.createVirtualDisplay(width, height, name, preset, state_->isProMotion);
    if (display) {
        logger.notice("Virtual display created with ID: {}, preset: {} [isHeadless: {}]", *display,
                      rawValue(preset), state_->isHeadless);
    }
    return display.has_value();
}

// The probe tells a missing or changed system interface from other causes, for which the manager's
// last reason is used. Ending the link here means that the caller has only to stop its run.
void PavoMacController::reportVirtualDisplayFailure() {
    const std::string reason = [&]() -> std::string {
        using enum PavoScreenManager::VirtualDisplayProbe;
        switch (displayManager_.probeVirtualDisplaySupport()) {
            case classesMissing: return "this macOS no longer exposes the virtual display API";
            case settingsSelectorMissing: return "the virtual display API changed its interface";
            default:
                return displayManager_.lastFailureReason().value_or(
                    "unknown virtual display error");
        }
    }();
    logger.error("Virtual display creation failed: {}", asPrivate(reason));
    disconnectWithStatus(
        fmt::format("Extend mode unavailable on this macOS ({}). Switch the Mac app to Mirror mode "
                    "in settings.",
                    reason));
}

/// The main display stands in for a virtual one that does not exist.
DisplayId PavoMacController::displayAt(int index) const {
    const bool isVirtual = index == virtualDisplayIndex && displayManager_.displayId() != noDisplay;
    return isVirtual ? displayManager_.displayId() : platform_.displays.mainDisplay();
}

// Bounds are in points and the budget in pixels, so only the shape of the bounds counts. A
// 1512×982 display on a 2732×2048 panel gives 2732×1774: the width is kept, and 2732 / 1.5397 is
// about 1774. With smooth quality the budget is 1366×1024 and the result 1366×888, as 887 is odd
// and goes up.
Size PavoMacController::streamSizeFor(DisplayId display) const {
    return aspectTrueStreamSize(platform_.displays.bounds(display),
                                streamBudget(streaming_.lastPixelSize, state_->currentQuality));
}

// A display can have an id before it appears in the system's list, so startOrUpdateStream polls
// this and startCapture checks it once more.
bool PavoMacController::isCapturable(DisplayId display) const {
    return std::ranges::count(platform_.displays.all(), display, &DisplayInfo::id) > 0;
}

// The order of the tests matters: headless comes before the mode, and the mode before the selected
// index, because mirroring also selects the main display.
std::string PavoMacController::streamStatus() const {
    const auto& name = state_->connectedDeviceName;
    const auto [width, height] = resolution(state_->currentPreset, streaming_.lastPixelSize);
    if (state_->isHeadless)
        return fmt::format("Headless Main Display on {} ({}×{} pt)", name, width, height);
    if (state_->displayMode == PavoScreenMode::mirror) return "Mirroring Mac Display to " + name;
    if (state_->selectedDisplayIndex == mainDisplayIndex)
        return "Viewing Display 1 (Mac Screen) on " + name;
    return fmt::format("Streaming Display 2 to {} ({}×{} pt • {})", name, width, height,
                       describe(state_->currentPreset).title);
}

}  // namespace pavo
