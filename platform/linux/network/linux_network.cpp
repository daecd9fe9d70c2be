#include "platform/linux/network/linux_network.h"

#include <algorithm>
#include <csignal>

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include "platform/linux/network/linux_link.h"
#include "platform/linux/network/linux_listener.h"
#include "platform/serial_queue.h"

namespace pavo {
namespace {

/// OpenSSL uses a plain `write`, which signals the writing thread when the peer has closed.
void blockSigpipeOnThisThread() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

/// The likeliest first: an interface with a link-local address is what a cable to a tablet makes.
std::vector<std::string> wiredInterfacesAmong(std::vector<InterfaceAddress> addresses) {
    const auto isLinkLocal = [](const auto& entry) {
        return entry.address.starts_with("169.254.");
    };
    std::ranges::stable_partition(addresses, isLinkLocal);

    std::vector<std::string> names;
    for (const InterfaceAddress& entry : addresses) {
        if (entry.isCable && std::ranges::count(names, entry.interface) == 0) {
            names.push_back(entry.interface);
        }
    }
    return names;
}

}  // namespace

LinuxNetwork::LinuxNetwork(const NetworkInterfaces& interfaces, LinkLimits limits)
    : interfaces_(interfaces),
      context_(std::make_shared<NetworkContext>(limits)),
      thread_([&io = context_->io] {
          nameThisThread("app.pavoline.connection");
          blockSigpipeOnThisThread();
          const auto keepRunning = asio::make_work_guard(io);
          io.run();
      }) {}

LinuxNetwork::~LinuxNetwork() {
    // Posted, so that messages handed over just before still get their turn to leave; and twice, as
    // a channel writes in a turn that it posts itself.
    asio::post(context_->io, [io = &context_->io] { asio::post(*io, [io] { io->stop(); }); });
    thread_.join();
}

std::unique_ptr<Link> LinuxNetwork::dial(Endpoint endpoint, PreSharedKey key,
                                         Interfaces interfaces) {
    DialTarget target{.endpoint = endpoint};
    if (interfaces == Interfaces::wiredOnly) {
        target.allowedInterfaces = wiredInterfacesAmong(interfaces_.addresses());
    }
    auto channel = std::make_shared<TlsChannel>(*context_, std::move(target), std::move(key));
    return std::make_unique<LinuxLink>(context_, std::move(channel), std::move(endpoint));
}

std::unique_ptr<Listener> LinuxNetwork::listen(std::uint16_t port, std::vector<PreSharedKey> keys,
                                               LinkHandler onLink) {
    return std::make_unique<LinuxListener>(context_, port, std::move(keys), std::move(onLink));
}

}  // namespace pavo
