#include "host/ui/popover/rows.h"
#include "host/ui/popover/sections.h"
#include "platform/text.h"

namespace pavo::ui {
namespace {

constexpr TextStyle blockTitle = caption.medium();
constexpr auto resetBannerFor = 3500ms;

void dialTypedAddress(const Host& host) {
    const PavoMacSettings settings = host.settings();
    const auto port = parseInteger<int>(settings.vpnPort());
    if (!port || !std::in_range<std::uint16_t>(*port)) return;
    host.controller.dialHost(
        std::string(trimmed(settings.vpnHost())), *port, "iPad (VPN)", PavoTransportType::vpn);
}

View connectByAddress(const Host& host) {
    const auto address = [&] { return host.settings().vpnHost(); };
    const auto store = [&](const std::string& typed) { host.settings().setVpnHost(typed); };
    const View connect = button("Connect", smallButton, [&] {
                             dialTypedAddress(host);
                         }).enabled([=] { return !trimmed(address()).empty(); });
    return column(6,
                  text("Connect by IP", blockTitle),
                  row(6, textField("IP address", address, store), connect));
}

View switches(PavoMacController& controller, const HostState& state) {
    return column(
        7,
        toggleSwitch(
            "Launch at Login", &state.launchAtLogin, [&] { controller.toggleLaunchAtLogin(); }),
        toggleSwitch("Auto-Connect to Tablet",
                     &state.autoConnectEnabled,
                     [&] { controller.toggleAutoConnect(); }),
        toggleSwitch("Auto-Trust USB Connections",
                     &state.autoTrustUSB,
                     [&] { controller.setAutoTrustUSB(!state.autoTrustUSB); }),
        toggleSwitch(
            "Keep Display Active (Headless)",
            &state.keepHeadlessDisplayActive,
            [&] { controller.setKeepHeadlessDisplayActive(!state.keepHeadlessDisplayActive); }),
        toggleSwitch("Auto-Approve Headless USB", &state.autoApproveHeadless, [&] {
            controller.toggleAutoApproveHeadless();
        }));
}

/// The id of the one device whose removal waits to be confirmed.
using RemovalInQuestion = ViewState<std::optional<std::string>>;

View pairedRow(const Host& host, const PairedDevice& device, const RemovalInQuestion& inQuestion) {
    const auto isInQuestion = [inQuestion, id = device.id] { return inQuestion() == id; };
    const auto ask = [inQuestion, id = device.id] { inQuestion.set(id); };
    const auto cancel = [inQuestion] { inQuestion.set({}); };
    const auto remove = [&host, cancel, id = device.id] {
        cancel();
        host.controller.removePairedDevice(id);
    };
    return row(8,
               symbol(Symbol::tablet, 12),
               text(device.name, font(12)).equalShare(),
               button("Remove", smallButton, ask).unless(isInQuestion),
               button("Cancel", smallButton, cancel).when(isInQuestion),
               button("Remove", smallButton.destructive(), remove).when(isInQuestion));
}

View pairedDevices(const Host& host) {
    const auto& devices = host.state.pairedDevices;
    const auto hasNone = [&] { return devices.empty(); };
    const View rows =
        forEach(6, &devices, [&host, inQuestion = RemovalInQuestion()](const auto& device) {
            return pairedRow(host, device, inQuestion);
        });
    return column(6,
                  text("Paired iPads", blockTitle),
                  text("No paired iPads yet.", caption).when(hasNone),
                  rows.unless(hasNone))
        .onAppear([&] { host.controller.reloadPairedDevices(); });
}

View resetArea(const Host& host) {
    const ViewState<bool> isConfirmingReset;
    const Confirmation resetDone(host.main, resetBannerFor);
    const auto reset = [=, &host] {
        isConfirmingReset.set(false);
        if (host.controller.factoryReset()) resetDone.show();
    };

    const View offer =
        row(4,
            text("Factory Reset", font(12)),
            spacer(),
            button("Reset…", smallButton.destructive(), [=] { isConfirmingReset.set(true); }));
    const View question =
        column(8,
               paragraph("Remove all paired iPads and restore default settings?", caption),
               row(4,
                   button("Cancel", smallButton, [=] { isConfirmingReset.set(false); }),
                   spacer(),
                   button("Confirm Reset", smallButton.destructive(), reset)));
    const View banner = row(
        6, symbol(Symbol::checkmark, 10), text("Factory defaults restored.", blockTitle), spacer());
    return column(0,
                  offer.unless(isConfirmingReset).unless(resetDone),
                  scrolledToWhen(isConfirmingReset, column(0, question.when(isConfirmingReset))),
                  banner.height(smallButton.height).when(resetDone));
}

}  // namespace

View preferences(const Host& host) {
    const View content = column(12,
                                connectByAddress(host).unless(&host.state.isConnected),
                                switches(host.controller, host.state),
                                divider(),
                                pairedDevices(host),
                                divider(),
                                resetArea(host));
    return disclosure("Preferences & Advanced", sectionTitle, content.padded({.top = 8}));
}

}  // namespace pavo::ui
