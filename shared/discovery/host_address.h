#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavo {

struct NormalizedHost {
    std::string host;
    std::optional<std::string> zone;

    bool operator==(const NormalizedHost&) const = default;
};

/// Takes the brackets, port and zone off an address such as "[fe80::1%usb0]:9339".
NormalizedHost normalizedHost(std::string_view text);

/// Exactly four decimal numbers up to 255, with nothing around them.
bool isDottedIPv4(std::string_view host);

// Each of these takes an address with or without brackets, port and zone.

/// In 100.64.0.0/10.
bool isTailscaleAddress(std::string_view text);

/// In 169.254.0.0/16.
bool isLinkLocal(std::string_view text);

/// 127.0.0.1, ::1 or link-local. A name never is, whatever it looks like.
bool isLoopbackOrLinkLocal(std::string_view text);

}  // namespace pavo
