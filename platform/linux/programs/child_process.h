#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/linux/file_descriptor.h"

namespace pavo {

/// A program in a process group of its own, all of which is killed with this object.
class ChildProcess {
public:
    /// The program's standard output goes to `output`.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 FileDescriptor output);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    /// False also when it could not be started.
    bool isRunning() const;

    void signalGroup(int signal) const;

private:
    pid_t pid_ = 0;
};

}  // namespace pavo
