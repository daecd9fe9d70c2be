#include "platform/linux/host_name/system_host_name.h"

#include <string_view>

#include <sys/utsname.h>

namespace pavo {

std::optional<std::string> SystemHostName::read() const {
    constexpr std::string_view unset = "(none)";
    utsname system{};
    if (uname(&system) != 0) return std::nullopt;
    std::string_view name = system.nodename;
    name = name.substr(0, name.find('.'));
    if (name.empty() || name == unset) return std::nullopt;
    return std::string(name);
}

}  // namespace pavo
