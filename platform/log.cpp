#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>

#include <fmt/chrono.h>

#include "platform/clock.h"
#include "platform/guarded.h"
#include "platform/text.h"

namespace pavo {
namespace {

// A peer decides how long some lines are and how often they come, and must not fill the disk.
constexpr std::size_t maxMessageBytes = 1000;
constexpr int maxLinesPerBurst = 50;
constexpr auto burstDuration = 10s;

struct Burst {
    Instant end;
    std::int64_t lines = 0;
};

struct Outlets {
    /// By the format, which stands for one kind of line.
    std::map<const char*, Burst> bursts;
    std::list<std::function<void(std::string_view)>> readers;
};

Guarded<Outlets>& outlets() {
    static Guarded<Outlets> all;
    return all;
}

void printUnlessFlooding(std::string line, Burst& burst) {
    if (const Instant now = Clock().now(); now >= burst.end) burst = {now + burstDuration};
    if (++burst.lines > maxLinesPerBurst) return;
    if (burst.lines == maxLinesPerBurst) {
        line.insert(line.size() - 1, " (more lines like this are left out for now)");
    }
    std::fputs(line.c_str(), stderr);
}

std::string timeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    return fmt::format("{:%T}.{:03}", fmt::localtime(system_clock::to_time_t(now)),
                       now.time_since_epoch() % 1s / 1ms);
}

}  // namespace

Handle Log::tap(std::function<void(std::string_view)> reader) {
    const auto all = outlets().lock();
    const auto entry = all->readers.insert(all->readers.end(), std::move(reader));
    return Handle([entry] { outlets().lock()->readers.erase(entry); });
}

bool Log::showsPrivateValues() {
    const char* setting = std::getenv("PAVOLINE_LOG_PRIVATE");
    return setting != nullptr && std::string_view(setting) == "1";
}

void Log::write(std::string_view level, fmt::string_view format, fmt::format_args values) const {
    // Text from the network must not be able to forge a line, drive the terminal or read otherwise.
    const auto message = escapedControls(truncated(fmt::vformat(format, values), maxMessageBytes));
    const auto all = outlets().lock();
    const auto line =
        fmt::format("{} {} [{}:{}] {}\n", timeOfDay(), level, subsystem_, category_, message);
    printUnlessFlooding(line, all->bursts[format.data()]);
    for (const auto& reader : all->readers) reader(line);
}

}  // namespace pavo
