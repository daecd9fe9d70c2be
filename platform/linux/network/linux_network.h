#pragma once

#include <memory>
#include <thread>

#include "platform/linux/network/link_limits.h"
#include "platform/network.h"
#include "platform/network_interfaces.h"

namespace pavo {

struct NetworkContext;

/// Serves every link and listener from one thread, which sleeps while they are idle. Links and
/// listeners may outlive it, but fall silent.
class LinuxNetwork final : public Network {
public:
    explicit LinuxNetwork(const NetworkInterfaces& interfaces, LinkLimits limits = {});
    ~LinuxNetwork() override;

    std::unique_ptr<Link> dial(Endpoint endpoint, PreSharedKey key, Interfaces interfaces) override;
    std::unique_ptr<Listener> listen(std::uint16_t port, std::vector<PreSharedKey> keys,
                                     LinkHandler onLink) override;

private:
    const NetworkInterfaces& interfaces_;
    std::shared_ptr<NetworkContext> context_;
    std::thread thread_;
};

}  // namespace pavo
