#pragma once

#include <chrono>

#include <gmock/gmock.h>

#include "tests/support/fake_tablet.h"

namespace pavo::test {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

/// A host that has just started for the first time, and two tablets that it does not know.
struct ControllerTest : testing::Test, FakeHost {
    static constexpr auto ready = "Ready for connection (Wi-Fi, USB, Tailscale)";
    static constexpr auto streaming =
        "Streaming Display 2 to Ada's iPad (1194×834 pt • Default (Retina @2x))";
    static constexpr auto locked = SecretStore::Failure::Status::locked;
    static constexpr auto never = std::chrono::milliseconds::max();
    static constexpr Size panel{2388, 1668};

    ControllerTest() { start(); }

    /// Moves the clock until the condition holds, and tells how far: `never` beyond five minutes.
    std::chrono::milliseconds timeUntil(const std::function<bool()>& condition) {
        constexpr auto step = 50ms;
        main.runUntilIdle();
        for (auto elapsed = 0ms; elapsed < 5min; elapsed += step) {
            if (condition()) return elapsed;
            main.advance(step);
        }
        return never;
    }

    auto timeUntilClosed(const FakeTablet& peer) {
        return timeUntil([&] { return peer.link->isClosed(); });
    }

    auto timeUntilNextDial() {
        return timeUntil([this, count = dials().size()] { return dials().size() > count; });
    }

    /// Leaves the host idle, with that tablet among its paired ones.
    void pairAndLeave(FakeTablet& peer) {
        peer.pair();
        host->disconnect();
    }

    /// A stream whose first frame never leaves. That backs Wi-Fi up, and leaves no room for
    /// another.
    void streamOverBlockedLink() {
        platform.compression.behaviour.lock()->sliceBytes = 700'000;
        tablet.scanCode();
        tablet.connect();
        tablet.link->holdSends();
        tablet.sayHello();
        tablet.awaitPicture();
    }

    void unplugMonitor() {
        platform.displays.unplug();
        main.runUntilIdle();
    }

    const std::vector<std::shared_ptr<FakeLink>>& dials() const { return platform.network.dials; }
    const auto& virtualDisplay() const { return platform.displays.virtualDisplay; }
    ScreenSourceSettings captured() const { return lastOf(platform.screenCapture.opened()); }
    CompressionSettings encoded() const { return lastOf(platform.compression.sessions()); }

    /// The rate of the session, which hears of a change on the encoder's queue.
    void awaitBitrate(int mbps) {
        await([&] { return encoded().rate.averageBitsPerSecond == std::int64_t{mbps} << 20; });
    }

    /// Throws when there is none.
    template <class T>
    static T lastOf(const std::vector<T>& items) {
        return items.at(items.size() - 1);
    }

    PavoMacSettings settings{platform.preferences};
    FakeTablet tablet{*this};
    FakeTablet other{*this, "bob", "Bob's iPad"};
};

}  // namespace pavo::test
