#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/guarded.h"
#include "platform/linux/stream_sockets/linux_stream_sockets.h"

namespace pavo::test {

/// Keeps a test away from the machine's own daemons. At first there is no Unix socket at any path,
/// and a listener has the port `defaultPort` and never a client.
class FakeStreamSockets final : public StreamSockets {
public:
    static constexpr std::uint16_t defaultPort = 50000;

    /// Sends every Unix connection to this real socket, such as a `UsbmuxDaemon`'s.
    void setDaemonPath(std::optional<std::filesystem::path> path) {
        daemonPath_.exchange(std::move(path));
    }

    /// Without a port, listening fails.
    void setListenerPort(std::optional<std::uint16_t> port) { port_.exchange(port); }

    /// From now on listeners are real, and take clients.
    void listenForReal() { isListeningReal_ = true; }

    /// Whether some listener has been opened and not yet shut down.
    bool isListening() const { return openListeners_ > 0; }
    int connectionAttempts() const { return connectionAttempts_; }

    std::unique_ptr<StreamSocket> connectToUnixSocket(const std::filesystem::path&) override {
        const auto path = daemonPath_.copy();
        ++connectionAttempts_;
        return path ? LinuxStreamSockets().connectToUnixSocket(*path) : nullptr;
    }

    std::unique_ptr<LoopbackListener> listenOnLoopback() override {
        if (isListeningReal_) return LinuxStreamSockets().listenOnLoopback();
        const auto port = port_.copy();
        return port ? std::make_unique<IdleListener>(*port, openListeners_) : nullptr;
    }

private:
    class IdleListener final : public LoopbackListener {
    public:
        IdleListener(std::uint16_t port, std::atomic<int>& openCount)
            : port_(port), openCount_(openCount) {
            ++openCount_;
        }

        std::uint16_t port() const override { return port_; }

        std::unique_ptr<StreamSocket> accept() override {
            isShutDown_.wait(false);
            return nullptr;
        }

        void shutDown() override {
            if (!isShutDown_.exchange(true)) --openCount_;
            isShutDown_.notify_all();
        }

    private:
        std::uint16_t port_;
        std::atomic<int>& openCount_;
        std::atomic<bool> isShutDown_ = false;
    };

    Guarded<std::optional<std::filesystem::path>> daemonPath_;
    Guarded<std::optional<std::uint16_t>> port_{defaultPort};
    std::atomic<bool> isListeningReal_ = false;
    std::atomic<int> openListeners_ = 0;
    std::atomic<int> connectionAttempts_ = 0;
};

}  // namespace pavo::test
