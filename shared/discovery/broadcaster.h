#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bonjour.h"
#include "platform/network.h"
#include "shared/connection/tls_credential.h"

namespace pavo {

/// How a tablet lets hosts find and dial it: a listener, advertised for as long as it listens.
/// Belongs to one thread.
class PavoBroadcaster {
public:
    PavoBroadcaster(Network& network, Bonjour& bonjour) : network_(network), bonjour_(bonjour) {}

    /// Called on the network's thread. Set it before `start`.
    std::function<void(std::unique_ptr<Link>)> onNewConnection;

    /// While it listens already, this only updates the TXT record. Throws `PavoTLSError` for
    /// unusable credentials, and `std::runtime_error` for a port that is invalid or taken.
    void start(const std::string& name, std::uint16_t port, const TxtRecord& txt,
               const std::vector<PavoTLSCredential>& credentials);

    void updateTXT(const TxtRecord& txt);
    void stop();
    bool isListening() const { return listener_ != nullptr; }

private:
    void handleNewConnection(std::unique_ptr<Link> link) const;

    Network& network_;
    Bonjour& bonjour_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Advertisement> advertisement_;
};

}  // namespace pavo
