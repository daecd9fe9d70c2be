/*
 * Checks how the kernel's network interfaces are listed, which role each gets, and the address
 * lookups that rest on this. The tests build veth pairs with `ip`, wait until the listing has the
 * expected size and compare it. One uses the system's own device descriptions, the other a folder
 * that lends the same kind of link some hardware. The links stay afterwards and the sizes are
 * exact, so each test needs a fresh network.
 */
#include <gmock/gmock.h>

#include "platform/linux/network_interfaces/linux_network_interfaces.h"
#include "shared/discovery/network_info.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using enum InterfaceRole;

// Both ends have to be up, or the named one gets no carrier and does not count as running.
void addLink(const std::string& name, const std::string& address) {
    mustRun("ip link add " + name + " up type veth peer name " + name + "-far && ip link set " +
            name + "-far up && ip address add " + address + " dev " + name);
}

/// A link comes to run a moment after it is set up.
bool awaitAddresses(const NetworkInterfaces& interfaces, std::size_t count) {
    return eventually([&] { return interfaces.addresses().size() == count; });
}

auto isAddress(const char* interface, const char* address, InterfaceRole role, bool isCable) {
    return testing::FieldsAre(interface, address, role, isCable);
}

TEST(NetworkInterfaces, AContainersLinkIsNeitherTheLanNorTheUsbCable) {
    addLink("guest", "172.17.0.1/16");
    // The label is a second name that the kernel keeps with the address; the listing must still
    // say `guest2`.
    addLink("guest2", "169.254.1.1/16 label guest2:avahi");
    // The far end of this pair stays down, so its address is left out and three remain: eth0,
    // guest and guest2.
    mustRun("ip link add unplugged up type veth && ip address add 10.9.9.9/24 dev unplugged");
    const LinuxNetworkInterfaces interfaces;
    ASSERT_TRUE(awaitAddresses(interfaces, 3));

    EXPECT_EQ(PavoNetworkInfo::current(interfaces),
              (PavoNetworkInfo{.wifiIP = "192.0.2.10",
                               .allIPv4 = {{"eth0", "192.0.2.10"},
                                           {"guest", "172.17.0.1"},
                                           {"guest2", "169.254.1.1"}}}));
    EXPECT_EQ(interfaces.localAddressToward("169.254.9.9"), "169.254.1.1");
    EXPECT_EQ(interfaces.localAddressToward("tablet.local"), std::nullopt);
    EXPECT_FALSE(isUsbLinkLocalPeer(interfaces, "169.254.9.9:50000"));
    EXPECT_FALSE(canDialOverUsbLinkLocal(interfaces, "169.254.9.9"));
}

// A test has no hardware to plug in, so it writes the kernel's description of some.
TEST(NetworkInterfaces, TakeTheirRolesFromWhatTheKernelSaysTheyAre) {
    const TemporaryFolder sysfs;
    // A `device` entry marks hardware. `air` and `modem` have one too, but their DEVTYPE keeps
    // them from counting as cables, while `cable` has no DEVTYPE and does count.
    mustRun("cd " + sysfs.path().string() +
            " && mkdir -p eth0/device air/device cable/device modem/device vpn"
            " && echo DEVTYPE=wlan > air/uevent && echo DEVTYPE=wwan > modem/uevent"
            " && touch vpn/tun_flags");
    addLink("air", "10.0.0.5/24");
    addLink("cable", "169.254.1.1/16");
    addLink("modem", "10.1.0.5/24");
    addLink("vpn", "10.8.0.2/24");
    // The tunnel takes the default route and the modem offers another, yet eth0 must remain the
    // primary wired interface.
    mustRun("ip route prepend default dev vpn && ip route add default dev modem metric 700");
    const LinuxNetworkInterfaces interfaces(sysfs.path());
    ASSERT_TRUE(awaitAddresses(interfaces, 5));

    EXPECT_THAT(interfaces.addresses(),
                testing::ElementsAre(isAddress("eth0", "192.0.2.10", primaryWired, true),
                                     isAddress("air", "10.0.0.5", wireless, false),
                                     isAddress("cable", "169.254.1.1", other, true),
                                     isAddress("modem", "10.1.0.5", other, false),
                                     isAddress("vpn", "10.8.0.2", tunnel, false)));
    EXPECT_TRUE(isUsbLinkLocalPeer(interfaces, "169.254.9.9:50000"));
}

}  // namespace
}  // namespace pavo::test
