#include "app/cli/Metrics.h"

#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A new metrics file is readable by the collector's account; a file that
// exists keeps the mode its operator gave it.
TEST(MetricsFile, NewIsReadableByAllAndAnExistingOneKeepsItsMode) {
    TempFolder folder;
    const std::string fresh = folder.File("fresh.prom");
    ASSERT_TRUE(WriteMetricsFile(fresh, "a 1\n").Ok());
    EXPECT_EQ(ModeOf(fresh), 0644u);
    for (const unsigned mode : {0640u, 0600u, 0604u}) {
        const std::string file = folder.File("kept.prom");
        WriteBytes(file, "old\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(WriteMetricsFile(file, "b 2\n").Ok());
        EXPECT_EQ(ReadBytes(file), "b 2\n");
        EXPECT_EQ(ModeOf(file), mode);
    }
}

// A link in the metrics file's place is not followed to change the mode of
// the file it names: that file keeps its own.
TEST(MetricsFile, ALinkIsNotFollowedToChangeAMode) {
    TempFolder folder;
    TempFolder elsewhere;
    const std::string target = elsewhere.File("private");
    WriteBytes(target, "secret\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const std::string metrics = folder.File("zurarezi.prom");
    fs::create_symlink(target, metrics);
    ASSERT_TRUE(WriteMetricsFile(metrics, "c 3\n").Ok());
    EXPECT_EQ(ModeOf(target), 0600u);
}

} // namespace
