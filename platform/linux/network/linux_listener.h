#pragma once

#include "platform/lifetime.h"
#include "platform/linux/network/network_context.h"

namespace pavo {

/// Accepts connections and takes them through their handshakes. Anyone can open a connection and
/// say nothing, so unfinished handshakes are limited in time and number, and a newcomer always
/// takes the place of an older one.
class LinuxListener final : public Listener {
public:
    LinuxListener(std::shared_ptr<NetworkContext> context, std::uint16_t port,
                  std::vector<PreSharedKey> keys, Network::LinkHandler onLink);
    ~LinuxListener() override;

    std::uint16_t port() const override { return port_; }
    void setKeys(std::vector<PreSharedKey> keys) override { keys_->exchange(std::move(keys)); }

private:
    class Acceptor;

    std::shared_ptr<NetworkContext> context_;
    std::shared_ptr<AcceptedKeys> keys_;
    std::shared_ptr<Acceptor> acceptor_;
    std::uint16_t port_ = 0;
    int socket_ = -1;  ///< The acceptor's, which keeps it open until it is stopped.
    Lifetime lifetime_;
};

}  // namespace pavo
