#include "host/ui/popover/rows.h"
#include "host/ui/popover/sections.h"

namespace pavo::ui {
namespace {

View headlessNotice() {
    const View words =
        column(1,
               text("Headless Main Display", font(12).medium()),
               paragraph("No physical monitor detected — iPad acts as primary screen.",
                         font(10).secondary()));
    return row(8, symbol(Symbol::computer, 14), words.equalShare()).padded(8, 6).on(wash);
}

View modePicker(const Host& host) {
    using enum PavoScreenMode;
    return segmentedPicker(
        "Display Mode",
        choices<PavoScreenMode>({{extend, "Extend"}, {mirror, "Mirror"}},
                                &host.state.displayMode,
                                [&](auto mode) { host.controller.setDisplayMode(mode); }));
}

View edgePicker(const Host& host) {
    using enum PavoScreenPosition;
    return segmentedPicker(
        "iPad Edge",
        choices<PavoScreenPosition>(
            {{left, "Left"}, {right, "Right"}, {bottom, "Below"}},
            &host.state.displayPosition,
            [&](auto position) { host.controller.setDisplayPosition(position); }));
}

View targetPicker(const Host& host) {
    return segmentedPicker(
        "Target Display",
        choices<int>({{mainDisplayIndex, "Mac Screen"}, {virtualDisplayIndex, "iPad Extended"}},
                     &host.state.selectedDisplayIndex,
                     [&](int index) { host.controller.switchTargetDisplay(index); }));
}

}  // namespace

View displaySection(const Host& host) {
    const HostState& state = host.state;
    const auto isExtended = [&] { return state.displayMode == PavoScreenMode::extend; };
    const View extension = column(8, edgePicker(host), targetPicker(host).when(&state.isConnected));
    return popoverSection(
        "Display",
        column(8,
               headlessNotice().when(&state.isHeadless),
               column(8, modePicker(host), extension.when(isExtended)).unless(&state.isHeadless)));
}

}  // namespace pavo::ui
