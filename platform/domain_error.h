#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace pavo {

/// A failure that names where it comes from and has a number there. `what` is fit to show the user.
struct DomainError : std::runtime_error {
    DomainError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), domain(std::move(domain)), code(code) {}

    std::string domain;
    int code;
};

}  // namespace pavo
