/*
 * Checks which packets `PavoDecodeQueueBuffer` keeps when it overflows. Letters stand for packets,
 * so a whole scenario fits in two short strings: `offer` queues them and `drain` shows what is
 * left, in order.
 */
#include "shared/tablet/decode_queue_buffer.h"

#include <gmock/gmock.h>

namespace pavo::test {
namespace {

using Result = PavoDecodeQueueBuffer::EnqueueResult;

/// Offers a packet for each letter, a keyframe for a capital, and gives the last result.
Result offer(PavoDecodeQueueBuffer& queue, std::string_view letters) {
    Result result;
    for (const std::uint8_t letter : letters) {
        const auto flags = std::isupper(letter) ? PavoPacketFlags::keyframe : PavoPacketFlags::none;
        result = queue.enqueue({.flags = flags, .payload = {letter}});
    }
    return result;
}

std::string drain(PavoDecodeQueueBuffer& queue) {
    std::string letters;
    while (const auto packet = queue.dequeue()) letters += asText(packet->payload);
    return letters;
}

TEST(DecodeQueueBuffer, OnOverflowSkipsToTheNewestKeyframeOrWaitsForOne) {
    // With limit 3, "abCd" overflows at d: a and b go, and C starts what is left. "Abcd" has no
    // newer keyframe, so all four go and the wait begins; e is then refused alone, until F ends
    // the wait. Limits of 0 and -5 act as 1.
    const struct {
        int limit;
        std::string_view offered;
        Result last;
        std::string_view left;
    } cases[] = {
        {3, "Abc", {true, false, 0}, "Abc"},    {3, "abCd", {true, false, 2}, "Cd"},
        {3, "aBCd", {true, false, 2}, "Cd"},    {3, "Abcd", {false, true, 4}, ""},
        {3, "abcd", {false, true, 4}, ""},      {3, "Abcde", {false, false, 1}, ""},
        {3, "AbcdeFg", {true, false, 0}, "Fg"}, {0, "AB", {true, false, 1}, "B"},
        {-5, "Ab", {false, true, 2}, ""},
    };
    for (const auto& c : cases) {
        PavoDecodeQueueBuffer queue(c.limit);
        EXPECT_EQ(offer(queue, c.offered), c.last) << c.offered;
        EXPECT_EQ(drain(queue), c.left) << c.offered;
    }
}

TEST(DecodeQueueBuffer, AResetEmptiesItAndEndsTheWait) {
    // "A" leaves a packet queued, while "Abc" overflows and leaves the queue waiting. "x" is no
    // keyframe, so it gets through only if the wait has ended.
    for (const auto* offered : {"A", "Abc"}) {
        PavoDecodeQueueBuffer queue(2);
        offer(queue, offered);
        queue.reset();
        offer(queue, "x");
        EXPECT_EQ(drain(queue), "x");
    }
}

}  // namespace
}  // namespace pavo::test
