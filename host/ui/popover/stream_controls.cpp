#include <fmt/format.h>

#include "host/ui/popover/rows.h"
#include "host/ui/popover/sections.h"

namespace pavo::ui {
namespace {

View routeSection(const Host& host) {
    using enum PavoTransportType;
    const auto transports = choices<PavoTransportType>(
        {{usb, "USB"}, {wifi, "Wi-Fi"}, {tailscale, "Tailscale"}},
        &host.state.transportType,
        [&](auto transport) { host.controller.switchTransport(transport); });
    return popoverSection("Route", segmentedPicker("Transport", transports));
}

std::string presetLabel(DisplayPreset preset, Size tabletPixels) {
    const auto [width, height] = resolution(preset, tabletPixels);
    return fmt::format("{} ({}×{})", describe(preset).title, width, height);
}

View resolutionSection(const Host& host) {
    Options<DisplayPreset> labels;
    for (const auto preset : allCases<DisplayPreset>()) {
        labels.emplace_back(
            preset, [&, preset] { return presetLabel(preset, host.controller.tabletPixelSize()); });
    }
    const auto presets = choices(labels, &host.state.currentPreset, [&](auto preset) {
        host.controller.setDisplayPreset(preset);
    });
    return popoverSection("Resolution",
                          column(8,
                                 menuPicker("Preset", presets),
                                 toggleSwitch("ProMotion 120 Hz", &host.state.isProMotion, [&] {
                                     host.controller.toggleProMotion();
                                 })));
}

View qualitySection(const Host& host) {
    Options<StreamQuality> titles;
    for (const auto quality : allCases<StreamQuality>()) {
        titles.emplace_back(quality, describe(quality).title);
    }
    const auto qualities = choices(titles, &host.state.currentQuality, [&](auto quality) {
        host.controller.setStreamQuality(quality);
    });
    return popoverSection(
        "Image Quality",
        column(8,
               segmentedPicker("Quality", qualities),
               paragraph([&] { return describe(host.state.currentQuality).subtitle; }, caption)));
}

}  // namespace

View streamControls(const Host& host) {
    const auto hasVirtualDisplay = [&state = host.state] {
        return state.displayMode == PavoScreenMode::extend || state.isHeadless;
    };
    return column(
        sectionSpacing,
        routeSection(host),
        column(sectionSpacing, divider(), resolutionSection(host)).when(hasVirtualDisplay),
        divider(),
        qualitySection(host),
        wideButton("Disconnect", regularButton.titled(font(12).medium()).destructive(), [&] {
            host.controller.disconnect(/*userInitiated=*/true);
        }));
}

}  // namespace pavo::ui
