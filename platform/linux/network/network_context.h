#pragma once

#include <memory>

#include <asio/io_context.hpp>

#include "platform/linux/network/link_limits.h"
#include "platform/linux/network/tls_session.h"

namespace pavo {

/// What the network's objects share. Those that callers hold keep it alive; those that live on the
/// network's thread only refer to it, as its pending work owns them.
struct NetworkContext : std::enable_shared_from_this<NetworkContext> {
    explicit NetworkContext(LinkLimits limits) : limits(limits) {}

    const LinkLimits limits;
    const TlsSettings tls;
    asio::io_context io;
};

}  // namespace pavo
