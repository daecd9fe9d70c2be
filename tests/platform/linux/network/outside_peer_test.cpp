// The peer here is GnuTLS, which shares no code with us, and where it matters on another machine.

#include "tests/platform/linux/network/network_fixture.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

using testing::HasSubstr;

// NORMAL alone leaves the pre-shared-key exchanges of TLS 1.2 switched off, so they are added by
// name. Tests append to this string to take single items away again.
constexpr const char* anyPsk = "NORMAL:+ECDHE-PSK:+DHE-PSK:+PSK";

class OutsidePeerTest : public NetworkFixture {
protected:
    // The port is written into the command at once, so call this after any `startHost`, which
    // changes it.
    std::string client(const std::string& host, const PavoTLSCredential& credential,
                       const std::string& priority = anyPsk) const {
        return fmt::format("gnutls-cli {} -p {} --pskusername {} --pskkey {} --priority {}", host,
                           port, credential.identity, hexOf(credential), priority);
    }

    /// A tablet with a network namespace of its own, at the far end of the interface `cable`.
    Handle plugInTablet(const std::string& ownAddress, const std::string& tabletAddress) {
        // The metric of 100 also applies to the subnet's route through `cable`. A route to the
        // same subnet on another interface with no metric therefore wins, which the link-local
        // test relies on.
        mustRun(fmt::format(R"(set -e
            ip netns add tablet
            ip link add cable type veth peer name far netns tablet
            ip address add {} dev cable metric 100
            ip link set cable up
            ip -n tablet address add {} dev far
            ip -n tablet link set far up)",
                            ownAddress, tabletAddress));
        // The two ends are one pair, so deleting `cable` removes `far` as well.
        return Handle([] { shell("ip link delete cable; ip netns delete tablet"); });
    }

    /// Input that never ends keeps the client connected.
    std::string idleInput() const {
        // Opening the pipe with `<>` makes the client a writer too, so the open does not block and
        // the client never reads an end of input. Several clients can share one pipe.
        const std::string path = folder.path() / "input";
        shell("mkfifo " + path + " 2>&1");
        return " <>" + path + " >/dev/null 2>&1";
    }

    TemporaryFolder folder;
};

TEST_F(OutsidePeerTest, GetsInWithARightKeyAndNeverByResuming) {
    writeFile(folder.path() / "ping", std::string(asText(encodePacket(aPing))));
    const BackgroundProcess tablet(fmt::format("{} --resume <{}/ping >{}/output",
                                               client("127.0.0.1", key), folder.path().string(),
                                               folder.path().string()));
    // With `--resume` the client connects, leaves and connects again, offering the first session.
    // Its input goes out on the second connection, so that is where the ping has to arrive.
    const Peer first = accept();
    const Peer second = accept();
    ASSERT_TRUE(eventually([&] { return second->hasClosed(); }));
    EXPECT_THAT(second->packets(), testing::ElementsAre(aPing));
    EXPECT_EQ(second->connection->keyIdentity(), key.identity);

    const auto output = [&] { return readFile(folder.path() / "output"); };
    ASSERT_TRUE(eventually([&] { return output().find("Peer has closed") != std::string::npos; }));
    // The client offered three key exchanges; the session has to settle on plain PSK.
    EXPECT_THAT(output(), HasSubstr("-(PSK)-(AES-128-GCM)"));
    EXPECT_THAT(output(), HasSubstr("(TLS1.2"));
    EXPECT_THAT(output(), testing::Not(HasSubstr("resumed session")));
    // An empty hint, printed as `''`, passes; a single character between the quotes does not.
    EXPECT_THAT(output(), testing::Not(testing::ContainsRegex("PSK hint '[^']")));
}

TEST_F(OutsidePeerTest, IsRefusedWithAnAlertForAWrongKeyOrOtherTls) {
    const std::string psk = anyPsk;
    // Each attempt differs in one respect from what the test above gets in with: the secret, the
    // identity, the TLS version (newer, then older), the cipher, or the key exchange. The refusal
    // can thus have no other cause.
    const std::pair<PavoTLSCredential, std::string> attempts[] = {
        {PavoTLSCredential::generate(key.identity), psk},
        {{"stranger", key.secret}, psk},
        {key, psk + ":-VERS-ALL:+VERS-TLS1.3"},
        {key, psk + ":-VERS-ALL:+VERS-TLS1.1"},
        {key, psk + ":-AES-128-GCM"},
        {key, psk + ":-PSK"},
    };
    for (const auto& [credential, priority] : attempts) {
        // The empty input lets a client that did get in finish with status 0 instead of hanging
        // the test.
        const auto result = shell(client("127.0.0.1", credential, priority) + " </dev/null 2>&1");
        EXPECT_NE(result.status, 0) << priority;
        EXPECT_THAT(result.output, HasSubstr("Received alert")) << priority;
    }
    EXPECT_TRUE(accepted.lock()->empty());
}

