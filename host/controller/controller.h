/*
 * Joins the host's services to one tablet link and holds the state that they share. A hello
 * arrives through the connection callbacks and goes by way of admission, or the user's approval,
 * to the stream start; from then on captured pictures pass to the encoder and its packets to the
 * link. Main-thread work uses state_ and the concern groups, while the media and network threads
 * go through the locked live_, counters_ and linkWork_. Construction wires the callbacks before it
 * starts the services, and destruction ends guarded callbacks before it drops the link.
 */
#pragma once

#include <atomic>

#include "host/controller/concerns.h"
#include "host/controller/host_settings.h"
#include "host/controller/host_state.h"
#include "host/controller/published.h"
#include "host/controller/setup_window.h"
#include "host/controller/trust_store.h"
#include "host/services/audio/audio_encoder.h"
#include "host/services/capture/capture_engine.h"
#include "host/services/display/screen_manager.h"
#include "host/services/encoder/video_encoder.h"
#include "host/services/login/launch_at_login_manager.h"
#include "host/services/power/power_manager.h"
#include "host/services/tailscale/tailscale_monitor.h"
#include "host/services/usb/usb_bridge.h"
#include "host/services/usb/usbmux_client.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"
#include "shared/credentials/device_identity.h"
#include "shared/credentials/pairing_payload.h"
#include "shared/discovery/browser.h"
#include "shared/protocol/control_message.h"

