/*
 * Reads what a running process holds and how much CPU it uses, from Linux's /proc and from the
 * process's own CPU clock. A load is the difference of two readings of that clock over the time
 * between them, so its caller is blocked for the whole duration. Nothing is kept between calls.
 */
#include "bench/process_usage.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <thread>

#include <fmt/core.h>

#include "bench/samples.h"
#include "tests/support/shell.h"

namespace pavo::bench {

Footprint footprintOf(pid_t process) {
    const std::filesystem::path folder = fmt::format("/proc/{}", process);
    const std::string status = test::readFile(folder / "status");
    const auto field = [&](std::string_view name) {
        // `stoi` skips the blanks after the label and stops before the unit. A label that is not
        // there makes `substr` throw.
        return std::stoi(status.substr(status.find(name)).substr(name.size()));
    };
    const auto descriptors = std::distance(std::filesystem::directory_iterator(folder / "fd"), {});
    // The kernel counts VmRSS in units of 1024 bytes, so 50000 kB becomes 51.2 MB.
    return {field("VmRSS:") * 1024.0 / 1e6, field("Threads:"), static_cast<int>(descriptors)};
}

bool hasQtPoolThreads(pid_t process) {
    const std::filesystem::path tasks = fmt::format("/proc/{}/task", process);
    return std::ranges::any_of(std::filesystem::directory_iterator(tasks), [](const auto& task) {
        // Linux cuts a thread's name to 15 characters, which is exactly the length of this one.
        return test::readFile(task.path() / "comm").starts_with("Thread (pooled)");
    });
}

Seconds cpuTimeOf(pid_t process) {
    clockid_t clock{};
    timespec time{};
    if (clock_getcpuclockid(process, &clock) != 0 || clock_gettime(clock, &time) != 0) {
        throw std::runtime_error(fmt::format("process {} is gone", process));
    }
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

pid_t xServer() {
    return std::stoi(test::mustRun("pgrep --exact Xorg"));
}

double loadOf(pid_t process, Duration duration) {
    const Instant begin = now();
    const Seconds before = cpuTimeOf(process);
    std::this_thread::sleep_for(duration);
    // Time on several cores adds up, so a process with busy threads can exceed 100.
    return 100 * (cpuTimeOf(process) - before) / (now() - begin);
}

}  // namespace pavo::bench
