#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "platform/handle.h"

namespace pavo {

/// One category of the log, which goes to standard error a line at a time with control characters
/// escaped. A very long line is cut, and of a flood of like lines only the first are printed. Keys
/// and tokens are never logged, not even as private values. Thread-safe.
///
///     constexpr Log logger{"PavoConnection"};
///     logger.notice("State: ready on {} via {}", asPrivate(endpoint), rawValue(transport));
class Log {
public:
    constexpr explicit Log(std::string_view category, std::string_view subsystem = "app.pavoline")
        : category_(category), subsystem_(subsystem) {}

    template <class... Values>
    void info(fmt::format_string<Values...> format, Values&&... values) const {
        write("info", format, fmt::make_format_args(values...));
    }

    template <class... Values>
    void notice(fmt::format_string<Values...> format, Values&&... values) const {
        write("notice", format, fmt::make_format_args(values...));
    }

    template <class... Values>
    void error(fmt::format_string<Values...> format, Values&&... values) const {
        write("error", format, fmt::make_format_args(values...));
    }

    /// Hands every line of every category to `reader` too, for as long as the handle lives.
    static Handle tap(std::function<void(std::string_view line)> reader);

    /// True with PAVOLINE_LOG_PRIVATE=1 in the environment.
    static bool showsPrivateValues();

private:
    void write(std::string_view level, fmt::string_view format, fmt::format_args values) const;

    std::string_view category_;
    std::string_view subsystem_;
};

/// Marks a value that tells something about the user, such as an address or a device's name.
template <class Value>
std::string asPrivate(const Value& value) {
    return Log::showsPrivateValues() ? fmt::format("{}", value) : "<private>";
}

}  // namespace pavo
