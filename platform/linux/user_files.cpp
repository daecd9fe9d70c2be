/*
 * Finds the user's configuration folder, and replaces a file by renaming a finished draft over it.
 */
#include "platform/linux/user_files.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>

#include "platform/linux/environment_variable.h"
#include "platform/linux/file_descriptor.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

fs::path homeFolder() {
    if (fs::path home = environmentVariable("HOME"); home.is_absolute()) return home;
    // Without an absolute HOME the account database decides, and an unknown account gets the root
    // folder.
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_dir : "/";
}

[[noreturn]] void throwErrno() {
    throw std::system_error(errno, std::generic_category());
}

void writeToDisk(const FileDescriptor& file, std::string_view content) {
    while (!content.empty()) {
        const auto written = write(file.get(), content.data(), content.size());
        // An interrupted write falls through both checks and is tried again.
        if (written < 0 && errno != EINTR) throwErrno();
        if (written > 0) content.remove_prefix(written);
    }
    // The content must be on disk before the rename, or a crash could leave the file's name on
    // incomplete content.
    if (fsync(file.get()) != 0) throwErrno();
}

}  // namespace

fs::path userConfigFolder() {
    const fs::path folder = environmentVariable("XDG_CONFIG_HOME");
    return folder.is_absolute() ? folder : homeFolder() / ".config";
}

void replaceFile(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    // The draft lies beside the file because a rename cannot cross file systems; mkostemp fills in
    // the Xs in place.
    auto draftName = file.string() + ".XXXXXX";
    const FileDescriptor draft{mkostemp(draftName.data(), O_CLOEXEC)};
    if (!draft) throwErrno();
    try {
        writeToDisk(draft, content);
        fs::rename(draftName, file);
    } catch (const std::system_error&) {
        unlink(draftName.c_str());
        throw;
    }
}

}  // namespace pavo
