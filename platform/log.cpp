#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>

#include <fmt/chrono.h>

#include "platform/guarded.h"

namespace pavo {
namespace {

using Readers = std::list<std::function<void(std::string_view)>>;

Guarded<Readers>& readers() {
    static Guarded<Readers> list;
    return list;
}

/// Text from the network must not be able to forge a line or drive the terminal.
std::string escapeControlCharacters(std::string_view text) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(i + 1 < text.size() ? text[i + 1] : 0);
        if (byte < 0x20 || byte == 0x7F) {
            escaped += fmt::format("\\x{:02x}", byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
            escaped += fmt::format("\\x{:02x}", next);
            ++i;
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

std::string timeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    return fmt::format("{:%T}.{:03}", fmt::localtime(system_clock::to_time_t(now)),
                       now.time_since_epoch() % 1s / 1ms);
}

}  // namespace

Handle Log::tap(std::function<void(std::string_view)> reader) {
    const auto list = readers().lock();
    const auto entry = list->insert(list->end(), std::move(reader));
    return Handle([entry] { readers().lock()->erase(entry); });
}

bool Log::showsPrivateValues() {
    const char* setting = std::getenv("PAVOLINE_LOG_PRIVATE");
    return setting != nullptr && std::string_view(setting) == "1";
}

void Log::write(std::string_view level, fmt::string_view format, fmt::format_args values) const {
    const auto message = escapeControlCharacters(fmt::vformat(format, values));
    const auto list = readers().lock();
    const auto line =
        fmt::format("{} {} [{}:{}] {}\n", timeOfDay(), level, subsystem_, category_, message);
    std::fputs(line.c_str(), stderr);
    for (const auto& reader : *list) reader(line);
}

}  // namespace pavo
