// Tests that use real services must never meet the user's own. Started anywhere but on a test
// desktop, the program starts itself again on one.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gmock/gmock.h>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<const char*> onDesktop{TEST_DESKTOP_SCRIPT};
    onDesktop.insert(onDesktop.end(), argv, argv + argc + 1);

    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests) || std::getenv("PAVOLINE_TEST_DESKTOP") != nullptr) {
        return RUN_ALL_TESTS();
    }
    execv(onDesktop.front(), const_cast<char**>(onDesktop.data()));
    std::perror(onDesktop.front());
    return EXIT_FAILURE;
}
