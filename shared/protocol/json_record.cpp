#include "shared/protocol/json_record.h"

namespace pavo::json {

Input parse(std::string_view text) {
    // The parser and the destructor use no recursion, so any depth is safe as long as the tree is
    // never copied or printed.
    return Input::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::string print(const Output& output) {
    return output.dump(-1, ' ', /*ensure_ascii=*/false, Output::error_handler_t::replace);
}

}  // namespace pavo::json
