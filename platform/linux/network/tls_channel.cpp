#include "platform/linux/network/tls_channel.h"

#include <array>
#include <ranges>

#include <asio/post.hpp>

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"Network"};

/// The most that one TLS record holds, and about what one turn moves.
constexpr std::size_t recordBytes = 16 << 10;

/// Between the attempts of a dial that cannot reach its peer yet.
constexpr Duration redialDelay = 1s;

LinkError cancellation() {
    return {LinkError::Kind::cancelled, "The connection was closed"};
}

}  // namespace

TlsChannel::TlsChannel(NetworkContext& context, DialTarget target, PreSharedKey key)
    : context_(context),
      socket_(context.io),
      session_(context.tls, std::move(key)),
      deadline_(context.io),
      dialTarget_(std::move(target)),
      redialTimer_(context.io) {}

TlsChannel::TlsChannel(NetworkContext& context, TcpSocket socket,
                       std::shared_ptr<const AcceptedKeys> keys)
    : context_(context),
      socket_(std::move(socket)),
      session_(context.tls, std::move(keys)),
      deadline_(context.io),
      redialTimer_(context.io) {}

// Opening

void TlsChannel::accept(std::function<void(std::shared_ptr<TlsChannel>)> onPassed) {
    onPassed_ = std::move(onPassed);
    after(context_.limits.handshake, &TlsChannel::abandon);
    session_.attach(socket_.native_handle());
    soon(&TlsChannel::handshake);
}

void TlsChannel::start(Link::Handlers handlers) {
    if (hasEnded_) return handlers.onEnd(cancellation());
    handlers_ = std::move(handlers);
    dialTarget_ ? dial() : becomeReady();
}

void TlsChannel::dial() {
    const auto onConnect = [this](TcpSocket socket) {
        socket_ = std::move(socket);
        session_.attach(socket_.native_handle());
        handshake();
    };
    const auto onFailure = [this](std::string description) {
        LinkError error{LinkError::Kind::other, std::move(description)};
        handlers_.onWaiting ? waitToRedial(std::move(error)) : end(error);
    };
    dialer_ = std::make_shared<TcpDialer>(context_, *dialTarget_);
    // Held here too, because a failure drops it.
    const auto dialer = dialer_;
    dialer->start({onConnect, onFailure});
}

void TlsChannel::waitToRedial(LinkError error) {
    handlers_.onWaiting(error);
    redialTimer_.expires_after(redialDelay);
    redialTimer_.async_wait([weakSelf = weak_from_this()](std::error_code isCancelled) {
        if (const auto self = weakSelf.lock(); self && !isCancelled && !self->hasEnded_) {
            self->dial();
        }
    });
}

void TlsChannel::handshake() {
    if (hasEnded_) return;
    const TlsStep step = session_.handshake();
    if (step.isBlocked()) return whenUnblocked(step.outcome, &TlsChannel::handshake);
    if (step.outcome == TlsStep::failed) {
        // Nobody else hears of an incoming link before it has passed.
        if (onPassed_) logger.notice("An incoming handshake failed: {}", step.error.description);
        return end(step.error);
    }

    canWrite_ = true;
    deadline_.expires_at(Instant::max());
    onPassed_ ? onPassed_(shared_from_this()) : becomeReady();
}

void TlsChannel::becomeReady() {
    handlers_.onReady();
    soon(&TlsChannel::receive);
    after(Duration::zero(), &TlsChannel::watchPeer);
    if (!isTransmitting_) transmit();
}

// Traffic

void TlsChannel::receive() {
    if (hasEnded_) return;
    std::array<std::uint8_t, recordBytes> buffer;
    const TlsStep step = session_.read(buffer);
    if (step.isBlocked()) return whenUnblocked(step.outcome, &TlsChannel::receive);
    if (step.outcome == TlsStep::failed) return end(step.error);
    if (step.outcome == TlsStep::peerFinished) return end(std::nullopt);

    handlers_.onReceive(ByteView(buffer).first(step.byteCount));
    soon(&TlsChannel::receive);
}

/// Writes in a turn of its own, so that the sends which come meanwhile, such as the second of two
/// buffers of sound, can go with this one.
void TlsChannel::send(Bytes bytes, Link::SendCompletion completion) {
    if (hasEnded_) return completion(false);
    outbox_.push_back({std::move(bytes), std::move(completion)});
    if (canWrite_ && !std::exchange(isTransmitting_, true)) soon(&TlsChannel::transmit);
}

void TlsChannel::transmit() {
    isTransmitting_ = true;
    for (std::size_t written = 0; !outbox_.empty();) {
        if (written >= recordBytes) return soon(&TlsChannel::transmit);
        const TlsStep step = session_.write(nextBytes());
        isWriteBlocked_ = step.isBlocked();
        if (isWriteBlocked_) return whenUnblocked(step.outcome, &TlsChannel::transmit);
        if (step.outcome != TlsStep::done) {
            giveUpSending();
            end(step.outcome == TlsStep::failed ? std::optional(step.error) : std::nullopt);
            break;
        }
        written += step.byteCount;
        noteWritten(step.byteCount);
    }
    isTransmitting_ = false;
    if (hasEnded_) finishOutput();
}

