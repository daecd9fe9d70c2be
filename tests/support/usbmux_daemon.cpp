/*
 * Serves a small usbmux protocol on a Unix-domain socket, with loopback ports standing in for
 * those of devices. One thread accepts connections and gives each its own thread, which reads one
 * framed request, records it, then answers it, stays as a listener or relays bytes. Calls such as
 * attaching a device meet those threads in one locked state. Teardown shuts sockets down to wake
 * blocked threads, then joins them.
 */
#include "tests/support/usbmux_daemon.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "platform/linux/stream_sockets/linux_stream_sockets.h"

namespace pavo::test {
namespace {

constexpr std::size_t headerSize = 16;
enum Result { ok = 0, badDevice = 2, refused = 3 };

std::string text(const std::string& key, const std::string& value) {
    return fmt::format("<key>{}</key><string>{}</string>", key, value);
}

std::string integer(const std::string& key, std::int64_t value) {
    return fmt::format("<key>{}</key><integer>{}</integer>", key, value);
}

std::string message(const std::string& type, const std::string& entries) {
    return UsbmuxDaemon::frame(UsbmuxDaemon::propertyList(text("MessageType", type) + entries));
}

std::string attachedEntries(const UsbmuxDaemon::Device& device) {
    return text("MessageType", "Attached") + integer("DeviceID", device.id) +
           "<key>Properties</key><dict>" + text("SerialNumber", device.serialNumber) +
           integer("ProductID", device.productId) + "</dict>";
}

std::string attachedMessage(const UsbmuxDaemon::Device& device) {
    return UsbmuxDaemon::frame(UsbmuxDaemon::propertyList(attachedEntries(device)));
}

void reply(StreamSocket& client, Result result) {
    client.write(asBytes(message("Result", integer("Number", result))));
}

// Takes the first integer after the key, so the request has to hold both. The conversion stops at
// the bracket of the closing tag.
std::int64_t integerIn(const std::string& request, const std::string& key) {
    const std::string tag = "<integer>";
    return std::stoll(request.substr(request.find(tag, request.find(key + "</key>")) + tag.size()));
}

void relay(StreamSocket& source, StreamSocket& target) {
    std::array<std::uint8_t, 16384> buffer{};
    while (const auto count = source.read(buffer)) {
        if (!target.write(ByteView(buffer).first(count))) break;
    }
    // Ending both sockets makes the relay of the other direction run out of input too, so that
    // serveTunnel can join its thread.
    source.shutDown();
    target.shutDown();
}

}  // namespace

std::unique_ptr<StreamSocket> connectToLoopback(std::uint16_t port) {
    FileDescriptor client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    if (connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return nullptr;
    }
    return std::make_unique<LinuxStreamSocket>(std::move(client));
}

std::string readUpTo(StreamSocket& socket, std::size_t count) {
    Bytes bytes(count);
    std::size_t filled = 0;
    while (filled < count) {
        const auto added = socket.read(std::span(bytes).subspan(filled));
        if (added == 0) break;
        filled += added;
    }
    return std::string(asText(bytes).substr(0, filled));
}

UsbmuxDaemon::UsbmuxDaemon(std::filesystem::path socketPath)
    : socketPath_(std::move(socketPath)), server_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{.sun_family = AF_UNIX};
    socketPath_.native().copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(server_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(server_.get(), SOMAXCONN) != 0) {
        throw std::runtime_error("cannot listen at " + socketPath_.string());
    }
    acceptor_ = std::jthread([this] { acceptClients(); });
}

UsbmuxDaemon::~UsbmuxDaemon() {
    // New clients no longer find the path, and the shutdown wakes the blocked accept call. The
    // acceptor is the last member, so it is joined first, while the socket and state it uses still
    // exist.
    unlink(socketPath_.c_str());
    shutdown(server_.get(), SHUT_RDWR);
}

void UsbmuxDaemon::attach(const Device& device) {
    // One lock covers storing and telling. As serveListener registers and replays under the same
    // lock, a listener hears of this device once, from here or from there.
    const auto state = state_.lock();
    state->devices[device.id] = device;
    for (const auto& listener : state->listeners) listener->write(asBytes(attachedMessage(device)));
}

