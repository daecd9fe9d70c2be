#include "shared/protocol/json_record.h"

namespace pavo::json {
namespace {

/// The deepest record has four levels, and a document of another program a few more. Each level
/// costs the parser far more than flat text does, so deeper text is refused before it is parsed.
constexpr int maxNesting = 16;

bool isNestedTooDeeply(std::string_view text) {
    int depth = 0;
    bool isInString = false;
    bool isEscaped = false;
    for (const char letter : text) {
        if (isInString) {
            isInString = isEscaped || letter != '"';
            isEscaped = !isEscaped && letter == '\\';
        } else if (letter == '[' || letter == '{') {
            if (++depth > maxNesting) return true;
        } else if (letter == ']' || letter == '}') {
            --depth;
        } else {
            isInString = letter == '"';
        }
    }
    return false;
}

}  // namespace

Input parse(std::string_view text) {
    if (isNestedTooDeeply(text)) return Input(Input::value_t::discarded);
    // The parser and the destructor use no recursion, so the limit is for time, not for the stack.
    return Input::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::string print(const Output& output) {
    return output.dump(-1, ' ', /*ensure_ascii=*/false, Output::error_handler_t::replace);
}

}  // namespace pavo::json