/// Small packets that wait go out together: one record and one call of the system for all of
/// them, where each would take its own.
ByteView TlsChannel::nextBytes() {
    if (batchCount_ == 0 && !isWriteBlocked_) gatherSmallSends();
    if (batchCount_ > 0) return ByteView(batch_).subspan(batchWrittenCount_);
    const Outgoing& oldest = outbox_.front();
    return ByteView(oldest.bytes).subspan(oldest.writtenCount);
}

void TlsChannel::gatherSmallSends() {
    std::size_t count = 0;
    std::size_t size = 0;
    for (const Outgoing& send : outbox_) {
        if (send.writtenCount > 0 || size + send.bytes.size() > recordBytes) break;
        count += 1;
        size += send.bytes.size();
    }
    if (count < 2) return;
    batch_.clear();
    for (const Outgoing& send : outbox_ | std::views::take(count)) {
        batch_.insert(batch_.end(), send.bytes.begin(), send.bytes.end());
    }
    batchCount_ = count;
    batchWrittenCount_ = 0;
}

void TlsChannel::noteWritten(std::size_t byteCount) {
    if (batchCount_ > 0) {
        batchWrittenCount_ += byteCount;
        if (batchWrittenCount_ < batch_.size()) return;
        for (; batchCount_ > 0; --batchCount_) completeOldestSend(true);
        return;
    }
    Outgoing& oldest = outbox_.front();
    oldest.writtenCount += byteCount;
    if (oldest.writtenCount == oldest.bytes.size()) completeOldestSend(true);
}

void TlsChannel::completeOldestSend(bool isSent) {
    const Link::SendCompletion completion = std::move(outbox_.front().completion);
    outbox_.pop_front();
    completion(isSent);
}

/// The kernel's own time-out starts afresh when an idle link sends, and so can take twice as long.
void TlsChannel::watchPeer() {
    const Duration timeLeft = context_.limits.peerSilence - peerSilenceOn(socket_);
    if (timeLeft > Duration::zero()) return after(timeLeft, &TlsChannel::watchPeer);
    end(LinkError{LinkError::Kind::other, std::system_category().message(ETIMEDOUT)});
}

// Ending. Closing a socket that has unread input resets the connection, and the reset can destroy
// our last message or alert before the peer has read it. So the socket stays until the peer has
// finished too, or the linger is over.

void TlsChannel::close() {
    end(cancellation());
}

void TlsChannel::end(const std::optional<LinkError>& error) {
    if (std::exchange(hasEnded_, true)) return;
    dialer_.reset();
    redialTimer_.cancel();
    const bool hasFailed = error && error->kind != LinkError::Kind::cancelled;
    if (hasFailed || !canWrite_) giveUpSending();
    if (const auto onEnd = std::exchange(handlers_, {}).onEnd) onEnd(error);
    if (!socket_.is_open()) return;

    after(context_.limits.linger, &TlsChannel::abandon);
    soon(&TlsChannel::discardInput);
    if (outbox_.empty()) finishOutput();
}

void TlsChannel::giveUpSending() {
    canWrite_ = false;
    batchCount_ = 0;
    while (!outbox_.empty()) completeOldestSend(false);
}

void TlsChannel::finishOutput() {
    if (isOutputFinished_) return;
    if (canWrite_ && session_.finish().outcome == TlsStep::awaitsRoom) {
        return whenUnblocked(TlsStep::awaitsRoom, &TlsChannel::finishOutput);
    }
    shutdown(socket_.native_handle(), SHUT_WR);
    isOutputFinished_ = true;
    abandonIfBothFinished();
}

void TlsChannel::discardInput() {
    std::array<std::uint8_t, recordBytes> buffer;
    const auto count = recv(socket_.native_handle(), buffer.data(), buffer.size(), 0);
    if (count > 0 || (count < 0 && errno == EAGAIN)) {
        return whenUnblocked(TlsStep::awaitsInput, &TlsChannel::discardInput);
    }
    isInputFinished_ = true;
    abandonIfBothFinished();
}

void TlsChannel::abandonIfBothFinished() {
    if (isInputFinished_ && isOutputFinished_) abandon();
}

void TlsChannel::abandon() {
    hasEnded_ = true;
    giveUpSending();
    deadline_.cancel();
    std::error_code ignored;
    socket_.close(ignored);
}

// Turns. None is taken once the socket is gone, as its number may be another file's by then.

void TlsChannel::soon(Turn turn) {
    asio::post(context_.io, [self = shared_from_this(), turn] {
        if (self->socket_.is_open()) (*self.*turn)();
    });
}

/// Replaces the turn that was waiting for its time.
void TlsChannel::after(Duration delay, Turn turn) {
    deadline_.expires_after(delay);
    deadline_.async_wait(
        [self = shared_from_this(), turn, due = deadline_.expiry()](std::error_code) {
            // A wait that had already run out is not cancelled when the deadline moves.
            if (self->socket_.is_open() && self->deadline_.expiry() == due) (*self.*turn)();
        });
}

void TlsChannel::whenUnblocked(TlsStep::Outcome blockage, Turn turn) {
    const auto event =
        blockage == TlsStep::awaitsInput ? TcpSocket::wait_read : TcpSocket::wait_write;
    socket_.async_wait(event, [self = shared_from_this(), turn](std::error_code) {
        if (self->socket_.is_open()) (*self.*turn)();
    });
}

}  // namespace pavo