void UsbmuxDaemon::detach(std::int64_t deviceId, bool isAnnounced) {
    state_.lock()->devices.erase(deviceId);
    if (isAnnounced) broadcast(message("Detached", integer("DeviceID", deviceId)));

    const auto state = state_.lock();
    // Each extract takes out one tunnel, until the device has none left. Finished tunnels are
    // still listed, but their weak pointers have expired.
    while (const auto tunnel = state->tunnels.extract(deviceId)) {
        if (const auto client = tunnel.mapped().lock()) client->shutDown();
    }
}

void UsbmuxDaemon::broadcast(const std::string& bytes) {
    const auto state = state_.lock();
    for (const auto& listener : state->listeners) listener->write(asBytes(bytes));
}

std::string UsbmuxDaemon::propertyList(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries +
           "</dict></plist>";
}

std::string UsbmuxDaemon::frame(const std::string& payload) {
    // The first field counts the header as well: a payload of 100 bytes gives 116. All four are
    // little-endian.
    const std::array<std::uint32_t, 4> header{htole32(headerSize + payload.size()), htole32(1),
                                              htole32(8), htole32(1)};
    return std::string(reinterpret_cast<const char*>(header.data()), headerSize) + payload;
}

void UsbmuxDaemon::acceptClients() {
    std::vector<std::jthread> sessions;
    while (FileDescriptor accepted{accept4(server_.get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
        Socket client = std::make_shared<LinuxStreamSocket>(std::move(accepted));
        sessions.emplace_back([this, client](const std::stop_token& stop) {
            // A stop request alone cannot wake a blocked read, so it shuts the socket down. It
            // comes when the accept loop ends and the vector destroys its threads.
            const std::stop_callback interruption(stop, [&] { client->shutDown(); });
            serve(client);
            client->shutDown();
        });
    }
}

void UsbmuxDaemon::serve(const Socket& client) {
    auto request = readUpTo(*client, headerSize);
    if (request.size() < headerSize) return;
    std::uint32_t length = 0;
    std::memcpy(&length, request.data(), sizeof length);
    // The length includes the 16 bytes already read, so 116 leaves 100 to fetch.
    request += readUpTo(*client, le32toh(length) - headerSize);
    // Recorded before the answer, so whoever has seen a reply also finds its request.
    state_.lock()->requests.push_back(request);

    if (request.find("<string>Listen</string>") != std::string::npos) serveListener(client);
    if (request.find("<string>ListDevices</string>") != std::string::npos) serveList(client);
    if (request.find("<string>Connect</string>") != std::string::npos) {
        // The number holds the port in network byte order: on a little-endian machine, port 5000
        // arrives as 34835.
        const std::uint16_t port = ntohs(integerIn(request, "PortNumber"));
        serveTunnel(client, integerIn(request, "DeviceID"), port);
    }
}

void UsbmuxDaemon::serveListener(const Socket& client) {
    // The result goes out before the socket is registered, or an attach on another thread could
    // get its message in first.
    reply(*client, ok);
    {
        const auto state = state_.lock();
        state->listeners.push_back(client);
        for (const auto& [id, device] : state->devices) {
            client->write(asBytes(attachedMessage(device)));
        }
    }
    readUpTo(*client, 1);
    state_.lock()->listeners.remove(client);
}

void UsbmuxDaemon::serveList(const Socket& client) {
    std::string entries;
    for (const auto& [id, device] : state_.lock()->devices) {
        entries += "<dict>" + attachedEntries(device) + "</dict>";
    }
    client->write(
        asBytes(frame(propertyList("<key>DeviceList</key><array>" + entries + "</array>"))));
}

void UsbmuxDaemon::serveTunnel(const Socket& client, std::int64_t deviceId, std::uint16_t port) {
    // A copy, so that connecting and relaying do not hold the lock that other clients need.
    auto devices = state_.lock()->devices;
    if (!devices.contains(deviceId)) return reply(*client, badDevice);
    auto& device = devices[deviceId];
    if (device.isUnresponsive) {
        readUpTo(*client, 1);
        return;
    }
    const auto app = device.ports.contains(port) ? connectToLoopback(device.ports[port]) : nullptr;
    if (!app) return reply(*client, refused);

    // Listed before the client hears of success, so a detach that follows the reply finds the
    // tunnel to cut.
    state_.lock()->tunnels.emplace(deviceId, client);
    reply(*client, ok);
    // Declared after the app socket, so it is joined before that socket goes away.
    const std::jthread backward([&] { relay(*app, *client); });
    relay(*client, *app);
}

}  // namespace pavo::test
