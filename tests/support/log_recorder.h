/*
 * Appends logged lines to one guarded string, which tests can search while other threads log.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/guarded.h"
#include "platform/log.h"

namespace pavo::test {

/// Keeps what is logged while it lives.
class LogRecorder {
public:
    std::string text() const { return text_.copy(); }
    bool contains(std::string_view part) const { return count(part) > 0; }

    int count(std::string_view part) const {
        const auto text = text_.lock();
        int found = 0;
        // Steps on by one character, so overlapping matches count: "aa" is found twice in "aaa".
        for (auto at = text->find(part); at != std::string::npos; at = text->find(part, at + 1)) {
            ++found;
        }
        return found;
    }

private:
    Guarded<std::string> text_;
    // Declared after `text_`, so the tap ends before the string it writes to.
    Handle tap_ = Log::tap([this](std::string_view line) { *text_.lock() += line; });
};

}  // namespace pavo::test
