#include "platform/linux/host_name/system_host_name.h"

#include <gmock/gmock.h>
#include <unistd.h>

namespace pavo::test {
namespace {

std::optional<std::string> readAs(std::string_view kernelName) {
    EXPECT_EQ(sethostname(kernelName.data(), kernelName.size()), 0);
    return SystemHostName().read();
}

TEST(SystemHostName, IsTheNameOfTheMomentWithoutItsDomain) {
    EXPECT_EQ(readAs(""), std::nullopt);
    EXPECT_EQ(readAs("(none)"), std::nullopt);
    EXPECT_EQ(readAs("studio.example.org"), "studio");
    EXPECT_EQ(readAs("test-desktop"), "test-desktop");
}

}  // namespace
}  // namespace pavo::test
