#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "platform/bytes.h"
#include "platform/clock.h"

namespace pavo {

/// A blocking byte stream to another program on this computer. Its buffers are small, so a slow
/// reader soon holds the writer back. One thread may read while another writes.
class StreamSocket {
public:
    virtual ~StreamSocket() = default;

    /// Waits for some bytes and tells how many came: none once the stream has ended or failed.
    virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;

    /// False unless all of `bytes` went out.
    virtual bool write(ByteView bytes) = 0;

    /// Makes a read or write fail when it gets nowhere for this long. At first there is no limit.
    virtual void setTimeLimit(std::optional<Duration> limit) = 0;

    /// Ends the stream both ways, and with it any call that is waiting. From any thread.
    virtual void shutDown() = 0;
};

/// A TCP port on 127.0.0.1.
class LoopbackListener {
public:
    virtual ~LoopbackListener() = default;

    virtual std::uint16_t port() const = 0;

    /// Waits for a client. Null once the listener has been shut down or has failed.
    virtual std::unique_ptr<StreamSocket> accept() = 0;

    /// Refuses further clients and ends a waiting `accept`. From any thread.
    virtual void shutDown() = 0;
};

/// Opens blocking sockets. Neither call waits, and both give null on failure. Thread-safe.
class StreamSockets {
public:
    virtual ~StreamSockets() = default;

    virtual std::unique_ptr<StreamSocket> connectToUnixSocket(
        const std::filesystem::path& path) = 0;

    /// On a port that the system picks.
    virtual std::unique_ptr<LoopbackListener> listenOnLoopback() = 0;
};

}  // namespace pavo
