/*
 * Makes one link at a time and turns its callbacks into a single outcome. `probe` starts the
 * connection and sleeps on `settled_`; the callbacks reach `settle`, which stores the first
 * outcome under the mutex and wakes it.
 */
#include "tests/support/link_probe.h"

#include "shared/credentials/dial_plan.h"

namespace pavo::test {

LinkProbe::LinkProbe(const TabletNetwork& network) : tabletNetwork_(network) {
    const Handle inside = tabletNetwork_.enter();
    network_.emplace(interfaces_);
}

LinkProbe::~LinkProbe() {
    lifetime_.end();
    if (connection_) connection_->close();
}

LinkProbe::Outcome LinkProbe::probe(const std::string& host, std::uint16_t port,
                                    const PavoTLSCredential& key, Duration limit) {
    const Instant deadline = Clock().now() + limit;
    std::unique_lock lock(mutex_);
    if (connection_) connection_->close();
    outcome_.reset();
    {
        // Held only while the connection is made, and let go before the wait.
        const Handle inside = tabletNetwork_.enter();
        connection_ =
            std::make_shared<PavoConnection>(*network_, host, port, PavoTransportType::wifi, key);
    }
    connection_->start(*this, lifetime_.watch());
    // The mutex is held from before the start, so an early callback blocks in `settle` until this
    // wait releases it. The time spent dialling counts towards `limit`.
    const bool isSettled =
        settled_.wait_until(lock, deadline, [&] { return outcome_.has_value(); });
    // Once `connection_` is empty, `settle` ignores late callbacks of this link. Closing after the
    // unlock lets such a callback take the mutex.
    const Connection finished = std::exchange(connection_, nullptr);
    lock.unlock();
    finished->close();
    return isSettled ? *outcome_ : Outcome::unsettled;
}

void LinkProbe::connectionDidOpen(const Connection& connection) {
    connection->send({.type = PavoPacketType::ping});
}

void LinkProbe::connectionDidFail(const Connection& connection, const PavoConnectionError& error) {
    // Other failures settle nothing here; a close or the deadline decides.
    if (isTLSFailure(error)) settle(connection, Outcome::keyRefused);
}

void LinkProbe::connectionDidClose(const Connection& connection) {
    settle(connection, Outcome::turnedAway);
}

void LinkProbe::connectionDidReceive(const Connection& connection, const PavoPacket& packet) {
    if (packet.type == PavoPacketType::ping && packet.has(PavoPacketFlags::reply))
        settle(connection, Outcome::answered);
}

void LinkProbe::settle(const Connection& connection, Outcome outcome) {
    {
        const std::lock_guard lock(mutex_);
        // The first outcome stands: a close that follows a refused key does not turn it into
        // `turnedAway`.
        if (connection != connection_ || outcome_) return;
        outcome_ = outcome;
    }
    settled_.notify_all();
}

}  // namespace pavo::test
