#pragma once

#include <optional>
#include <string>

namespace pavo {

/// Steadies the USB address, which comes and goes while a cable's interface settles. A first
/// address counts at once; another one, or its loss, only after three readings in a row.
class SettledAddress {
public:
    const std::optional<std::string>& value() const { return value_; }

    void read(const std::optional<std::string>& address) {
        if (address != candidate_) hits_ = 0;
        candidate_ = address;
        if (hits_ < hitsToSettle) ++hits_;
        if (!value_ || hits_ == hitsToSettle) value_ = candidate_;
    }

private:
    static constexpr int hitsToSettle = 3;

    std::optional<std::string> value_;
    std::optional<std::string> candidate_;
    int hits_ = 0;
};

}  // namespace pavo
