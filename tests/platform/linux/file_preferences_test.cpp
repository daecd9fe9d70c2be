#include "platform/linux/preferences/file_preferences.h"

#include <gmock/gmock.h>

#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

using Value = Preferences::Value;

struct FilePreferencesTest : testing::Test {
    TemporaryFolder temporary;
    std::filesystem::path folder = temporary.path();
    std::filesystem::path file = folder / "app.json";
    LogRecorder log;

    /// Runs a command with the folder as its last argument.
    std::string onFolder(const std::string& command) {
        return mustRun(command + " " + folder.string());
    }

    /// Permissions would not hold root back, but a file system of its own does.
    Handle mountSmallDisk() {
        onFolder("mount -t tmpfs -o size=64k tmpfs");
        return Handle([this] { onFolder("umount"); });
    }
};

TEST_F(FilePreferencesTest, EveryKindOfValueOutlastsTheProgram) {
    const PreferenceValues values{
        {"flag", false},       {"whole", std::int64_t{-7}}, {"number", 2.0},
        {"text", "Zoë \"\n"},  {"bytes", Bytes{0, 255}},    {"map", TextMap{{"a", "b"}}},
        {"no bytes", Bytes{}}, {"no map", TextMap{}},
    };
    {
        FilePreferences preferences("app");
        for (const auto& [key, value] : values) preferences.set(key, value);
        preferences.set("gone", true);
        preferences.remove("gone");
    }
    const FilePreferences reopened("app");
    for (const auto& [key, value] : values) EXPECT_EQ(reopened.value(key), value) << key;
    EXPECT_EQ(reopened.value("gone"), std::nullopt);
    EXPECT_EQ(mustRun("ls -A ~/.config/pavoline"), "app.json\n");
}

TEST_F(FilePreferencesTest, RemovingADomainLeavesTheOthers) {
    FilePreferences preferences("app", folder);
    preferences.set("key", true);
    FilePreferences("other", folder).set("key", true);

    EXPECT_TRUE(preferences.removeDomain("other"));
    EXPECT_EQ(onFolder("ls -A"), "app.json\n");
    EXPECT_EQ(preferences.value("key"), Value(true));

    EXPECT_TRUE(preferences.removeDomain("app"));
    EXPECT_EQ(onFolder("ls -A"), "");
    EXPECT_EQ(preferences.value("key"), std::nullopt);

    // What cannot be removed is said to be there still.
    std::filesystem::create_directories(folder / "stuck.json" / "inside");
    EXPECT_FALSE(preferences.removeDomain("stuck"));
}

TEST_F(FilePreferencesTest, EachDamagedFileReadsAsEmptyAndIsKept) {
    for (const auto* damaged : {R"({"key": tr)", "[1]"}) {
        writeFile(file, damaged);
        FilePreferences preferences("app", folder);
        EXPECT_EQ(preferences.value("key"), std::nullopt);
        preferences.set("key", true);
    }
    EXPECT_EQ(readFile(folder / "app.json.damaged-1"), R"({"key": tr)");
    EXPECT_EQ(readFile(folder / "app.json.damaged-2"), "[1]");
    EXPECT_EQ(FilePreferences("app", folder).value("key"), Value(true));
}

TEST_F(FilePreferencesTest, AValueOfNoKnownKindCostsOnlyItself) {
    writeFile(file, R"({"map": {"a": 1}, "bytes": [256], "null": null, "key": true})");
    const FilePreferences preferences("app", folder);
    for (const auto* key : {"map", "bytes", "null"})
        EXPECT_EQ(preferences.value(key), std::nullopt);
    EXPECT_EQ(preferences.value("key"), Value(true));
}

TEST_F(FilePreferencesTest, AFullDiskCostsOneLogLineAndLeavesTheFileWhole) {
    const auto disk = mountSmallDisk();
    FilePreferences preferences("app", folder);
    preferences.set("key", "old");
    shell("cat /dev/zero 2>/dev/null >" + (folder / "ballast").string());

    preferences.set("key", "new");
    preferences.set("other", true);
    EXPECT_EQ(preferences.value("key"), Value("new"));
    EXPECT_EQ(log.count("Could not save the preferences"), 1);
    EXPECT_EQ(FilePreferences("app", folder).value("key"), Value("old"));
    EXPECT_EQ(onFolder("ls -A"), "app.json\nballast\n");

    std::filesystem::remove(folder / "ballast");
    preferences.set("other", true);
    EXPECT_EQ(FilePreferences("app", folder).value("key"), Value("new"));
}

TEST_F(FilePreferencesTest, ADamagedFileInAReadOnlyFolderIsKeptOnceThatCanBeDone) {
    const auto disk = mountSmallDisk();
    writeFile(file, "damaged");
    onFolder("mount -o remount,bind,ro");
    FilePreferences preferences("app", folder);
    preferences.set("key", true);
    EXPECT_EQ(preferences.value("key"), Value(true));

    onFolder("mount -o remount,bind,rw");
    preferences.set("other", true);
    EXPECT_EQ(readFile(folder / "app.json.damaged-1"), "damaged");
    EXPECT_EQ(FilePreferences("app", folder).value("key"), Value(true));
}

}  // namespace
}  // namespace pavo::test
