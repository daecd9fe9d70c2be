#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/bytes.h"

namespace pavo {

using TextMap = std::map<std::string, std::string>;

/// The user's lasting preferences in the program's own domain. Each change is saved at once.
/// Nothing fails: a change that can't be saved is logged and holds until the program ends.
/// Thread-safe.
class Preferences {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string, Bytes, TextMap>;

    virtual ~Preferences() = default;

    virtual std::optional<Value> value(std::string_view key) const = 0;
    virtual void set(std::string_view key, Value value) = 0;
    virtual void remove(std::string_view key) = 0;

    /// Removes all that is stored in a domain, be it the program's own or another. False when what
    /// it stored could not be removed.
    virtual bool removeDomain(std::string_view name) = 0;
};

}  // namespace pavo
