// Dialling a tablet, with one key after another until it takes one.

#include <algorithm>

#include "host/controller/controller.h"
#include "shared/connection/tls_parameters.h"
#include "shared/discovery/host_address.h"
#include "shared/discovery/network_info.h"

namespace pavo {

using controller::logger;
using controller::OutboundDial;

// Turns the choice of a tablet into a connection attempt, over the cable or over the network. Each
// route ends in beginDial with a factory that builds a connection for whichever key it is given.
// beginDial gets the candidate keys from the ledger, and dialNextCandidate builds a connection
// with the next one, keeps the dial in dialling_.outboundDial and hands the connection to
// setupConnection. If the link then fails in TLS before authentication, redialNextCandidate takes
// up the stored dial with another key.
void PavoMacController::connectToDiscoveredDevice(PavoDiscoveredDevice device,
                                                  std::optional<PavoTransportType> preferred) {
    // No preference counts as USB here but as Wi-Fi further down, so the cable is tried first and
    // Wi-Fi is the fallback. An explicit USB choice without a usable cable address goes on to the
    // discovered endpoint, still as USB.
    const bool mayUseCable = preferred.value_or(PavoTransportType::usb) == PavoTransportType::usb;
    if (mayUseCable && state_->myUsbIP && attachedPad()) {
        if (const auto address = usbNetworkAddressOf(device)) {
            return dialHost(*address, device.port(), device.name, PavoTransportType::usb,
                            device.deviceId());
        }
    }

    const auto transport = preferred.value_or(PavoTransportType::wifi);
    setStatus(fmt::format("Connecting to {} via {}…", device.name, rawValue(transport)));
    state_.edit().connectedEndpoint = device.endpoint.text();

    // What counts as USB is trusted without a token, so it must not go by air.
    const auto interfaces = transport == PavoTransportType::usb ? Network::Interfaces::wiredOnly
                                                                : Network::Interfaces::any;
    // The factory outlives this call, because the stored dial runs it again for later keys. So it
    // holds the endpoint by value, while the network is held by reference and must outlast the
    // dial.
    beginDial(device.name, device.deviceId(),
              [&network = platform_.network, endpoint = device.endpoint, transport,
               interfaces](const PavoTLSCredential& credential) {
                  // One credential goes in, so front() gives the parameters of that key and a
                  // refusal concerns no other.
                  const auto key = PavoTLS::makeParameters({credential}).front();
                  return std::make_shared<PavoConnection>(network.dial(endpoint, key, interfaces),
                                                          transport);
              });
}

void PavoMacController::connectViaUsbCable(PavoUsbDevice device) {
    // The daemon numbers a device anew each time it is plugged in.
    const auto listed = std::ranges::find(state_->usbDevices, device.udid, &PavoUsbDevice::udid);
    if (listed != state_->usbDevices.end()) device = *listed;

    // Cleared before the bridge is started, so it is cleared even if the bridge gives no port and
    // beginDial is not reached.
    state_.edit().userDisconnectedManually = false;
    const auto localPort = usbBridge_.start(device.deviceId, servicePort);
    if (!localPort) return setStatus("Failed to establish USB connection");

    // The bridge listens on this machine, hence the loopback host. No device id is passed, so the
    // ledger picks the candidate keys without one.
    dialHost("127.0.0.1", *localPort, device.name, PavoTransportType::usb);
    if (dialling_.outboundDial)
        dialling_.outboundDial->usbDeviceId = std::to_string(device.deviceId);
}

void PavoMacController::dialHost(std::string host, std::uint16_t port, std::string name,
                                 PavoTransportType transport, std::optional<std::string> deviceId) {
    setStatus(fmt::format("Connecting to {} ({}:{})…", name, host, port));
    state_.edit().connectedEndpoint = fmt::format("{}:{}", host, port);
    beginDial(std::move(name), deviceId,
              [&network = platform_.network, host = std::move(host), port,
               transport](const PavoTLSCredential& credential) {
                  return std::make_shared<PavoConnection>(network, host, port, transport,
                                                          credential);
              });
}

std::optional<std::string> PavoMacController::usbNetworkAddressOf(
    const PavoDiscoveredDevice& device) const {
    const auto address = device.usbIP();
    // The address must be of a local kind and also reachable over a USB interface of this Mac.
    // Otherwise the caller falls back to the discovered endpoint.
    const bool isOnCable = address && isLoopbackOrLinkLocal(*address) &&
                           canDialOverUsbLinkLocal(platform_.networkInterfaces, *address);
    if (!isOnCable) return std::nullopt;
    // Only the host has been judged. With what surrounds it, the text could pass for a name.
    return normalizedHost(*address).host;
}

void PavoMacController::beginDial(std::string name, const std::optional<std::string>& deviceId,
                                  OutboundDial::Make make) {
    state_.edit().userDisconnectedManually = false;
    // A null ledger has already put its reason in the status, so nothing is added here.
    const auto* ledger = loadCredentialLedger();
    if (ledger == nullptr) return;

    PavoDialPlan plan(ledger->dialCredentials(deviceId, main_.wallTime()));
    // Checked before dialling to tell two failures apart: no key left to offer asks for a new
    // scan, while a connection that could not be built gets its own message.
    if (!plan.nextCandidate()) {
        setStatus("Pairing expired. Scan the Mac QR code on the iPad again.");
    } else if (!dialNextCandidate({std::move(plan), std::move(name), std::move(make)})) {
        setStatus("Could not create secure connection");
    }
}

bool PavoMacController::dialNextCandidate(OutboundDial dial) {
    const auto credential = dial.plan.nextCandidate();
    if (!credential) return false;

    Connection connection;
    try {
        connection = dial.make(*credential);
    } catch (const std::runtime_error& error) {
        logger.error("Could not create secure connection: {}", error.what());
        return false;
    }
    // Marked only once the connection exists, and before the dial is stored, so that a redial
    // finds the key already used. If make throws, the stored dial stays as it was.
    dial.plan.markAttempted(credential->identity);
    dialling_.outboundDial = std::move(dial);
    // The name is read from the stored dial because the parameter has just been moved from.
    setupConnection(connection, dialling_.outboundDial->deviceName);
    return true;
}

// True means a new attempt has taken over; false leaves the error to the caller. With two keys,
// the first dial marks the first, a TLS failure brings the second, and a further failure finds no
// candidate and gives false.
bool PavoMacController::redialNextCandidate(const LinkError& error) {
    const auto& dial = dialling_.outboundDial;
    if (!dial || isAuthenticated() || !isTLSFailure(error) || !dial->plan.nextCandidate())
        return false;
    logger.notice("Pairing secret rejected by peer; redialing with the next candidate");
    // Passes a copy, which carries the marked keys, the factory and the USB device id over to the
    // next attempt.
    return dialNextCandidate(*dial);
}

}  // namespace pavo
