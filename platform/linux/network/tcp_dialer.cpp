/*
 * Turns a dial target into one connected socket by racing routes, each an address paired with a
 * network interface. `tryNextRoute` takes the next route from a queue whenever an attempt fails or
 * the head start runs out, and the first attempt to connect settles the race and drops the rest.
 * Look-ups have their own thread but post their result back, so the state needs no lock. Callbacks
 * hold weak pointers, so the dialer must belong to a `shared_ptr` before `start`.
 */
#include "platform/linux/network/tcp_dialer.h"

#include <cstring>
#include <thread>

#include <asio/post.hpp>
#include <net/if.h>
#include <netdb.h>

#include "platform/serial_queue.h"

namespace pavo {
namespace {

using Addresses = std::vector<asio::ip::address>;

constexpr Duration headStart = 250ms;

/// Blocks for as long as the name servers take.
Addresses lookUp(const std::string& name) {
    // Without a socket type, each address would come back once for every type.
    const addrinfo hints{.ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &first) != 0) return {};
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(first, freeaddrinfo);

    Addresses addresses;
    for (const addrinfo* entry = first; entry != nullptr; entry = entry->ai_next) {
        TcpAddress found;
        std::memcpy(found.data(), entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(found.address());
    }
    return addresses;
}

std::vector<std::string> allInterfaces() {
    // Null on failure, which gives an empty list; otherwise an entry with index zero ends the
    // array.
    const std::unique_ptr<struct if_nameindex, decltype(&if_freenameindex)> list(if_nameindex(),
                                                                                 if_freenameindex);
    std::vector<std::string> names;
    for (const auto* entry = list.get(); entry != nullptr && entry->if_index != 0; ++entry) {
        names.emplace_back(entry->if_name);
    }
    return names;
}

}  // namespace

TcpDialer::TcpDialer(NetworkContext& context, DialTarget target)
    : context_(context), target_(std::move(target)), headStart_(context.io) {
    // With no list from the caller, `host%eth0` becomes `host` on `eth0` alone. A given list wins,
    // but the zone is cut off all the same.
    std::string& host = target_.endpoint.host;
    if (const std::size_t mark = host.find('%'); mark != std::string::npos) {
        if (!target_.allowedInterfaces) target_.allowedInterfaces = {{host.substr(mark + 1)}};
        host.erase(mark);
    }
}

void TcpDialer::start(Handlers handlers) {
    handlers_ = std::move(handlers);
    std::error_code isName;
    const auto address = asio::ip::make_address(target_.endpoint.host, isName);
    if (!isName) return tryAddresses({address});
    try {
        resolveOnOwnThread();
    } catch (const std::system_error& error) {
        handlers_.onFailure(error.code().message());
    }
}

/// A look-up cannot be cancelled and may take many seconds, so nothing ever waits for its thread.
void TcpDialer::resolveOnOwnThread() {
    std::thread([name = target_.endpoint.host, weakContext = context_.weak_from_this(),
                 weakSelf = weak_from_this()] {
        nameThisThread("app.pavoline.resolver");
        // The look-up runs here, while the closure is built. Only weak pointers are held
        // meanwhile, so a slow name server keeps neither dialer nor context alive.
        auto deliver = [weakSelf, addresses = lookUp(name)] {
            if (const auto self = weakSelf.lock()) self->tryAddresses(addresses);
        };
        if (const auto context = weakContext.lock()) asio::post(context->io, std::move(deliver));
    }).detach();
}

void TcpDialer::tryAddresses(const Addresses& addresses) {
    // Addresses A and B on eth0 and wlan0 queue as A/eth0, A/wlan0, B/eth0, B/wlan0.
    for (const asio::ip::address& address : addresses) {
        for (const std::string& interface : interfacesFor(address)) {
            routes_.push_back({{address, target_.endpoint.port}, interface});
        }
    }
    lastFailure_ = addresses.empty() ? "The host name could not be found"
                                     : "No suitable network interface is connected";
    tryNextRoute();
}

std::vector<std::string> TcpDialer::interfacesFor(const asio::ip::address& address) const {
    if (target_.allowedInterfaces) return *target_.allowedInterfaces;
    // Linux refuses to guess which link such an address is on.
    if (address.is_v6() && address.to_v6().is_link_local()) return allInterfaces();
    return {std::string()};
}

void TcpDialer::tryNextRoute() {
    if (isSettled_) return;
    if (routes_.empty()) {
        // Attempts still under way may yet connect, so the failure waits for the last of them to
        // end.
        isSettled_ = attempts_.empty();
        if (isSettled_) handlers_.onFailure(lastFailure_);
        return;
    }
    const Route route = std::move(routes_.front());
    routes_.pop_front();
    try {
        connect(route);
    } catch (const std::system_error& error) {
        lastFailure_ = error.code().message();
        tryNextRoute();
    }
}

void TcpDialer::connect(const Route& route) {
    // A list keeps the other iterators valid as attempts end. If opening throws, nothing has been
    // inserted.
    const auto attempt = attempts_.insert(
        attempts_.end(),
        openDialSocket(context_.io, route.address, route.interface, context_.limits));
    attempt->async_connect(route.address,
                           [weakSelf = weak_from_this(), attempt](std::error_code error) {
                               if (const auto self = weakSelf.lock())
                                   self->attemptEnded(attempt, error);
                           });

    // Moving the expiry cancels the wait before it, so a route tried after a quick failure still
    // gets its full 250 ms.
    headStart_.expires_after(headStart);
    headStart_.async_wait([weakSelf = weak_from_this()](std::error_code isCancelled) {
        if (const auto self = weakSelf.lock(); self && !isCancelled) self->tryNextRoute();
    });
}

void TcpDialer::attemptEnded(Attempts::iterator attempt, std::error_code error) {
    // Clearing the attempts aborts their connects, whose callbacks still come, with iterators that
    // are no longer valid. So this check must stay first.
    if (isSettled_) return;
    TcpSocket socket = std::move(*attempt);
    attempts_.erase(attempt);
    if (error) {
        lastFailure_ = error.message();
        return tryNextRoute();
    }
    isSettled_ = true;
    attempts_.clear();
    handlers_.onConnect(std::move(socket));
}

}  // namespace pavo
