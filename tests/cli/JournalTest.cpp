#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "01/05/2004 10:00:00    ": the head of a status line.
bool Stamped(const std::string& line) {
    return line.size() > 23 && line[2] == '/' && line[5] == '/' && line[13] == ':' &&
           line.compare(19, 4, "    ") == 0;
}

// "DEV:INO" of a file, as journald puts its stream into JOURNAL_STREAM.
std::string DeviceAndInode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The program's standard output and standard error, each into a file of its
// own or both into one, as a unit's StandardOutput=journal gives them.
struct Streams {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override { source_.Database().Execute(CoreRows); }
    void TearDown() override { ::unsetenv("JOURNAL_STREAM"); }

    // One good group with a value that does not read, one whose output file
    // cannot be opened.
    void WriteSettings(const std::string& dataSource) {
        WriteFileText(folder_.File("a file"), "");
        const std::string groups =
            GroupsText({{"Good", GroupKeys("ASCII", folder_.File("good.txt"), {"A.Stage"},
                                           {{"Enable", "YES"}, {"Use24Hour", "maybe"}})},
                        {"Bad", GroupKeys("ASCII", folder_.File("a file/bad.txt"), {"A.Stage"},
                                          {{"Enable", "YES"}})}});
        WriteFileText(settings_, groups + (dataSource.empty()
                                               ? DatabaseText(source_)
                                               : SectionText("Primary Database Settings",
                                                             {{"ODBC Data Source", dataSource}})));
    }

    // Runs the command (every group exported, unless another is given);
    // journal names the file taken as journald's stream, none when empty.
    Streams Export(bool together, const std::string& journal,
                   const std::string& command = "export") {
        const std::string out = folder_.File("out.txt");
        const std::string err = together ? out : folder_.File("err.txt");
        WriteFileText(out, "");
        WriteFileText(err, "");
        if (!journal.empty())
            ::setenv("JOURNAL_STREAM", DeviceAndInode(journal).c_str(), 1);
        const std::string redirect = together ? "" : " 2>'" + err + "'";
        const pid_t pid = StartProcess({"/bin/sh", "-c", "exec \"$0\" \"$@\"" + redirect,
                                        ZURAREZI_CLI, command, "--settings", settings_},
                                       {.output = out});
        ::unsetenv("JOURNAL_STREAM");
        Streams streams;
        streams.exitCode = WaitProcess(pid, 60);
        streams.out = ReadFileText(out);
        streams.err = together ? std::string() : ReadFileText(err);
        return streams;
    }

    const std::string Error1303() const {
        return "Error 1303: PollGroup Bad: Unable to open Output File: " +
               folder_.File("a file/bad.txt") + ": Not a directory";
    }
    static constexpr const char* Use24HourWarning =
        "PollGroup Good: \"Use24Hour\" is \"maybe\", neither YES nor NO; NO is used";

    TestDataSource source_{Backend::Sqlite};
    TempFolder folder_;
    const std::string settings_ = folder_.File("ZURarezi.NFG");
};

// Outside journald the lines keep their stamps; status lines stay on standard
// output and warnings and errors go to standard error, so that a cron job
// that throws standard output away still mails them.
TEST_F(JournalTest, WithoutJournaldWarningsAndErrorsGoToStandardErrorStamped) {
    WriteSettings({});
    // A stream that is not the program's own is no journal of it.
    for (const bool otherStream : {false, true}) {
        SCOPED_TRACE(otherStream ? "JOURNAL_STREAM names another file" : "no JOURNAL_STREAM");
        const std::string other = folder_.File("other.txt");
        WriteFileText(other, "");
        const Streams streams = Export(false, otherStream ? other : std::string());
        EXPECT_EQ(streams.exitCode, 1) << streams.out << streams.err;
        for (const std::string& line : Lines(streams.out + streams.err))
            EXPECT_TRUE(Stamped(line)) << line;
        EXPECT_TRUE(Contains(streams.out, "    Data exported to \"" + folder_.File("good.txt")))
            << streams.out;
        EXPECT_TRUE(Contains(streams.out, "    Connecting to primary database..\n"));
        EXPECT_FALSE(Contains(streams.out, "Error 1303")) << streams.out;
        EXPECT_FALSE(Contains(streams.out, "Use24Hour")) << streams.out;
        const std::vector<std::string> problems = Lines(streams.err);
        ASSERT_EQ(problems.size(), 2u) << streams.err;
        EXPECT_EQ(problems[0].substr(23), Use24HourWarning);
        EXPECT_EQ(problems[1].substr(23), Error1303());
    }
}