TEST_F(OutsidePeerTest, ALinkToAVanishedTabletFailsWhetherIdleOrSending) {
    startHost({.peerSilence = 3s, .handshake = patience});
    const Handle cable = plugInTablet("198.51.100.1/24", "198.51.100.2/24");
    const std::string tablet = "ip netns exec tablet " + client("198.51.100.1", key) + idleInput();
    const BackgroundProcess firstTablet(tablet), secondTablet(tablet);
    const Peer idle = accept();
    const Peer sending = accept();
    // Five seconds outlast the `peerSilence` of three, and these tablets send no data. A link that
    // judged its peer by data alone would have closed by now.
    ASSERT_FALSE(eventually([&] { return idle->hasClosed(); }, 5s)) << "quiet is not vanished";

    // The clients keep running but lose their address, so the host gets no close or reset from
    // them and has to notice the silence itself.
    mustRun("ip -n tablet address flush dev far");
    // This leaves one link with data that nobody acknowledges, while the other has nothing to
    // send.
    sending->connection->send(videoFrame(1'000'000));
    EXPECT_EQ(failureOf(idle).kind, LinkError::Kind::other);
    EXPECT_EQ(failureOf(sending).kind, LinkError::Kind::other);
}

TEST_F(OutsidePeerTest, LinkLocalDialsFindTheCableWhereWirelessHasTheRoute) {
    const Handle cable = plugInTablet("169.254.1.1/16", "169.254.1.2/16");
    mustRun(R"(ip address add 169.254.9.9/16 dev eth0 &&
               ip address add fe80::1/64 dev cable nodad &&
               ip -n tablet address add fe80::2/64 dev far nodad)");
    const Handle restore([] { shell("ip address delete 169.254.9.9/16 dev eth0"); });
    const InterfaceAddress wireless{"eth0", "169.254.9.9", InterfaceRole::wireless};
    writeFile(folder.path() / "keys", key.identity + ":" + hexOf(key) + "\n");
    const BackgroundProcess tablet(fmt::format(
        "ip netns exec tablet gnutls-serv --echo -p 9339 --pskpasswd {}/keys --priority {} {}",
        folder.path().string(), anyPsk, idleInput()));
    // The server listens on IPv4 and IPv6, which makes two lines; dialling after the first could
    // miss the other family.
    ASSERT_TRUE(eventually(
        [] { return std::ranges::count(mustRun("ip netns exec tablet ss -Htl"), '\n') == 2; }));
    // A dial that finds no way waits for one.
    const auto opens = [&](const std::string& host, Network::Interfaces through) {
        // A recorder for each dial keeps the waiting message of an earlier one from counting here.
        const LogRecorder log;
        const Peer peer = start(linkTo({host, 9339}, key, through));
        EXPECT_TRUE(
            eventually([&] { return peer->hasOpened() || log.contains("State: waiting on"); }));
        return peer->hasOpened();
    };

    using enum Network::Interfaces;
    // The address fits and the tablet is there, but an interface not marked as a cable must not
    // serve a wired-only dial, whatever its role.
    for (const auto role : {InterfaceRole::wireless, InterfaceRole::other, InterfaceRole::tunnel}) {
        interfaces.set({{"cable", "169.254.1.1", role, /*isCable=*/false}});
        EXPECT_FALSE(opens("169.254.1.2", wiredOnly));
    }
    interfaces.set({wireless, {"cable", "169.254.1.1", InterfaceRole::other, true}});
    EXPECT_TRUE(opens("169.254.1.2", wiredOnly));
    // Without the wired limit the dial follows the system's route to eth0, where nobody has this
    // address.
    EXPECT_FALSE(opens("169.254.1.2", any));
    EXPECT_TRUE(opens("fe80::2%cable", any));
    // Without `%cable` the address does not say which interface it belongs to, so the dial has to
    // find that out.
    EXPECT_TRUE(opens("fe80::2", any));
}

}  // namespace
}  // namespace pavo::test
