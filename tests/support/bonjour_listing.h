#pragma once

#include <optional>
#include <string>

namespace pavo::test {

/// What `avahi-browse`, which shares no code with ours, lists of the service type, in its parsable
/// form, with addresses and records when `isResolved`. Nothing when it did not finish in time: it
/// can wait for ever on a busy daemon.
std::optional<std::string> bonjourListing(bool isResolved);

}  // namespace pavo::test
