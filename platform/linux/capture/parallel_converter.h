#pragma once

#include <array>

#include "platform/linux/capture/colour_conversion.h"
#include "platform/serial_queue.h"

namespace pavo {

/// Does what `convertToPicture` does, and shares a large change with threads of its own. The
/// encoder is waiting for the picture, so its cores are free.
class ParallelConverter {
public:
    void convert(const std::uint8_t* screenPixels, Rows rows, Picture& picture);

private:
    std::array<SerialQueue, 2> helpers_{SerialQueue("app.pavoline.convert"),
                                        SerialQueue("app.pavoline.convert")};
};

}  // namespace pavo
