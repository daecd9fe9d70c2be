/*
 * Writes settings through typed setters, then checks both what lands in the fake preference store
 * and what the getters read back. The fixture holds the store beside the settings object, so a
 * test can go round the typed interface to plant raw values or inspect them. Between them the
 * tests fix the stored key names and forms, the fallback of a value that is absent or unreadable,
 * and which keys each kind of reset removes.
 */
#include "host/controller/host_settings.h"

#include <gmock/gmock.h>

#include "tests/support/fake_preferences.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;
using testing::Key;

struct HostSettingsTest : testing::Test {
    // Must stay above the settings, which are built from it: members are initialised in the order
    // of declaration.
    FakePreferences preferences;
    PavoMacSettings settings{preferences};

    // Each value differs from the fallback that the second test expects, so a setter that stored
    // nothing would be noticed. The port, for example, becomes empty instead of "9339".
    void changeEverything() {
        settings.setAutoTrustUSB(false);
        settings.setKeepHeadlessDisplayActive(false);
        settings.setHasCompletedOnboarding(true);
        settings.setAutoConnect(false);
        settings.setAutoApproveHeadless(true);
        settings.setDisplayPreset(DisplayPreset::moreSpace);
        settings.setDisplayMode(PavoScreenMode::mirror);
        settings.setDisplayPosition(PavoScreenPosition::bottom);
        settings.setStreamQuality(StreamQuality::fast);
        settings.setPairedTailscaleIPs({{"a", "100.64.0.1"}});
        settings.setPairedDeviceNames({{"a", "Ada's iPad"}});
        settings.setVpnHost("10.0.0.2");
        settings.setVpnPort("");
    }

    // The matchers below go by position, so a new or moved field has to change here and in both
    // FieldsAre lists together.
    auto everything() const {
        return std::tuple(settings.autoTrustUSB(), settings.keepHeadlessDisplayActive(),
                          settings.hasCompletedOnboarding(), settings.autoConnect(),
                          settings.autoApproveHeadless(), settings.displayPreset(),
                          settings.displayMode(), settings.displayPosition(),
                          settings.streamQuality(), settings.pairedTailscaleIPs(),
                          settings.pairedDeviceNames(), settings.vpnHost(), settings.vpnPort());
    }
};

TEST_F(HostSettingsTest, EachIsKeptUnderItsKey) {
    changeEverything();
    // The whole map is compared, so an additional key fails as well as a missing one. Enums are
    // stored by name, and the empty port is kept as an empty text instead of being dropped.
    const decltype(preferences.values) stored{
        {"pavoline_auto_trust_usb", false},
        {"pavoline_keep_headless_display_active", false},
        {"has_completed_onboarding", true},
        {"pavoline_auto_connect", false},
        {"pavoline_auto_approve_headless", true},
        {"pavoline_display_preset", "moreSpace"},
        {"pavoline_display_mode", "mirror"},
        {"pavoline_display_position", "bottom"},
        {"pavoline_stream_quality", "fast"},
        {"pavoline_paired_tailscale_ips", TextMap{{"a", "100.64.0.1"}}},
        {"pavoline_paired_device_names", TextMap{{"a", "Ada's iPad"}}},
        {"vpn_host", "10.0.0.2"},
        {"vpn_port", ""},
    };
    EXPECT_EQ(preferences.values, stored);
    EXPECT_THAT(
        everything(),
        testing::FieldsAre(false, false, true, false, true, DisplayPreset::moreSpace,
                           PavoScreenMode::mirror, PavoScreenPosition::bottom, StreamQuality::fast,
                           ElementsAre(testing::Pair("a", "100.64.0.1")),
                           ElementsAre(testing::Pair("a", "Ada's iPad")), "10.0.0.2", ""));
}

TEST_F(HostSettingsTest, WhatIsAbsentOrUnreadableHasItsDefault) {
    // Three ways to be unreadable: a name in the wrong case, a number where text belongs, and text
    // where a map belongs.
    preferences.set("pavoline_display_preset", "MoreSpace");
    preferences.set("pavoline_stream_quality", 2.0);
    preferences.set("pavoline_paired_device_names", "no map");
    settings.setAutoConnect(false);
    // Setting nullopt takes the stored false away again, so the getter reports "no choice" and not
    // false.
    settings.setAutoConnect(std::nullopt);

    const auto absent = std::nullopt;
    EXPECT_THAT(everything(), testing::FieldsAre(true, true, false, absent, absent, absent, absent,
                                                 absent, absent, TextMap{}, TextMap{}, "", "9339"));
}

TEST_F(HostSettingsTest, AResetRemovesTheListedKeysAndTheRestWithTheDomain) {
    changeEverything();
    // Ten of the thirteen keys go although the domain named is a different one, so these are
    // removed one by one. The three left over disappear only with the reset that follows.
    settings.reset("another.domain");
    EXPECT_THAT(preferences.values,
                ElementsAre(Key("has_completed_onboarding"), Key("pavoline_paired_device_names"),
                            Key("vpn_port")));
    settings.reset();
    EXPECT_TRUE(preferences.values.empty());
}

}  // namespace
}  // namespace pavo::test
