#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/controller/settled_address.h"
#include "host/services/cursor/cursor_tracker.h"
#include "host/services/input/input_injector.h"
#include "platform/bonjour.h"
#include "platform/log.h"
#include "platform/task.h"
#include "shared/connection/bitrate_controller.h"
#include "shared/connection/connection.h"
#include "shared/credentials/credential_ledger.h"
#include "shared/credentials/dial_plan.h"

/// The controller's private state, by concern. All but `Live`, `Counters` and `LinkWork` belongs to
/// the main thread.
namespace pavo::controller {

inline constexpr Log logger{"PavoMacController"};

constexpr int standardFps = 60;
constexpr int proMotionFps = 120;

/// Only a cable carries the high rate.
constexpr int frameRate(PavoTransportType transport, bool proMotion) {
    return proMotion && transport == PavoTransportType::usb ? proMotionFps : standardFps;
}

/// A tablet sends a few messages a second, so only a flood is ever this far ahead of the host.
constexpr int maxWaitingMessages = 32;

/// What the status says once no link is left.
constexpr auto disconnectedStatus = "Disconnected";

constexpr auto failedResetStatus =
    "Could not erase the pairing credentials. Unlock the keyring and reset again.";

using Connection = std::shared_ptr<PavoConnection>;

/// What the media and network threads need to know, under one lock.
struct Live {
    Connection activeConnection;
    std::shared_ptr<PavoInputInjector> inputInjector;
    /// For the display that the next keyframe shows. It takes over as that keyframe leaves, so
    /// that the tablet's first touch on the new picture finds it, however busy the main thread.
    std::shared_ptr<PavoInputInjector> nextInputInjector;
    bool isAuthenticated = false;
    bool isAudioEnabled = true;
};

/// What a link has brought about, waiting for the main thread: its messages and its own events, in
/// the order that they came.
struct LinkWork {
    struct Piece {
        Connection connection;
        std::function<void()> work;
        /// A tablet's message, which a flood may crowd out. The link's events never are.
        bool isMessage = false;
    };
    std::deque<Piece> pieces;
    int messageCount = 0;
};

/// What the media threads count between two telemetry ticks, under a lock of its own.
struct Counters {
    std::int64_t framesCapturedCount = 0;
    std::int64_t framesSentCount = 0;
    std::int64_t bytesSentCount = 0;
};

struct Linking {
    /// Ends a link that does not get as far as a stream: the watchdog, or the approval's time-out.
    Task handshakeTimeoutTask;
    Task refusalTask;
    Task displayGraceTimeoutTask;
    Task handoverTimeoutTask;
    Task usbAddressTask;
    /// The devices plugged in after the stream began, which therefore cannot be carrying it.
    std::set<std::string> lateUsbDeviceIds;
};

struct Admission {
    std::optional<std::string> authenticatedPeerId;
    bool peerSupportsProMotion = false;
    WallTime qrIssuedAt{};
    /// The connection whose hello is the pending request.
    std::weak_ptr<PavoConnection> waitingConnection;
    std::optional<PavoCredentialLedger> credentialLedgerCache;
    std::string lastLedgerFailure;
};

struct Listening {
    std::unique_ptr<Listener> incomingListener;
    std::unique_ptr<Advertisement> advertisement;
    /// Wi-Fi and USB.
    std::pair<std::optional<std::string>, std::optional<std::string>> lastAdvertisedAddresses;
    SettledAddress stableUsbIP;
    /// Set from a failure to listen until the next success.
    Handle retryTimer;
    std::string lastFailure;
    /// Due when a key's time ends or begins.
    Handle keyTimeTimer;
};

/// A dial that tries one key after another.
struct OutboundDial {
    using Make = std::function<Connection(const PavoTLSCredential&)>;

    PavoDialPlan plan;
    std::string deviceName;
    Make make;
    /// For a dial through the USB bridge: its device, and why that could not be reached.
    std::optional<std::string> usbDeviceId;
    std::optional<std::string> bridgeFailure;
};

struct Dialling {
    /// Present exactly while the active connection is one that the host dialled.
    std::optional<OutboundDial> outboundDial;
    std::optional<Instant> lastAutoConnectAttempt;
    std::optional<Instant> lastUsbAutoAttempt;
    std::map<std::string, Instant> lastTailscalePeerAttempt;
    Handle autoConnectTimer;
    Handle usbAutoConnectTimer;
};

struct Streaming {
    /// The tablet's panel, as of the last stream start.
    Size lastPixelSize{2388, 1668};
    /// Input follows the picture: it moves to this display with the next keyframe, and the
    /// cursor is tracked there from then on.
    std::optional<DisplayId> pendingInputDisplayId;
    std::unique_ptr<PavoCursorTracker> cursorTracker;
    Task streamTask;
    Task captureRestartTask;
    Task targetAnnouncementTask;
};

struct Telemetry {
    PavoBitrateController bitrateController;
    std::optional<std::uint64_t> lastPingTimestamp;
    Task telemetryTask;
};

}  // namespace pavo::controller
