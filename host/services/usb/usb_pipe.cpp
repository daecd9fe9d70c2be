#include "host/services/usb/usb_pipe.h"

#include <utility>

#include "platform/serial_queue.h"

namespace pavo {

PavoUsbPipe::PavoUsbPipe(std::unique_ptr<StreamSocket> first, std::unique_ptr<StreamSocket> second,
                         std::function<void()> onFinished)
    : first_(std::move(first)),
      second_(std::move(second)),
      onFinished_(std::move(onFinished)),
      forward_([this] { pump(*first_, *second_); }),
      backward_([this] { pump(*second_, *first_); }) {}

void PavoUsbPipe::pump(StreamSocket& source, StreamSocket& target) {
    constexpr std::size_t chunkSize = 64 * 1024;
    nameThisThread("app.pavoline.usbpipe");

    Bytes buffer(chunkSize);
    while (const auto count = source.read(buffer)) {
        if (!target.write(ByteView(buffer).first(count))) break;
    }
    shutDown();
    if (--runningPumps_ == 0) onFinished_();
}

void PavoUsbPipe::shutDown() {
    first_->shutDown();
    second_->shutDown();
}

}  // namespace pavo
