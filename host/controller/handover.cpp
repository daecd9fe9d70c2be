// Moving the link to another transport, at the user's wish or the tablet's.

#include <algorithm>

#include "host/controller/controller.h"
#include "shared/discovery/host_address.h"

namespace pavo {
namespace {

// Moves the link between transports, at the user's choice or the tablet's request. With a live
// link, the Mac sends its own address on the target transport, and handoverWindow gives the tablet
// eight seconds to come in that way. Without one, dialOver dials the tablet instead. USB without a
// network address is the exception: the live link is dropped, with the virtual display kept, and
// the tablet is dialled through the USB bridge.
constexpr auto handoverTimeout = 8s;

}  // namespace

using controller::logger;
using enum PavoTransportType;

void PavoMacController::switchTransport(PavoTransportType target) {
    // Must come first, because the choice between handover and bridge depends on whether the Mac
    // has a USB address now.
    refreshAddresses();
    if (target == state_->transportType) return;
    if (state_->isConnected) {
        switchLiveStream(target);
    } else {
        dialOver(target);
    }
}

void PavoMacController::switchLiveStream(PavoTransportType target) {
    logger.notice("Requesting seamless transport switch from {} to {}…",
                  rawValue(state_->transportType), rawValue(target));

    if (target == usb && !state_->myUsbIP) {
        // Looked up before disconnecting, so that a missing cable leaves the live link untouched.
        const auto device = preferredUsbDevice();
        if (!device) return setStatus("No USB cable detected. Plug in USB-C cable and try again.");
        logger.notice("No USB NCM IP; switching to USB via usbmuxd bridge for {}",
                      asPrivate(device->name));
        disconnect(/*userInitiated=*/false, /*keepVirtualDisplay=*/true);
        return connectViaUsbCable(*device);
    }

    sendHandoverTarget(target, "user_switch");
    setStatus(fmt::format("Switching to {}…", rawValue(target)));
    linking_.handoverTimeoutTask = handoverWindow(/*logsTimeout=*/true);
}

void PavoMacController::dialOver(PavoTransportType target) {
    const auto& devices = state_->discoveredDevices;
    const auto found = std::ranges::find_if(devices, [&](const PavoDiscoveredDevice& device) {
        // A link-local host stands for the cable. For USB the match needs a link-local host; for
        // any other target it needs one that is not.
        return isLinkLocal(device.endpoint.host) == (target == usb);
    });
    const auto peer = std::ranges::find_if(state_->tailscalePeers, &PavoTailscalePeer::isOnline);

    // The status may contain a tablet's name or address, so it is logged as private.
    const auto report = [this](const std::string& status) {
        setStatus(status);
        logger.notice("{}", asPrivate(status));
    };
    // Falls back on the address known from the last link, under the name of the last connected
    // tablet, when discovery has nothing to offer.
    const auto dialLastTablet = [&](const std::optional<std::string>& address,
                                    const char* failure) {
        if (!address) return report(failure);
        report(fmt::format("Switching to {} ({})…", rawValue(target), *address));
        dialHost(*address, servicePort, state_->connectedDeviceName, target);
    };

    switch (target) {
        case usb:
            // A device on the cable goes first, by way of the bridge; a discovered link-local
            // endpoint is second choice.
            if (const auto device = preferredUsbDevice()) return connectViaUsbCable(*device);
            if (found != devices.end()) return connectToDiscoveredDevice(*found, usb);
            return report("No USB device detected. Please connect a USB cable.");
        case wifi:
            if (found != devices.end()) return connectToDiscoveredDevice(*found, wifi);
            return dialLastTablet(state_->connectedTabletWifiIP,
                                  "Unable to switch to Wi-Fi: iPad not detected on Wi-Fi. Ensure "
                                  "both devices are on the same Wi-Fi network.");
        case tailscale:
            if (peer != state_->tailscalePeers.end())
                return dialHost(peer->ip, servicePort, peer->name, tailscale);
            return dialLastTablet(state_->connectedTabletTailscaleIP,
                                  "Unable to switch to Tailscale: iPad Tailscale IP not detected.");
        // There is no address to dial for this one, so the status and the link stay as they are.
        case vpn: return;
    }
}

void PavoMacController::handleTransportChangeRequest(const PavoTransportChange& request) {
    const auto target = fromRawValue<PavoTransportType>(request.transportType);
    // An unknown transport name is dropped before any window is opened or address sent.
    if (!target) return;
    logger.notice("iPad requested transport switch to {}", rawValue(*target));
    refreshAddresses();
    linking_.handoverTimeoutTask = handoverWindow(/*logsTimeout=*/false);

    // An address is enough for the tablet to dial in by itself. Without one, only USB has another
    // way, through the bridge; for other targets nothing is sent.
    if (macAddressForTransport(*target)) return sendHandoverTarget(*target, "mac_handover_target");
    if (const auto device = preferredUsbDevice(); device && target == usb) {
        logger.notice("iPad requested USB without CDC NCM IP; dialing via usbmuxd bridge…");
        disconnect(/*userInitiated=*/false, /*keepVirtualDisplay=*/true);
        connectViaUsbCable(*device);
    }
}

std::optional<std::string> PavoMacController::macAddressForTransport(
    PavoTransportType transport) const {
    switch (transport) {
        case usb: return state_->myUsbIP;
        case tailscale: return state_->myTailscaleIP;
        // Wi-Fi and VPN both get the Wi-Fi address.
        default: return state_->myWifiIP;
    }
}

void PavoMacController::sendHandoverTarget(PavoTransportType transport, std::string reason) {
    // The target host stays empty when the Mac has no address on that transport.
    sendControlMessage(PavoTransportChange{
        .transportType = std::string(rawValue(transport)),
        .targetHost = macAddressForTransport(transport),
        .targetPort = servicePort,
        .reason = std::move(reason),
    });
}

/// While it is open, the listener lets a new connection take the place of the live one.
Task PavoMacController::handoverWindow(bool logsTimeout) {
    // updateHeadlessDisplay reads this flag too, so the virtual display survives a monitor change
    // while the window is open.
    state_.edit().isExpectingHandover = true;
    co_await sleep(main_, handoverTimeout);
    // Reached only after the full wait; nothing in this coroutine closes the window sooner when a
    // connection arrives.
    state_.edit().isExpectingHandover = false;
    if (logsTimeout) logger.notice("Handover window timed out, retaining current transport.");
}

}  // namespace pavo
