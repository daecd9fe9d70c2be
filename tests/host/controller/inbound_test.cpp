/*
 * Feeds packets and control messages in at the tablet's end of a fake link and checks what the
 * host acts on at each stage of a connection. Control messages given to feed wait until the main
 * loop is run, so a test decides how many are pending when something else happens. The last test
 * replaces this fixed order with a real network thread that runs against restarts and shutdown.
 */
#include <thread>

#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using Inbound = ControllerTest;

TEST_F(Inbound, BeforeAdmissionOnlyAPingIsAnswered) {
    tablet.connect();
    // Comparing the entire state catches a side effect of any of the requests, not only of the one
    // that was aimed at a given field.
    const HostState before = state();
    for (const auto& request : std::initializer_list<PavoControlMessage>{
             PavoPresetChange{"moreSpace", 60}, PavoQualityChange{"fast"}, PavoAudioChange{false},
             PavoScreenModeChange{PavoScreenMode::mirror}, PavoTargetDisplayChange{1},
             PavoScreenPositionChange{PavoScreenPosition::left}, PavoTransportChange{"Wi-Fi"}}) {
        tablet.send(request);
    }
    tablet.send(PavoPacket{.type = PavoPacketType::ping, .sequence = 7, .timestamp = 1234});

    EXPECT_EQ(state(), before);
    // The reply returns the timestamp but not the sequence number 7. As it is the only packet
    // sent, it also shows that none of the seven requests was answered.
    EXPECT_THAT(tablet.link->sent(),
                ElementsAre(PavoPacket{.type = PavoPacketType::ping,
                                       .flags = PavoPacketFlags::reply | PavoPacketFlags::priority,
                                       .timestamp = 1234}));
}

TEST_F(Inbound, NonsenseAndMessagesNotMeantForAHostChangeNothing) {
    using enum PavoPacketType;
    tablet.pair();
    // Input counts only once a picture has been sent, so without this wait the touches below would
    // be ignored for the wrong reason.
    tablet.awaitPicture();
    const HostState before = state();
    for (const auto type : {video, audio, cursor, touch, pencil, keyboard, control, stats}) {
        // An opening brace followed by a byte that cannot occur in UTF-8, so the payload starts
        // like JSON but cannot be parsed.
        tablet.send(PavoPacket{.type = type, .payload = {'{', 0xFF}});
    }
    tablet.send(PavoDisconnect{"bye"});
    tablet.send(PavoTouchEvent{.phase = "click"});

    EXPECT_EQ(state(), before);
    EXPECT_THAT(platform.inputSink.mouseEvents.copy(), IsEmpty());
}

TEST_F(Inbound, AMessageDoesNotOutliveItsLink) {
    tablet.scanCode();
    tablet.connect();
    // Fed but not yet handled, because the main loop does not run before the dial replaces this
    // link. Handled late, the hello would admit the new peer in the tablet's name.
    tablet.link->feed(tablet.hello);
    host->dialHost("192.168.1.66", 9339, "Stranger", PavoTransportType::wifi);
    other.answer();
    EXPECT_THAT(other.link->sent(), IsEmpty());
    EXPECT_FALSE(state().isConnected);
}

TEST_F(Inbound, AFloodDoesNotPileUpAndTheLinkRecovers) {
    tablet.pair();
    // The main loop stands still meanwhile. Each quality message that is handled gets an answer,
    // even when it repeats the current quality, so the answers count what was kept: 32 of 200.
    for (int i = 0; i < 200; ++i) tablet.link->feed(PavoQualityChange{"fast"});
    main.runUntilIdle();
    EXPECT_THAT(tablet.received<PavoQualityChange>(), SizeIs(32));

    tablet.send(PavoQualityChange{"balanced"});
    EXPECT_EQ(state().currentQuality, StreamQuality::balanced);
}

TEST_F(Inbound, ANewLinkWaitsBehindOneOfTheTabletsMessagesAtMost) {
    tablet.pair();
    const auto answered = [&] { return tablet.received<PavoQualityChange>().size(); };
    const auto before = answered();
    for (int i = 0; i < 20; ++i) {
        // Twenty stay below the limit of 32 pending messages, so none is dropped and all of them
        // must be answered in the end.
        tablet.link->feed(PavoQualityChange{i % 2 == 0 ? "fast" : "balanced"});
    }
    const auto next = platform.network.connect({"192.168.1.21", 50124}, tablet.key->identity);
    ASSERT_NE(next, nullptr);

    // The host has a tablet, so it turns the new link away as soon as it looks at it.
    while (!next->isClosed()) ASSERT_TRUE(main.runOne());
    // The loop above ran one task at a time and stopped at the closing, so this shows how many of
    // the twenty went ahead of the new link. A host that emptied the first link's queue in one go
    // would show 20.
    EXPECT_LE(answered() - before, 1U);
    main.runUntilIdle();
    EXPECT_EQ(answered() - before, 20U);
}

TEST_F(Inbound, InputFromTheNetworksThreadIsSafeAcrossRestartsAndTheEnd) {
    tablet.pair();
    tablet.awaitPicture();
    const auto drag = PavoTouchEvent{.phase = "began"}.encodeForWire();
    std::jthread network([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            tablet.link->feed(PavoPacket{.type = PavoPacketType::touch, .payload = drag});
            platform.soundCapture.play(0.5F, 1);
            platform.screenCapture.draw();
            std::this_thread::yield();
        }
    });
    for (const int index : {1, 2, 1, 2}) {
        // Emptied in each round, so that the wait below is met by input of this round and the
        // switch happens while touches are arriving.
        platform.inputSink.mouseEvents.lock()->clear();
        main.advance(1s);  // The injector takes only so many touches a second.
        await([&] { return !platform.inputSink.mouseEvents.lock()->empty(); });
        host->switchTargetDisplay(index);
    }
    // The thread is still feeding, playing and drawing while the host shuts down.
    quit();
    // Assigning an empty jthread asks the old one to stop and joins it, so nothing is fed any more
    // when the events are read.
    network = {};
    // The thread sends only "began", so the release can come only from the host.
    EXPECT_EQ(lastOf(platform.inputSink.mouseEvents.copy()).action, MouseEvent::Action::up);
}

}  // namespace
}  // namespace pavo::test
