#include "platform/linux/programs/child_process.h"

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/clock.h"

namespace pavo {
namespace {

/// A process that is stuck in the kernel outlives even SIGKILL, and must not take us with it.
constexpr Duration longestWaitForDeath = 2s;

struct Descriptors {
    explicit Descriptors(const FileDescriptor& output) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
    Descriptors(const Descriptors&) = delete;
    ~Descriptors() { posix_spawn_file_actions_destroy(&actions); }

    posix_spawn_file_actions_t actions{};
};

struct OwnGroupAndDefaultSignals {
    OwnGroupAndDefaultSignals() {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    OwnGroupAndDefaultSignals(const OwnGroupAndDefaultSignals&) = delete;
    ~OwnGroupAndDefaultSignals() { posix_spawnattr_destroy(&attributes); }

    posix_spawnattr_t attributes{};
};

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, FileDescriptor output) {
    std::vector<const char*> words{program.c_str()};
    for (const auto& argument : arguments) words.push_back(argument.c_str());
    words.push_back(nullptr);

    const Descriptors descriptors(output);
    const OwnGroupAndDefaultSignals setting;
    if (posix_spawn(&pid_, program.c_str(), &descriptors.actions, &setting.attributes,
                    const_cast<char**>(words.data()), environ) != 0) {
        pid_ = 0;
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ == 0) return;
    signalGroup(SIGKILL);
    const auto deadline = Clock().now() + longestWaitForDeath;
    while (waitpid(pid_, nullptr, WNOHANG) == 0 && Clock().now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
}

bool ChildProcess::isRunning() const {
    // Not reaping it yet keeps its number, and so its group's, from going to another process.
    siginfo_t ended{};
    return pid_ != 0 && waitid(P_PID, pid_, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == 0;
}

void ChildProcess::signalGroup(int signal) const {
    if (pid_ != 0) kill(-pid_, signal);
}

}  // namespace pavo
