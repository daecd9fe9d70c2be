/*
 * Turns a connection's callbacks into a log that a test can read while the connection runs.
 * Construction takes the connection over and starts it with the recorder as its delegate. From
 * then on the callbacks write to one guarded record, and the accessors read that record under its
 * lock.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shared/connection/connection.h"

namespace pavo::test {

/// Starts a connection and keeps what it reports. Thread-safe.
class ConnectionRecorder final : public PavoConnectionDelegate {
public:
    using PacketHandler = std::function<void(const Connection&, const PavoPacket&)>;

    explicit ConnectionRecorder(Connection started, PacketHandler onPacket = {})
        : connection(std::move(started)), onPacket_(std::move(onPacket)) {
        connection->start(*this, lifetime_.watch());
    }

    Connection connection;

    /// Of "open", "fail" and "close", in order.
    std::vector<std::string> events() const { return record_.lock()->events; }
    std::vector<PavoPacket> packets() const { return record_.lock()->packets; }
    std::size_t packetCount() const { return record_.lock()->packets.size(); }
    std::optional<PavoConnectionError> error() const { return record_.lock()->error; }

    bool hasOpened() const { return has("open"); }
    bool hasClosed() const { return has("close"); }

private:
    struct Record {
        std::vector<std::string> events;
        std::vector<PavoPacket> packets;
        std::optional<PavoConnectionError> error;
    };

    bool has(const std::string& event) const { return std::ranges::count(events(), event) > 0; }
    void note(const char* event) { record_.lock()->events.emplace_back(event); }

    void connectionDidOpen(const Connection&) override { note("open"); }
    void connectionDidClose(const Connection&) override { note("close"); }

    void connectionDidFail(const Connection&, const PavoConnectionError& error) override {
        // Stored before the event is noted, so whoever sees "fail" in events() also finds the
        // error.
        record_.lock()->error = error;
        note("fail");
    }

    void connectionDidReceive(const Connection& from, const PavoPacket& packet) override {
        record_.lock()->packets.push_back(packet);
        // Runs once the packet is stored and the lock of the line above is released, so the
        // handler can call packets() and find this one in it.
        if (onPacket_) onPacket_(from, packet);
    }

    PacketHandler onPacket_;
    Guarded<Record> record_;
    // Declared last, so it is destroyed first, while the record and the handler that the callbacks
    // use still exist.
    Lifetime lifetime_;
};

}  // namespace pavo::test
