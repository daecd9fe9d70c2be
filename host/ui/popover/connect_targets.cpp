#include "host/ui/popover/rows.h"
#include "host/ui/popover/sections.h"
#include "host/ui/qr_card.h"

namespace pavo::ui {
namespace {

constexpr int qrSide = 156;

DeviceRow rowOf(const PavoUsbDevice& device, PavoMacController& controller) {
    return {.icon = device.isPad ? Symbol::tablet : Symbol::phone,
            .name = device.name,
            .isOnline = true,
            .action = "Connect",
            .perform = [&, device] { controller.connectViaUsbCable(device); }};
}

DeviceRow rowOf(const PavoDiscoveredDevice& device, PavoMacController& controller) {
    return {.name = device.name, .isOnline = true, .action = "Connect", .perform = [&, device] {
                controller.connectToDiscoveredDevice(device);
            }};
}

DeviceRow rowOf(const PavoTailscalePeer& peer, PavoMacController& controller) {
    const auto dial = [&, peer] {
        controller.dialHost(
            peer.ip, PavoMacController::servicePort, peer.name, PavoTransportType::tailscale);
    };
    return {.icon = Symbol::globe,
            .name = peer.name,
            .subtitle = peer.ip,
            .isOnline = peer.isOnline,
            .action = "Connect",
            .disabled = !peer.isOnline,
            .perform = dial};
}

template <class Device>
View deviceGroup(const Host& host, const char* title, const std::vector<Device>& devices) {
    const View rows = forEach(2, &devices, [&](const Device& device) {
        return deviceRow(rowOf(device, host.controller));
    });
    return column(sectionSpacing, popoverSection(title, rows), divider()).unless([&] {
        return devices.empty();
    });
}

View addressRow(const Host& host, Symbol icon, const char* label,
                const std::optional<std::string>& address) {
    return copyAddressRow(host.main, icon, label, [&] { return address.value_or(""); }).when([&] {
        return address.has_value();
    });
}

View pairingCode(const Host& host) {
    const View refresh = button("Refresh", plainButton.titled(font(11).medium()), [&] {
        host.controller.renewPairingToken();
    });
    return column(8,
                  qrCard(host.main, qrSide, [&] { return host.controller.pairingPayload(); }),
                  row(4, text("Scan in Pavoline on iPad", caption), spacer(), refresh))
        .padded({.top = 4});
}

View thisMac(const Host& host) {
    const HostState& state = host.state;
    const auto hasAddress = [&] { return state.myWifiIP || state.myTailscaleIP; };
    const View addresses = column(2,
                                  addressRow(host, Symbol::wifi, "Wi-Fi", state.myWifiIP),
                                  addressRow(host, Symbol::globe, "Tailscale", state.myTailscaleIP),
                                  text("No network address found.", caption).unless(hasAddress));

    const ViewState<bool> showQRPairing;
    return popoverSection("This Mac",
                          column(8, addresses, unfolding(showQRPairing, pairingCode(host))),
                          button(either(showQRPairing, "Hide QR", "Show QR"), miniButton, [=] {
                              showQRPairing.set(!showQRPairing());
                          }));
}

}  // namespace

View connectTargets(const Host& host) {
    return column(sectionSpacing,
                  deviceGroup(host, "USB", host.state.usbDevices),
                  deviceGroup(host, "Wi-Fi", host.state.discoveredDevices),
                  deviceGroup(host, "Tailscale", host.state.tailscalePeers),
                  thisMac(host));
}

}  // namespace pavo::ui
