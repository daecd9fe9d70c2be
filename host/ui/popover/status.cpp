#include "host/ui/consent_views.h"
#include "host/ui/figures.h"
#include "host/ui/popover/rows.h"
#include "host/ui/popover/sections.h"

namespace pavo::ui {
namespace {

View permissionRow(const Condition& isGranted, const char* title, const char* hint, Action grant) {
    return row(
        8,
        permissionMark(isGranted, 13).width(16),
        column(
            1, text(title, font(12).medium()), text(either(isGranted, "Granted", hint), caption)),
        spacer(),
        button("Grant", smallButton, std::move(grant)).unless(isGranted));
}

View tile(const Text& value, const char* unit) {
    // The padding brings the smaller letters down to the figure's baseline.
    const View unitText = text(unit, font(10).medium().secondary()).padded({.top = 2});
    return row(3, text(value, font(13).semibold()), unitText).centered().equalShare();
}

View statistics(const HostState& state) {
    return row(0,
               tile([&] { return framesPerSecondFigure(state.currentFps); }, "FPS"),
               verticalDivider(22),
               tile([&] { return latencyFigure(state.latencyMs); }, "ms"),
               verticalDivider(22),
               tile([&] { return bitrateFigure(state.bitrateMbps); }, "Mbps"))
        .padded(0, 6)
        .on(wash);
}

}  // namespace

View requestCard(const Host& host) {
    const auto& request = host.state.pendingAuth;
    const Text who = [&] { return request->deviceName + " · " + request->remoteAddress; };
    const View heading =
        row(8,
            symbol(Symbol::shield, 17, Ink::primary),
            column(1, text("Connection Request", font(12).semibold()), text(who, caption)),
            spacer());
    return column(10, heading, requestAnswers(host, smallButton))
        .padded(10)
        .on(requestSurface(8))
        .when([&] { return request.has_value(); });
}

View permissionsSection(const Host& host) {
    const View rows = column(6,
                             permissionRow(&host.state.isScreenCaptureTrusted,
                                           "Screen Recording",
                                           "Stream virtual display",
                                           [&] { host.advise(host.requestScreenCapture()); }),
                             permissionRow(&host.state.isAccessibilityTrusted,
                                           "Accessibility",
                                           "Touch & Apple Pencil",
                                           [&] { host.advise(host.requestAccessibility()); }));
    return column(sectionSpacing, popoverSection("System Permissions", rows), divider())
        .unless([&] { return host.hasAllPermissions(); });
}

View statusBlock(const Host& host) {
    return column(8,
                  paragraph(&host.state.statusMessage, font(12).secondary()),
                  statistics(host.state).when(&host.state.isConnected));
}

}  // namespace pavo::ui
