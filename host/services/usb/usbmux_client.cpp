#include "host/services/usb/usbmux_client.h"

#include <algorithm>
#include <utility>

#include "shared/discovery/discovered_device.h"

namespace pavo {
namespace {

constexpr Duration delayWithoutDaemon = 2s;
constexpr Duration delayAfterSession = 1s;
constexpr Duration connectTimeLimit = 5s;

bool isTablet(const UsbmuxProperties& properties) {
    constexpr std::int64_t tabletProductId = 4779;
    return properties.productId == tabletProductId ||
           properties.serialNumber.starts_with("00008112") || properties.deviceClass == "iPad";
}

}  // namespace

PavoUsbmuxClient::PavoUsbmuxClient(StreamSockets& sockets, Scheduler& main,
                                   std::filesystem::path socketPath)
    : sockets_(sockets), main_(main), socketPath_(std::move(socketPath)) {}

PavoUsbmuxClient::~PavoUsbmuxClient() {
    stopMonitoring();
}

void PavoUsbmuxClient::startMonitoring() {
    if (monitoring_.stop_possible()) return;
    monitoring_ = std::stop_source();
    queueSession();
}

void PavoUsbmuxClient::stopMonitoring() {
    std::exchange(monitoring_, std::stop_source(std::nostopstate)).request_stop();
    retry_.reset();
}

std::unique_ptr<StreamSocket> PavoUsbmuxClient::connect(std::int64_t deviceId, std::uint16_t port,
                                                        const std::stop_token& stop) const {
    auto daemon = sockets_.connectToUnixSocket(socketPath_);
    if (!daemon) return nullptr;
    const std::stop_callback interruption(stop, [&socket = *daemon] { socket.shutDown(); });

    daemon->setTimeLimit(connectTimeLimit);
    if (!sendUsbmuxConnect(*daemon, deviceId, port)) return nullptr;
    const auto reply = readUsbmuxMessage(*daemon);
    if (!reply || reply->number != 0) return nullptr;
    daemon->setTimeLimit(std::nullopt);
    return daemon;
}

void PavoUsbmuxClient::queueSession(bool rechecksKept) {
    queue_.post([this, stop = monitoring_.get_token(), rechecksKept] {
        if (rechecksKept) recheckKeptDevices(stop);
        const auto end = runSession(stop);
        postUnlessStopped(stop, [this, end] { sessionDidEnd(end); });
    });
}

void PavoUsbmuxClient::recheckKeptDevices(const std::stop_token& stop) {
    // The daemon tells a new listener of the devices that it has, but not of those that left while
    // nobody listened.
    if (auto devices = listDevices(stop)) {
        postUnlessStopped(stop, [this, devices] { detachUnlisted(devices); });
    }
}

PavoUsbmuxClient::SessionEnd PavoUsbmuxClient::runSession(const std::stop_token& stop) {
    {
        const auto daemon = sockets_.connectToUnixSocket(socketPath_);
        if (!daemon) return {delayWithoutDaemon};
        const std::stop_callback interruption(stop, [&] { daemon->shutDown(); });
        if (sendUsbmuxListen(*daemon)) {
            while (const auto message = readUsbmuxMessage(*daemon)) handleMessage(*message, stop);
        }
    }
    // A frame that we could not read ends the session too, while the daemon runs on.
    return {delayAfterSession, listDevices(stop)};
}

std::optional<PavoUsbmuxClient::Listing> PavoUsbmuxClient::listDevices(
    const std::stop_token& stop) const {
    const auto daemon = stop.stop_requested() ? nullptr : sockets_.connectToUnixSocket(socketPath_);
    if (!daemon) return std::nullopt;
    const std::stop_callback interruption(stop, [&] { daemon->shutDown(); });

    daemon->setTimeLimit(connectTimeLimit);
    if (!sendUsbmuxListDevices(*daemon)) return std::nullopt;
    const auto reply = readUsbmuxMessage(*daemon);
    return reply ? reply->deviceList : std::nullopt;
}

void PavoUsbmuxClient::handleMessage(const UsbmuxMessage& message, const std::stop_token& stop) {
    if (!message.deviceId) return;
    if (message.type == "Detached") {
        postUnlessStopped(stop, [this, id = *message.deviceId] { reportDetached(id); });
    } else if (message.type == "Attached" && message.properties) {
        const auto device = identify(*message.deviceId, *message.properties, stop);
        if (device) postUnlessStopped(stop, [this, device] { reportAttached(*device); });
    }
}

std::optional<PavoUsbDevice> PavoUsbmuxClient::identify(std::int64_t deviceId,
                                                        const UsbmuxProperties& properties,
                                                        const std::stop_token& stop) const {
    const bool isPad = isTablet(properties);
    if (!isPad && !connect(deviceId, PavoDiscoveredDevice::defaultPort, stop)) return std::nullopt;
    return PavoUsbDevice{.deviceId = deviceId,
                         .udid = properties.serialNumber,
                         .name = isPad ? "iPad Pro (Kabel USB)" : "iPhone (Kabel USB)",
                         .isPad = isPad};
}

void PavoUsbmuxClient::postUnlessStopped(const std::stop_token& stop, Scheduler::Work work) {
    // Destruction stops too, so this also keeps the work from a client that is gone.
    main_.post([stop, work = std::move(work)] {
        if (!stop.stop_requested()) work();
    });
}

void PavoUsbmuxClient::reportAttached(const PavoUsbDevice& device) {
    // Each session begins with the devices that are there already.
    const auto known = attached_.find(device.deviceId);
    if (known != attached_.end() && known->second == device.udid) return;
    attached_[device.deviceId] = device.udid;
    if (delegate != nullptr) delegate->usbmuxClientDidAttach(device);
}

void PavoUsbmuxClient::reportDetached(std::int64_t deviceId) {
    attached_.erase(deviceId);
    if (delegate != nullptr) delegate->usbmuxClientDidDetach(std::to_string(deviceId));
}

void PavoUsbmuxClient::sessionDidEnd(const SessionEnd& end) {
    // The next daemon numbers its devices afresh, and never mentions those that left meanwhile;
    // nor does this one, for the time between two sessions.
    detachUnlisted(end.devices);
    const bool hasKept = !attached_.empty();
    retry_ = main_.after(end.retryDelay, [this, hasKept] { queueSession(hasKept); });
}

void PavoUsbmuxClient::detachUnlisted(const std::optional<Listing>& devices) {
    const auto isListed = [&](const auto& device) {
        return devices && std::ranges::count(*devices, device) > 0;
    };
    for (const auto& device : Listing(attached_)) {
        if (!isListed(device)) reportDetached(device.first);
    }
}

}  // namespace pavo
