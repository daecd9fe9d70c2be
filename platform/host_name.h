#pragma once

#include <optional>
#include <string>

namespace pavo {

/// What the user calls this computer. Thread-safe, and quick enough for the main thread: it never
/// waits on a service.
class HostName {
public:
    virtual ~HostName() = default;

    /// Nothing, and never the empty text, when the computer has no name.
    virtual std::optional<std::string> read() const = 0;
};

}  // namespace pavo
