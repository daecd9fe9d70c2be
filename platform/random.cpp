#include "platform/random.h"

#include <cerrno>
#include <system_error>

#include <fmt/format.h>
#include <sys/random.h>

namespace pavo {

Bytes secureRandomBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t filled = 0; filled < count;) {
        const ssize_t drawn = getrandom(bytes.data() + filled, count - filled, 0);
        if (drawn >= 0) {
            filled += drawn;
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
    }
    return bytes;
}

std::string makeUuid() {
    Bytes bytes = secureRandomBytes(16);
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // variant 1
    const auto group = [&](std::size_t first, std::size_t count) {
        return fmt::format("{:02X}", fmt::join(ByteView(bytes).subspan(first, count), ""));
    };
    return fmt::format("{}-{}-{}-{}-{}", group(0, 4), group(4, 2), group(6, 2), group(8, 2),
                       group(10, 6));
}

}  // namespace pavo
