#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace pavo::test {

struct ShellResult {
    int status = 0;
    std::string output;
};

/// Runs a shell command to its end and keeps its standard output.
ShellResult shell(const std::string& command);

/// Runs a shell command that must succeed, or throws; returns its standard output.
std::string mustRun(const std::string& command);

/// A program that runs beside the test, and is killed with this object.
class BackgroundProcess {
public:
    /// The shell replaces itself with the command, so `pid` is the program's own.
    explicit BackgroundProcess(const std::string& command);
    BackgroundProcess(const BackgroundProcess&) = delete;
    ~BackgroundProcess();

    pid_t pid() const { return pid_; }
    void signal(int number);

    /// Nothing while it runs; 128 plus the signal's number when one ended it.
    std::optional<int> exitStatus();

private:
    pid_t pid_ = 0;
    std::optional<int> exitStatus_;
};

/// An empty folder that is removed with this object.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The whole file; empty when there is none.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace pavo::test
