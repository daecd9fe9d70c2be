#include "shared/discovery/host_address.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace pavo {
namespace {

std::string_view withoutBracketsAndPort(std::string_view text) {
    if (text.starts_with('[')) return text.substr(1, text.find(']') - 1);

    // Several colons make a bare IPv6 address, which cannot carry a port.
    const auto pieces = split(text, ':');
    return std::ranges::count(text, ':') == 1 && !pieces.empty() ? pieces.front() : text;
}

bool isOctet(std::string_view text) {
    const auto number = parseInteger<std::uint8_t>(text);
    return number && std::to_string(*number) == text;
}

}  // namespace

NormalizedHost normalizedHost(std::string_view text) {
    const auto address = withoutBracketsAndPort(trimmed(text));
    const auto percent = address.find('%');
    NormalizedHost result{.host = std::string(address.substr(0, percent))};
    if (percent != std::string_view::npos && percent + 1 < address.size()) {
        result.zone = address.substr(percent + 1);
    }
    return result;
}

bool isDottedIPv4(std::string_view host) {
    const auto pieces = split(host, '.');
    return std::ranges::count(host, '.') == 3 && pieces.size() == 4 &&
           std::ranges::all_of(pieces, isOctet);
}

bool isTailscaleAddress(std::string_view text) {
    const auto host = normalizedHost(text).host;
    std::vector<std::int64_t> numbers;
    for (const auto piece : split(host, '.')) {
        if (const auto number = parseInteger<std::int64_t>(piece)) numbers.push_back(*number);
    }
    return numbers.size() == 4 && numbers[0] == 100 && numbers[1] >= 64 && numbers[1] <= 127;
}

bool isLinkLocal(std::string_view text) {
    const auto host = normalizedHost(text).host;
    return host.starts_with("169.254.") && isDottedIPv4(host);
}

bool isLoopbackOrLinkLocal(std::string_view text) {
    const auto host = normalizedHost(text).host;
    return host == "127.0.0.1" || host == "::1" || isLinkLocal(text);
}

}  // namespace pavo
