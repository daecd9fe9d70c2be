/*
 * Runs `avahi-browse` through `shell` under a ten-second `timeout` and turns any nonzero exit
 * status into an empty result.
 */
#include "tests/support/bonjour_listing.h"

#include "tests/support/shell.h"

namespace pavo::test {

std::optional<std::string> bonjourListing(bool isResolved) {
    const auto result = shell(std::string("timeout 10 avahi-browse --parsable --terminate ") +
                              (isResolved ? "--resolve " : "") + "_pavoline._tcp");
    if (result.status != 0) return std::nullopt;
    return result.output;
}

}  // namespace pavo::test
