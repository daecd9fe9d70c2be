#include "platform/linux/programs/linux_programs.h"

#include <array>
#include <csignal>

#include <fcntl.h>
#include <poll.h>

#include "platform/linux/programs/child_process.h"

namespace pavo {
namespace {

/// How soon the end of a silent program, or a stop request, is noticed.
constexpr auto checkInterval = 20ms;

/// Gathers a program's output while waiting, so that a full pipe never stalls the program.
class OutputCollector {
public:
    OutputCollector(FileDescriptor pipe, std::size_t mostBytes, std::stop_token stop)
        : pipe_(std::move(pipe)), mostBytes_(mostBytes), stop_(std::move(stop)) {}

    /// False when the time ran out. A run that is abandoned has nothing left to wait for.
    bool waitUntil(const auto& condition, Duration limit) {
        const auto deadline = Clock().now() + limit;
        while (!isAbandoned() && !condition()) {
            if (Clock().now() >= deadline) return false;
            readSome();
        }
        return true;
    }

    bool hasEnded() const { return !pipe_; }
    std::string take() { return isAbandoned() ? std::string() : std::move(output_); }

private:
    bool isAbandoned() const { return stop_.stop_requested() || output_.size() > mostBytes_; }

    void readSome() {
        pollfd readable{.fd = pipe_.get(), .events = POLLIN};
        if (poll(&readable, 1, checkInterval.count()) <= 0) return;
        std::array<char, 16384> block;
        const auto count = read(pipe_.get(), block.data(), block.size());
        if (count > 0) {
            output_.append(block.data(), count);
        } else {
            pipe_.reset();
        }
    }

    FileDescriptor pipe_;
    std::size_t mostBytes_;
    std::stop_token stop_;
    std::string output_;
};

}  // namespace

bool LinuxPrograms::exists(const std::filesystem::path& program) const {
    return access(program.c_str(), F_OK) == 0;
}

ProgramResult LinuxPrograms::run(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments,
                                 const ProgramLimits& limits, std::stop_token stop) {
    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) return {};
    OutputCollector collector(FileDescriptor{pipe[0]}, limits.outputBytes, std::move(stop));
    const ChildProcess child(program, arguments, FileDescriptor{pipe[1]});

    const auto hasExited = [&] { return !child.isRunning(); };
    const bool hasTimedOut = !collector.waitUntil(hasExited, limits.runTime);
    if (hasTimedOut) {
        child.signalGroup(SIGTERM);
        if (!collector.waitUntil(hasExited, limits.grace)) child.signalGroup(SIGKILL);
    }
    collector.waitUntil([&] { return collector.hasEnded(); }, limits.grace);
    return {.output = collector.take(), .hasTimedOut = hasTimedOut};
}

}  // namespace pavo
