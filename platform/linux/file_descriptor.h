#pragma once

#include <utility>

#include <unistd.h>

namespace pavo {

/// Owns an open file, pipe or socket.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    ~FileDescriptor() { reset(); }

    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }

    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }
    explicit operator bool() const { return descriptor_ >= 0; }

    void reset(int descriptor = -1) {
        if (const int old = std::exchange(descriptor_, descriptor); old >= 0) close(old);
    }

private:
    int descriptor_ = -1;
};

}  // namespace pavo
