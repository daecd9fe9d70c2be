#pragma once

#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include <asio/steady_timer.hpp>

#include "platform/linux/network/network_context.h"
#include "platform/linux/network/tcp_socket.h"

namespace pavo {

struct DialTarget {
    Endpoint endpoint;

    /// Tried in this order. Nothing leaves the choice to the zone, or else to the system.
    std::optional<std::vector<std::string>> allowedInterfaces;
};

/// Finds a host's addresses and races them, each with a short head start on the next, so one that
/// leads nowhere costs a moment. Lives on the network's thread, and gives up without a word when
/// its owner drops it.
class TcpDialer : public std::enable_shared_from_this<TcpDialer> {
public:
    struct Handlers {
        std::function<void(TcpSocket)> onConnect;
        std::function<void(std::string description)> onFailure;
    };

    TcpDialer(NetworkContext& context, DialTarget target);

    void start(Handlers handlers);

private:
    using Attempts = std::list<TcpSocket>;

    struct Route {
        TcpAddress address;
        std::string interface;
    };

    void resolveOnOwnThread();
    void tryAddresses(const std::vector<asio::ip::address>& addresses);
    std::vector<std::string> interfacesFor(const asio::ip::address& address) const;
    void tryNextRoute();
    void connect(const Route& route);
    void attemptEnded(Attempts::iterator attempt, std::error_code error);

    NetworkContext& context_;
    DialTarget target_;
    Handlers handlers_;
    std::deque<Route> routes_;
    Attempts attempts_;
    asio::steady_timer headStart_;
    std::string lastFailure_;
    bool isSettled_ = false;
};

}  // namespace pavo
