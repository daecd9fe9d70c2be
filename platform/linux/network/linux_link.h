#pragma once

#include <asio/post.hpp>

#include "platform/linux/network/tls_channel.h"

namespace pavo {

/// Carries each call over to the channel on the network's thread.
class LinuxLink final : public Link {
public:
    LinuxLink(std::shared_ptr<NetworkContext> context, std::shared_ptr<TlsChannel> channel,
              Endpoint remoteEndpoint)
        : context_(std::move(context)),
          channel_(std::move(channel)),
          remoteEndpoint_(std::move(remoteEndpoint)),
          keyIdentity_(channel_->key().identity) {}

    ~LinuxLink() override {
        // The reference moves too, so that the channel is destroyed on its own thread.
        asio::post(context_->io, [channel = std::move(channel_)] { channel->close(); });
    }

    const Endpoint& remoteEndpoint() const override { return remoteEndpoint_; }
    const std::string& keyIdentity() const override { return keyIdentity_; }

    void start(Handlers handlers) override { post(&TlsChannel::start, std::move(handlers)); }
    void close() override { post(&TlsChannel::close); }

    void send(Bytes bytes, SendCompletion completion) override {
        post(&TlsChannel::send, std::move(bytes), std::move(completion));
    }

private:
    template <class Method, class... Arguments>
    void post(Method method, Arguments... arguments) {
        asio::post(context_->io,
                   [channel = channel_, method, ... arguments = std::move(arguments)]() mutable {
                       (*channel.*method)(std::move(arguments)...);
                   });
    }

    std::shared_ptr<NetworkContext> context_;
    std::shared_ptr<TlsChannel> channel_;
    Endpoint remoteEndpoint_;
    std::string keyIdentity_;
};

}  // namespace pavo