// Under journald each line is one entry with its priority and without the
// program's stamp: errors at 3, warnings at 4, the rest at 6.
TEST_F(JournalTest, UnderJournaldLinesCarryTheirPriorityAndNoStamp) {
    WriteSettings({});
    const std::string out = folder_.File("out.txt");
    WriteFileText(out, "");
    const Streams streams = Export(true, out);
    EXPECT_EQ(streams.exitCode, 1) << streams.out;
    const std::vector<std::string> lines = Lines(streams.out);
    ASSERT_GE(lines.size(), 2u);
    // The settings file is read before the first connect.
    EXPECT_EQ(lines[0], std::string("<4>") + Use24HourWarning);
    EXPECT_EQ(lines[1], "<6>Connecting to primary database..");
    int errors = 0;
    int warnings = 0;
    for (const std::string& line : lines) {
        ASSERT_GT(line.size(), 3u) << line;
        EXPECT_FALSE(Stamped(line.substr(3))) << line;
        if (line.starts_with("<3>")) {
            ++errors;
            EXPECT_EQ(line, "<3>" + Error1303());
        } else if (line.starts_with("<4>")) {
            ++warnings;
            EXPECT_EQ(line, std::string("<4>") + Use24HourWarning);
        } else {
            EXPECT_TRUE(line.starts_with("<6>")) << line;
        }
    }
    EXPECT_EQ(errors, 1) << streams.out;
    EXPECT_EQ(warnings, 1) << streams.out;
    EXPECT_TRUE(Contains(streams.out, "\n<6>Data exported to \"" + folder_.File("good.txt")))
        << streams.out;
}

// The message of a failed connect at the start has a line of its own for the
// data source: in the journal it stays one entry of priority 3.
TEST_F(JournalTest, AMessageOfSeveralLinesStaysOneEntry) {
    WriteSettings("NOSUCHSOURCE");
    const std::string out = folder_.File("out.txt");
    WriteFileText(out, "");
    const Streams streams = Export(true, out);
    EXPECT_EQ(streams.exitCode, 1) << streams.out;
    // The start's connect names the data source; the export's own try does not.
    const std::string named =
        " The data source \"NOSUCHSOURCE\" is named in the settings file \"" + settings_ + "\".";
    int namedEntries = 0;
    for (const std::string& line : Lines(streams.out)) {
        EXPECT_TRUE(line.starts_with("<3>") || line.starts_with("<4>") || line.starts_with("<6>"))
            << line;
        EXPECT_FALSE(Contains(line, "\r")) << line;
        if (line.ends_with(named)) {
            ++namedEntries;
            EXPECT_TRUE(
                line.starts_with("<3>Error 1312: Unable to connect to database - [unixODBC]"))
                << line;
        }
    }
    EXPECT_EQ(namedEntries, 1) << streams.out;
    EXPECT_TRUE(Contains(streams.out, "\n<3>\"NOSUCHSOURCE\" database NOT connected\n"))
        << streams.out;
}

// The problems check finds reach the journal as errors, a disabled group's
// as warnings, so that "journalctl -p warning" says why a reload failed.
TEST_F(JournalTest, CheckUnderJournaldGivesItsProblemsTheirPriority) {
    WriteFileText(folder_.File("a file"), "");
    WriteFileText(settings_, GroupsText({{"On", GroupKeys("ASCII", folder_.File("a file/on.txt"),
                                                          {"A.Stage"}, {{"Enable", "YES"}})},
                                         {"Off", GroupKeys("ASCII", folder_.File("a file/off.txt"),
                                                           {"A.Stage"}, {{"Enable", "NO"}})}}) +
                                 DatabaseText(source_));
    const std::string out = folder_.File("out.txt");
    WriteFileText(out, "");
    const Streams streams = Export(true, out, "check");
    EXPECT_EQ(streams.exitCode, 1) << streams.out;
    int onErrors = 0;
    int offWarnings = 0;
    for (const std::string& line : Lines(streams.out)) {
        EXPECT_FALSE(Contains(line, "zurarezi-cli: ")) << line;
        onErrors += line.starts_with("<3>PollGroup On: ");
        offWarnings += line.starts_with("<4>PollGroup Off (disabled): ");
    }
    EXPECT_GE(onErrors, 1) << streams.out;
    EXPECT_GE(offWarnings, 1) << streams.out;
    EXPECT_TRUE(Contains(streams.out, "\n<3>check of \"" + settings_ + "\": 1 problem"))
        << streams.out;
}

} // namespace
