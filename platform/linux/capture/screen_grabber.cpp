#include "platform/linux/capture/screen_grabber.h"

#include <stdexcept>
#include <system_error>

#include <sys/mman.h>

#include "platform/linux/file_descriptor.h"

namespace pavo {
namespace {

void requireSharablePixels(const XConnection& x) {
    if (x.extension(xcb_shm_id) == nullptr) {
        throw std::runtime_error("the X server lacks the MIT-SHM extension");
    }
    if (const int depth = x.screen().root_depth; depth != 24 && depth != 32) {
        throw std::runtime_error("the X screen does not have 8 bits per colour");
    }
}

[[noreturn]] void throwMemoryError() {
    throw std::system_error(errno, std::generic_category(), "no shared memory for the screen");
}

}  // namespace

ScreenGrabber::ScreenGrabber(const XConnection& x, XArea area)
    : x_(x), area_(area), segment_(xcb_generate_id(x.get())) {
    requireSharablePixels(x);

    const std::size_t size = offsetOfRow(area.height);
    FileDescriptor memory(memfd_create("pavoline-screen", MFD_CLOEXEC));
    if (!memory || ftruncate(memory.get(), static_cast<off_t>(size)) != 0) throwMemoryError();
    void* address = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, memory.get(), 0);
    if (address == MAP_FAILED) throwMemoryError();
    mapping_ = Handle([address, size] { munmap(address, size); });
    pixels_ = static_cast<const std::uint8_t*>(address);

    if (!x.succeeded(xcb_shm_attach_fd_checked(x.get(), segment_, memory.release(), false))) {
        throw std::runtime_error("the X server cannot share memory with this program");
    }
    attachment_ = Handle([&x, segment = segment_] { xcb_shm_detach(x.get(), segment); });
}

bool ScreenGrabber::grab(Rows rows) {
    constexpr std::uint32_t allPlanes = ~0U;
    return x_.ask(xcb_shm_get_image, xcb_shm_get_image_reply, x_.root(), area_.x,
                  area_.y + rows.top, area_.width, rows.bottom - rows.top, allPlanes,
                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, offsetOfRow(rows.top)) != nullptr;
}

std::uint32_t ScreenGrabber::offsetOfRow(int y) const {
    return static_cast<std::uint32_t>(y) * area_.width * bytesPerScreenPixel;
}

}  // namespace pavo
