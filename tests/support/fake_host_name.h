/*
 * Gives a name that a test can change, or clear to have none.
 */
#pragma once

#include "platform/host_name.h"

namespace pavo::test {

struct FakeHostName final : HostName {
    std::optional<std::string> name = "Studio";

    std::optional<std::string> read() const override { return name; }
};

}  // namespace pavo::test
