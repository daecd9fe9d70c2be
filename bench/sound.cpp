/*
 * Measures the host's load and packet rate on a still page, then the delay between picture and
 * sound as streams begin. The still part runs before any music plays. After that, one page and one
 * player last through all the starts.
 */
#include "bench/sound.h"

#include "bench/process_usage.h"
#include "bench/scene.h"

namespace pavo::bench {
namespace {

using std::this_thread::sleep_for;

/// Sound of every pitch at once, which is all the same to the host: it does not listen.
class Music {
public:
    // The source never runs dry, however long the starts take; playing it uses 192,000 bytes a
    // second.
    Music() : player_("pacat --raw --format=s16le --rate=48000 --channels=2 /dev/urandom") {}

private:
    test::BackgroundProcess player_;
};

std::size_t soundPacketsOf(Session& session) {
    return session.tablet().view().soundPackets;
}

void measureStillScreen(Session& session, const Effort& effort, Sound& sound) {
    const Page page;
    session.awaitStillness();
    sleep_for(effort.warmUp);
    const Instant begin = now();
    const std::size_t packetsBefore = soundPacketsOf(session);
    sound.stillLoad = loadOf(session.host(), effort.rest);
    const auto packets = static_cast<double>(soundPacketsOf(session) - packetsBefore);
    // Divides by the time that really passed, not by `effort.rest`, since packets are counted
    // until `loadOf` returns.
    sound.packetsPerSecond = packets / Period{begin, now()}.seconds();
}

/// Of the stream that began last.
Milliseconds soundAfterPicture(Session& session) {
    std::optional<Milliseconds> delay;
    await("the sound", [&] {
        const auto view = session.tablet().view();
        // `restart` and `reconnect` return only after a keyframe, so there is a first frame here.
        // Sound that came 5 ms before it gives -5.
        if (view.firstSoundArrival) delay = *view.firstSoundArrival - view.frames.front().arrival;
        return delay.has_value();
    });
    return *delay;
}

}  // namespace

Sound measureSound(Session& session, const Effort& effort) {
    session.reconnect();
    Sound sound;
    measureStillScreen(session, effort, sound);
    const Page page;
    const Music music;
    for (int start = 0; start < effort.starts; ++start) {
        // Each round adds two samples, so three starts give six.
        session.restart();
        sound.afterPicture.add(soundAfterPicture(session));
        session.reconnect();
        sound.afterPicture.add(soundAfterPicture(session));
    }
    return sound;
}

}  // namespace pavo::bench
