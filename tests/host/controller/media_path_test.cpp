/*
 * Checks the flow of picture, sound, cursor and input between the fake devices and the tablet's
 * link. Encoding runs beside the main loop, so tests wait for packets or frames instead of
 * expecting them at once, and stall the encoder where the order matters. Keyframes are the thread
 * through most of it: the first one opens the way for input, a request or dropped frames call for
 * another, and a stopped capture has to begin anew.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct MediaPath : ControllerTest {
    std::vector<PavoPacket> video() const { return tablet.link->sent(PavoPacketType::video); }

    /// Changes the screen until the encoder has begun so many more frames.
    void drawFrames(int count) {
        for (; count > 0; --count) {
            const int before = platform.compression.frameCount();
            // Drawn one by one, each waiting for the encoder, so that quick changes cannot merge
            // into a single frame.
            platform.screenCapture.draw();
            await([&] { return platform.compression.frameCount() > before; });
        }
    }

    void awaitKeyframes(int count) {
        const auto isKey = [](const auto& packet) { return packet.has(PavoPacketFlags::keyframe); };
        // Waits for the exact number, so a surplus keyframe is not accepted either.
        await([&] { return std::ranges::count_if(video(), isKey) == count; });
    }
};

TEST_F(MediaPath, PictureAndInputFlowWhileTheMainThreadIsBusy) {
    tablet.pair();
    tablet.awaitPicture();
    // Nothing from here on asks the main loop to run, so picture and input must get through
    // without it.
    platform.screenCapture.draw();
    EXPECT_TRUE(eventually([&] { return video().size() == 2; }));

    const auto feed = [&](PavoPacketType type, const auto& event) {
        tablet.link->feed(PavoPacket{.type = type, .payload = event.encodeForWire()});
    };
    feed(PavoPacketType::touch, PavoTouchEvent{.phase = "move", .x = 0.5, .y = 0.5});
    feed(PavoPacketType::pencil, PavoPencilEvent{.phase = "hover", .x = 1});
    feed(PavoPacketType::keyboard, PavoKeyEvent{.keyCode = 4, .isKeyDown = true});
    const auto moves = platform.inputSink.mouseEvents.copy();
    ASSERT_THAT(moves, SizeIs(2));
    // The virtual display is 1194×834 points and starts at x = 1512, right of the monitor. Half of
    // each side gives 597 and 417.
    EXPECT_EQ(moves[0].position, (Point{1512 + 597, 417}));
    EXPECT_TRUE(moves[1].pen);
    EXPECT_THAT(platform.inputSink.keyEvents.copy(), SizeIs(1));
}

TEST_F(MediaPath, InputWaitsForTheFirstKeyframe) {
    platform.compression.stall();
    tablet.pair();
    tablet.tap();
    EXPECT_THAT(platform.inputSink.mouseEvents.copy(), IsEmpty());

    platform.compression.resume();
    tablet.awaitPicture();
    tablet.tap();
    // One tap is a press and a release. Four events would mean that the tap made during the stall
    // had been kept and replayed.
    EXPECT_THAT(platform.inputSink.mouseEvents.copy(), SizeIs(2));
}

TEST_F(MediaPath, ATouchOnTheFirstPictureCountsBeforeTheMainThreadHasTurned) {
    platform.compression.stall();
    tablet.pair();
    platform.compression.resume();
    ASSERT_TRUE(eventually([&] { return !video().empty(); }));

    const PavoTouchEvent press{.phase = "began", .x = 0.5, .y = 0.5};
    tablet.link->feed(PavoPacket{.type = PavoPacketType::touch, .payload = press.encodeForWire()});
    main.runUntilIdle();
    const auto events = platform.inputSink.mouseEvents.copy();
    ASSERT_THAT(events, SizeIs(1));
    EXPECT_EQ(events[0].action, MouseEvent::Action::down);
    // The main loop, turning only now, must still do its own part of the start, such as listening
    // to the pointer.
    EXPECT_GT(platform.pointer.listenerCount(), 0);
}

TEST_F(MediaPath, AKeyframeIsSentOnRequestThoughTheScreenIsStill) {
    tablet.pair();
    awaitKeyframes(1);
    // Nothing is drawn after the first picture, so the new keyframe cannot come from a change of
    // the screen.
    tablet.send(PavoKeyframeRequest{"decoder reset"});
    awaitKeyframes(2);
}

TEST_F(MediaPath, DroppedFramesForceAKeyframeAtMostFourTimesASecond) {
    streamOverBlockedLink();
    drawFrames(4);  // The first is dropped, and so is the keyframe that this forces.

    tablet.link->releaseSends();
    main.advance(249ms);
    // The link is free again, but 249 ms is just short of the quarter second between forced
    // keyframes. Frames that depend on the lost ones are not sent meanwhile, so the count stays at
    // one.
    drawFrames(4);
    EXPECT_THAT(video(), SizeIs(1));

    main.advance(1ms);
    drawFrames(1);
    awaitKeyframes(2);
}

TEST_F(MediaPath, SoundIsSentUntilTheTabletMutesIt) {
    tablet.pair();
    platform.soundCapture.play(0.5F, 480);
    tablet.send(PavoAudioChange{false});
    platform.soundCapture.play();

    const auto audio = tablet.link->sent(PavoPacketType::audio);
    ASSERT_THAT(audio, SizeIs(1));
    // 480 frames of sound at four bytes each, 1920 bytes. The sound played after muting adds no
    // second packet.
    EXPECT_THAT(audio.front().payload, SizeIs(480 * 4));
}

TEST_F(MediaPath, TheCursorIsReportedRelativeToTheStreamedDisplay) {
    // The centre of the display that pairing is about to create, hence 0.5 and 0.5 in the report.
    platform.pointer.moveTo({1512 + 597, 417});
    tablet.pair();
    await([&] { return !tablet.link->sent(PavoPacketType::cursor).empty(); });

    const auto packet = tablet.link->sent(PavoPacketType::cursor).front();
    EXPECT_EQ(packet.flags, PavoPacketFlags::priority);
    EXPECT_EQ(PavoCursorEvent::decodeFromWire(packet.payload), (PavoCursorEvent{0.5, 0.5, true}));
}

// Brings the host to the point where the capture has stopped and its restart is scheduled but not
// yet due.
struct StoppedCapture : ControllerTest {
    StoppedCapture() {
        tablet.pair();
        main.advance(1s);  // No other timer is due for a while now.
        platform.screenCapture.loseDisplay();
        // Recognises the scheduled restart by its due time, and so waits for the host to notice
        // the loss without using up any of the 400 ms.
        await([&] { return main.nextDue() == main.now() + 400ms; });
    }
};

TEST_F(StoppedCapture, IsRestartedAfterAPause) {
    EXPECT_EQ(timeUntil([&] { return platform.screenCapture.isOpen(); }), 400ms);
    EXPECT_THAT(tablet.received<PavoStreamReady>(), SizeIs(2));
}

TEST_F(StoppedCapture, IsLeftAloneWhenANewerStreamHasBegun) {
    host->setDisplayMode(PavoScreenMode::mirror);
    main.advance(5s);
    // The first start and the one for mirroring. A third would mean that the pending restart had
    // gone ahead over the newer stream.
    EXPECT_THAT(tablet.received<PavoStreamReady>(), SizeIs(2));
}

}  // namespace
}  // namespace pavo::test
