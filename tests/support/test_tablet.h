#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/network/linux_network.h"
#include "platform/serial_queue.h"
#include "shared/connection/connection.h"
#include "shared/credentials/credential_slots.h"
#include "shared/credentials/dial_plan.h"
#include "shared/credentials/pairing_payload.h"
#include "shared/protocol/control_message.h"
#include "shared/tablet/decode_queue_buffer.h"
#include "tests/support/fake_network_interfaces.h"
#include "tests/support/tablet_network.h"
#include "tests/support/video_decoder.h"

namespace pavo::test {

/// What a tablet has seen on its latest link.
struct TabletView {
    struct Frame {
        Instant arrival;
        /// The host's, on the steady clock.
        std::chrono::milliseconds captured;
        std::size_t bytes;
        bool isKeyframe;
    };

    struct Ping {
        Instant sent;
        std::optional<Instant> answered;
    };

    std::optional<Instant> helloSent;
    std::string keyIdentity;
    bool hasEnded = false;
    std::optional<LinkError> failure;

    std::vector<PavoControlMessage> messages;
    std::vector<Frame> frames;
    std::optional<DecodedPicture> picture;
    int undecodableFrames = 0;
    /// The last second of the left channel.
    std::vector<std::int16_t> sound;
    std::optional<Instant> firstSoundArrival;
    std::size_t soundPackets = 0;
    std::optional<PavoCursorEvent> cursor;
    std::vector<PavoStatsEvent> stats;
    /// Its own.
    std::vector<Ping> pings;

    template <class Message>
    std::optional<Message> last() const {
        for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
            if (const auto* found = std::get_if<Message>(&*message)) return *found;
        }
        return std::nullopt;
    }

    bool shows(Size size) const { return picture && picture->size() == size; }
};

/// Told on the tablet's own threads of what it has, as it has it. Each call should be quick.
struct TabletWatch {
    /// Each picture that it decodes, with the frame that brought it.
    std::function<void(const TabletView::Frame& frame, const DecodedPicture& picture)> onPicture;
    /// The left channel of each packet of sound.
    std::function<void(Instant arrival, std::span<const std::int16_t> left)> onSound;
};

struct TabletOptions {
    std::string deviceId = "test-tablet";
    std::string name = "Test iPad";
    Size panel{1280, 960};
    std::string codec = "h264";
    bool isProMotion = false;
    bool decodesVideo = true;
    bool acknowledgesRotation = true;
    /// Without one, the tablet shares the host's network.
    const TabletNetwork* network = nullptr;
    /// Pictures reach it only if the tablet decodes video.
    TabletWatch watch;
};

/// The other end of the link, as far as tests need one. By itself it says hello on every link,
/// keeps its token and keys, answers pings, decodes video, and follows the host to another address.
/// It runs on threads of its own.
class TestTablet final : PavoConnectionDelegate {
public:
    explicit TestTablet(TabletOptions options = {});
    ~TestTablet();

    /// As if it had scanned the code.
    void pair(const PavoPairingPayload& code);

    /// Tries its keys in turn. Without an address, it takes the code's.
    void dial(std::optional<std::string> host = std::nullopt);

    /// Waits for the host to dial, and gives the port.
    std::uint16_t listen(std::uint16_t port = 0);

    void hangUp();

    /// For the hellos that follow, as if another tablet came with the same keys.
    void setPanel(Size panel) { panel_.exchange(panel); }

    void send(const PavoPacket& packet);
    void send(const PavoControlMessage& message);
    void touch(std::string phase, double x, double y);
    void press(const PavoKeyEvent& key);
    void ping();

    TabletView view() const { return view_.copy(); }

    /// Of the key that it would try first.
    std::int64_t keyEpoch() const { return pairing_.lock()->keys.current.epoch; }
    PavoTLSCredential key() const { return pairing_.lock()->keys.current.credential; }

    /// What it says on its latest link, as it opens.
    PavoHello hello() const;

private:
    struct Pairing {
        PavoPairingPayload code;
        std::optional<std::string> token;
        PavoCredentialSlots keys;
        std::string dialledHost;
        PavoDialPlan plan{{}};
    };

    void connectionDidOpen(const Connection& connection) override;
    void connectionDidFail(const Connection& connection, const PavoConnectionError& error) override;
    void connectionDidClose(const Connection& connection) override;
    void connectionDidReceive(const Connection& connection, const PavoPacket& packet) override;

    Handle enterNetwork() const { return options_.network ? options_.network->enter() : Handle(); }
    bool isCurrent(const Connection& connection) const { return connection == connection_.copy(); }
    bool dialNextKey();
    void adopt(const Connection& connection);
    std::vector<PreSharedKey> keysToAccept() const;
    void handle(const Connection& connection, const PavoControlMessage& message);
    void installKey(const Connection& connection, const PavoCredentialRotate& rotation);
    void receivePong(std::uint64_t index);
    void receiveVideo(const PavoPacket& packet);
    void receiveSound(ByteView samples);
    void decodeNextFrame();
    static std::optional<TabletView::Frame> frameOf(const TabletView& view,
                                                    std::chrono::milliseconds captured);

    const TabletOptions options_;
    Guarded<Size> panel_{options_.panel};
    FakeNetworkInterfaces interfaces_;
    std::optional<LinuxNetwork> network_;
    Guarded<Pairing> pairing_;
    Guarded<TabletView> view_;
    Guarded<Connection> connection_;
    Guarded<Connection> previousConnection_;
    Guarded<std::shared_ptr<Listener>> listener_;
    Guarded<PavoDecodeQueueBuffer> undecoded_{PavoDecodeQueueBuffer(120)};
    VideoDecoder decoder_;
    Lifetime lifetime_;
    SerialQueue decodeQueue_{"tablet.decode"};
};

}  // namespace pavo::test
