#include "platform/linux/network/linux_listener.h"

#include <algorithm>
#include <stdexcept>

#include "platform/linux/network/linux_link.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"Network"};
constexpr Duration pauseAfterFailure = 250ms;

asio::ip::tcp::acceptor openPort(asio::io_context& io, std::uint16_t port) {
    try {
        return openListeningSocket(io, port);
    } catch (const std::system_error& error) {
        throw std::runtime_error(fmt::format("Port {}: {}", port, error.code().message()));
    }
}

}  // namespace

/// The listener's half on the network's thread.
class LinuxListener::Acceptor : public std::enable_shared_from_this<Acceptor> {
public:
    Acceptor(NetworkContext& context, asio::ip::tcp::acceptor socket,
             std::shared_ptr<const AcceptedKeys> keys, Network::LinkHandler onLink)
        : context_(context),
          socket_(std::move(socket)),
          pause_(context.io),
          keys_(std::move(keys)),
          onLink_(std::move(onLink)) {}

    void awaitConnection() {
        socket_.async_wait(TcpSocket::wait_read, [self = shared_from_this()](std::error_code) {
            if (self->socket_.is_open()) self->acceptOne();
        });
    }

    void stop() {
        std::error_code ignored;
        socket_.close(ignored);
        while (evictOne()) {
        }
    }

private:
    struct Handshake {
        std::string host;
        std::weak_ptr<TlsChannel> channel;
    };

    void acceptOne() {
        try {
            TcpAddress remote;
            TcpSocket socket = acceptSocket(socket_, remote, context_.limits);
            if (socket.is_open()) beginHandshake(std::move(socket), endpointOf(remote));
            isFailing_ = false;
            awaitConnection();
        } catch (const std::system_error& error) {
            recoverFrom(error.code());
        }
    }

    /// The connection is still waiting, so trying again at once with no more room would spin.
    void recoverFrom(std::error_code error) {
        const bool isShutDown = error == std::errc::invalid_argument;
        if (isShutDown) return;
        if (error == std::errc::too_many_files_open && evictOne()) return awaitConnection();

        if (!std::exchange(isFailing_, true)) {
            logger.error("Cannot accept connections for now: {}", error.message());
        }
        pause_.expires_after(pauseAfterFailure);
        pause_.async_wait(
            [self = shared_from_this()](std::error_code) { self->awaitConnection(); });
    }

    void beginHandshake(TcpSocket socket, const Endpoint& remote) {
        forgetEndedHandshakes();
        if (handshakes_.size() >= context_.limits.unfinishedHandshakes) evictOne();

        const auto channel = std::make_shared<TlsChannel>(context_, std::move(socket), keys_);
        handshakes_.push_back({remote.host, channel});
        channel->accept([weakSelf = weak_from_this(), remote](std::shared_ptr<TlsChannel> passed) {
            if (const auto self = weakSelf.lock()) self->handOver(std::move(passed), remote);
        });
    }

    void handOver(std::shared_ptr<TlsChannel> channel, const Endpoint& remote) {
        std::erase_if(handshakes_,
                      [&](const auto& each) { return each.channel.lock() == channel; });
        // The key was looked up a message earlier, and may have been removed since.
        if (std::ranges::count(keys_->copy(), channel->key()) == 0) return channel->abandon();
        onLink_(std::make_unique<LinuxLink>(context_.shared_from_this(), channel, remote));
    }

    /// Takes the oldest of the host that has the most, so one host cannot push the others out.
    bool evictOne() {
        forgetEndedHandshakes();
        if (handshakes_.empty()) return false;
        const auto victim = std::ranges::max_element(handshakes_, {}, [&](const Handshake& each) {
            return std::ranges::count(handshakes_, each.host, &Handshake::host);
        });
        if (socket_.is_open()) {
            logger.notice("Too many unfinished handshakes; closing one from {}",
                          asPrivate(victim->host));
        }
        victim->channel.lock()->abandon();
        handshakes_.erase(victim);
        return true;
    }

    void forgetEndedHandshakes() {
        std::erase_if(handshakes_, [](const Handshake& each) { return each.channel.expired(); });
    }

    NetworkContext& context_;
    asio::ip::tcp::acceptor socket_;
    asio::steady_timer pause_;
    std::shared_ptr<const AcceptedKeys> keys_;
    Network::LinkHandler onLink_;
    std::vector<Handshake> handshakes_;  ///< Oldest first.
    bool isFailing_ = false;
};

LinuxListener::LinuxListener(std::shared_ptr<NetworkContext> context, std::uint16_t port,
                             std::vector<PreSharedKey> keys, Network::LinkHandler onLink)
    : context_(std::move(context)), keys_(std::make_shared<AcceptedKeys>(std::move(keys))) {
    auto socket = openPort(context_->io, port);
    port_ = socket.local_endpoint().port();
    socket_ = socket.native_handle();
    acceptor_ = std::make_shared<Acceptor>(*context_, std::move(socket), keys_,
                                           lifetime_.guard(std::move(onLink)));
    asio::post(context_->io, [acceptor = acceptor_] { acceptor->awaitConnection(); });
}

LinuxListener::~LinuxListener() {
    lifetime_.end();
    keys_->exchange({});
    // This frees the port without waiting for the network's thread, which may be in a callback
    // that waits for ours.
    shutdown(socket_, SHUT_RDWR);
    asio::post(context_->io, [acceptor = std::move(acceptor_)] { acceptor->stop(); });
}

}  // namespace pavo
