#include "host/ui/assistant/welcome_view.h"
#include "host/ui/qr_card.h"

namespace pavo::ui {
namespace {

enum class ConnectionTab { usb, qr, headless };

constexpr int qrSide = 150;
constexpr auto copiedFor = 2500ms;

/// The third step and the command are the platform's, which knows how its machines are set up.
std::vector<std::string> headlessSteps(const HeadlessSetup& setup) {
    return {
        "1. Pair your iPad once via QR code (while a monitor or Screen Sharing is attached) so "
        "secure TLS keys are saved.",
        "2. Grant Screen Recording & Accessibility, then enable \"Launch at Login\" and \"Keep "
        "Display Active (Headless)\".",
        setup.bootStep,
        "4. Avoid locking the screen on boot: macOS blocks ScreenCaptureKit and remote input on "
        "the Lock Screen (use Apple Screen Sharing to unlock if locked).",
    };
}

View methodHeader(Symbol icon, const char* title, const char* subtitle) {
    return row(10, symbol(icon, 20).width(24), titleAndDetail(title, subtitle));
}

/// The transport alone says nothing: it is USB before there has been any link.
bool isCableReady(const HostState& state) {
    const bool hasUsbLink = state.isConnected && state.transportType == PavoTransportType::usb;
    return state.myUsbIP || !state.usbDevices.empty() || hasUsbLink;
}

View usbTab(const Host& host) {
    const auto isReady = [&] { return isCableReady(host.state); };
    const View readiness =
        row(6,
            dot(7, either<Ink>(isReady, Ink::green, {Ink::secondary, 0.35})),
            text("USB cable connected and ready", font(12)).when(isReady),
            text("Connect a USB-C cable between your Mac and iPad", font(12).secondary())
                .unless(isReady),
            spacer());
    return column(12,
                  methodHeader(Symbol::cable,
                               "Direct USB-C Cable",
                               "Lowest latency, 120Hz ProMotion, and zero Wi-Fi congestion."),
                  divider(),
                  readiness,
                  checkbox("Auto-Trust USB Connections",
                           "Authorize direct cable connections automatically without prompts",
                           &host.state.autoTrustUSB,
                           [&] { host.controller.setAutoTrustUSB(!host.state.autoTrustUSB); }));
}

View qrTab(const Host& host) {
    const auto& address = host.state.myWifiIP;
    const View addressLine = text([&] { return "Wi-Fi IP: " + *address; }, caption.monospaced());
    return column(
        12,
        text("Open Pavoline on your iPad and scan this QR code:", font(12).secondary()).centered(),
        qrCard(host.main, qrSide, [&] { return host.controller.pairingPayload(); }),
        addressLine.centered().when([&] { return address.has_value(); }));
}

View headlessTab(const Host& host) {
    const HeadlessSetup setup = host.platform.systemSettings.headlessSetup();
    std::vector<View> steps;
    for (const std::string& step : headlessSteps(setup)) steps.push_back(paragraph(step, caption));

    const Confirmation copiedScript(host.main, copiedFor);
    return column(
        10,
        methodHeader(Symbol::computer,
                     "Headless Mac mini Setup",
                     "Use your iPad as the sole main display without a physical monitor or "
                     "HDMI dummy plug."),
        divider(),
        column(5, steps),
        symbolButton(
            either(copiedScript, Symbol::checkmark, Symbol::copy),
            either(copiedScript, "Copied to Clipboard", "Copy Headless Power Command"),
            smallButton.titled(font(12)),
            [=, command = setup.stayAwakeCommand] { copyToClipboard(command, copiedScript); }));
}

}  // namespace

View connectionMethods(const Host& host) {
    using enum ConnectionTab;
    const ViewState<ConnectionTab> selectedTab(usb);
    const auto isAt = [=](ConnectionTab tab) { return [=] { return selectedTab() == tab; }; };
    const auto tabs = choices<ConnectionTab>(
        {{usb, "USB Cable"}, {qr, "Wireless / QR"}, {headless, "Headless Mac"}},
        selectedTab,
        [=](ConnectionTab tab) { selectedTab.set(tab); });

    const View page = column(0,
                             usbTab(host).when(isAt(usb)),
                             qrTab(host).when(isAt(qr)),
                             headlessTab(host).when(isAt(headless)));
    const View section = column(10,
                                text("2. Connect Your iPad", stepTitle),
                                segmentedPicker("Method", tabs),
                                page.padded(14).on(assistantCard));
    // These two tabs are taller than what the window has left for them.
    return scrolledToWhen(isAt(qr), scrolledToWhen(isAt(headless), section));
}

}  // namespace pavo::ui
