/*
 * Checks how host texts are taken apart and classified, and how the addresses of a computer's
 * interfaces are assigned to kinds of links. The first tests work on text alone. The later ones
 * fill a fake list of interfaces, whose order can matter, and ask which address to offer for each
 * link and whether a link-local peer is reached over a cable. A link-local address alone does not
 * prove a cable, since Wi-Fi and containers can have one too.
 */
#include <gmock/gmock.h>

#include "shared/discovery/host_address.h"
#include "shared/discovery/network_info.h"
#include "tests/support/fake_network_interfaces.h"

namespace pavo::test {
namespace {

using Fake = FakeNetworkInterfaces;
using Addresses = std::vector<InterfaceAddress>;

TEST(HostAddress, LosesItsBracketsPortAndZone) {
    // One colon separates a port, while several belong to an IPv6 address unless brackets mark its
    // end. An empty zone counts as none, a missing closing bracket is tolerated, and a lone colon
    // is left as it is.
    const std::pair<const char*, NormalizedHost> cases[] = {
        {" [fe80::1%en5]:9339\n", {"fe80::1", "en5"}},
        {"fe80::1%en5", {"fe80::1", "en5"}},
        {"10.0.0.2:9339", {"10.0.0.2"}},
        {"169.254.3.4%usb0:9339", {"169.254.3.4", "usb0"}},
        {"169.254.3.4%", {"169.254.3.4"}},
        {"[::1", {"::1"}},
        {":", {":"}},
        {"", {""}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(normalizedHost(text), expected) << text;
}

TEST(HostAddress, IsTailscaleWithinItsRangeOnly) {
    for (const auto* text : {"100.64.0.1", "100.127.255.255:9339", "[100.100.1.1%tun0]:1"}) {
        EXPECT_TRUE(isTailscaleAddress(text)) << text;
    }
    for (const auto* text : {"100.128.0.1", "100.63.0.1", "101.64.0.1", "100.64.0", ""}) {
        EXPECT_FALSE(isTailscaleAddress(text)) << text;
    }
}

TEST(HostAddress, IsLoopbackOrLinkLocalOnlyWhenTheHostReallyIs) {
    for (const auto* text : {"127.0.0.1", "127.0.0.1:9339", "::1", "[::1]:9339", "::1%lo",
                             "169.254.1.1", "169.254.0.255%usb0:9339", "[169.254.1.1]"}) {
        EXPECT_TRUE(isLoopbackOrLinkLocal(text)) << text;
    }
    // The whole host must be an address, so a name that merely starts like one fails. "::1:2" is
    // an IPv6 address of its own and not ::1 with port 2, and a zone that looks like an address
    // does not count.
    for (const auto* text :
         {"10.0.0.1", "10.169.254.7", "127.0.0.1.example.org", "127.0.0.10", "x127.0.0.1:80",
          "169.254.1.1.example.org", "169.254.example.org", "169.254.1.256", "169.254.1",
          "169.254..1.1", "169.254.+1.1", "::1234", "::1:2", "10.0.0.1%169.254.1.1", ""}) {
        EXPECT_FALSE(isLoopbackOrLinkLocal(text)) << text;
    }
}

TEST(NetworkInfo, GivesEachKindOfLinkItsAddress) {
    // Wi-Fi is preferred to Ethernet in either order, and a container's address is used only when
    // nothing better exists. In the fourth row the Wi-Fi address is link-local, so it is offered
    // as the USB address and the Ethernet one takes the Wi-Fi place. Link-local addresses of
    // containers and tunnels are not offered at all.
    const struct {
        Addresses addresses;
        std::optional<std::string> wifi, tailscale, usb;
    } cases[] = {
        {},
        {{Fake::ethernet("192.168.1.20"), Fake::wifi("10.0.0.5")}, "10.0.0.5"},
        {{Fake::wifi("10.0.0.5"), Fake::ethernet("192.168.1.20")}, "10.0.0.5"},
        {{Fake::usb("192.168.2.9"), Fake::ethernet("192.168.1.20"), Fake::wifi("169.254.7.7")},
         "192.168.1.20",
         {},
         "169.254.7.7"},
        {{Fake::tunnel("100.101.102.103"), Fake::tunnel("10.8.0.2"), Fake::usb("169.254.10.2")},
         {},
         "100.101.102.103",
         "169.254.10.2"},
        {{Fake::container("172.17.0.1"), Fake::usb("192.168.2.9")}, "192.168.2.9"},
        {{Fake::container("172.17.0.1")}, "172.17.0.1"},
        {{Fake::container("169.254.1.1"), Fake::tunnel("169.254.2.2")}},
    };
    for (const auto& [addresses, wifi, tailscale, usb] : cases) {
        Fake interfaces;
        interfaces.set(addresses);
        const auto info = PavoNetworkInfo::current(interfaces);
        // Tying the members compares all three at once, so an address that lands under the wrong
        // kind fails as well.
        EXPECT_EQ(std::tie(info.wifiIP, info.tailscaleIP, info.usbIP),
                  std::tie(wifi, tailscale, usb));
    }
}

TEST(NetworkInfo, CountsALinkLocalAddressAsUsbOnlyOverACable) {
    const auto cable = Fake::usb("169.254.1.1");
    const auto radio = Fake::wifi("169.254.2.2");
    // Without a zone the first link-local interface in the list stands for the route, so swapping
    // cable and radio changes whether the peer counts as USB. A zone overrides that order.
    // Dialling is the looser question: it needs a cable somewhere, or an address that is not
    // link-local, whereas a USB peer must really be reached over the cable.
    const struct {
        const char* what;
        Addresses addresses;
        const char* tablet;
        bool canDial, isUsbPeer;
    } cases[] = {
        {"cable", {cable, radio}, "169.254.9.9:50000", true, true},
        {"routed over Wi-Fi", {radio, cable}, "169.254.9.9", true, false},
        {"zone of the cable", {radio, cable}, "169.254.9.9%usb0", true, true},
        {"zone of Wi-Fi", {cable, radio}, "169.254.9.9%wlan0", false, false},
        {"unknown zone", {cable}, "169.254.9.9%gone0", true, false},
        {"container", {Fake::container("169.254.3.3"), cable}, "169.254.9.9", true, false},
        {"Wi-Fi alone", {radio}, "169.254.9.9", false, false},
        {"tunnel", {Fake::tunnel("169.254.3.3")}, "169.254.9.9", false, false},
        {"no link-local address", {Fake::ethernet("10.0.0.2")}, "169.254.9.9", false, false},
        {"configured network", {cable, Fake::usb("10.0.0.2")}, "169.254.9.9", false, false},
        {"this computer", {cable, radio}, "169.254.2.2", true, false},
        {"not link-local", {cable}, "192.168.1.9", true, false},
    };
    for (const auto& [what, addresses, tablet, canDial, isUsbPeer] : cases) {
        Fake interfaces;
        interfaces.set(addresses);
        EXPECT_EQ(canDialOverUsbLinkLocal(interfaces, tablet), canDial) << what;
        EXPECT_EQ(isUsbLinkLocalPeer(interfaces, tablet), isUsbPeer) << what;
    }
}

}  // namespace
}  // namespace pavo::test
