#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "host/services/usb/usb_device.h"
#include "host/services/usb/usbmux_message.h"
#include "platform/serial_queue.h"
#include "platform/stream_sockets.h"

namespace pavo {

/// Called on the main thread, in the order of the daemon's messages.
class PavoUsbmuxDelegate {
public:
    virtual ~PavoUsbmuxDelegate() = default;
    virtual void usbmuxClientDidAttach(const PavoUsbDevice& device) = 0;

    /// `deviceId` is in decimal, and may be that of a device which was never reported.
    virtual void usbmuxClientDidDetach(const std::string& deviceId) = 0;
};

/// Speaks to usbmuxd, the daemon that announces devices on the USB cable and carries TCP
/// connections to them. Belongs to the main thread, except for `connect`.
class PavoUsbmuxClient {
public:
    static constexpr auto defaultSocketPath = "/var/run/usbmuxd";

    PavoUsbmuxClient(StreamSockets& sockets, Scheduler& main,
                     std::filesystem::path socketPath = defaultSocketPath);
    ~PavoUsbmuxClient();

    PavoUsbmuxDelegate* delegate = nullptr;

    /// Reports tablets, and other devices on which the app answers, as they come and go. Keeps
    /// trying while the daemon is away; the devices of a daemon that is lost count as detached.
    /// When only the daemon's messages go wrong, the devices that it still lists stay attached.
    void startMonitoring();
    void stopMonitoring();

    /// Opens a tunnel to a TCP port of the device, or gives null. Blocks until the daemon answers,
    /// a few seconds pass or `stop` is requested. From any thread.
    std::unique_ptr<StreamSocket> connect(std::int64_t deviceId, std::uint16_t port,
                                          const std::stop_token& stop = {}) const;

private:
    using Listing = std::map<std::int64_t, std::string>;

    struct SessionEnd {
        Duration retryDelay;
        /// The devices that the daemon has as the session ends; nothing when it is gone.
        std::optional<Listing> devices;
    };

    /// `rechecksKept`: the devices of the previous session are still taken as attached.
    void queueSession(bool rechecksKept = false);
    void recheckKeptDevices(const std::stop_token& stop);

    /// Follows the daemon for as long as it is there.
    SessionEnd runSession(const std::stop_token& stop);
    std::optional<Listing> listDevices(const std::stop_token& stop) const;
    void handleMessage(const UsbmuxMessage& message, const std::stop_token& stop);
    std::optional<PavoUsbDevice> identify(std::int64_t deviceId, const UsbmuxProperties& properties,
                                          const std::stop_token& stop) const;
    void postUnlessStopped(const std::stop_token& stop, Scheduler::Work work);

    void reportAttached(const PavoUsbDevice& device);
    void reportDetached(std::int64_t deviceId);
    void sessionDidEnd(const SessionEnd& end);
    /// All of them when there is no listing.
    void detachUnlisted(const std::optional<Listing>& devices);

    StreamSockets& sockets_;
    Scheduler& main_;
    const std::filesystem::path socketPath_;
    std::stop_source monitoring_{std::nostopstate};
    /// The serial number of each device that has been reported, by its id.
    Listing attached_;
    Handle retry_;
    SerialQueue queue_{"app.pavoline.usbmux"};
};

}  // namespace pavo
