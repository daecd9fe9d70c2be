/*
 * Makes TCP sockets with direct system calls, sets their options while a `FileDescriptor` owns
 * them, and then hands them to Asio through `adopt`. Dialled and accepted sockets get the same
 * tuning for delay, priority and a vanished peer; the listening socket gets none of it. The last
 * two functions report on a connection: how long its peer has been silent, and an address in plain
 * form.
 */
#include "platform/linux/network/tcp_socket.h"

#include <algorithm>
#include <system_error>

#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "platform/linux/file_descriptor.h"

namespace pavo {
namespace {

using asio::ip::tcp;

// Set as the socket is made, so that no other thread can start a child process in between.
constexpr int socketFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;

/// The kernel would otherwise take megabytes that it cannot send yet, out of sight of the media
/// budget and ahead of every ping.
constexpr int maxUnsentBytes = 32 << 10;

void check(bool hasSucceeded) {
    if (!hasSucceeded) throw std::system_error(errno, std::system_category());
}

void setOption(const FileDescriptor& socket, int level, int name, long long value) {
    const auto number = static_cast<int>(value);
    check(setsockopt(socket.get(), level, name, &number, sizeof number) == 0);
}

/// The user timeout covers data that goes unanswered, and the probes make an idle link ask.
void detectVanishedPeer(const FileDescriptor& socket, std::chrono::seconds limit) {
    // A limit of 10 s gives probes every 2 s, as the division drops the rest. One of 3 s would
    // give zero, which the kernel refuses, hence the minimum.
    const auto probeInterval = std::max(limit / 4, 1s).count();
    setOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, std::chrono::milliseconds(limit).count());
    setOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, probeInterval);
    setOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, probeInterval);
}

/// Wi-Fi gives this class its video queue. An IPv6 socket may carry IPv4, so it needs both marks.
void markAsInteractiveVideo(const FileDescriptor& socket, tcp protocol) {
    setOption(socket, IPPROTO_IP, IP_TOS, IPTOS_DSCP_AF41);
    if (protocol == tcp::v6()) setOption(socket, IPPROTO_IPV6, IPV6_TCLASS, IPTOS_DSCP_AF41);
}

void tuneForLink(const FileDescriptor& socket, tcp protocol, const LinkLimits& limits) {
    // Small packets leave at once instead of waiting until earlier ones are acknowledged.
    setOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, maxUnsentBytes);
    detectVanishedPeer(socket, limits.peerSilence);
    markAsInteractiveVideo(socket, protocol);
}

// Does not check, so that `openListeningSocket` can look at `errno` and fall back to IPv4.
FileDescriptor openSocket(tcp protocol) {
    return FileDescriptor(socket(protocol.family(), SOCK_STREAM | socketFlags, 0));
}

template <class Socket>
Socket adopt(const asio::any_io_executor& executor, tcp protocol, FileDescriptor descriptor) {
    Socket socket(executor, protocol, descriptor.get());
    // Only now, because the constructor may throw, and until it succeeds the descriptor is still
    // the owner.
    descriptor.release();
    return socket;
}

}  // namespace

TcpSocket openDialSocket(asio::io_context& io, const TcpAddress& remote,
                         const std::string& interface, const LinkLimits& limits) {
    FileDescriptor socket = openSocket(remote.protocol());
    check(static_cast<bool>(socket));
    tuneForLink(socket, remote.protocol(), limits);
    // An empty name leaves the choice to the system. Binding must come before the connect, which
    // picks the route.
    if (!interface.empty()) {
        check(setsockopt(socket.get(), SOL_SOCKET, SO_BINDTODEVICE, interface.data(),
                         static_cast<socklen_t>(interface.size())) == 0);
    }
    return adopt<TcpSocket>(io.get_executor(), remote.protocol(), std::move(socket));
}

tcp::acceptor openListeningSocket(asio::io_context& io, std::uint16_t port) {
    tcp protocol = tcp::v6();
    FileDescriptor socket = openSocket(protocol);
    if (!socket && errno == EAFNOSUPPORT) {
        protocol = tcp::v4();
        socket = openSocket(protocol);
    }
    check(static_cast<bool>(socket));
    // The default is a system setting, so it is stated here. IPv4 peers then appear as mapped IPv6
    // addresses, which `endpointOf` turns back.
    if (protocol == tcp::v6()) setOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, 0);
    setOption(socket, SOL_SOCKET, SO_REUSEADDR, 1);

    const TcpAddress everywhere(protocol, port);
    check(bind(socket.get(), everywhere.data(), static_cast<socklen_t>(everywhere.size())) == 0);
    check(listen(socket.get(), SOMAXCONN) == 0);
    return adopt<tcp::acceptor>(io.get_executor(), protocol, std::move(socket));
}

TcpSocket acceptSocket(tcp::acceptor& acceptor, TcpAddress& remote, const LinkLimits& limits) {
    auto size = static_cast<socklen_t>(remote.capacity());
    FileDescriptor socket(accept4(acceptor.native_handle(), remote.data(), &size, socketFlags));
    // No connection waits, or the one that did has gone. Other errors, such as a lack of
    // descriptors, throw.
    if (!socket && (errno == EAGAIN || errno == ECONNABORTED)) {
        return TcpSocket(acceptor.get_executor());
    }
    check(static_cast<bool>(socket));
    tuneForLink(socket, remote.protocol(), limits);
    return adopt<TcpSocket>(acceptor.get_executor(), remote.protocol(), std::move(socket));
}

Duration peerSilenceOn(TcpSocket& socket) {
    tcp_info info{};
    socklen_t size = sizeof info;
    getsockopt(socket.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size);
    // Both count milliseconds since an arrival, so the smaller is the latest: 1200 and 300 give
    // 300. A failed query leaves zeros, which read as no silence.
    return std::chrono::milliseconds(std::min(info.tcpi_last_ack_recv, info.tcpi_last_data_recv));
}

Endpoint endpointOf(const TcpAddress& address) {
    asio::ip::address host = address.address();
    if (host.is_v6() && host.to_v6().is_v4_mapped()) {
        host = asio::ip::make_address_v4(asio::ip::v4_mapped, host.to_v6());
    }
    return {host.to_string(), address.port()};
}

}  // namespace pavo
