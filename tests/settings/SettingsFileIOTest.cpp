#include "settings/SettingsFileIO.h"

#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lists the folder so a test can see that no temporary file was left behind.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SettingsFileIO, ReadWholeFileTellsMissingFromUnreadable) {
    TempFolder folder;
    const std::string file = folder.File("a.NFG");
    WriteBytes(file, std::string("[A]\r\nk=v\0x\r\n", 13));
    std::string content = "untouched";
    EXPECT_EQ(ReadWholeFile(folder.File("none.NFG"), content), FileReadResult::Missing);
    EXPECT_EQ(ReadWholeFile(folder.Path(), content), FileReadResult::Failed);
    EXPECT_EQ(ReadWholeFile(file + "/below", content), FileReadResult::Failed);
    EXPECT_EQ(content, "untouched");
    EXPECT_EQ(ReadWholeFile(file, content), FileReadResult::Read);
    EXPECT_EQ(content, std::string("[A]\r\nk=v\0x\r\n", 13));
}

TEST(SettingsFileIO, NewFileIsPrivateAndExistingKeepsItsMode) {
    TempFolder folder;
    const std::string fresh = folder.File("new.NFG");
    ASSERT_TRUE(ReplaceFileContents(fresh, "one"));
    EXPECT_EQ(ReadBytes(fresh), "one");
    EXPECT_EQ(FileMode(fresh), 0600u);

    for (unsigned mode : {0644u, 0640u, 0604u}) {
        const std::string file = folder.File("old.NFG");
        WriteBytes(file, "old");
        fs::permissions(file, static_cast<fs::perms>(mode));
        ASSERT_TRUE(ReplaceFileContents(file, "replaced"));
        EXPECT_EQ(ReadBytes(file), "replaced");
        EXPECT_EQ(FileMode(file), mode);
    }
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"new.NFG", "old.NFG"}));
}

TEST(SettingsFileIO, LinkStaysALink) {
    TempFolder folder;
    const std::string real = folder.File("real.NFG");
    const std::string link = folder.File("link.NFG");
    WriteBytes(real, "before");
    fs::create_symlink(real, link);
    ASSERT_TRUE(ReplaceFileContents(link, "after"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "after");
}

TEST(SettingsFileIO, TargetThatCannotBeReplacedIsLeftAlone) {
    TempFolder folder;
    const std::string file = folder.File("a.NFG");
    WriteBytes(file, "keep");
    fs::create_directory(folder.File("dir.NFG"));
    EXPECT_FALSE(ReplaceFileContents(folder.File("dir.NFG"), "x"));
    EXPECT_FALSE(ReplaceFileContents(file + "/below.NFG", "x"));
    EXPECT_FALSE(ReplaceFileContents(folder.File("no folder/a.NFG"), "x"));
    EXPECT_EQ(ReadBytes(file), "keep");
    EXPECT_TRUE(fs::is_empty(folder.File("dir.NFG")));
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"a.NFG", "dir.NFG"}));
}

// A child process that saves the file over and over, alternating the two
// contents, until it is killed or has made count saves. Its exit status is
// the number of saves that failed.
pid_t StartSaving(const std::string& file, const std::string& one, const std::string& two,
                  int count) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (!ReplaceFileContents(file, i % 2 == 0 ? two : one))
            ++failed;
    }
    ::_exit(std::min(failed, 100));
}

int ExitStatus(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Lines(char digit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(60, digit) + "\r\n";
    return text;
}

// Saves killed with SIGKILL at random points leave at most the temporary file
// of the last one, the file itself is always one whole content, and the next
// save removes what the killed ones left behind.
TEST(SettingsFileIO, SavesKilledAtRandomLeaveNothingBehind) {
    TempFolder folder;
    const std::string file = folder.File("ZURarezi.NFG");
    const std::string one = Lines('1', 4000);
    const std::string two = Lines('2', 4000);
    WriteBytes(file, one);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 3000);
    int killedInASave = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = StartSaving(file, one, two, 1000000);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        ASSERT_EQ(ExitStatus(child), -1);
        const std::string content = ReadBytes(file);
        EXPECT_TRUE(content == one || content == two) << "round " << round;
        const size_t files = FolderNames(folder.Path()).size();
        EXPECT_LE(files, 2u) << "round " << round;
        killedInASave += files == 2 ? 1 : 0;
    }
    // Most kills land while a temporary file is written.
    EXPECT_GT(killedInASave, 0);
    ASSERT_TRUE(ReplaceFileContents(file, "last"));
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"ZURarezi.NFG"});
    EXPECT_EQ(ReadBytes(file), "last");
}

// Two programs saving the same file at once: neither removes the temporary
// file of the other's running save, so every save succeeds.
TEST(SettingsFileIO, ConcurrentSavesLeaveEachOthersFileAlone) {
    TempFolder folder;
    const std::string file = folder.File("ZURarezi.NFG");
    const std::string one = Lines('1', 200);
    const std::string two = Lines('2', 200);
    const pid_t first = StartSaving(file, one, two, 150);
    const pid_t second = StartSaving(file, two, one, 150);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);
    const std::string content = ReadBytes(file);
    EXPECT_TRUE(content == one || content == two);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"ZURarezi.NFG"});
}

} // namespace
