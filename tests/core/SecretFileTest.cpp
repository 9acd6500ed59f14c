#include "tests/core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "app/core/GroupActivity.h"
#include "app/core/SecretFile.h"
#include "app/core/SettingsLock.h"
#include "engine/UndoLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TModeCase {
    const char* what;
    mode_t mode;
    std::string primaryPassword;
    std::string secondaryPassword;
    // The mode as the warning names it; empty: no warning.
    std::string warned;
};

std::string Stored(const std::string& password) {
    return password.empty() ? std::string() : EncodePassword(password);
}

// A settings file that stores a password which others can read is posted,
// naming the file and its mode; a private one, or one without a password,
// is not.
TEST(SecretFile, AReadableStoredPasswordIsPostedWithTheFileAndItsMode) {
    const std::vector<TModeCase> cases = {
        {"readable by all, primary password", 0644, "pw-one", "", "0644"},
        {"readable by the group, secondary password", 0640, "", "pw-two", "0640"},
        {"readable by others only", 0604, "pw-one", "", "0604"},
        {"private", 0600, "pw-one", "pw-two", ""},
        {"readable by all, no password", 0644, "", "", ""},
        // The stored form of an empty password is not empty, but holds nothing.
        {"readable by all, an empty password stored", 0644, "", "", ""},
    };
    for (const TModeCase& test : cases) {
        SCOPED_TRACE(test.what);
        TempFolder folder;
        const std::string settings = folder.File("ZURarezi.NFG");
        const bool emptyStored = std::string(test.what).find("empty password") != std::string::npos;
        WriteFileText(
            settings,
            GroupsText({{"1", GroupKeys("ASCII", folder.File("out.txt"), {"A.Stage"})}}) +
                SectionText("Primary Database Settings",
                            {{"ODBC Data Source", "NONE"},
                             {"ODBC Password",
                              emptyStored ? EncodePassword("") : Stored(test.primaryPassword)}}) +
                SectionText("Secondary Database Settings",
                            {{"ODBC Password", Stored(test.secondaryPassword)}}));
        ASSERT_EQ(::chmod(settings.c_str(), test.mode), 0);
        TAppCore core;
        TRecordingObserver observer;
        core.SetObserver(&observer);
        ASSERT_TRUE(core.LoadSettings(settings));
        const std::string warning = "Warning: the settings file \"" + settings +
                                    "\" stores a database password and others can read it (mode " +
                                    test.warned + "): chmod 600 it, or keep the password elsewhere";
        const auto count = std::count_if(
            observer.posted.begin(), observer.posted.end(),
            [](const std::string& line) { return line.starts_with("Warning: the settings file"); });
        if (test.warned.empty()) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(ReadableSecretNote(core.Setup()), "");
        } else {
            EXPECT_EQ(count, 1);
            EXPECT_NE(std::find(observer.posted.begin(), observer.posted.end(), warning),
                      observer.posted.end());
            EXPECT_EQ(ReadableSecretNote(core.Setup()),
                      "settings file readable by others (mode " + test.warned + ")");
        }
        for (const std::string& line : observer.posted) {
            EXPECT_EQ(line.find("pw-one"), std::string::npos) << line;
            EXPECT_EQ(line.find("pw-two"), std::string::npos) << line;
        }
        core.SetObserver(nullptr);
    }
}

// A settings file given through a symbolic link keeps its lock, its record
// and its undo logs beside the real file, where every program on it finds
// them whichever path it was given.
TEST(SettingsLink, LockRecordAndUndoLogsLiveBesideTheRealFile) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder real;
    TempFolder links;
    const std::string settings = real.File("ZURarezi.NFG");
    const std::string link = links.File("ZURarezi.NFG");
    WriteFileText(settings, GroupsText({{"1", GroupKeys("ASCII", real.File("out.txt"), {"A.Stage"},
                                                        {{"Enable", "YES"}})}}) +
                                DatabaseText(source));
    fs::create_symlink(settings, link);

    TAppCore core([] { return At(2004, 1, 5, 10, 0, 0); });
    core.Start(link);
    core.Scheduler().ExportNow({"1"});
    core.Databases().CloseAll();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(settings + ".activity"));
    EXPECT_TRUE(fs::exists(settings + ".lock"));
    EXPECT_FALSE(fs::exists(link + ".activity"));
    EXPECT_FALSE(fs::exists(link + ".lock"));
    EXPECT_EQ(ActivityFileOf(link), settings + ".activity");
    EXPECT_EQ(TSettingsLock::LockFileOf(link), settings + ".lock");
    EXPECT_EQ(TUndoLog::LogFileOf(link), settings + ".undo-" + std::to_string(::getpid()));

    // A log that a killed program left beside the real file is found and
    // undone through the link: the temporary file it noted is removed.
    const std::string temporary = real.File(".out.txt.zr-left");
    WriteFileText(temporary, "half");
    WriteFileText(settings + ".undo-1", "G\t1\t01/05/2004 10:00:00\nX\t" + temporary + "\n");
    std::string problems;
    const std::vector<std::string> undone = TUndoLog::Recover(
        link, [](const std::string&) { return std::string(); }, problems);
    EXPECT_EQ(undone, std::vector<std::string>{"1"});
    EXPECT_EQ(problems, "");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(settings + ".undo-1"));
}

} // namespace
