/*
 * Listens on a loopback port and joins each client to a tunnel of its own to the device. `start`
 * puts the accept loop on the queue, the loop adds a pipe for each pair, and finished pipes are
 * removed from the main thread. A stop token tells the loop that its run is over.
 */
#include "host/services/usb/usb_bridge.h"

#include <utility>

namespace pavo {

std::optional<std::uint16_t> PavoUsbBridge::start(std::int64_t deviceId, std::uint16_t devicePort) {
    stop();
    listener_ = sockets_.listenOnLoopback();
    if (!listener_) return std::nullopt;

    // A stop source cannot be used again once stopped, so each run gets its own.
    accepting_ = std::stop_source();
    // The captured `listener` keeps the socket object alive for the loop after `stop` lets go of
    // it.
    queue_.post([=, this, listener = listener_, stop = accepting_.get_token()] {
        acceptLoop(*listener, deviceId, devicePort, stop);
    });
    return listener_->port();
}

void PavoUsbBridge::stop() {
    // Must come before the list is emptied, since `addPipe` relies on seeing it.
    accepting_.request_stop();
    if (const auto listener = std::exchange(listener_, nullptr)) listener->shutDown();
    activePipes_.exchange({});
}

void PavoUsbBridge::acceptLoop(LoopbackListener& listener, std::int64_t deviceId,
                               std::uint16_t devicePort, const std::stop_token& stop) {
    while (auto client = listener.accept()) {
        if (auto tunnel = usbmux_.connect(deviceId, devicePort, stop)) {
            // A connection that fails because of `stop` is not reported to the user.
            addPipe(std::move(client), std::move(tunnel), stop);
        } else if (!stop.stop_requested()) {
            reportFailure();
        }
    }
}

void PavoUsbBridge::addPipe(std::unique_ptr<StreamSocket> client,
                            std::unique_ptr<StreamSocket> tunnel, const std::stop_token& stop) {
    // Checked under the lock, or a pipe could slip in just after `stop` has emptied the list.
    const auto pipes = activePipes_.lock();
    if (stop.stop_requested()) return;
    // Posted, because the pipe is still in use while it calls this.
    pipes->emplace_back(std::move(client), std::move(tunnel),
                        [this] { main_.post(lifetime_.guard([this] { removeFinishedPipes(); })); });
}

void PavoUsbBridge::removeFinishedPipes() {
    activePipes_.lock()->remove_if([](const PavoUsbPipe& pipe) { return pipe.isFinished(); });
}

void PavoUsbBridge::reportFailure() {
    main_.post(lifetime_.guard([this] {
        if (!onBridgeFailed) return;
        onBridgeFailed(
            "Open the Pavoline app on your iPad (screen awake), then try connecting again.");
    }));
}

}  // namespace pavo
