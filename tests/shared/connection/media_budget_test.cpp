/*
 * Admits and releases bytes against a small budget and checks the totals and the counts of dropped
 * packets. Video and audio are tallied apart, and a refused video frame leaves a state behind:
 * later plain frames are refused until a keyframe gets in.
 */
#include "shared/connection/media_budget.h"

#include <gtest/gtest.h>

namespace pavo::test {
namespace {

using enum PavoPacketType;
constexpr bool keyframe = true, plain = false;

TEST(MediaBudget, AdmitsOnlyAKeyframeAfterARefusal) {
    PavoMediaBudget budget(1000);
    EXPECT_TRUE(budget.admit(video, plain, 1000));
    EXPECT_FALSE(budget.admit(video, plain, 1));
    // A keyframe is no exception while the queue is full.
    EXPECT_FALSE(budget.admit(video, keyframe, 1));
    budget.release(1000, false);
    // There is room again, but the frames before this one were lost, so it is the third to be
    // dropped.
    EXPECT_FALSE(budget.admit(video, plain, 1));

    EXPECT_TRUE(budget.admit(video, keyframe, 2000)) << "too large, but nothing is queued";
    budget.release(1500, false);
    // 500 of the keyframe's 2000 bytes are still queued, so this fills the budget to exactly 1000.
    EXPECT_TRUE(budget.admit(video, plain, 500));
    EXPECT_EQ(budget.takeDroppedVideoCount(), 3);
    // Taking the count sets it back to zero.
    EXPECT_EQ(budget.takeDroppedVideoCount(), 0);
}

TEST(MediaBudget, CountsAudioApartFromVideo) {
    PavoMediaBudget budget(30'000);
    EXPECT_TRUE(budget.admit(audio, plain, 24'000));
    EXPECT_FALSE(budget.admit(audio, plain, 1));
    EXPECT_TRUE(budget.admit(video, plain, 30'000));
    EXPECT_EQ(budget.totalQueuedBytes(), 54'000);

    budget.release(-5, true);
    // More than the 24'000 queued: audio stops at zero and video keeps its 30'000.
    budget.release(99'000, true);
    EXPECT_EQ(budget.totalQueuedBytes(), 30'000);
    // Unlike video, audio is admitted again right after a refusal.
    EXPECT_TRUE(budget.admit(audio, plain, 1));
    EXPECT_EQ(budget.takeDroppedAudioCount(), 1);
    EXPECT_EQ(budget.takeDroppedVideoCount(), 0);
    EXPECT_FALSE(PavoMediaBudget(-1).admit(audio, plain, 1));
}

TEST(MediaBudget, CountsNeitherOtherPacketsNorImpossibleFrames) {
    PavoMediaBudget budget(1000);
    EXPECT_TRUE(budget.admit(control, plain, 5000));
    // One byte more than 2^24 is refused even on an empty queue, where a merely oversized keyframe
    // would pass.
    EXPECT_FALSE(budget.admit(video, keyframe, 16'777'217));
    EXPECT_FALSE(budget.admit(video, keyframe, -1));
    EXPECT_EQ(budget.takeDroppedVideoCount(), 0);
    // A refused impossible frame does not make the budget wait for a keyframe either.
    EXPECT_TRUE(budget.admit(video, plain, 1000));
}

}  // namespace
}  // namespace pavo::test
