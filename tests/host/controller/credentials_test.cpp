/*
 * Follows pairing keys from the scanned code to the moment they stop working. A tablet connects
 * with a key, the host may send it a `PavoCredentialRotate`, and either an acknowledgement or the
 * use of the new key confirms the change; `accepts` then shows which keys the listener still
 * takes. Two ways of moving time matter here: `main.advance` lets timers run, while
 * `main.shiftWallTime` changes the date without running them, as a sleep does. Failures of the
 * secret store are played in as well, to see that no pairing is lost to them.
 */
#include "shared/protocol/json_record.h"
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct Credentials : ControllerTest {
    // Copied once the base has started the host, so it remains the first code's key however the
    // state changes later. `value()` throws if the host has none.
    const PavoTLSCredential firstCodeKey = state().transportCredential.value();
};

TEST_F(Credentials, ATabletsOwnKeyRetiresTheCodesWithoutDisturbingTheLink) {
    tablet.scanCode();
    tablet.visit();
    // The identity is the one sent but the epoch is not, so this acknowledgement must not retire
    // the code's key.
    tablet.send(
        PavoCredentialRotateAck{7, lastOf(tablet.received<PavoCredentialRotate>()).identity});
    EXPECT_TRUE(accepts(firstCodeKey));

    tablet.acknowledgeRotation();
    EXPECT_EQ(status(), streaming);
    EXPECT_FALSE(tablet.link->isClosed());
    // The second pass comes after a restart, so it checks what was stored and not just what was
    // held in memory.
    for (int run = 0; run < 2; ++run, start()) {
        EXPECT_FALSE(accepts(firstCodeKey));
        EXPECT_TRUE(accepts(*tablet.key));
        EXPECT_TRUE(accepts(host->pairingPayload().transportCredential.value()));
    }
}

TEST_F(Credentials, AKeyIsReplacedOnceItIsAnHourOld) {
    pairAndLeave(tablet);
    tablet.visit();
    EXPECT_THAT(tablet.received<PavoCredentialRotate>(), IsEmpty());
    host->disconnect();

    main.shiftWallTime(1h);
    tablet.visit();
    const auto rotation = lastOf(tablet.received<PavoCredentialRotate>());
    // The key from the pairing counts as the first, so its replacement is the second.
    EXPECT_EQ(rotation.epoch, 2);
    EXPECT_EQ(rotation.installationId, identity->current());
}

TEST_F(Credentials, TheListenerLetsAReplacedKeyGoAsItsDayOfGraceEnds) {
    pairAndLeave(tablet);
    const auto first = tablet.key.value();
    main.advance(1h);
    tablet.visit();
    tablet.acknowledgeRotation();
    host->disconnect();
    EXPECT_TRUE(accepts(first));
    EXPECT_TRUE(accepts(*tablet.key));

    main.advance(24h - 1s);
    EXPECT_TRUE(accepts(first));
    // Together the two steps make exactly 24h: the key is good one second before the end and
    // refused at the end. Nobody connects in between, so the listener has to be updated by a
    // timer, and the status stays as it was.
    main.advance(1s);
    EXPECT_FALSE(accepts(first));
    EXPECT_TRUE(accepts(*tablet.key));
    EXPECT_EQ(status(), "Disconnected");
}

TEST_F(Credentials, AKeyWhoseGraceEndedInASleepIsLetGoOnWaking) {
    pairAndLeave(tablet);
    const auto first = tablet.key.value();
    main.advance(1h);
    tablet.visit();
    tablet.acknowledgeRotation();
    host->disconnect();

    // Only the date moves, so no timer has dropped the key yet and the listener still takes it.
    // The assertion makes sure that it is the wake-up that changes this.
    main.shiftWallTime(24h);
    ASSERT_TRUE(accepts(first));
    platform.power.emit(PowerEvent::systemDidWake);
    main.runUntilIdle();
    EXPECT_FALSE(accepts(first));
    EXPECT_TRUE(accepts(*tablet.key));
}

TEST_F(Credentials, AKeyWhoseTimeEndsBeforeItsHelloEarnsNoNewOne) {
    const std::string reason = "Pairing expired. Scan the Mac QR code again.";
    pairAndLeave(tablet);
    const auto first = tablet.key.value();
    main.advance(1h);
    tablet.visit();
    tablet.acknowledgeRotation();
    host->disconnect();

    main.advance(24h - 1s);
    tablet.key = first;
    ASSERT_TRUE(tablet.connect());
    // The link was opened with the old key in its last second of grace, and the date passes the
    // limit before the hello. The key is therefore judged again when the hello arrives; having
    // been good for the handshake is not enough.
    main.shiftWallTime(1s);
    tablet.sayHello();
    EXPECT_EQ(timeUntilClosed(tablet), 300ms);
    EXPECT_THAT(tablet.link->sentMessages(),
                ElementsAre(PavoControlMessage(PavoAuthReject{reason})));
    EXPECT_EQ(status(), reason);
}

TEST_F(Credentials, UsingANewKeyConfirmsItButClaimingToDoesNot) {
    tablet.scanCode();
    tablet.visit();
    const auto sent = lastOf(tablet.received<PavoCredentialRotate>());
    host->disconnect();

    tablet.connect();
    // The hello names the new key although the link was opened with the old one. The claim retires
    // nothing, and the same rotation is sent once more instead of a freshly made one.
    tablet.hello.credentialIdentity = sent.identity;
    tablet.sayHello();
    EXPECT_TRUE(accepts(firstCodeKey));
    EXPECT_THAT(tablet.received<PavoCredentialRotate>(), ElementsAre(sent));
    host->disconnect();

    // Opening a link with the new key shows that the tablet really has it, so the code's key is
    // retired without an acknowledgement.
    tablet.key = {sent.identity, sent.secret};
    tablet.visit();
    EXPECT_FALSE(accepts(firstCodeKey));
}

