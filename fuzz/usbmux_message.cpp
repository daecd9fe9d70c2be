// What usbmuxd sends: frames read one after another from its socket until one fails. The input is
// either the stream itself or, to reach the property lists sooner, the payloads of frames whose
// headers are made here.

#include "host/services/usb/usbmux_message.h"

#include <algorithm>

#include "fuzz/fuzzed_input.h"

using namespace pavo;

namespace {

/// Gives its bytes in reads of at most a few at a time, as a socket may.
class ByteStream final : public StreamSocket {
public:
    ByteStream(Bytes bytes, std::size_t largestRead)
        : bytes_(std::move(bytes)), largestRead_(largestRead) {}

    std::size_t read(std::span<std::uint8_t> buffer) override {
        const std::size_t count = std::min({buffer.size(), bytes_.size() - at_, largestRead_});
        std::copy_n(bytes_.begin() + at_, count, buffer.begin());
        at_ += count;
        return count;
    }
    bool write(ByteView) override { return true; }
    void setTimeLimit(std::optional<Duration>) override {}
    void shutDown() override {}

private:
    Bytes bytes_;
    std::size_t largestRead_;
    std::size_t at_ = 0;
};

Bytes framed(fuzz::FuzzedInput& input) {
    Bytes stream;
    while (!input.rest().empty()) {
        const auto payload = input.part();
        const std::uint32_t length = 16 + payload.size();
        for (const std::uint32_t field : {length, 1U, 8U, 1U}) {
            for (const int shift : {0, 8, 16, 24}) stream.push_back(field >> shift & 0xFF);
        }
        stream.insert(stream.end(), payload.begin(), payload.end());
    }
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzedInput input(data, size);
    const std::uint8_t choices = input.byte();
    const auto rest = input.rest();
    Bytes stream = choices & 1 ? framed(input) : Bytes(rest.begin(), rest.end());
    ByteStream daemon(std::move(stream), 1 + (choices >> 1));
    while (readUsbmuxMessage(daemon)) {
    }
    return 0;
}
