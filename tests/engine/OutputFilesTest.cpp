#include "engine/Expdata.h"
#include "engine/ExportFailure.h"
#include "engine/ExportRun.h"
#include "engine/OutputPath.h"

#include "support/UserMessages.h"
#include "tests/engine/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class OutputFiles : public ::testing::Test {
  protected:
    // Made at first use, after a test has put the group it needs.
    TExportRun& Run() {
        if (!made)
            made.emplace(engine.GroupStore(), 0, engine.Queries(), engine.Report(),
                         engine.Options());
        return *made;
    }

    TempFolder folder;
    TExpdata engine;
    std::optional<TExportRun> made;
};

TEST_F(OutputFiles, EmptyNameHasNoFile) {
    EXPECT_FALSE(Run().RecordFileName("", Jan5(13)));
    EXPECT_EQ(Run().OutputName(), "");
}

TEST_F(OutputFiles, RecordFileNameTellsWhetherTheFileExists) {
    WriteBytes(folder.File("d_20040105.txt"), "x");
    EXPECT_TRUE(Run().RecordFileName(folder.File("d_yyyymmdd.txt"), Jan5(13)));
    EXPECT_EQ(Run().OutputName(), folder.File("d_20040105.txt"));
    EXPECT_FALSE(Run().RecordFileName(folder.File("d_yyyymmdd.txt"), At(2004, 1, 6, 1)));
    EXPECT_EQ(Run().OutputName(), folder.File("d_20040106.txt"));
    EXPECT_TRUE(Run().RecordFileName(folder.Path() + "//d_yyyymmdd.txt", Jan5(13)));
    EXPECT_EQ(Run().OutputName(), folder.File("d_20040105.txt"));
    EXPECT_FALSE(Run().RecordFileName(folder.File("none/d_yyyymmdd.txt"), Jan5(13)));
    EXPECT_EQ(Run().OutputName(), folder.File("none/d_20040105.txt"));
}

// Only the name part holds placeholders: a folder named like one stays.
TEST_F(OutputFiles, FolderIsNotATemplate) {
    std::filesystem::create_directory(folder.File("mm"));
    EXPECT_FALSE(Run().RecordFileName(folder.File("mm/f_dd.txt"), Jan5(13)));
    EXPECT_EQ(Run().OutputName(), folder.File("mm/f_05.txt"));
}

TEST_F(OutputFiles, BareNameLiesInTheCurrentFolder) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::string openName;
    bool existed = true;
    const bool opened =
        Run().OpenRecordFile("bare_yyyymmdd.txt", Jan5(13), false, openName, existed);
    Run().CommitOutput();
    const std::string expected = (std::filesystem::current_path() / "bare_20040105.txt").string();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(existed);
    EXPECT_EQ(Run().OutputName(), expected);
    EXPECT_EQ(openName, expected);
    EXPECT_TRUE(std::filesystem::exists(folder.File("bare_20040105.txt")));
}

// With a home folder, a relative name lies under it wherever the program
// was started, and an absolute one where it says.
TEST_F(OutputFiles, RelativeNameLiesUnderTheHomeFolder) {
    const std::string home = folder.File("home");
    std::filesystem::create_directories(home + "/sub");
    engine.Options().HomeFolder = home + "/";
    EXPECT_FALSE(Run().RecordFileName("sub/rel_yyyymmdd.txt", Jan5(13)));
    EXPECT_EQ(Run().OutputName(), home + "/sub/rel_20040105.txt");
    std::string openName;
    bool existed = true;
    EXPECT_TRUE(Run().OpenRecordFile("bare.txt", Jan5(13), false, openName, existed));
    Run().CommitOutput();
    EXPECT_EQ(openName, home + "/bare.txt");
    EXPECT_TRUE(std::filesystem::exists(home + "/bare.txt"));
    EXPECT_FALSE(Run().RecordFileName(folder.File("abs.txt"), Jan5(13)));
    EXPECT_EQ(Run().OutputName(), folder.File("abs.txt"));
}

