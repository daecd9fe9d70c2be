#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "host/services/usb/usb_pipe.h"
#include "host/services/usb/usbmux_client.h"
#include "platform/guarded.h"
#include "platform/lifetime.h"
#include "platform/serial_queue.h"
#include "platform/stream_sockets.h"

namespace pavo {

/// Makes a port of a device on the USB cable reachable as a port on 127.0.0.1, so that an ordinary
/// connection can be dialled to it. Lives and calls back on the main thread, which it never keeps
/// waiting and which the bytes never touch.
class PavoUsbBridge {
public:
    PavoUsbBridge(StreamSockets& sockets, const PavoUsbmuxClient& usbmux, Scheduler& main)
        : sockets_(sockets), usbmux_(usbmux), main_(main) {}
    ~PavoUsbBridge() { stop(); }

    /// Gets a text for the user each time a client cannot be carried to the device. The call is on
    /// its way before that client's connection is closed.
    std::function<void(const std::string& message)> onBridgeFailed;

    /// Stops first. Gives the local port, or nothing when there is none to be had.
    std::optional<std::uint16_t> start(std::int64_t deviceId, std::uint16_t devicePort);

    /// Closes the port and every connection through it.
    void stop();

private:
    void acceptLoop(LoopbackListener& listener, std::int64_t deviceId, std::uint16_t devicePort,
                    const std::stop_token& stop);
    void addPipe(std::unique_ptr<StreamSocket> client, std::unique_ptr<StreamSocket> tunnel,
                 const std::stop_token& stop);
    void removeFinishedPipes();
    void reportFailure();

    StreamSockets& sockets_;
    const PavoUsbmuxClient& usbmux_;
    Scheduler& main_;
    std::shared_ptr<LoopbackListener> listener_;
    std::stop_source accepting_;
    Guarded<std::list<PavoUsbPipe>> activePipes_;
    Lifetime lifetime_;
    SerialQueue queue_{"app.pavoline.usbbridge"};
};

}  // namespace pavo
