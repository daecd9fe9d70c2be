#include "platform/linux/randr/output_loan.h"

#include <algorithm>
#include <stdexcept>

#include "platform/linux/randr/randr_modes.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"X11Displays"};

RandrLayout layoutWithoutLoan(const RandrState& state) {
    const OutputLoan& loan = *state.loan;
    auto layout = state.layout;

    // A monitor that has been plugged in there is left as the desktop has set it up, but not with
    // our mode, which is about to go.
    const auto* output = state.output(loan.output);
    const auto crtc =
        std::ranges::find(layout.crtcs, output ? output->crtc : XCB_NONE, &RandrCrtc::id);
    if (crtc != layout.crtcs.end()) {
        const auto* shown = state.mode(crtc->mode);
        const bool isOurs = state.kindOf(*output) == DisplayKind::virtualDisplay;
        if (isOurs || (shown && shown->isOurs())) *crtc = {.id = crtc->id};
    }

    const Size monitors = layout.extent().size();
    const bool isAsBefore = monitors == loan.extent.size() || monitors == Size{};
    layout.moveTo(isAsBefore ? loan.extent.origin() : XPixel{});
    layout.screenSize = isAsBefore ? loan.screenSize : monitors;

    // Any other primary output is the user's choice.
    if (layout.primary == loan.output || loan.primary == XCB_NONE) layout.primary = loan.primary;
    return layout;
}

}  // namespace

xcb_randr_output_t borrowOutput(RandrScreen& screen, const std::string& name) {
    const auto& x = screen.x();
    const auto state = RandrState::read(x);
    const auto* output = state.spareOutput();
    if (!output) throw std::runtime_error("the graphics card has no spare output");

    // A loan that could not be returned still knows the layout from before it.
    const auto& layout = state.layout;
    auto loan = state.loan.value_or(OutputLoan{
        .primary = layout.primary, .screenSize = layout.screenSize, .extent = layout.extent()});
    loan.output = output->id;
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), x.atom(OutputLoan::property),
                        XCB_ATOM_INTEGER, 32, sizeof loan / sizeof(std::uint32_t), &loan);
    logger.info("Output {} is the display of {}", output->name, asPrivate(name));
    return output->id;
}

void returnOutput(RandrScreen& screen) {
    const auto& x = screen.x();
    const auto state = RandrState::read(x);
    if (!state.loan) return;
    try {
        screen.apply(state, layoutWithoutLoan(state));
    } catch (const std::runtime_error& error) {
        logger.error("Cannot remove the virtual display: {}", error.what());
        return;
    }
    removeModes(x, RandrState::read(x), state.loan->output, {});
    xcb_delete_property(x.get(), x.root(), x.atom(OutputLoan::property));
}

}  // namespace pavo