TEST(OutputPathIn, ResolvesOnlyRelativePaths) {
    const struct {
        const char* home;
        const char* path;
        const char* resolved;
    } cases[] = {{"/srv/home/", "out.txt", "/srv/home/out.txt"},
                 {"/srv/home", "sub/out.txt", "/srv/home/sub/out.txt"},
                 {"/srv/home/", "./sub/../out.txt", "/srv/home/out.txt"},
                 {"/srv/home/", "/data/out.txt", "/data/out.txt"},
                 {"/srv/home/", "", ""},
                 {"", "out.txt", "out.txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(OutputPathIn(c.home, c.path), c.resolved) << c.home << " " << c.path;
}

struct TOpenStep {
    TimeValue t;
    bool opened;
    bool existed;
    const char* name;
};

// Records of one pass, each with what OpenRecordFile reports.
TEST_F(OutputFiles, OpenRecordFileOpensOnlyForANewName) {
    WriteBytes(folder.File("h_2004010506.txt"), "old\r\n");
    const std::vector<TOpenStep> steps = {
        {Jan5(3), true, false, "h_2004010500.txt"},  {Jan5(5), false, true, "h_2004010500.txt"},
        {Jan5(6), true, true, "h_2004010506.txt"},   {Jan5(11), false, true, "h_2004010506.txt"},
        {Jan5(12), true, false, "h_2004010512.txt"},
    };
    Run().BeginWritingPass();
    std::string openName = folder.File("h_yyyymmddhh#06.txt");
    for (const TOpenStep& step : steps) {
        bool existed = false;
        const bool opened = Run().OpenRecordFile(folder.File("h_yyyymmddhh#06.txt"), step.t, true,
                                                 openName, existed);
        EXPECT_EQ(opened, step.opened) << step.name;
        EXPECT_EQ(existed, step.existed) << step.name;
        EXPECT_EQ(Run().OutputName(), folder.File(step.name));
        EXPECT_EQ(openName, folder.File(step.name));
        EXPECT_TRUE(Run().FileIsOpen());
    }
    Run().CloseOutputFile();
    EXPECT_EQ(ReadBytes(folder.File("h_2004010506.txt")), "old\r\n");
}

// A file found without its folder when a block of lines went out to it is
// opened again for the next record, which fails the Run().
TEST_F(OutputFiles, VanishedFileIsOpenedAgain) {
    TASCIIRec options = AsciiDefaults();
    options.CustomHeader = true;
    options.CustomText1.assign(100000, 'h');
    PutGroup(engine, BaseRecord(), options, {});
    const std::string sub = folder.File("sub");
    std::filesystem::create_directory(sub);
    std::string openName;
    bool existed = false;
    ASSERT_TRUE(Run().OpenRecordFile(sub + "/out.txt", Jan5(13), false, openName, existed));
    EXPECT_FALSE(Run().OpenRecordFile(sub + "/out.txt", Jan5(14), false, openName, existed));
    EXPECT_TRUE(existed);
    std::filesystem::remove_all(sub);
    Run().WriteHeader("", false);
    EXPECT_THROW(Run().OpenRecordFile(sub + "/out.txt", Jan5(15), false, openName, existed),
                 TExportFailure);
    EXPECT_FALSE(existed);
    EXPECT_FALSE(Run().FileIsOpen());
    EXPECT_FALSE(Run().OpenSucceeded());
}

// A replaced file is written aside and takes the old one's place only when
// the run commits; a second opening in the same run goes on after what the
// run wrote, and a run that fails leaves the old file.
TEST_F(OutputFiles, ReplacedFileTakesItsPlaceOnlyWhenTheRunCommits) {
    const std::string name = folder.File("out.txt");
    WriteBytes(name, "old\r\n");
    std::filesystem::permissions(name, std::filesystem::perms(0640));
    ASSERT_TRUE(Run().OpenOutputFile(name, false));
    Run().WriteOutputLine("first");
    Run().CloseOutputFile();
    EXPECT_EQ(ReadBytes(name), "old\r\n");
    ASSERT_TRUE(Run().OpenOutputFile(name, false));
    Run().WriteOutputLine("second");
    Run().CommitOutput();
    EXPECT_EQ(FilesIn(folder), (TFiles{{"out.txt", "first\r\nsecond\r\n"}}));
    EXPECT_EQ(std::filesystem::status(name).permissions(), std::filesystem::perms(0640));

    ASSERT_TRUE(Run().OpenOutputFile(name, false));
    Run().WriteOutputLine("third");
    const TResult rollback = Run().RollbackOutput();
    EXPECT_TRUE(rollback.Ok()) << rollback.Reason();
    EXPECT_EQ(FilesIn(folder), (TFiles{{"out.txt", "first\r\nsecond\r\n"}}));
}

struct TUndoCase {
    const char* name;
    std::optional<std::string> before;
    bool append;
    // The file after the run wrote "new" and committed.
    const char* committed;
};

// Whatever a run did to a file, a rollback puts it back byte for byte (or
// removes it when the run made it), and a commit keeps what was written.
TEST_F(OutputFiles, RunsFilesAreCommittedOrPutBack) {
    const std::vector<TUndoCase> cases = {
        {"AppendedTo", "old\r\n", true, "old\r\nnew\r\n"},
        {"AppendedToEmpty", "", true, "new\r\n"},
        {"CreatedByAppending", std::nullopt, true, "new\r\n"},
        {"Replaced", "old\r\n", false, "new\r\n"},
        {"CreatedByReplacing", std::nullopt, false, "new\r\n"},
    };
    for (const TUndoCase& c : cases) {
        for (const bool commit : {false, true}) {
            const TempFolder files;
            const std::string name = files.File("out.txt");
            if (c.before)
                WriteBytes(name, *c.before);
            ASSERT_TRUE(Run().OpenOutputFile(name, c.append)) << c.name;
            Run().WriteOutputLine("new");
            Run().CloseOutputFile();
            // A second opening in the run appends whatever the group says.
            ASSERT_TRUE(Run().OpenOutputFile(name, false)) << c.name;
            Run().WriteOutputLine("more");
            TFiles expected;
            if (commit) {
                Run().CommitOutput();
                expected["out.txt"] = std::string(c.committed) + "more\r\n";
            } else {
                const TResult rollback = Run().RollbackOutput();
                EXPECT_TRUE(rollback.Ok()) << rollback.Reason() << " " << c.name;
                if (c.before)
                    expected["out.txt"] = *c.before;
            }
            EXPECT_EQ(FilesIn(files), expected) << c.name << (commit ? " committed" : " undone");
        }
    }
}

TEST_F(OutputFiles, OpenOutputFileFailsWithoutItsFolder) {
    for (const bool append : {true, false}) {
        try {
            Run().OpenOutputFile(folder.File("none/out.txt"), append);
            ADD_FAILURE() << "opened without its folder";
        } catch (const TExportFailure& failure) {
            EXPECT_EQ(failure.Kind(), TExportFailure::TKind::OutputOpen);
            EXPECT_EQ(failure.StatusLine("G"),
                      "Error 1303: PollGroup G: Unable to open Output File: " +
                          folder.File("none/out.txt") + ": " +
                          std::generic_category().message(ENOENT));
        }
        EXPECT_FALSE(Run().FileIsOpen());
    }
    EXPECT_THROW(Run().OpenOutputFile(folder.Path(), true), TExportFailure);
    const TResult rollback = Run().RollbackOutput();
    EXPECT_TRUE(rollback.Ok()) << rollback.Reason();
    EXPECT_TRUE(FilesIn(folder).empty());
}

// Lines written into /dev/full fail when they reach the device.
class FullDevice : public OutputFiles {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists("/dev/full"))
            GTEST_SKIP() << "no /dev/full";
        TIniRecord record = BaseRecord();
        TASCIIRec options = AsciiDefaults();
        options.CustomHeader = true;
        options.CustomText1 = "pending line";
        PutGroup(engine, record, options, {});
        bool existed = false;
        ASSERT_TRUE(Run().OpenRecordFile("/dev/full", Jan5(13), false, openName, existed));
        Run().WriteHeader("", false);
    }

    std::string openName;
};

// A file that cannot be closed may not hold its lines: closing raises the
// error, for the run to fail, instead of a box that waits for a person.
TEST_F(FullDevice, CloseErrorIsRaised) {
    try {
        Run().CloseOutputFile();
        ADD_FAILURE() << "closed without an error";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
        EXPECT_EQ(error.code().value(), ENOSPC);
    }
    EXPECT_FALSE(Run().FileIsOpen());
}

// Changing to the next file writes out the last lines of the previous one;
// when that fails the error is raised and the file is closed.
TEST_F(FullDevice, SwitchingFilesRaisesTheWriteError) {
    bool existed = false;
    EXPECT_THROW(Run().OpenRecordFile(folder.File("other.txt"), Jan5(13), false, openName, existed),
                 std::system_error);
    EXPECT_FALSE(Run().FileIsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder.File("other.txt")));
}

} // namespace
