#include "host/ui/assistant/welcome_view.h"

#include <fmt/format.h>

#include "host/ui/consent_views.h"
#include "host/ui/figures.h"

namespace pavo::ui {
namespace {

constexpr int windowWidth = 500;
constexpr int sideMargin = 24;

View header() {
    return column(8,
                  appIcon(52).centered(),
                  text("Welcome to Pavoline", font(20).semibold()).centered(),
                  text("Use your iPad as a low-latency secondary display for your Mac.",
                       font(13).secondary())
                      .centered())
        .padded({sideMargin, 28, sideMargin, 18});
}

View requestCard(const Host& host) {
    const auto& request = host.state.pendingAuth;
    const auto title = [&] { return "Connection Request: " + request->deviceName; };
    const auto origin = [&] {
        return fmt::format(
            "{} ({}) wants to connect as a display.", request->deviceKind, request->remoteAddress);
    };
    const View heading =
        row(10,
            symbol(Symbol::shield, 21, Ink::primary),
            column(2, text(title, font(13).semibold()), text(origin, caption)).equalShare());
    return column(10, heading, requestAnswers(host, regularButton))
        .padded(14)
        .on(requestSurface(10))
        .padded({sideMargin, 0, sideMargin, 14})
        .when([&] { return request.has_value(); });
}

View permissionRow(const Condition& isGranted, const char* title, const char* detail,
                   Action grant) {
    return row(10,
               permissionMark(isGranted, 15).width(18),
               titleAndDetail(title, detail),
               text("Granted", caption).when(isGranted),
               button("Open Settings", smallButton, std::move(grant)).unless(isGranted))
        .padded(12, 10);
}

View permissions(const Host& host) {
    // What the user can do instead, where the desktop has no pane to open.
    const ViewState<std::string> advice;
    const auto grantBy = [&host, advice](auto request) {
        return [&host, advice, request] { advice.set((host.*request)().value_or("")); };
    };
    const View ready = row(4, dot(6, Ink::green), text("Ready", caption.medium()));
    const View rows =
        column(0,
               permissionRow(&host.state.isScreenCaptureTrusted,
                             "Screen Recording",
                             "Required to capture and stream display output to your iPad",
                             grantBy(&Host::requestScreenCapture)),
               divider().padded({.left = 36}),
               permissionRow(&host.state.isAccessibilityTrusted,
                             "Accessibility",
                             "Required for touch, trackpad, and Apple Pencil input",
                             grantBy(&Host::requestAccessibility)));
    const auto isAdvised = [&host, advice] {
        return !advice().empty() && !host.hasAllPermissions();
    };
    return column(10,
                  row(4, text("1. System Permissions", stepTitle), spacer(), ready.when([&] {
                      return host.hasAllPermissions();
                  })),
                  rows.on(assistantCard),
                  paragraph(advice, caption).when(isAdvised));
}

View connectedCard(const Host& host) {
    const auto figures = [&state = host.state] {
        return fmt::format("{} · {} FPS · {} ms",
                           rawValue(state.transportType),
                           framesPerSecondFigure(state.currentFps),
                           latencyFigure(state.latencyMs));
    };
    const View words = titleAndDetail([&] { return "Connected to " + host.tabletName(); }, figures);
    return row(10, dot(8, Ink::green), words).padded(12).on(assistantCard);
}

View footer(const Host& host, Action close) {
    const auto finish = [&host, close = std::move(close)] {
        host.settings().setHasCompletedOnboarding(true);
        close();
    };
    return row(5,
               symbol(Symbol::menuBar, 11),
               text("Available anytime from the menu bar", caption),
               spacer(),
               withShortcuts({"Return", "Enter"},
                             button("Done", regularButton.prominent(), finish)))
        .padded(sideMargin, 12);
}

}  // namespace

View welcomeView(const Host& host, Action close) {
    const View steps = column(20,
                              permissions(host),
                              connectionMethods(host),
                              connectedCard(host).when(&host.state.isConnected));
    return column(0,
                  header(),
                  requestCard(host),
                  divider(),
                  scrollArea(steps.padded(sideMargin, 18)),
                  divider(),
                  footer(host, std::move(close)))
        .width(windowWidth);
}

View titleAndDetail(const Text& title, const Text& detail) {
    return column(2, text(title, font(13).medium()), paragraph(detail, caption)).equalShare();
}

}  // namespace pavo::ui
