#include <csignal>

#include <fcntl.h>
#include <gmock/gmock.h>

#include "platform/linux/file_descriptor.h"
#include "platform/linux/programs/linux_programs.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

std::string outputOf(const char* program, const std::vector<std::string>& arguments) {
    return LinuxPrograms().run(program, arguments, {patience, patience, 4096}, {}).output;
}

TEST(Programs, InheritNeitherOurSignalSettingsNorOurDescriptors) {
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    const FileDescriptor inheritable(open("/dev/null", O_RDONLY));

    // The first signals only: the C library keeps some later ones for itself.
    EXPECT_THAT(outputOf("/bin/grep", {"^Sig[BI]", "/proc/self/status"}),
                testing::MatchesRegex("SigBlk:\t0+\nSigIgn:\t[0-9a-f]+0{7}\n"));
    // The last is the folder that is being listed.
    EXPECT_EQ(outputOf("/bin/ls", {"/proc/self/fd"}), "0\n1\n2\n3\n");

    std::signal(SIGPIPE, oldHandler);
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
}

}  // namespace
}  // namespace pavo::test
