#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace pavo {

/// Owns the real facilities. Making it takes away the virtual display that a killed run left
/// behind.
class LinuxPlatform {
public:
    /// Throws `std::runtime_error` when there is no X display. Any other service may be missing.
    explicit LinuxPlatform(std::string_view preferencesDomain);
    ~LinuxPlatform();

    Platform facilities();

private:
    struct Facilities;
    std::unique_ptr<Facilities> facilities_;
};

}  // namespace pavo
