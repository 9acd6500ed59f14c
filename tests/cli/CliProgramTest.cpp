/*
 * Runs the built CLI program as a child process and checks its exit status, its output and the
 * files it leaves behind. Success gives status 0; a failing database, output file or filter gives
 * status 1; wrong use gives status 2 with a single message line. Fixture classes load the shared
 * core rows into a test database on each backend and write a settings file from group sections, a
 * database section and extra sections. WithStarts then shows which groups had their start times
 * written back. Some tests point XDG_CONFIG_DIRS elsewhere to steer where the program finds its
 * home folder, and restore it afterwards. Others start the program in the background, poll its
 * output file, and use a signal or a file lock to check stopping and waiting.
 */
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program path comes from ZURAREZI_CLI and the given arguments follow it. RunProcess gets no
// extra options and a limit of 60.
ProcessResult Cli(const std::vector<std::string>& args) {
    std::vector<std::string> command = {ZURAREZI_CLI};
    command.insert(command.end(), args.begin(), args.end());
    return RunProcess(command, {}, 60);
}

// Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + text.
std::string Quoted(const std::string& text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// Ends every line with CR LF, the line ending expected in export files and the log. For example,
// {"a", "b"} gives "a\r\nb\r\n".
std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A settings file with one group of every format on the fixture's data, a
// disabled group and a section of someone else's, on SQLite or PostgreSQL.
class CliExportTest : public DatabaseTest {
  protected:
    // The core rows are loaded after the base SetUp has made the source, so every test starts from
    // the same readings.
    void SetUp() override {
        DatabaseTest::SetUp();
        Source().Database().Execute(CoreRows);
    }
    // asciiOutput lets a test point the Ascii group at a path that cannot be opened; every other
    // group writes into output_.
    void WriteSettings(const std::string& asciiOutput) {
        // Only groups given `on` are enabled. Off gets no Enable key, so a plain export passes it
        // over, while naming it on the command line still exports it.
        const TKeys on = {{"Enable", "YES"}};
        text_ = GroupsText({
                    {"Ascii", GroupKeys("ASCII", asciiOutput, {"A.Stage", "A.Rain"}, on)},
                    {"Excel", GroupKeys("EXCEL", Out("excel.txt"), {"B.Flow"}, on)},
                    {"Model", GroupKeys("MIKE11", Out("m11.txt"), {"A.Stage", "B.Flow"}, on)},
                    {"ShefA", GroupKeys("SHEF", Out("shefa.txt"), {"A.Stage", "A.Rain"}, on)},
                    {"ShefE",
                     GroupKeys(
                         "SHEF", Out("shefe.txt"), {"A.Stage"},
                         {{"Enable", "YES"}, {"SHEFFormat", ".E"}, {"DataInterval", "01:00:00"}})},
                    {"Off", GroupKeys("ASCII", Out("off.txt"), {"A.Stage"})},
                }) +
                DatabaseText(Source()) + SectionText("Notes", {{"Owner", "hydrology"}});
        // text_ keeps exactly what was written, so tests can compare the file afterwards against
        // it with only the start times changed.
        WriteFileText(settings_, text_);
        // Private, as a file that stores a password should be: no warning.
        fs::permissions(settings_, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Output files go in a folder of their own, so FileNamesIn(output_) lists the export files and
    // nothing else.
    std::string Out(const std::string& name) const { return output_.File(name); }

    TempFolder folder_;
    TempFolder output_;
    // folder_ is declared before settings_, so it is constructed first and File can be called on
    // it here.
    std::string settings_ = folder_.File("ZURarezi.NFG");
    std::string text_;
};

TEST_P(CliExportTest, ExportsEveryEnabledGroupAndWritesTheStartsBack) {
    WriteSettings(Out("ascii.txt"));
    const ProcessResult result = Cli({"export", "--settings", settings_});
    EXPECT_EQ(result.exitCode, 0) << result.output;

    const std::vector<std::string> lines = Lines(result.output);
    ASSERT_FALSE(lines.empty());
    // The first status line is the connection message; ends_with skips the time stamp in front of
    // it.
    EXPECT_TRUE(lines[0].ends_with("    Connecting to primary database..")) << lines[0];
    // Every line is a stamp, four blanks and a message.
    for (const std::string& line : lines) {
        // Checks fixed columns against a "dd/mm/yyyy hh:mm:ss" stamp: positions 2 and 5 must be
        // '/', position 10 a blank, and positions 19 to 22 the four blanks before the message.
        // Together they give "//" + " " + "    ".
        EXPECT_EQ(line.substr(2, 1) + line.substr(5, 1) + line.substr(10, 1) + line.substr(19, 4),
                  "//     ")
            << line;
    }
    // Each enabled group's output file gets a "Data exported" line naming the time of its last
    // reading.
    for (const char* name : {"ascii.txt", "excel.txt", "m11.txt", "shefa.txt", "shefe.txt"}) {
        EXPECT_TRUE(Contains(result.output, "    Data exported to \"" + Out(name) +
                                                "\", Last data: \"01/05/2004 13:00:00\""))
            << name << "\n"
            << result.output;
    }
    // The disabled group produces no status line at all.
    EXPECT_FALSE(Contains(result.output, "PollGroup Off:"));
    // The output folder holds exactly the five enabled groups' files; off.txt was never written.
    EXPECT_EQ(
        FileNamesIn(output_.Path()),
        (std::vector<std::string>{"ascii.txt", "excel.txt", "m11.txt", "shefa.txt", "shefe.txt"}));
    // ASCII rows are comma-separated, with one row per time and one value column for each of the
    // group's two sites.
    EXPECT_EQ(ReadFileText(Out("ascii.txt")),
              CrLf({"01/05/2004,10:00:00,1.20,0.0", "01/05/2004,11:00:00,1.30,2.5",
                    "01/05/2004,12:00:00,1.40,1.0", "01/05/2004,13:00:00,1.50,0.5"}));
    // Excel rows are tab-separated. B.Flow has no reading at 12:00, so only three rows appear.
    EXPECT_EQ(ReadFileText(Out("excel.txt")),
              CrLf({"01/05/2004\t10:00:00\t5.10", "01/05/2004\t11:00:00\t5.25",
                    "01/05/2004\t13:00:00\t4.20"}));
    // Every enabled group's start is written back. Off and the Notes section are left as they
    // were.
    EXPECT_EQ(ReadFileText(settings_), WithStarts(text_, {{"Ascii", "01/05/2004 13:00:00"},
                                                          {"Excel", "01/05/2004 13:00:00"},
                                                          {"Model", "01/05/2004 13:00:00"},
                                                          {"ShefA", "01/05/2004 13:00:00"},
                                                          {"ShefE", "01/05/2004 13:00:00"}}));
}

TEST_P(CliExportTest, ExportsTheNamedGroupsInGroupOrder) {
    WriteSettings(Out("ascii.txt"));
    // The named groups are exported even when disabled, as Off is, and in the settings file's
    // group order: Excel is named after Off, yet its file appears first in the output.
    const ProcessResult result =
        Cli({"export", "--settings", settings_, "--detail", "low", "Off", "Excel"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(FileNamesIn(output_.Path()), (std::vector<std::string>{"excel.txt", "off.txt"}));
    EXPECT_LT(result.output.find(Quoted(Out("excel.txt"))),
              result.output.find(Quoted(Out("off.txt"))));
    // Low detail: the progress messages are left out.
    EXPECT_FALSE(Contains(result.output, "Retrieving data"));
    // Only the named groups get their starts written back.
    EXPECT_EQ(ReadFileText(settings_), WithStarts(text_, {{"Excel", "01/05/2004 13:00:00"},
                                                          {"Off", "01/05/2004 13:00:00"}}));
}

TEST_P(CliExportTest, UnwritableOutputFolderGivesError1303AndStatus1) {
    // A plain file named "a file" makes any path below it impossible to open, and the error says
    // "Not a directory".
    WriteFileText(folder_.File("a file"), "");
    WriteSettings(folder_.File("a file/ascii.txt"));
    const ProcessResult result = Cli({"export", "--settings", settings_});
    // The failing group gives status 1, but the other groups are still exported.
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(
        Contains(result.output, "    Error 1303: PollGroup Ascii: Unable to open Output File: " +
                                    folder_.File("a file/ascii.txt") + ": Not a directory\n"))
        << result.output;
    const std::string after = ReadFileText(settings_);
    // Ascii's start is not written back while the other four are, so its data will be tried again
    // on the next export.
    EXPECT_EQ(after, WithStarts(text_, {{"Excel", "01/05/2004 13:00:00"},
                                        {"Model", "01/05/2004 13:00:00"},
                                        {"ShefA", "01/05/2004 13:00:00"},
                                        {"ShefE", "01/05/2004 13:00:00"}}));
    // The failed group's section heading is still present in the rewritten file.
    EXPECT_TRUE(Contains(after, "[Pollgroup:Ascii]\r\n"));
}

TEST_P(CliExportTest, UnknownGroupNameIsAWrongArgument) {
    WriteSettings(Out("ascii.txt"));
    // The unknown name is caught before anything is exported. The result is status 2, no output
    // files and an unchanged settings file, even though Excel was a valid name.
    const ProcessResult result = Cli({"export", "--settings", settings_, "Excel", "Nope"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "zurarezi-cli: no poll group \"Nope\" in \"" + settings_ + "\"\n");
    EXPECT_TRUE(FileNamesIn(output_.Path()).empty());
    EXPECT_EQ(ReadFileText(settings_), text_);
}

// Each test of the fixture runs once per backend from AllBackends, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Databases, CliExportTest, AllBackends(), BackendName);

// The sites command on the fixture's catalogue: A (basin "Upper Vale") with
// Stage and Rain, B (basin "Nero") with Flow.
class CliSitesTest : public DatabaseTest {
  protected:
    // The group here has no Enable key; the sites command needs only the database section.
    void SetUp() override {
        DatabaseTest::SetUp();
        Source().Database().Execute(CoreRows);
        WriteFileText(
            settings_,
            GroupsText({{"G", GroupKeys("ASCII", folder_.File("out.txt"), {"A.Stage"})}}) +
                DatabaseText(Source()));
    }
    // Standard output alone; the status messages go to standard error.
    ProcessResult Sites(const std::vector<std::string>& options) {
        // Runs through the shell so that standard error can be sent to /dev/null. Each option is
        // wrapped in double quotes so that values with blanks, such as "View By Sensors", stay one
        // argument.
        std::string command = std::string(ZURAREZI_CLI) + " sites --settings " + settings_;
        for (const std::string& option : options)
            command.append(1, ' ').append(Quoted(option));
        command.append(" 2>/dev/null");
        return RunProcess({"/bin/sh", "-c", command}, {}, 60);
    }

    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
};

// The default view lists each site with its measurements indented below it. The basin view nests
// sites under basin names, "Nero" before "Upper Vale". The flat sensors view orders by
// measurement: Flow, Rain, Stage. The filter file keeps only the Upper Vale basin's site. Asking
// for NV_PPDATA1 gives no output and still status 0.
TEST_P(CliSitesTest, ListsTheCatalogueByView) {
    const std::string filter = folder_.File("vale.flt");
    WriteFileText(filter, "NV_SITES.BASIN = 'Upper Vale'\n");
    const struct {
        std::vector<std::string> options;
        std::string expected;
    } cases[] = {
        {{}, "A\n  Rain\n  Stage\nB\n  Flow\n"},
        {{"--flat"}, "A.Rain\nA.Stage\nB.Flow\n"},
        {{"--view", "view by basin"},
         "Nero\n  B\n    Flow\nUpper Vale\n  A\n    Rain\n    Stage\n"},
        {{"--view", "View By Sensors", "--flat"}, "B.Flow\nA.Rain\nA.Stage\n"},
        {{"--filter", filter, "--flat"}, "A.Rain\nA.Stage\n"},
        {{"--table", "NV_PPDATA1"}, ""},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Sites(c.options);
        EXPECT_EQ(result.exitCode, 0) << c.expected;
        EXPECT_EQ(result.output, c.expected);
    }
}

// A missing filter file gives status 1, and Cli's captured output carries the filter message.
TEST_P(CliSitesTest, MissingFilterFileIsStatus1WithItsMessage) {
    const ProcessResult result =
        Cli({"sites", "--settings", settings_, "--filter", folder_.File("none.flt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        Contains(result.output, "Invalid Filter file or file does not exist.  Please try again."))
        << result.output;
}

INSTANTIATE_TEST_SUITE_P(Databases, CliSitesTest, AllBackends(), BackendName);

// A data source that does not exist gives the not-connected line, then error 1312, and status 1.
TEST(Cli, UnreachableDatabaseGivesStatus1) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings, GroupsText({{"G", GroupKeys("ASCII", folder.File("g.txt"), {"A.Stage"},
                                                        {{"Enable", "YES"}})}}) +
                                SectionText("Primary Database Settings",
                                            {{"ODBC Data Source", "NOSUCHSOURCE"}}));
    const ProcessResult result = Cli({"export", "--settings", settings});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, "    \"NOSUCHSOURCE\" database NOT connected\n"));
    EXPECT_TRUE(Contains(result.output, "    Error 1312: Unable to connect to database - "));
}

// Each row is wrong use: status 2 and exactly the one line shown. Usage errors point to --help;
// file problems name the file and the reason.
TEST(Cli, WrongUseGivesStatus2AndOneLine) {
    TempFolder folder;
    const std::string missing = folder.File("missing.NFG");
    const std::string unreadable = folder.File("unreadable.NFG");
    // "[Export" lacks its closing bracket, so the file has no [Export] section.
    WriteFileText(unreadable, "[Export\r\nTotalPollGroups=1\r\nPollGroups=1\r\n[Pollgroup:1]\r\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "zurarezi-cli: no command given (see zurarezi-cli --help)\n"},
        {{"export", "--fast"},
         "zurarezi-cli: unknown option \"--fast\" (see zurarezi-cli --help)\n"},
        {{"export", "--settings", missing},
         "zurarezi-cli: cannot read the settings file \"" + missing +
             "\": No such file or directory\n"},
        {{"groups", "--settings", unreadable},
         "zurarezi-cli: \"" + unreadable +
             "\" has no [Export] section: \"[Export\" stands before the first section heading; "
             "the file is left as it is\n"},
        {{"run", "--settings", folder.Path()},
         "zurarezi-cli: cannot read the settings file \"" + folder.Path() + "\": it is a folder\n"},
    };
    for (const auto& [args, output] : cases) {
        const ProcessResult result = Cli(args);
        EXPECT_EQ(result.exitCode, 2) << output;
        EXPECT_EQ(result.output, output);
    }
    // Failing to read the missing settings file does not create it.
    EXPECT_FALSE(fs::exists(missing));
    // Neither command writes back a file whose group list it could not read.
    for (const char* command : {"export", "run"}) {
        const ProcessResult result = Cli({command, "--settings", unreadable});
        EXPECT_EQ(result.exitCode, 2) << command;
        EXPECT_TRUE(result.output.ends_with(
            "zurarezi-cli: \"" + unreadable +
            "\" has no [Export] section: \"[Export\" stands before the first section heading; "
            "the file is left as it is\n"))
            << result.output;
    }
    // The malformed file is left byte for byte as it was written.
    EXPECT_EQ(ReadFileText(unreadable),
              "[Export\r\nTotalPollGroups=1\r\nPollGroups=1\r\n[Pollgroup:1]\r\n");
}

// --help after a command gives status 0 and that command's own usage line.
TEST(Cli, HelpOnEachCommand) {
    for (const char* command : {"export", "run", "groups"}) {
        const ProcessResult result = Cli({command, "--help"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.output.starts_with(std::string("Usage: zurarezi-cli ") + command))
            << result.output;
    }
    const ProcessResult result = Cli({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Contains(result.output, "  groups   "));
}

// The suite's system settings name the home folder; its Tools/ZURarezi.NFG
// is the settings file when none is given.
TEST(Cli, GroupsListsTheDefaultSettingsFileOfTheHomeFolder) {
    // A configuration file under a folder of XDG_CONFIG_DIRS names the home folder; the program
    // then looks for Tools/ZURarezi.NFG inside it.
    TempFolder folder;
    const fs::path home = fs::path(folder.Path()) / "home";
    fs::create_directories(home / "Tools");
    fs::create_directories(fs::path(folder.Path()) / "Tamrik Corporation");
    WriteFileText(folder.File("Tamrik Corporation/Nerovale.conf"),
                  "[Settings]\nHome=" + home.string() + "\n");
    // The old value is saved so it can be restored after the runs; the program started next looks
    // for its configuration under the temporary folder.
    const char* previous = std::getenv("XDG_CONFIG_DIRS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_CONFIG_DIRS", folder.Path().c_str(), 1);

    // Before the settings file exists, the program gives status 2 and a message that names the
    // default path and says to use --settings.
    const ProcessResult missing = Cli({"groups"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.output, "zurarezi-cli: cannot read the settings file \"" + home.string() +
                                  "/Tools/ZURarezi.NFG\": No such file or directory; name the "
                                  "settings file with --settings FILE\n");

    WriteFileText(
        (home / "Tools" / "ZURarezi.NFG").string(),
        GroupsText(
            {{"Levels",
              GroupKeys("ASCII", (home / "levels.txt").string(), {"A.Stage"},
                        {{"Enable", "YES"}, {"BaseTime", "00:15:00"}, {"TypeInterval", "0"}})},
             {"Odd", GroupKeys("SHEF", (home / "odd.txt").string(), {"A.Stage"},
                               {{"Enable", "YES"}, {"TypeInterval", "9"}})}}));
    // The variable is restored right after the last run, before any ASSERT below can end the test,
    // so it cannot leak into later tests.
    const ProcessResult listed = Cli({"groups"});
    if (previous != nullptr)
        setenv("XDG_CONFIG_DIRS", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_DIRS");

    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    const std::vector<std::string> lines = Lines(listed.output);
    // One heading line plus one line per group.
    ASSERT_EQ(lines.size(), 3u) << listed.output;
    EXPECT_TRUE(lines[0].starts_with("GROUP   FORMAT  ENABLED  SCHEDULE  ")) << lines[0];
    // BaseTime 00:15:00 with TypeInterval 0 shows as "hourly at +00:15:00". The row ends with two
    // times and the group's output file.
    EXPECT_TRUE(lines[1].starts_with("Levels  ASCII   YES      hourly at +00:15:00  ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(":15:00  01/05/2004 10:00:00  01/05/2004 14:00:00  " +
                                   (home / "levels.txt").string()))
        << lines[1];
    // TypeInterval 9 shows as itself, its next export shows as "never", and the row ends by saying
    // that it names no export period.
    EXPECT_TRUE(lines[2].starts_with("Odd     SHEF    YES      TypeInterval 9       never  "))
        << lines[2];
    EXPECT_TRUE(lines[2].ends_with("/odd.txt     never exported: TypeInterval 9 names no "
                                   "export period"))
        << lines[2];
}

// Without a home folder the current folder stands in: the message says so,
// and how to name the settings file instead.
TEST(Cli, AMissingDefaultSettingsFileSaysWhyItWasLookedForThere) {
    TempFolder folder;
    const std::string conf = folder.File("xdg/Tamrik Corporation/Nerovale.conf");
    fs::create_directories(folder.File("xdg/Tamrik Corporation"));
    fs::create_directories(folder.File("work"));
    const char* previous = std::getenv("XDG_CONFIG_DIRS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_CONFIG_DIRS", folder.File("xdg").c_str(), 1);
    ProcessOptions options;
    options.workingDir = folder.File("work");
    const std::string missing = "zurarezi-cli: cannot read the settings file \"" +
                                folder.File("work/Tools/ZURarezi.NFG") +
                                "\": No such file or directory; ";
    // An empty configuration file means no Home is set. A Home that names a folder that does not
    // exist gets its own explanation. Both fall back to the current folder.
    const std::pair<std::string, std::string> cases[] = {
        {"", "no home folder is configured (Home under [Settings] in \"" + conf +
                 "\"), so the current folder \"" + folder.File("work/") + "\" stands in"},
        {"[Settings]\nHome=" + folder.File("gone") + "\n",
         "the home folder \"" + folder.File("gone") + "\" that \"" + conf +
             "\" names is no folder, so the current folder \"" + folder.File("work/") +
             "\" stands in"},
    };
    for (const auto& [settings, why] : cases) {
        WriteFileText(conf, settings);
        // The configuration file is rewritten before each run, and the program reads whichever
        // version is on disk.
        const ProcessResult result = RunProcess({ZURAREZI_CLI, "groups"}, options, 60);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_EQ(result.output, missing + why + "; name the settings file with --settings FILE\n");
    }
    if (previous != nullptr)
        setenv("XDG_CONFIG_DIRS", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_DIRS");
}

// The scheduler without a window: a group due every two seconds is exported,
// and SIGTERM ends the program with the start times written.
TEST(Cli, RunExportsOnScheduleAndStopsCleanlyOnSigterm) {
    // Only the SQLite backend is used.
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    const std::string text =
        GroupsText(
            {{"Soon", GroupKeys("ASCII", folder.File("soon.txt"), {"A.Stage"},
                                {{"Enable", "YES"}, {"TypeInterval", "6"}, {"Interval", "2"}})}}) +
        DatabaseText(source);
    WriteFileText(settings, text);
    const std::string output = folder.File("output.txt");
    const std::string log = folder.File("status.log");
    // The program's output goes to a file that the test polls. endWithParent ends the program if
    // the test process ends.
    const pid_t pid = StartProcess({ZURAREZI_CLI, "run", "--settings", settings, "--log", log},
                                   {.output = output, .endWithParent = true});

    // Polls every 10 ms, up to 3000 times (30 s), for the first export line.
    for (int i = 0; i < 3000 && !Contains(ReadFileText(output), "    Data exported to "); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Contains(ReadFileText(output), "    Data exported to \"" + folder.File("soon.txt") +
                                                   "\", Last data: \"01/05/2004 13:00:00\"\n"))
        << ReadFileText(output);
    // SIGTERM must end the program with status 0 once the wait returns.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << ReadFileText(output);

    // The start time was written back before the program ended.
    EXPECT_EQ(ReadFileText(settings), WithStarts(text, {{"Soon", "01/05/2004 13:00:00"}}));
    EXPECT_TRUE(fs::exists(folder.File("soon.txt")));
    const std::string logged = ReadFileText(log);
    // The log's first line begins with the same 19-character stamp as the output's first line, and
    // the log ends its lines with CR LF.
    EXPECT_TRUE(logged.starts_with(ReadFileText(output).substr(0, 19) +
                                   "    Connecting to primary database..\r\n"))
        << logged;
    EXPECT_TRUE(Contains(logged, "    PollGroup Soon:  Retrieving data..\r\n"));
}

// Two exports on one settings file while a third program holds it: both say
// they wait, then run one after the other, and every reading is written once.
TEST(Cli, TwoExportsOnOneSettingsFileWriteEachReadingOnce) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    const std::string out = folder.File("out.txt");
    const std::string text = GroupsText({{"G", GroupKeys("ASCII", out, {"A.Stage"},
                                                         {{"Enable", "YES"},
                                                          {"TimeBoundary", "1"},
                                                          {"Start", "01/05/2004 09:00:00"}})}}) +
                             DatabaseText(source);
    WriteFileText(settings, text);
    // An exclusive flock on the settings file's ".lock" stands in for a third program. O_CREAT
    // makes the lock file if it is absent. O_CLOEXEC keeps the descriptor from being passed to the
    // programs started below.
    const int holder = ::open((settings + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const std::string waiting =
        "    Waiting for another program to finish with \"" + settings + "\"..\n";
    const std::string outputs[] = {folder.File("first.log"), folder.File("second.log")};
    std::vector<pid_t> pids;
    for (const std::string& output : outputs) {
        pids.push_back(StartProcess({ZURAREZI_CLI, "export", "--settings", settings},
                                    {.output = output, .endWithParent = true}));
    }
    // Waits, for up to 30 s, until both exports report that they are waiting.
    for (int i = 0; i < 3000 && !(Contains(ReadFileText(outputs[0]), waiting) &&
                                  Contains(ReadFileText(outputs[1]), waiting));
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(holder);
    for (size_t i = 0; i < pids.size(); ++i) {
        EXPECT_EQ(WaitProcess(pids[i], 60), 0) << ReadFileText(outputs[i]);
        EXPECT_TRUE(Contains(ReadFileText(outputs[i]), waiting)) << ReadFileText(outputs[i]);
    }
    // TimeBoundary 1 with a 09:00 start gives five hourly rows, each exactly once. The second
    // export therefore started from the start the first one wrote back, so no reading was exported
    // twice.
    EXPECT_EQ(ReadFileText(out), CrLf({"01/05/2004,10:00:00,1.20", "01/05/2004,11:00:00,1.30",
                                       "01/05/2004,12:00:00,1.40", "01/05/2004,13:00:00,1.50",
                                       "01/05/2004,14:00:00,1.60"}));
    // The saved start is the time of the last row exported.
    EXPECT_EQ(ReadFileText(settings), WithStarts(text, {{"G", "01/05/2004 14:00:00"}}));
}

} // namespace
