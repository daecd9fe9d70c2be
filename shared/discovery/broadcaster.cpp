#include "shared/discovery/broadcaster.h"

#include <utility>

#include "platform/domain_error.h"
#include "platform/log.h"
#include "shared/connection/tls_parameters.h"
#include "shared/discovery/discovered_device.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoDiscovery"};

}  // namespace

void PavoBroadcaster::start(const std::string& name, std::uint16_t port, const TxtRecord& txt,
                            const std::vector<PavoTLSCredential>& credentials) {
    if (isListening()) return updateTXT(txt);
    auto keys = PavoTLS::makeParameters(credentials);
    if (port == 0) throw DomainError("PavoDiscovery", -1, fmt::format("Invalid port {}", port));

    try {
        listener_ = network_.listen(port, std::move(keys), [this](std::unique_ptr<Link> link) {
            handleNewConnection(std::move(link));
        });
    } catch (const std::runtime_error& error) {
        logger.error("Universal listener failed: {}", error.what());
        throw;
    }
    advertisement_ = bonjour_.advertise({name, PavoDiscoveredDevice::serviceType, port, txt});
    logger.notice(
        "Universal listener ready on port {} across all interfaces (Wi-Fi, Tailscale, USB)", port);
}

void PavoBroadcaster::updateTXT(const TxtRecord& txt) {
    if (advertisement_) advertisement_->updateTxt(txt);
}

void PavoBroadcaster::stop() {
    advertisement_.reset();
    listener_.reset();
}

void PavoBroadcaster::handleNewConnection(std::unique_ptr<Link> link) const {
    logger.notice("New incoming connection from: {}", asPrivate(link->remoteEndpoint().text()));
    if (onNewConnection) onNewConnection(std::move(link));
}

}  // namespace pavo
