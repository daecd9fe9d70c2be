/*
 * Runs shell commands for tests, either to their end with the output collected, or beside the test
 * under an object that owns the process. Both ways report the end of a program through
 * `shellStatus`. The rest makes temporary folders and reads or writes whole files.
 */
#include "tests/support/shell.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pavo::test {
namespace {

// An exit with code 3 gives 3; an end by SIGKILL, number 9, gives 137.
int shellStatus(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

ShellResult shell(const std::string& command) {
    // The `e` closes the pipe's descriptor in other programs that are started meanwhile.
    FILE* pipe = popen(command.c_str(), "re");
    if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
    ShellResult result;
    std::array<char, 4096> block{};
    while (const auto count = std::fread(block.data(), 1, block.size(), pipe)) {
        result.output.append(block.data(), count);
    }
    result.status = shellStatus(pclose(pipe));
    return result;
}

std::string mustRun(const std::string& command) {
    auto result = shell(command);
    if (result.status != 0) throw std::runtime_error("failed: " + command + "\n" + result.output);
    return std::move(result.output);
}

BackgroundProcess::BackgroundProcess(const std::string& command) {
    const std::string script = "exec " + command;
    const std::array<const char*, 4> arguments{"sh", "-c", script.c_str(), nullptr};
    // Returns an error number rather than setting `errno`; zero means success.
    if (posix_spawnp(&pid_, "sh", nullptr, nullptr, const_cast<char**>(arguments.data()),
                     environ)) {
        throw std::runtime_error("cannot start: " + command);
    }
}

BackgroundProcess::~BackgroundProcess() {
    signal(SIGKILL);
    // Reaps the killed process so that no zombie stays. With a known status it has been reaped
    // already.
    if (!exitStatus_) waitpid(pid_, nullptr, 0);
}

void BackgroundProcess::signal(int number) {
    // Asks for the status first: once the process is reaped, its number may belong to another.
    if (!exitStatus()) kill(pid_, number);
}

std::optional<int> BackgroundProcess::exitStatus() {
    // With `WNOHANG` the call gives 0 while the program runs. A child can be reaped only once, so
    // its status is kept.
    if (int status = 0; !exitStatus_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        exitStatus_ = shellStatus(status);
    }
    return exitStatus_;
}

TemporaryFolder::TemporaryFolder() {
    auto pattern = (std::filesystem::temp_directory_path() / "pavoline-XXXXXX").string();
    // `mkdtemp` writes the chosen name into `pattern` itself.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace pavo::test
