#pragma once

#include <deque>
#include <memory>

#include <asio/steady_timer.hpp>

#include "platform/linux/network/tcp_dialer.h"

namespace pavo {

/// The workings of a `Link`, on the network's thread. Its pending work keeps it alive, so it can go
/// on after the link has ended, until its last bytes have left.
///
/// It reads and writes in short turns, so a touch never waits for a whole video frame.
class TlsChannel : public std::enable_shared_from_this<TlsChannel> {
public:
    /// Dials when it is started. May be made on any thread.
    TlsChannel(NetworkContext& context, DialTarget target, PreSharedKey key);

    /// Of an incoming connection, which `accept` must pass before it is started.
    TlsChannel(NetworkContext& context, TcpSocket socket, std::shared_ptr<const AcceptedKeys> keys);

    /// A handshake that fails or takes too long ends the channel without a call.
    void accept(std::function<void(std::shared_ptr<TlsChannel>)> onPassed);

    void start(Link::Handlers handlers);
    void send(Bytes bytes, Link::SendCompletion completion);
    void close();

    /// Gives up the socket at once.
    void abandon();

    const PreSharedKey& key() const { return session_.key(); }

private:
    using Turn = void (TlsChannel::*)();

    struct Outgoing {
        Bytes bytes;
        Link::SendCompletion completion;
        std::size_t writtenCount = 0;
    };

    void dial();
    void waitToRedial(LinkError error);
    void handshake();
    void becomeReady();
    void receive();
    void transmit();
    ByteView nextBytes();
    void gatherSmallSends();
    void noteWritten(std::size_t byteCount);
    void completeOldestSend(bool isSent);
    void watchPeer();

    void end(const std::optional<LinkError>& error);
    void giveUpSending();
    void finishOutput();
    void discardInput();
    void abandonIfBothFinished();

    void soon(Turn turn);
    void after(Duration delay, Turn turn);
    void whenUnblocked(TlsStep::Outcome blockage, Turn turn);

    NetworkContext& context_;
    TcpSocket socket_;
    TlsSession session_;
    asio::steady_timer deadline_;  ///< Of the one turn that waits for a time.
    std::optional<DialTarget> dialTarget_;
    std::shared_ptr<TcpDialer> dialer_;
    asio::steady_timer redialTimer_;

    std::function<void(std::shared_ptr<TlsChannel>)> onPassed_;
    Link::Handlers handlers_;
    std::deque<Outgoing> outbox_;

    /// The oldest few sends together, while they are being written.
    Bytes batch_;
    std::size_t batchCount_ = 0;
    std::size_t batchWrittenCount_ = 0;

    bool canWrite_ = false;  ///< From the handshake until a failure.
    /// From a turn of `transmit` being due until the outbox is empty.
    bool isTransmitting_ = false;
    /// A blocked write is repeated as it was, before anything may join it.
    bool isWriteBlocked_ = false;
    bool hasEnded_ = false;
    bool isOutputFinished_ = false;
    bool isInputFinished_ = false;
};

}  // namespace pavo
