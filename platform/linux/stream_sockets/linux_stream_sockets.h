/*
 * Declares a socket that holds its own descriptor, and the factory that connects or listens for
 * such sockets.
 */
#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/stream_sockets.h"

namespace pavo {

class LinuxStreamSocket final : public StreamSocket {
public:
    /// Takes a connected, blocking socket.
    explicit LinuxStreamSocket(FileDescriptor socket);

    // Zero stands for the end of the stream, an error or an expired time limit alike.
    std::size_t read(std::span<std::uint8_t> buffer) override;
    bool write(ByteView bytes) override;
    void setTimeLimit(std::optional<Duration> limit) override;
    void shutDown() override;

private:
    FileDescriptor socket_;
};

class LinuxStreamSockets final : public StreamSockets {
public:
    std::unique_ptr<StreamSocket> connectToUnixSocket(const std::filesystem::path& path) override;
    std::unique_ptr<LoopbackListener> listenOnLoopback() override;
};

}  // namespace pavo