namespace pavo {

/// The host: owns the services and the one link to a tablet, and decides all that happens between
/// them. It listens from its construction on; its destruction ends the link, lets go of held input
/// and removes the virtual display.
///
/// It belongs to the main thread, but for the delegate calls that carry media and input. An
/// operation reports how it went through `statusMessage`. Each heading below names the file that
/// holds that concern.
class PavoMacController final : PavoConnectionDelegate,
                                PavoUsbmuxDelegate,
                                PavoCaptureEngineDelegate,
                                PavoVideoEncoderDelegate,
                                PavoCursorTrackerDelegate {
public:
    // Used where only an address is known, as for a Tailscale peer or an approved tablet that has
    // not been discovered. A discovered device brings its own port.
    static constexpr std::uint16_t servicePort = PavoDiscoveredDevice::defaultPort;

    // The platform is copied, but the other four are kept by reference and must outlive the
    // controller. The services already run when this returns.
    PavoMacController(const Platform& platform, Scheduler& main, PavoKeychain& keychain,
                      DeviceIdentity& identity, SetupWindow& setupWindow);
    ~PavoMacController() override;

    const HostState& state() const { return *state_; }

    /// Calls back in a later turn after the state has changed.
    Handle observe(std::function<void()> onChange) { return state_.observe(std::move(onChange)); }

    /// The tablet that the virtual display is sized for.
    Size tabletPixelSize() const;

    // environment.cpp
    void refreshPermissions();
    /// What the user can do where the desktop lacks what they asked for; shown until the next
    /// report.
    void showAdvice(std::string advice) { setStatus(std::move(advice)); }

    // preferences.cpp
    void toggleAutoConnect();
    void toggleAutoApproveHeadless();
    void toggleLaunchAtLogin();
    void setAutoTrustUSB(bool isOn);
    void setKeepHeadlessDisplayActive(bool isOn);
    /// Forgets every tablet and preference, and takes a new identity. False when secrets may be
    /// left, or the new ones could not be stored.
    bool factoryReset();

    // link.cpp
    void disconnect(bool userInitiated = false, bool keepVirtualDisplay = false);

    // dialling.cpp
    void connectToDiscoveredDevice(PavoDiscoveredDevice device,
                                   std::optional<PavoTransportType> preferred = std::nullopt);
    void connectViaUsbCable(PavoUsbDevice device);
    // Callers that know which tablet they want pass its id, as the Tailscale dial and the redial
    // after an approval do.
    void dialHost(std::string host, std::uint16_t port, std::string name,
                  PavoTransportType transport, std::optional<std::string> deviceId = std::nullopt);

    // handover.cpp
    void switchTransport(PavoTransportType target);

    // approval.cpp
    void approvePendingAuth();
    // Without a pending request this does nothing, so a late or second click is harmless.
    void rejectPendingAuth();

    // pairing.cpp
    /// What the QR code says as of now. All of it but the time follows from the state.
    PavoPairingPayload pairingPayload() const;
    // Called at start-up and after each pairing by QR code, so that a code which has been used
    // stops being the active one.
    void renewPairingToken();
    void reloadPairedDevices();
    void removePairedDevice(std::string id);

    // reconfiguration.cpp
    void setDisplayPreset(DisplayPreset preset);
    void setStreamQuality(StreamQuality quality);
    void toggleProMotion();
    void setDisplayMode(PavoScreenMode mode);
    void setDisplayPosition(PavoScreenPosition position);

    // target_display.cpp
    void switchTargetDisplay(std::int64_t requested);

private:
    using Connection = controller::Connection;
    using LedgerChange = std::function<void(PavoCredentialLedger& ledger, WallTime now)>;

    // controller.cpp
    void wireServices();
    void startServices();
    void showReadyStatus();
    // The last report wins, so the order of calls decides what the user reads: a general message
    // has to come before a step that may report a failure.
    void setStatus(std::string text) { state_.edit().statusMessage = std::move(text); }
    // Gives a shared pointer of the caller's own, so the connection stays alive even if another
    // thread replaces it meanwhile. It is null when there is no link, and has to be tested before
    // use.
    Connection activeConnection() const { return live_.lock()->activeConnection; }
    // Takes the lock separately from activeConnection, so two calls in a row may describe
    // different moments. Code that needs both to agree must read them under one lock.
    bool isAuthenticated() const { return live_.lock()->isAuthenticated; }

    // environment.cpp
    void askForPermissions();
    // Called at each hello before the pairing policy runs, because the policy takes the headless
    // state into account.
    void refreshHeadless();
    void followHeadless();
    void handleDisplayTopologyChange();
    void updateHeadlessDisplay();
    void releaseVirtualDisplay();
    void handleSystemSleep();
    void handleSystemWake();

    // preferences.cpp
    void applyStoredSettings();

    // listener.cpp
    void refreshAddresses();
    void createOrUpdateListener();
    void retryListening();
    bool listenWithAcceptedKeys();
    void followKeyTimes(const PavoCredentialLedger& ledger, WallTime now);
    void reportListenerFailure(const std::string& description);
    void readvertiseBonjour();
    BonjourService makeBonjourService() const;
    void handleIncomingConnection(std::unique_ptr<Link> link);

    // auto_connect.cpp
    void startAutoConnectTimers();
    void handleDiscoveredDevices(std::vector<PavoDiscoveredDevice> devices);
    // Stands aside while a pad is attached by cable. Otherwise it tries a discovered trusted
    // tablet, and on a headless host a paired Tailscale peer after that.
    void autoConnectTick();
    void usbAutoConnectTick();
    // The common gate of the discovery callback and both timers. A dial that the user asks for
    // does not pass through here.
    bool mayDialAutomatically() const;
    bool isTrusted(const std::optional<std::string>& deviceId);
    // Follows the order of discovery, and returns a copy that survives a change of the list.
    std::optional<PavoDiscoveredDevice> firstTrustedDevice();
    void dialPairedTailscalePeer();

    // dialling.cpp
    std::optional<std::string> usbNetworkAddressOf(const PavoDiscoveredDevice& device) const;
    // Takes a maker and not a connection, because a dial may go through several keys and each
    // needs a connection built with it.
    void beginDial(std::string name, const std::optional<std::string>& deviceId,
                   controller::OutboundDial::Make make);
    bool dialNextCandidate(controller::OutboundDial dial);
    bool redialNextCandidate(const LinkError& error);

    // link.cpp
    void setupConnection(const Connection& connection, std::string deviceName);
    void replaceConnection(Connection connection);
    // For endings whose reason the user should read, such as an unsupported panel, a pairing that
    // could not be stored or an approval that timed out.
    void disconnectWithStatus(std::string status);
    void connectionDidOpen(const Connection& connection) override;
    void connectionDidFail(const Connection& connection, const PavoConnectionError& error) override;
    void connectionDidClose(const Connection& connection) override;
    void whileActive(const Connection& connection, std::function<void()> work);
    // The flag decides whether a flood may crowd the work out. Only a tablet's messages may be
    // marked so: a lost close or failure would leave the host believing in a dead link.
    void takeUpLinkWork(const Connection& connection, std::function<void()> work, bool isMessage);
    void doNextLinkWork();
    void handleConnectionLoss(const std::optional<std::string>& error);
    // Shares handshakeTimeoutTask with the approval's time-out. Asking the user therefore replaces
    // the watchdog, which would otherwise cut the link while the user decides.
    Task handshakeWatchdog(Duration timeout);
    // A coroutine keeps its own copy of a value parameter but not of what a reference points to.
    // The error is taken by value because the caller's string may be gone when the wait ends.
    Task usbFallbackWindow(std::optional<std::string> error);
    // Automatic dialling rests while this window is open, as mayDialAutomatically checks its task.
    Task displayGraceWindow(std::optional<std::string> error);
    void giveUpOnLostLink(const std::optional<std::string>& error);

    // usb_devices.cpp
    void usbmuxClientDidAttach(const PavoUsbDevice& device) override;
    void usbmuxClientDidDetach(const std::string& deviceId) override;
    Task awaitUsbAddress();
    bool mayCarryLink(const std::string& usbDeviceId) const;
    // More than a lookup for the USB tick: any result also keeps the Wi-Fi tick from dialling.
    std::optional<PavoUsbDevice> attachedPad() const;
    std::optional<PavoUsbDevice> preferredUsbDevice() const;

    // handover.cpp
    void switchLiveStream(PavoTransportType target);
    void dialOver(PavoTransportType target);
    void handleTransportChangeRequest(const PavoTransportChange& request);
    std::optional<std::string> macAddressForTransport(PavoTransportType transport) const;
    void sendHandoverTarget(PavoTransportType transport, std::string reason);
    Task handoverWindow(bool logsTimeout);

    // inbound.cpp
    void connectionDidReceive(const Connection& connection, const PavoPacket& packet) override;
    void handleOnMainThread(const Connection& connection, std::function<void()> work);
    void handlePing(const Connection& connection, const PavoPacket& ping);
    void handleControlMessage(const PavoControlMessage& message);
    void handlePresetChange(const PavoPresetChange& change);
    void sendControlMessage(const PavoControlMessage& message);

    // admission.cpp
    void handleHello(const PavoHello& hello);
    void noteTablet(const PavoHello& hello);
    // Comes before completeAdmission on both ways in. Without a token the tablet must not be
    // admitted, and each caller reports that in its own way.
    std::optional<std::string> trust(const std::string& deviceId);
    // Expects a token that is already stored and a hello whose panel size has passed handleHello.
    // It can still end without admitting the tablet, when verifyHello gives nothing.
    void completeAdmission(const PavoHello& hello, const std::string& token, bool isNewPairing);
    // Also used when approval is asked for: a link that was admitted before loses its stream if
    // its new hello is no longer trusted.
    void revokeAdmission();
    PavoWelcome makeWelcome(const PavoHello& hello, const std::string& token) const;

    // approval.cpp
    void askForApproval(const PavoHello& hello);
    // Shows the window in a later turn and checks again then, since the request may have been
    // answered or withdrawn by that time.
    void showSetupWindowForPendingAuth();
    // Compares connections, not devices. If the same tablet has come back over a new link, the old
    // request no longer counts as waiting.
    bool isRequesterWaiting() const;
    // Forgets the waiting connection too, so isRequesterWaiting has to be asked first, as
    // approvePendingAuth does.
    void clearPendingAuth();
    Task authorizationTimeout(std::string deviceName);
    // Looks for a discovered device with the same id, or the same name in any case of letters, and
    // then falls back to the last known Wi-Fi address. With neither, nothing is dialled and the
    // tablet has to come back by itself.
    void redialApproved(const PavoPendingAuth& request);

    // pairing.cpp
    void savePairedDeviceName(const std::string& name, const std::string& deviceId);
    void rememberTailscaleIP(const std::optional<std::string>& address,
                             const std::string& deviceId);

    // credentials.cpp
    const PavoCredentialLedger* loadCredentialLedger();
    void cacheCredentialLedger(std::optional<PavoCredentialLedger> ledger);
    bool updateCredentialLedger(const LedgerChange& change);
    std::optional<std::set<std::string>> trustedDeviceIds();
    void retireBootstrap(PavoCredentialLedger& ledger, const std::string& deviceId, WallTime now);
    bool isLinkKeyAccepted() const;
    void refuseLinkKey();
    // Nothing means refused, and the caller must stop there. A value admits the tablet, and
    // `issue` among them also has new credentials sent after the welcome.
    std::optional<PavoRotationAction> verifyHello(const PavoHello& hello, bool isNewPairing);
    Task refusePairing(PavoRotationAction action);
    void issueCredentialRotation(const std::string& deviceId);
    void acknowledgeCredentialRotation(const std::string& deviceId,
                                       const PavoCredentialRotateAck& acknowledgement);

    // stream_start.cpp
    void startStreaming(Size panel, bool proMotion);
    // Takes the panel from the last start but the ProMotion choice from the current state. Before
    // any start the panel is the preset 2388 by 1668.
    void restartStream() { startStreaming(streaming_.lastPixelSize, state_->isProMotion); }
    void stopStreaming();
    Task startOrUpdateStream(Size panel, bool proMotion, bool isQueued);
    void prepareForStream(Size panel, bool proMotion);
    bool configureEncoder(DisplayId display);
    void startCapture(DisplayId display);
    void announceStream();
    // Hides the free function of the same name within the class, which is why makeWelcome writes
    // controller::frameRate in full.
    int frameRate() const;

    // stream_display.cpp
    std::optional<DisplayId> chooseDisplay();
    bool prepareVirtualDisplay();
    void reportVirtualDisplayFailure();
    DisplayId displayAt(int index) const;
    Size streamSizeFor(DisplayId display) const;
    bool isCapturable(DisplayId display) const;
    std::string streamStatus() const;

    // reconfiguration.cpp
    bool resizeStreamInPlace(int bitrateMbps);

    // target_display.cpp
    bool retargetCapture(DisplayId display, int index);
    Task announceTargetDisplay(int index, Connection connection);

    // media_path.cpp
    void captureEngineDidOutputVideo(const VideoFrame& frame) override;
    // Media callbacks can come from other threads, so what they share with the main thread has to
    // go through the locked members.
    void captureEngineDidOutputAudio(const AudioBuffer& buffer) override;
    void captureEngineDidStop(const std::exception& error) override;
    void videoEncoderDidEncode(PavoPacket packet) override;
    // The encoder steers the capture through this call and the next: it can ask for a picture when
    // none is coming, and hold the capture back while it pauses.
    void videoEncoderNeedsFrame() override { captureEngine_.refresh(); }
    void videoEncoderPauses(Instant until) override { captureEngine_.holdUntil(until); }
    void cursorTrackerDidUpdate(const PavoCursorEvent& event) override;
    Connection authenticatedConnection() const;
    Task restartStoppedCapture();
    void armInput(DisplayId display);
    void takeUpNextInput();
    void activatePendingInput();
    void activateInput(DisplayId display);
    void deactivateInput();
    std::shared_ptr<PavoInputInjector> makeInputInjector(DisplayId display);
    void trackCursor(DisplayId display);

    // telemetry.cpp
    Task runTelemetry();
    void telemetryTick(Seconds elapsed);
    void applyBitrate(const PavoBitrateController::SetBitrate& decision,
                      const PavoBitrateController::Sample& sample);
    void abortStarved(const PavoBitrateController::AbortStarved& decision);
    // Both times are plain numbers of one type, so arguments in the wrong order would still
    // compile.
    void recordPong(std::uint64_t sentAt, std::uint64_t receivedAt);
    std::uint64_t pingClock() const;
    void resetTelemetry();

    // Members are built in the order of declaration, and the initialisers below read platform_,
    // keychain_ and main_. These therefore have to stay on top.
    const Platform platform_;
    Scheduler& main_;
    PavoKeychain& keychain_;
    DeviceIdentity& identity_;
    SetupWindow& setupWindow_;
    PavoMacSettings settings_{platform_.preferences};
    PavoTrustStore trustStore_{keychain_, platform_.preferences};

    // Changes go through edit(), and observers hear of them in a later turn, so a method may make
    // several edits in a row.
    Published<HostState> state_{main_};
    // Callbacks posted for later are wrapped in its guard, which the destructor ends before
    // anything else.
    Lifetime lifetime_;

    Guarded<controller::Live> live_;
    Guarded<controller::Counters> counters_;
    Guarded<controller::LinkWork> linkWork_;
    /// Used on the encoder's queue only.
    std::optional<Instant> lastForceKeyframeTime_;

    controller::Linking linking_;
    controller::Admission admission_;
    controller::Listening listening_;
    controller::Dialling dialling_;
    controller::Streaming streaming_;
    controller::Telemetry telemetry_;
    Handle permissionPollTimer_;
    Handle setupWindowTimer_;

    // Last, so that their threads have ended before anything that they call into is gone.
    PavoPowerManager powerManager_{platform_.power, main_};
    PavoScreenManager displayManager_{platform_.displays, main_};
    PavoLaunchAtLoginManager launchAtLoginManager_{platform_.loginItems};
    PavoBrowser browser_{platform_.bonjour, main_};
    PavoTailscaleMonitor tailscaleMonitor_{platform_.programs, main_};
    PavoUsbmuxClient usbmuxClient_{platform_.streamSockets, main_};
    // Holds a reference to usbmuxClient_, so it must be declared after it: it is then built later
    // and destroyed earlier.
    PavoUsbBridge usbBridge_{platform_.streamSockets, usbmuxClient_, main_};
    SerialQueue cursorShapeQueue_{PavoCursorTracker::shapeQueueLabel};
    PavoAudioEncoder audioEncoder_{main_};
    // Declared before the encoder and so destroyed after it, because the encoder's callbacks call
    // into the capture engine.
    PavoCaptureEngine captureEngine_{platform_.screenCapture, platform_.soundCapture};
    PavoVideoEncoder videoEncoder_{platform_.compression};
};

}  // namespace pavo
