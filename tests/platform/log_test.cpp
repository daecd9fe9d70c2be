/*
 * Logs through one shared logger and checks the text that reaches the recorder or stderr, which
 * pins down how values are masked, characters escaped and floods cut short.
 */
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
    // The variable is unset again by now, so masking has to be decided per message. The 7 was not
    // marked private and stays readable.
    logger.error("hidden {} {}", asPrivate("10.0.0.2"), 7);

    EXPECT_TRUE(log.contains("notice [app.pavoline:Category] shown 10.0.0.2\n"));
    EXPECT_TRUE(log.contains("error [app.pavoline:Category] hidden <private> 7\n"));
}

TEST(Log, EscapesWhatCouldForgeALineOrDriveTheTerminal) {
    const test::LogRecorder log;
    // U+009B takes two bytes in UTF-8 but is escaped as the single code \x9b, while the printable
    // é passes unchanged.
    logger.notice("{}", "a\nb\x1b[2J\u009b é\u202egnp.exe\u2066\u200b\u2028");

    EXPECT_THAT(log.text(),
                testing::EndsWith("a\\x0ab\\x1b[2J\\x9b é\\u202egnp.exe\\u2066\\u200b\\u2028\n"));
}

TEST(Log, AFloodOfLongLinesLeavesLittleAndHidesNothingElse) {
    testing::internal::CaptureStderr();
    // This asks for 100 million characters, of which fewer than 500'000 may be printed.
    for (int i = 0; i < 1000; ++i) logger.notice("asked: {}", std::string(100'000, 'x'));
    logger.error("something else");
    const auto printed = testing::internal::GetCapturedStderr();

    EXPECT_LT(printed.size(), 500'000u);
    EXPECT_THAT(printed, testing::HasSubstr("(more lines like this are left out for now)\n"));
    EXPECT_THAT(printed, testing::EndsWith("something else\n"));
}

}  // namespace
}  // namespace pavo
