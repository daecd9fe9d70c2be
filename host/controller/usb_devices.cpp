// Devices that come and go on the USB cable.

#include <algorithm>

#include "host/controller/controller.h"

namespace pavo {

void PavoMacController::usbmuxClientDidAttach(const PavoUsbDevice& device) {
    HostState& state = state_.edit();
    // Removing before adding means that a device announced again replaces its old entry, with its
    // current deviceId, and is not listed twice. Nothing removed means it is new.
    const bool isNew = std::erase_if(state.usbDevices, [&](const auto& listed) {
                           return listed.udid == device.udid;
                       }) == 0;
    state.usbDevices.push_back(device);
    state.userDisconnectedManually = false;
    setStatus("USB device connected: " + device.name);

    // A device that arrives while a link is already up cannot be what carries it. mayCarryLink
    // uses this to ignore its later detachment.
    if (isNew && state.isConnected)
        linking_.lateUsbDeviceIds.insert(std::to_string(device.deviceId));
    linking_.usbAddressTask = awaitUsbAddress();
}

/// The cable's network interface gets its address a moment after the device appears.
Task PavoMacController::awaitUsbAddress() {
    refreshAddresses();
    // Together with the reading above, addresses are read at about 0, 1.5 and 3 seconds.
    for (int reading = 0; reading < 2; ++reading) {
        co_await sleep(main_, 1500ms);
        refreshAddresses();
    }
}

void PavoMacController::usbmuxClientDidDetach(const std::string& deviceId) {
    std::erase_if(state_.edit().usbDevices, [&](const PavoUsbDevice& device) {
        // The id may be either form: "7" matches the device whose deviceId is 7, and a udid
        // matches directly.
        return device.udid == deviceId || std::to_string(device.deviceId) == deviceId;
    });
    refreshAddresses();
    if (mayCarryLink(deviceId)) handleConnectionLoss("USB cable detached");
}

bool PavoMacController::mayCarryLink(const std::string& usbDeviceId) const {
    if (!activeConnection() || state_->transportType != PavoTransportType::usb) return false;
    const auto& dial = dialling_.outboundDial;
    // When the link was dialled to a known device, that alone decides: after dialling "7",
    // detaching "9" does not end the link.
    if (dial && dial->usbDeviceId) return dial->usbDeviceId == usbDeviceId;

    // A link over the cable's network interface does not say whose cable that is.
    return !linking_.lateUsbDeviceIds.contains(usbDeviceId);
}

std::optional<PavoUsbDevice> PavoMacController::attachedPad() const {
    const auto pad = std::ranges::find_if(state_->usbDevices, &PavoUsbDevice::isPad);
    return pad == state_->usbDevices.end() ? std::nullopt : std::optional(*pad);
}

std::optional<PavoUsbDevice> PavoMacController::preferredUsbDevice() const {
    if (state_->usbDevices.empty()) return std::nullopt;
    // The front() argument is evaluated even when a pad is found, so the empty list has to be
    // ruled out first. Without a pad, the device longest in the list is taken.
    return attachedPad().value_or(state_->usbDevices.front());
}

}  // namespace pavo
