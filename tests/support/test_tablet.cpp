/*
 * Plays the tablet's side of the protocol and records what the host sends. `dial` and `listen`
 * both lead to `adopt`, which makes a connection the current one and starts a fresh `TabletView`.
 * The connection's events then come in through the delegate methods, which drop those of an older
 * link, update the view and answer where the protocol needs it. Video goes on through `undecoded_`
 * to the decode queue. State that several threads share sits in separate `Guarded` members, whose
 * locks are held only briefly.
 */
#include "tests/support/test_tablet.h"

#include "shared/connection/tls_parameters.h"

namespace pavo::test {

TestTablet::TestTablet(TabletOptions options)
    : options_(std::move(options)),
      decoder_(options_.codec == "hevc" ? VideoCodec::hevc : VideoCodec::h264) {
    // The network is made while this thread is inside the tablet's namespace, so that the sockets
    // and threads it makes here belong there.
    const Handle inside = enterNetwork();
    network_.emplace(interfaces_);
}

TestTablet::~TestTablet() {
    // The listener's callback and the connections are tied to the lifetime, so it ends before the
    // link is closed.
    lifetime_.end();
    hangUp();
}

// Replaces the whole pairing, with any earlier token, address and dial plan. The code must carry a
// transport credential. `dial` has to follow before there is a key to try.
void TestTablet::pair(const PavoPairingPayload& code) {
    pairing_.exchange({
        .code = code,
        .token = code.pairingToken,
        .keys = {.current = {.credential = code.transportCredential.value(),
                             .issuedAt = code.timestamp}},
    });
}

void TestTablet::dial(std::optional<std::string> host) {
    {
        const auto pairing = pairing_.lock();
        pairing->dialledHost = host ? *host : pairing->code.wifiIP.value();
        // A new plan for each call, so keys that an earlier dial used up are tried again. The
        // block ends here because `dialNextKey` takes the same lock.
        pairing->plan = PavoDialPlan(pairing->keys.presentableCredentials(Clock().wallTime()));
    }
    dialNextKey();
}

bool TestTablet::dialNextKey() {
    Connection connection;
    {
        const auto pairing = pairing_.lock();
        const auto key = pairing->plan.nextCandidate();
        if (!key) return false;
        // Marked before the attempt, so that when `connectionDidFail` calls this method again it
        // moves on to another key instead of repeating this one.
        pairing->plan.markAttempted(key->identity);
        const Handle inside = enterNetwork();
        connection = std::make_shared<PavoConnection>(
            *network_, pairing->dialledHost, pairing->code.port, PavoTransportType::wifi, *key);
    }
    // Outside the lock, because `hello` locks the pairing again once the link opens.
    adopt(connection);
    return true;
}

// Port 0 lets the system choose, so the port is read back from the listener. The keys are those of
// this moment; `installKey` renews them later.
std::uint16_t TestTablet::listen(std::uint16_t port) {
    const Handle inside = enterNetwork();
    listener_.exchange(
        network_->listen(port, keysToAccept(), lifetime_.guard([this](std::unique_ptr<Link> link) {
            adopt(std::make_shared<PavoConnection>(std::move(link), PavoTransportType::wifi));
        })));
    return listener_.copy()->port();
}

std::vector<PreSharedKey> TestTablet::keysToAccept() const {
    return PavoTLS::makeParameters(
        pairing_.lock()->keys.presentableCredentials(Clock().wallTime()));
}

/// The old link is left for the host to close, as in a handover.
void TestTablet::adopt(const Connection& connection) {
    *previousConnection_.lock() = connection_.exchange(connection);
    // By now `connection_` holds the new link, so `isCurrent` turns away events of the old one.
    // The waiting packets and the view are cleared before `start`, or the first events of the new
    // link could be wiped out.
    undecoded_.lock()->reset();
    view_.exchange({.keyIdentity = connection->keyIdentity()});
    connection->start(*this, lifetime_.watch());
}

void TestTablet::hangUp() {
    // Empty if the tablet has neither dialled nor been dialled.
    if (const auto connection = connection_.copy()) connection->close();
}

void TestTablet::send(const PavoPacket& packet) {
    // Needs a link: call it only after one has been adopted.
    connection_.copy()->send(packet);
}

void TestTablet::send(const PavoControlMessage& message) {
    send(PavoPacket{.type = PavoPacketType::control, .payload = encodeJSON(message).value()});
}

void TestTablet::touch(std::string phase, double x, double y) {
    const PavoTouchEvent event{.phase = std::move(phase), .x = x, .y = y, .tapCount = 1};
    send(PavoPacket{.type = PavoPacketType::touch, .payload = event.encodeForWire()});
}

void TestTablet::press(const PavoKeyEvent& key) {
    send(PavoPacket{.type = PavoPacketType::keyboard, .payload = key.encodeForWire()});
}

/// The host echoes a ping's timestamp, so the ping's place in the list can serve as one.
void TestTablet::ping() {
    PavoPacket packet{.type = PavoPacketType::ping};
    {
        // The place is read and filled under one lock, and before the packet leaves, so an answer
        // finds its entry. The third ping on a link carries 2.
        const auto view = view_.lock();
        packet.timestamp = view->pings.size();
        view->pings.push_back({Clock().now()});
    }
    send(packet);
}

PavoHello TestTablet::hello() const {
    const Size panel = panel_.copy();
    const auto connection = connection_.copy();
    return {
        .deviceId = options_.deviceId,
        .deviceName = options_.name,
        .deviceKind = "iPad",
        .pixelWidth = panel.width,
        .pixelHeight = panel.height,
        .scaleFactor = 2,
        .isProMotion = options_.isProMotion,
        .supportedCodecs = {options_.codec},
        .authToken = pairing_.lock()->token,
        .capabilities = std::vector{std::string(PavoCredentialRotation::capability)},
        .credentialIdentity = connection ? std::optional(connection->keyIdentity()) : std::nullopt,
    };
}

void TestTablet::connectionDidOpen(const Connection& connection) {
    // After a handover the old link can still be open, so each event is checked against the
    // current one.
    if (!isCurrent(connection)) return;
    view_.lock()->helloSent = Clock().now();
    send(hello());
}

void TestTablet::connectionDidFail(const Connection& connection, const PavoConnectionError& error) {
    // A TLS failure can mean that the host does not take this key, so another is tried first. With
    // two keys and the first refused, the view shows a failure only if the second fails too.
    if (!isCurrent(connection) || (isTLSFailure(error) && dialNextKey())) return;
    view_.lock()->failure = error;
}

void TestTablet::connectionDidClose(const Connection& connection) {
    if (isCurrent(connection)) view_.lock()->hasEnded = true;
}

void TestTablet::connectionDidReceive(const Connection& connection, const PavoPacket& packet) {
    if (!isCurrent(connection)) return;
    switch (packet.type) {
        case PavoPacketType::video: return receiveVideo(packet);
        case PavoPacketType::audio: return receiveSound(packet.payload);
        case PavoPacketType::control: return handle(connection, decodeJSON(packet.payload).value());
        case PavoPacketType::stats:
            return view_.lock()->stats.push_back(
                PavoStatsEvent::decodeFromWire(packet.payload).value());
        case PavoPacketType::cursor:
            view_.lock()->cursor = PavoCursorEvent::decodeFromWire(packet.payload).value();
            return;
        case PavoPacketType::ping:
            // A ping with the reply flag answers one of ours. Without it the ping is the host's,
            // and goes back with its timestamp unchanged.
            if (packet.has(PavoPacketFlags::reply)) return receivePong(packet.timestamp);
            return send(PavoPacket{.type = packet.type,
                                   .flags = PavoPacketFlags::reply,
                                   .timestamp = packet.timestamp});
        default: return;
    }
}

void TestTablet::handle(const Connection& connection, const PavoControlMessage& message) {
    if (const auto* welcome = std::get_if<PavoWelcome>(&message))
        pairing_.lock()->token = welcome->sessionToken;
    if (const auto* rotation = std::get_if<PavoCredentialRotate>(&message))
        installKey(connection, *rotation);
    view_.lock()->messages.push_back(message);
    // Comes last, since dialling replaces the view. Recorded afterwards, the message would show up
    // among those of the new link.
    if (const auto* change = std::get_if<PavoTransportChange>(&message)) dial(change->targetHost);
}

void TestTablet::installKey(const Connection& connection, const PavoCredentialRotate& rotation) {
    {
        const auto pairing = pairing_.lock();
        // Throws if the rotation does not hold up for the device in the pairing code.
        const auto key = validatedCredential(rotation, {pairing->code.deviceId}).value();
        pairing->keys.install(key, connection->keyIdentity(), Clock().wallTime());
    }
    // The listener learns the new key before the acknowledgement goes out, so a host that then
    // dials with it is accepted. `keysToAccept` locks the pairing, hence the block above.
    if (const auto listener = listener_.copy()) listener->setKeys(keysToAccept());
    if (options_.acknowledgesRotation)
        send(PavoCredentialRotateAck{rotation.epoch, rotation.identity});
}

void TestTablet::receivePong(std::uint64_t index) {
    const auto view = view_.lock();
    // The index comes off the wire: with three pings sent, 0 to 2 count and 3 is ignored.
    if (index < view->pings.size()) view->pings[index].answered = Clock().now();
}

void TestTablet::receiveVideo(const PavoPacket& packet) {
    // Recorded before the packet is queued, so that `decodeNextFrame` can find the frame that
    // belongs to its picture.
    view_.lock()->frames.push_back({Clock().now(), std::chrono::milliseconds(packet.timestamp),
                                    packet.payload.size(), packet.has(PavoPacketFlags::keyframe)});
    if (!options_.decodesVideo) return;
    if (undecoded_.lock()->enqueue(packet).needsKeyframeRequest)
        send(PavoKeyframeRequest{"decoder fell behind"});
    // One job for each packet, though the buffer may have let go of some by then; a job that finds
    // nothing to take just returns.
    decodeQueue_.post([this] { decodeNextFrame(); });
}

void TestTablet::decodeNextFrame() {
    const auto packet = undecoded_.lock()->dequeue();
    if (!packet) return;
    // Decodes with no lock held, so that neither new packets nor readers of the view have to wait
    // for it.
    auto picture = decoder_.decode(packet->payload);
    std::optional<TabletView::Frame> frame;
    {
        const auto view = view_.lock();
        if (view->frames.empty()) return;  // It came on the link before.
        if (!picture) {
            view->undecodableFrames += 1;
            return;
        }
        view->picture = picture;
        frame = frameOf(*view, std::chrono::milliseconds(packet->timestamp));
    }
    // Called after the lock is released, so the callback may ask for `view()`.
    if (options_.watch.onPicture && frame) options_.watch.onPicture(*frame, *picture);
}

/// The host's frames are milliseconds apart, so the newest frame of that time is the one.
std::optional<TabletView::Frame> TestTablet::frameOf(const TabletView& view,
                                                     std::chrono::milliseconds captured) {
    const auto frame = std::ranges::find(view.frames.rbegin(), view.frames.rend(), captured,
                                         &TabletView::Frame::captured);
    if (frame == view.frames.rend()) return std::nullopt;
    return *frame;
}

void TestTablet::receiveSound(ByteView samples) {
    constexpr std::size_t bytesPerFrame = 4;
    constexpr std::size_t framesKept = 48'000;
    // Taken before the samples are unpacked, so that this work does not count as delay.
    const Instant arrival = Clock().now();
    std::vector<std::int16_t> left;
    // Two 16-bit channels alternate, low byte first, and the left one leads: bytes 0x34 0x12 give
    // 0x1234. An incomplete frame at the end is dropped, so 10 bytes give two samples.
    for (std::size_t at = 0; at + bytesPerFrame <= samples.size(); at += bytesPerFrame) {
        left.push_back(static_cast<std::int16_t>(samples[at] | samples[at + 1] << 8));
    }
    {
        const auto view = view_.lock();
        if (!view->firstSoundArrival) view->firstSoundArrival = arrival;
        view->soundPackets += 1;
        auto& sound = view->sound;
        sound.insert(sound.end(), left.begin(), left.end());
        // Drops the oldest samples: 47,900 kept and 480 new make 48,380, so the first 380 go.
        if (sound.size() > framesKept) sound.erase(sound.begin(), sound.end() - framesKept);
    }
    if (options_.watch.onSound) options_.watch.onSound(arrival, left);
}

}  // namespace pavo::test
