#include <gmock/gmock.h>

#include "host/services/encoder/compression_settings.h"
#include "host/services/encoder/video_packet.h"
#include "platform/linux/video/frame_encoder.h"
#include "platform/linux/video/rate_control.h"
#include "tests/support/text_page.h"
#include "tests/support/video_decoder.h"

namespace pavo::test {
namespace {

/// A page that scrolls through an encoder of its size, and a tablet that decodes every frame.
class Stream {
public:
    explicit Stream(Size size)
        : size_(size),
          page_(size),
          encoder_(openX265(compressionSettings(VideoCodec::hevc, size, 60, 32))) {}

    /// Frames that go round all quantisers, so that each uses the library's table of its own.
    void send(int count) {
        for (int frame = 0; frame < count; ++frame) {
            const Picture picture = page_.picture(offset_ += 3);
            const int quantiser = RateControl::finestQuantiser + (sent_ * 7) % quantiserCount;
            const auto compressed = encoder_->encode(picture, quantiser, sent_ == 0);
            ASSERT_TRUE(compressed);
            const auto decoded =
                decoder_.decode(videoPacket(*compressed, Seconds(sent_)).value().payload);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->size(), size_);
            EXPECT_GT(decoded->lumaPsnr(picture), 20);
            ++sent_;
        }
    }

    void close() { encoder_.reset(); }

private:
    static constexpr int quantiserCount =
        RateControl::coarsestQuantiser - RateControl::finestQuantiser + 1;

    Size size_;
    TextPage page_;
    std::unique_ptr<FrameEncoder> encoder_;
    VideoDecoder decoder_{VideoCodec::hevc};
    int offset_ = 0;
    int sent_ = 0;
};

TEST(X265EncoderTest, CompressesWhileOthersCloseAndAfterTheLastHasClosed) {
    Stream first({640, 480});
    Stream second({320, 240});
    first.send(3);
    second.send(3);

    // The library keeps what it holds for all encoders while one is open,
    first.close();
    second.send(8);

    // and lets go of it with the last, and takes it again for the next.
    second.close();
    Stream third({640, 480});
    third.send(8);
}

}  // namespace
}  // namespace pavo::test
