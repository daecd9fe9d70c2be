#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/guarded.h"
#include "platform/linux/file_descriptor.h"
#include "platform/stream_sockets.h"

namespace pavo::test {

/// Null when nothing listens on that port of 127.0.0.1.
std::unique_ptr<StreamSocket> connectToLoopback(std::uint16_t port);

/// Stops short only at the end of the stream.
std::string readUpTo(StreamSocket& socket, std::size_t count);

/// A small usbmuxd on a real socket. It shares no code with the client's side of the protocol.
/// Destroying it ends every connection, as the death of the real one does.
class UsbmuxDaemon {
public:
    struct Device {
        std::int64_t id = 1;
        std::string serialNumber = "00008112-000A1B2C3D4E5F60";
        std::int64_t productId = 4779;

        /// For each port that is open on the device, the port of 127.0.0.1 that stands in for it.
        std::map<std::uint16_t, std::uint16_t> ports;

        /// Requests for a tunnel get no answer at all.
        bool isUnresponsive = false;
    };

    explicit UsbmuxDaemon(std::filesystem::path socketPath);
    ~UsbmuxDaemon();

    /// Told to those who listen now, and to those who start later.
    void attach(const Device& device);

    /// Also cuts the device's tunnels. Without `isAnnounced`, those who listen are not told, as
    /// when the message is lost.
    void detach(std::int64_t deviceId, bool isAnnounced = true);

    /// Sends these very bytes to those who listen now.
    void broadcast(const std::string& bytes);

    /// Every frame received so far, header included.
    std::vector<std::string> requests() const { return state_.lock()->requests; }
    std::size_t listenerCount() const { return state_.lock()->listeners.size(); }

    /// `entries` are the keys and values of a dictionary, in XML.
    static std::string propertyList(const std::string& entries);
    static std::string frame(const std::string& payload);

private:
    using Socket = std::shared_ptr<StreamSocket>;
    struct State {
        std::map<std::int64_t, Device> devices;
        std::list<Socket> listeners;
        std::multimap<std::int64_t, std::weak_ptr<StreamSocket>> tunnels;
        std::vector<std::string> requests;
    };

    void acceptClients();
    void serve(const Socket& client);
    void serveListener(const Socket& client);
    void serveList(const Socket& client);
    void serveTunnel(const Socket& client, std::int64_t deviceId, std::uint16_t port);

    std::filesystem::path socketPath_;
    FileDescriptor server_;
    Guarded<State> state_;
    std::jthread acceptor_;
};

}  // namespace pavo::test
