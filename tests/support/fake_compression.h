#pragma once

#include <atomic>
#include <vector>

#include "platform/compression.h"
#include "platform/guarded.h"

namespace pavo::test {

/// Records what it is asked, and answers each frame with one slice of 0xCC bytes; a keyframe (a
/// session's first, a forced one, or the first after a failure) has the parameter sets A1 A2 and
/// B1 too. Thread-safe.
class FakeCompression final : public Compression {
public:
    struct Behaviour {
        /// Other than 0, no session can be created.
        int creationStatus = 0;
        bool failsFrames = false;
        std::size_t sliceBytes = 3;
        bool isCoarse = false;
        Duration overrun{};
    };

    std::unique_ptr<CompressionSession> createSession(
        const CompressionSettings& settings) override {
        if (const int status = behaviour.copy().creationStatus) throw CompressionError(status);
        sessions_.lock()->push_back(settings);
        liveAtCreation_.lock()->push_back(liveSessions_);
        return std::make_unique<Session>(*this);
    }

    /// For each session, how many others were still open as it began.
    std::vector<int> liveAtCreation() const { return liveAtCreation_.copy(); }

    /// Of every session so far, each with the rate that it was last given.
    std::vector<CompressionSettings> sessions() const { return sessions_.copy(); }
    bool hasSession() const { return liveSessions_ > 0; }

    /// The frames that have reached a session.
    int frameCount() const { return frameCount_; }

    /// A frame stays in the session between these two.
    void stall() { isStalled_ = true; }
    void resume() {
        isStalled_ = false;
        isStalled_.notify_all();
    }

    Guarded<Behaviour> behaviour;

private:
    class Session final : public CompressionSession {
    public:
        explicit Session(FakeCompression& owner) : owner_(owner) { ++owner_.liveSessions_; }
        ~Session() override { --owner_.liveSessions_; }

        std::optional<CompressedFrame> compress(const Picture&, Seconds presentationTime,
                                                bool forceKeyframe) override {
            const Behaviour behaviour = owner_.behaviour.copy();
            ++owner_.frameCount_;
            owner_.isStalled_.wait(true);
            if (behaviour.failsFrames) {
                needsKeyframe_ = true;
                return std::nullopt;
            }

            slice_.assign(behaviour.sliceBytes, 0xCC);
            CompressedFrame frame{
                .presentationTime = presentationTime,
                .isKeyframe = std::exchange(needsKeyframe_, false) || forceKeyframe,
                .slices = {slice_},
                .isCoarse = behaviour.isCoarse,
                .overrun = behaviour.overrun};
            if (frame.isKeyframe) frame.parameterSets = {asBytes("\xA1\xA2"), asBytes("\xB1")};
            return frame;
        }

        void setRate(const DataRate& rate) override { owner_.sessions_.lock()->back().rate = rate; }

    private:
        FakeCompression& owner_;
        bool needsKeyframe_ = true;
        Bytes slice_;
    };

    Guarded<std::vector<CompressionSettings>> sessions_;

    Guarded<std::vector<int>> liveAtCreation_;
    std::atomic<int> liveSessions_ = 0;
    std::atomic<int> frameCount_ = 0;
    std::atomic<bool> isStalled_ = false;
};

}  // namespace pavo::test
