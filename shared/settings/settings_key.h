/*
 * Names each stored preference with an enumerator and pairs it with the text it is stored under.
 * The settings store passes a key through `rawValue` to get that text for each read, write and
 * removal. Code may rename an enumerator freely, but a changed text would leave the value that a
 * user already has out of reach.
 */
#pragma once

#include "shared/protocol/enum_table.h"

namespace pavo {

/// The preferences of both ends. Their texts are in users' files and must never change.
enum class PavoSettingsKey {
    deviceUUID,
    displayPreset,
    displayPosition,
    streamQuality,
    displayMode,
    autoConnect,
    autoApproveHeadless,
    keepHeadlessDisplayActive,
    pairedTailscaleIPs,
    autoTrustUSB,
    hasCompletedOnboarding,
    vpnHost,
    vpnPort,
    legacyTrustedDevices,

    // The tablet's own.
    touchMode,
    pointerOffset,
    hudVisible,
    hudCollapsed,
    sidebarVisible,
    sidebarOnRight,
    audioEnabled,
    autoConnectOnLaunch,
    keyboardStyle,
    keyboardScale,
    keyboardTransparency,
    keyboardAutoShift,
    keyboardShowFnRow,
    keepStreamingInBackground,
    savedHosts,
    preferredFPS,
    legacyLowLatencyAudio,
};

// A row holds nothing but its text, so only its position ties it to a key: a new key needs its row
// at the same place in both lists. The texts can't be derived from the names, as
// `keepStreamingInBackground` is "pavoline_background_stream", and some have no "pavoline" prefix,
// such as "vpn_host".
constexpr auto tableOf(PavoSettingsKey) {
    return std::to_array<RawValueRow>({
        {"app.pavoline.device_uuid"},
        {"pavoline_display_preset"},
        {"pavoline_display_position"},
        {"pavoline_stream_quality"},
        {"pavoline_display_mode"},
        {"pavoline_auto_connect"},
        {"pavoline_auto_approve_headless"},
        {"pavoline_keep_headless_display_active"},
        {"pavoline_paired_tailscale_ips"},
        {"pavoline_auto_trust_usb"},
        {"has_completed_onboarding"},
        {"vpn_host"},
        {"vpn_port"},
        {"pavoline_trusted_devices"},

        {"pavoline_touch_mode"},
        {"pavoline_pointer_offset"},
        {"pavoline_hud_visible"},
        {"pavoline_hud_collapsed"},
        {"pavoline_sidebar_visible"},
        {"pavoline_sidebar_on_right"},
        {"pavoline_audio_enabled"},
        {"pavoline_auto_connect_launch"},
        {"pavoline_keyboard_style"},
        {"pavoline_keyboard_scale"},
        {"pavoline_keyboard_transparency"},
        {"pavoline_keyboard_auto_shift"},
        {"pavoline_keyboard_show_fn_row"},
        {"pavoline_background_stream"},
        {"pavoline_saved_hosts"},
        {"preferred_fps"},
        {"low_latency_audio"},
    });
}

}  // namespace pavo
