#include "host/services/display/screen_manager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host/services/display/arrangement.h"
#include "host/services/display/display_modes.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoScreenManager"};

/// Both count from the settings that they repeat.
constexpr auto firstRepeat = 150ms;
constexpr auto secondRepeat = 350ms;

constexpr auto success = "0";

/// Makes a change to the desktop, and gives its result as the log shows it.
std::string resultOf(const std::function<void()>& change) {
    try {
        change();
        return success;
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

std::vector<DisplayId> idsOf(const std::vector<DisplayInfo>& displays) {
    std::vector<DisplayId> ids;
    for (const auto& display : displays) ids.push_back(display.id);
    return ids;
}

}  // namespace

PavoScreenManager::PavoScreenManager(Displays& displays, Scheduler& main)
    : displays_(displays), main_(main) {
    subscription_ = displays.subscribe(
        [this] { main_.post(lifetime_.guard([this] { handleDisplayReconfiguration(); })); });
    topology_ = readTopology();
}

std::optional<DisplayId> PavoScreenManager::createVirtualDisplay(int pixelWidth, int pixelHeight,
                                                                 const std::string& name,
                                                                 DisplayPreset preset,
                                                                 bool proMotion) {
    destroyVirtualDisplay();
    lastFailureReason_.reset();
    tabletPixels_ = {pixelWidth, pixelHeight};
    currentPreset_ = preset;
    isProMotion_ = proMotion;

    try {
        virtualDisplay_ = displays_.createVirtualDisplay(
            name, makeDisplayModes(tabletPixels_, preset, proMotion));
    } catch (const std::runtime_error& error) {
        lastFailureReason_ =
            "macOS rejected the virtual display (CGVirtualDisplay init returned nil)";
        logger.error("Failed to create CGVirtualDisplay: {}", error.what());
        return std::nullopt;
    }
    applySettings(preset, proMotion);
    return displayId();
}

void PavoScreenManager::updateVirtualDisplay(int pixelWidth, int pixelHeight,
                                             std::optional<bool> proMotion) {
    if (!virtualDisplay_) return;
    const Size pixels{pixelWidth, pixelHeight};
    const bool wantsProMotion = proMotion.value_or(isProMotion_);
    if (pixels == tabletPixels_ && wantsProMotion == isProMotion_ && isDisplayOn()) return;

    logger.notice("Updating virtual display to {}x{} @ {}Hz, maintaining preset {}", pixelWidth,
                  pixelHeight, asPrivate(refreshRate(wantsProMotion)), rawValue(currentPreset_));
    tabletPixels_ = pixels;
    applySettings(currentPreset_, wantsProMotion);
}

bool PavoScreenManager::applySettings(DisplayPreset preset, bool proMotion) {
    if (!virtualDisplay_) return true;
    const auto before =
        std::pair(std::exchange(currentPreset_, preset), std::exchange(isProMotion_, proMotion));

    if (!virtualDisplay_->offerModes(makeDisplayModes(tabletPixels_, preset, proMotion))) {
        logger.notice("Warning: applySettings returned false");
    }
    const bool isShown = lockDisplayMode();
    if (!isShown) {
        std::tie(currentPreset_, isProMotion_) = before;
        virtualDisplay_->offerModes(makeDisplayModes(tabletPixels_, currentPreset_, isProMotion_));
    }
    arrangeAtPresentWidth(false);
    settling_ = settle();
    return isShown;
}

void PavoScreenManager::destroyVirtualDisplay() {
    settling_.cancel();
    virtualDisplay_.reset();
}

void PavoScreenManager::arrangeDisplays(int virtualWidth, bool force) {
    const auto all = displays_.all();
    const auto display = std::ranges::find(all, displayId(), &DisplayInfo::id);
    if (display == all.end()) return;

    if (const auto physical = physicalDisplays(all, displayId()); physical.empty()) {
        makeMainDisplay(*display);
    } else {
        extendBeside(anchorDisplay(physical), *display, virtualWidth, force);
    }
}

void PavoScreenManager::setDisplayPosition(PavoScreenPosition position) {
    displayPosition = position;
    arrangeAtPresentWidth(true);
}

bool PavoScreenManager::hasPhysicalDisplay(DisplayId excluded) const {
    return !physicalDisplays(displays_.all(), excluded).empty();
}

PavoScreenManager::VirtualDisplayProbe PavoScreenManager::probeVirtualDisplaySupport() const {
    switch (displays_.virtualDisplaySupport()) {
        case VirtualDisplaySupport::available: return VirtualDisplayProbe::available;
        case VirtualDisplaySupport::outdated: return VirtualDisplayProbe::settingsSelectorMissing;
        case VirtualDisplaySupport::absent: break;
    }
    return VirtualDisplayProbe::classesMissing;
}

bool PavoScreenManager::isTakenOver() const {
    const auto all = displays_.all();
    const auto display = std::ranges::find(all, displayId(), &DisplayInfo::id);
    return display != all.end() && display->kind != DisplayKind::virtualDisplay;
}

bool PavoScreenManager::isDisplayOn() const {
    return !displays_.bounds(displayId()).isEmpty();
}

bool PavoScreenManager::lockDisplayMode() {
    const ModeRequest wanted{resolution(currentPreset_, tabletPixels_),
                             static_cast<double>(refreshRate(isProMotion_))};
    const bool hiDPI = describe(currentPreset_).isHiDPI;

    std::string failure = "the display has no mode of that size";
    for (const auto& mode : rankDisplayModes(virtualDisplay_->modes(), wanted, hiDPI)) {
        const auto result = resultOf([&] { virtualDisplay_->setMode(mode); });
        logger.notice(
            "Display {} locked to mode: {}x{} pt ({}x{} px) @ {}Hz [HiDPI: {}], result: {}",
            displayId(), mode.size.width, mode.size.height, mode.pixelSize.width,
            mode.pixelSize.height, mode.refreshRate, mode.isHiDPI(), result);
        if (result == success) return true;
        failure = result;
    }
    lastFailureReason_ = failure;
    return false;
}

/// That is the preset's width, unless the system has refused the preset.
void PavoScreenManager::arrangeAtPresentWidth(bool force) {
    arrangeDisplays(static_cast<int>(displays_.bounds(displayId()).width), force);
}

void PavoScreenManager::extendBeside(const DisplayInfo& anchor, const DisplayInfo& display,
                                     int width, bool force) {
    const Size size{width, static_cast<int>(display.bounds.height)};
    const Point target = targetOrigin(anchor.bounds, displayPosition, size, displays_.all());
    if (target == rounded(display.bounds.origin()) && !display.isMain && !force) return;

    const auto result = resultOf([&] { virtualDisplay_->extend(anchor.id, target); });
    logger.notice(
        "Guaranteed Extend Mode ({}): Physical {} is Main (0, 0), Virtual {} is Extended ({}, {}): "
        "result {}",
        rawValue(displayPosition), anchor.id, display.id, asPrivate(target.x), asPrivate(target.y),
        result);
}

void PavoScreenManager::makeMainDisplay(const DisplayInfo& display) {
    if (display.isMain) return;
    const auto result = resultOf([&] { virtualDisplay_->becomeMain(); });
    logger.notice(
        "Headless Mode: Tablet Virtual Display {} is set as MAIN DISPLAY at (0, 0): result {}",
        display.id, result);
}

/// Desktops like to answer a new display with a layout of their own; this has the last word.
Task PavoScreenManager::settle() {
    co_await sleep(main_, firstRepeat);
    lockDisplayMode();
    arrangeAtPresentWidth(false);

    co_await sleep(main_, secondRepeat - firstRepeat);
    arrangeAtPresentWidth(false);
}

PavoScreenManager::Topology PavoScreenManager::readTopology() const {
    const auto all = displays_.all();
    const auto main = std::ranges::find_if(all, &DisplayInfo::isMain);
    return {.on = idsOf(all),
            .physical = idsOf(physicalDisplays(all, displayId())),
            .main = main != all.end() ? main->id : noDisplay};
}

void PavoScreenManager::handleDisplayReconfiguration() {
    // A monitor that has been plugged into the output that the display borrowed takes it back, and
    // the next display has to find another.
    if (isTakenOver()) {
        logger.notice("Virtual display terminated by system");
        destroyVirtualDisplay();
    }
    const auto before = std::exchange(topology_, readTopology());
    if (topology_ == before) return;
    if (std::ranges::count(before.on, displayId()) > 0 && !isDisplayOn()) {
        logger.notice("Virtual display terminated by system");
    }

    // No one else will hand over the main display's role, or move us out of a new monitor's way.
    if (topology_.physical != before.physical) {
        arrangeAtPresentWidth(false);
        topology_.main = readTopology().main;
    }
    if (onDisplayConfigurationChanged) onDisplayConfigurationChanged();
}

}  // namespace pavo
