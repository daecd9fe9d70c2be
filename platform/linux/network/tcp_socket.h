#pragma once

#include <string>

#include <asio/ip/tcp.hpp>

#include "platform/linux/network/link_limits.h"
#include "platform/network.h"

// Sockets are made here rather than by Asio, whose own would be inherited by child processes. All
// are non-blocking, and failures are thrown as `std::system_error`.

namespace pavo {

using TcpSocket = asio::ip::tcp::socket;
using TcpAddress = asio::ip::tcp::endpoint;

/// Not yet connected. With an interface's name, it will use no other.
TcpSocket openDialSocket(asio::io_context& io, const TcpAddress& remote,
                         const std::string& interface, const LinkLimits& limits);

/// On every address of both families, or of IPv4 where the system has no IPv6.
asio::ip::tcp::acceptor openListeningSocket(asio::io_context& io, std::uint16_t port);

/// The next connection that waits; not open when none does.
TcpSocket acceptSocket(asio::ip::tcp::acceptor& acceptor, TcpAddress& remote,
                       const LinkLimits& limits);

/// Since the peer last sent anything, be it only an acknowledgement or the answer to a probe.
Duration peerSilenceOn(TcpSocket& socket);

Endpoint endpointOf(const TcpAddress& address);

}  // namespace pavo