TEST_F(Credentials, OnADialTheKeyThatWasOfferedCounts) {
    tablet.scanCode();
    tablet.visit();
    host->dialHost(FakeTablet::wifiAddress, 9339, "iPad", PavoTransportType::wifi, "ada");
    tablet.answer();
    // A TLS failure before any hello makes the host dial once more with another key. The hello on
    // that second link confirms the key the host offered there, which retires the code's key.
    tablet.loseLink(LinkError::Kind::tls);
    tablet.answer();
    tablet.sayHello();
    EXPECT_FALSE(accepts(firstCodeKey));
}

TEST_F(Credentials, ATabletThatStopsRotatingIsRefusedWhateverItSaysNext) {
    const std::string reason =
        "This iPad's Pavoline app no longer supports secure key rotation. Scan the Mac QR code "
        "again.";
    pairAndLeave(tablet);
    // Takes the capabilities out of the first hello and keeps them for the second. The first one
    // settles the matter: the later, complete hello neither saves the link nor brings a second
    // rejection.
    const auto capabilities = std::exchange(tablet.hello.capabilities, std::nullopt);
    tablet.visit();
    tablet.send(PavoQualityChange{"fast"});
    tablet.hello.capabilities = capabilities;
    tablet.sayHello();

    EXPECT_EQ(timeUntilClosed(tablet), 300ms);
    EXPECT_THAT(tablet.link->sentMessages(),
                ElementsAre(PavoControlMessage(PavoAuthReject{reason})));
    EXPECT_EQ(status(), reason);
}

TEST_F(Credentials, TheRefusalOfAnExpiredPairingSparesTheNextLink) {
    tablet.scanCode();
    tablet.visit();
    host->disconnect();
    // Puts the present before the moment of pairing, which counts as expired too.
    main.shiftWallTime(-48h);
    tablet.visit();
    EXPECT_EQ(status(), "Pairing expired. Scan the Mac QR code again.");

    // The refused link goes before its delayed closing is due, and another takes its place. A
    // closing that was not tied to its own link would hit the newcomer after 300 ms; instead it
    // has its full 30s to say hello.
    tablet.loseLink();
    other.connect();
    EXPECT_EQ(timeUntilClosed(other), 30s);
}

TEST_F(Credentials, AKeyThatCannotBeStoredIsNotHandedOut) {
    pairAndLeave(tablet);
    main.shiftWallTime(1h);
    // A rotation is due after an hour, but a key that is not stored would be unknown to the host
    // after a restart. The tablet therefore stays connected with the key it has.
    platform.secretStore.writeOutage = locked;
    tablet.visit();
    EXPECT_TRUE(state().isConnected);
    EXPECT_THAT(tablet.received<PavoCredentialRotate>(), IsEmpty());
}

TEST_F(Credentials, AnOldCodeKeyIsRenewedOnlyIfTheNewOneCanBeStored) {
    // After 31 days the code's key is old enough to be replaced at a start. If the new one cannot
    // be written the old one stays in use, and the next start that can write makes up for it.
    main.shiftWallTime(std::chrono::days{31});
    platform.secretStore.writeOutage = locked;
    start();
    EXPECT_EQ(state().transportCredential, firstCodeKey);
    EXPECT_TRUE(accepts(firstCodeKey));

    platform.secretStore.writeOutage.reset();
    start();
    EXPECT_FALSE(accepts(firstCodeKey));
}

TEST_F(Credentials, ADamagedKeyInTheKeyringCostsOnlyItsOwnTablet) {
    pairAndLeave(tablet);
    pairAndLeave(other);
    // A reference into the store, so the assignment below changes what the next `start()` reads.
    auto& stored = platform.secretStore.items.at("mac.ledger");
    auto ledger = json::decode<PavoCredentialLedger>(stored).value();
    ledger.devices.at("bob").current.credential.secret = "c2VjcmV0";
    stored = json::encode(ledger).value();

    start();
    EXPECT_EQ(status(), ready);
    EXPECT_TRUE(accepts(tablet.key.value()));
    EXPECT_FALSE(accepts(other.key.value()));
    tablet.visit();
    EXPECT_EQ(status(), streaming);
}

TEST_F(Credentials, ALockedKeyringLosesNoPairing) {
    pairAndLeave(tablet);
    // A copy, to show at the end that the locked spell neither lost nor rewrote anything.
    const auto items = platform.secretStore.items;
    platform.secretStore.outage = locked;
    start();
    host->removePairedDevice("ada");
    EXPECT_EQ(status(), "Could not remove the device");

    main.advance(3s);
    EXPECT_EQ(status(),
              "Cannot access secure pairing credentials: The keyring is locked. Unlock your login "
              "keyring.");
    host->dialHost(FakeTablet::wifiAddress, 9339, "iPad", PavoTransportType::wifi);
    EXPECT_THAT(dials(), IsEmpty());
    EXPECT_FALSE(platform.network.listening || platform.bonjour.advertised());
    EXPECT_FALSE(host->pairingPayload().transportCredential);

    platform.secretStore.outage.reset();
    // The host tries again by itself, so unlocking is enough without a restart. The 1.5s are what
    // is left here until its next try.
    EXPECT_EQ(timeUntil([&] { return status() == ready; }), 1500ms);
    EXPECT_EQ(platform.secretStore.items, items);
    tablet.visit();
    EXPECT_TRUE(state().isConnected);
}

}  // namespace
}  // namespace pavo::test
