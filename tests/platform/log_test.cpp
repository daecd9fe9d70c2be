#include "platform/log.h"

#include <cstdlib>

#include <gmock/gmock.h>

#include "tests/support/log_recorder.h"

namespace pavo {
namespace {

constexpr Log logger{"Category"};

TEST(Log, HidesPrivateValuesUnlessAskedToShowThem) {
    const test::LogRecorder log;
    setenv("PAVOLINE_LOG_PRIVATE", "1", 1);
    logger.notice("shown {}", asPrivate("10.0.0.2"));
    unsetenv("PAVOLINE_LOG_PRIVATE");
    logger.error("hidden {} {}", asPrivate("10.0.0.2"), 7);

    EXPECT_TRUE(log.contains("notice [app.pavoline:Category] shown 10.0.0.2\n"));
    EXPECT_TRUE(log.contains("error [app.pavoline:Category] hidden <private> 7\n"));
}

TEST(Log, EscapesWhatCouldForgeALineOrDriveTheTerminal) {
    const test::LogRecorder log;
    logger.notice("{}", "a\nb\x1b[2J\u009b é");

    EXPECT_THAT(log.text(), testing::EndsWith("a\\x0ab\\x1b[2J\\x9b é\n"));
}

}  // namespace
}  // namespace pavo
