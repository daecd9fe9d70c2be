/*
 * Wraps blocking stream sockets, reached by a Unix path or accepted on the TCP loopback. Failures
 * to connect, listen, accept, read or write come back as null, zero bytes or false. Shutting down
 * leaves the descriptor open, so another thread can do it to wake a blocked call.
 */
#include "platform/linux/stream_sockets/linux_stream_sockets.h"

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace pavo {
namespace {

/// Left alone, TCP buffers grow to megabytes. The kernel doubles this for its bookkeeping.
constexpr int bufferBytes = 64 * 1024;
constexpr int backlog = 5;

void setOption(const FileDescriptor& socket, int level, int name, const auto& value) {
    setsockopt(socket.get(), level, name, &value, sizeof value);
}

ssize_t retryingInterruptions(const auto& call) {
    ssize_t result = 0;
    do result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

class TcpLoopbackListener final : public LoopbackListener {
public:
    TcpLoopbackListener(FileDescriptor socket, std::uint16_t port)
        : socket_(std::move(socket)), port_(port) {}

    std::uint16_t port() const override { return port_; }
    // On Linux this makes a blocked accept fail, and its loop then ends with null.
    void shutDown() override { shutdown(socket_.get(), SHUT_RDWR); }

    std::unique_ptr<StreamSocket> accept() override {
        FileDescriptor client;
        // A client that gave up while it was waiting says nothing about the listener, so the next
        // one is awaited.
        do client.reset(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        while (!client && (errno == EINTR || errno == ECONNABORTED));
        if (!client) return nullptr;
        setOption(client, IPPROTO_TCP, TCP_NODELAY, 1);
        return std::make_unique<LinuxStreamSocket>(std::move(client));
    }

private:
    FileDescriptor socket_;
    std::uint16_t port_;
};

}  // namespace

LinuxStreamSocket::LinuxStreamSocket(FileDescriptor socket) : socket_(std::move(socket)) {
    setOption(socket_, SOL_SOCKET, SO_SNDBUF, bufferBytes);
}

std::size_t LinuxStreamSocket::read(std::span<std::uint8_t> buffer) {
    const auto count =
        retryingInterruptions([&] { return recv(socket_.get(), buffer.data(), buffer.size(), 0); });
    return count > 0 ? count : 0;
}

bool LinuxStreamSocket::write(ByteView bytes) {
    while (!bytes.empty()) {
        // The kernel may take only a part: of 10 bytes it may accept 4, and the next round sends
        // the other 6. MSG_NOSIGNAL turns a closed peer into an error instead of a signal that
        // would by default end the process.
        const auto count = retryingInterruptions(
            [&] { return send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        if (count <= 0) return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

void LinuxStreamSocket::setTimeLimit(std::optional<Duration> limit) {
    // Zero means no limit to the kernel. A limit of 1500 ms becomes 1 s and 500000 us, and applies
    // to each call of recv or send, not to a whole write.
    const Duration time = limit.value_or(Duration::zero());
    const timeval value{.tv_sec = time / 1s, .tv_usec = time % 1s / 1us};
    setOption(socket_, SOL_SOCKET, SO_RCVTIMEO, value);
    setOption(socket_, SOL_SOCKET, SO_SNDTIMEO, value);
}

void LinuxStreamSocket::shutDown() {
    shutdown(socket_.get(), SHUT_RDWR);
}

std::unique_ptr<StreamSocket> LinuxStreamSockets::connectToUnixSocket(
    const std::filesystem::path& path) {
    sockaddr_un address{.sun_family = AF_UNIX};
    // The copy adds no terminator, so one zero byte of the address must remain: with room for 108,
    // a path of 107 fits.
    if (path.native().size() >= sizeof address.sun_path) return nullptr;
    path.native().copy(address.sun_path, sizeof address.sun_path);

    // A blocking connect would wait, beyond anyone's reach, for a server whose backlog is full.
    FileDescriptor client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // Clearing the flags makes the socket blocking again, as LinuxStreamSocket requires.
    if (connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        fcntl(client.get(), F_SETFL, 0) != 0) {
        return nullptr;
    }
    return std::make_unique<LinuxStreamSocket>(std::move(client));
}

std::unique_ptr<LoopbackListener> LinuxStreamSockets::listenOnLoopback() {
    FileDescriptor server(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    setOption(server, SOL_SOCKET, SO_REUSEADDR, 1);
    // Clients inherit this, and must have it before their handshake fixes the window.
    setOption(server, SOL_SOCKET, SO_RCVBUF, bufferBytes);

    // The port stays zero, so bind picks a free one and getsockname reads it back.
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    if (bind(server.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(server.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        listen(server.get(), backlog) != 0) {
        return nullptr;
    }
    return std::make_unique<TcpLoopbackListener>(std::move(server), ntohs(address.sin_port));
}

}  // namespace pavo
