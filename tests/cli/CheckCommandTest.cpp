#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

ProcessResult Cli(std::vector<std::string> args, const ProcessOptions& options = {}) {
    args.insert(args.begin(), ZURAREZI_CLI);
    return RunProcess(args, options, 60);
}

// text with every "{out}" replaced by folder.
std::string In(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("{out}")) != std::string::npos;)
        text.replace(at, 5, folder);
    return text;
}

// The folder listing of a folder and its files' bytes, to see that nothing changed.
TFiles Snapshot(const std::string& folder) {
    return FilesIn(folder);
}

struct CheckCase {
    const char* what;
    // Over a sound enabled ASCII group "Levels" into {out}/levels.txt.
    TKeys keys;
    int status;
    // A part of the output, "{out}" standing for the output folder.
    std::string part;
    // Another data source than the test's own, and the secondary database's.
    std::string dataSource = {};
    bool useSecond = false;
};

// Each problem is a line naming its group; a disabled group's do not count.
TEST(CliCheck, FindsWhatWouldFailTheExportsOfAGroup) {
    const std::string notATime =
        "\" is neither a time keyword nor a date-time mm/dd/yyyy hh:mm:ss; the time keywords are "
        "NOW, THIS HOUR, NEXT HOUR, ";
    const std::vector<CheckCase> cases = {
        {"a sound group", {}, 0, "no problem in 1 poll group\n"},
        {"a start that is no time text",
         {{"Start", "LAST 1 DAYS"}},
         1,
         "zurarezi-cli: PollGroup Levels: Start \"LAST 1 DAYS" + notATime},
        {"a stop that is no time text",
         {{"Stop", "TONIGHT"}},
         1,
         "zurarezi-cli: PollGroup Levels: Stop \"TONIGHT" + notATime},
        {"a start before the times handled",
         {{"Start", "TODAY -0/0/100"}},
         1,
         "zurarezi-cli: PollGroup Levels: Start \"TODAY -0/0/100\" lies outside the times from "
         "01/01/1985 00:00:00 to 12/31/9999 23:59:59\n"},
        {"a value that does not read",
         {{"AlignData", "maybe"}},
         1,
         "zurarezi-cli: PollGroup Levels: \"AlignData\" is \"maybe\", neither YES nor NO; YES is "
         "used\n"},
        {"a data table of neither kind",
         {{"DataTable", "NV_DATA2"}},
         1,
         "zurarezi-cli: PollGroup Levels: DataTable \"NV_DATA2\" is neither NV_DATA1 nor "
         "NV_PPDATA1\n"},
        {"missing records without a data interval",
         {{"AddMissingRecords", "YES"}},
         1,
         "zurarezi-cli: PollGroup Levels: Add Missing records checked, but Data Interval is "
         "00:00:00. Please specify a Data Interval.\n"},
        {"SHEF .E without a data interval",
         {{"Format", "SHEF"}, {"SHEFFormat", ".E"}},
         1,
         "zurarezi-cli: PollGroup Levels: Error 1309: Unable to export because data interval is "
         "not specified\n"},
        {"SHEF .E with a negative data interval",
         {{"Format", "SHEF"}, {"SHEFFormat", ".E"}, {"DataInterval", "-00:15:00"}},
         1,
         "zurarezi-cli: PollGroup Levels: Error 1309: Unable to export because data interval is "
         "not specified\n"},
        {"an unknown format",
         {{"Format", "CSV"}},
         1,
         "zurarezi-cli: PollGroup Levels: never exported: unknown format \"CSV\"\n"},
        {"a period that is never due",
         {{"TypeInterval", "9"}},
         1,
         "zurarezi-cli: PollGroup Levels: never exported: TypeInterval 9 names no export period\n"},
        {"an output folder that does not exist",
         {{"OutputFile", "{out}/none/levels.txt"}},
         1,
         "zurarezi-cli: PollGroup Levels: the output folder \"{out}/none\" of "
         "\"{out}/none/levels.txt\" does not exist\n"},
        {"an output folder that is a file",
         {{"OutputFile", "{out}/tool.sh/levels.txt"}},
         1,
         "zurarezi-cli: PollGroup Levels: the output folder \"{out}/tool.sh\" of "
         "\"{out}/tool.sh/levels.txt\" is no folder\n"},
        {"no output file",
         {{"OutputFile", ""}},
         1,
         "zurarezi-cli: PollGroup Levels: no OutputFile is named\n"},
        {"a Run program not on PATH",
         {{"Run", "zurarezi-no-such-program \"{out}/levels.txt\""}},
         1,
         "zurarezi-cli: PollGroup Levels: the Run program \"zurarezi-no-such-program\" is not "
         "found on PATH ("},
        {"a Run program that cannot be run",
         {{"Run", "{out}/tool.sh \"{out}/levels.txt\""}},
         1,
         "zurarezi-cli: PollGroup Levels: the Run program \"{out}/tool.sh\" cannot be run: "
         "Permission denied for the account "},
        {"a Run program that does not exist",
         {{"Run", "{out}/gone.sh"}},
         1,
         "zurarezi-cli: PollGroup Levels: the Run program \"{out}/gone.sh\" does not exist\n"},
        {"a Run entry that names no program",
         {{"Run", "true,"}},
         1,
         "zurarezi-cli: PollGroup Levels: Run \"true,\" has an entry that names no program\n"},
        {"Run programs found on PATH and by their path",
         {{"Run", "true \"{out}/levels.txt\",{out}/run.sh"}},
         0,
         "no problem in 1 poll group\n"},
        {"a disabled group's problem is shown but not counted",
         {{"Enable", "NO"}, {"Start", "LAST 1 DAYS"}},
         0,
         "zurarezi-cli: PollGroup Levels (disabled): Start \"LAST 1 DAYS" + notATime},
        {"the summary names the disabled groups' problems",
         {{"Enable", "NO"}, {"Stop", "NEVER"}},
         0,
         "no problem in 1 poll group (1 problem of disabled groups, which are not exported on "
         "schedule)\n"},
        {"an unknown data source",
         {},
         1,
         "zurarezi-cli: the primary database: no data source \"NVNOSUCH\" in the odbc.ini files "
         "searched: ",
         "NVNOSUCH"},
        {"a secondary database in use without a data source",
         {},
         1,
         "zurarezi-cli: the secondary database names no data source (\"ODBC Data Source\" in "
         "[Secondary Database Settings])\n",
         "",
         true},
    };
    for (const CheckCase& c : cases) {
        TestDataSource source(Backend::Sqlite);
        TempFolder folder;
        TempFolder output;
        WriteFileText(output.File("tool.sh"), "#!/bin/sh\n");
        WriteFileText(output.File("run.sh"), "#!/bin/sh\n");
        ::chmod(output.File("run.sh").c_str(), 0755);
        TKeys keys = {{"Enable", "YES"}, {"Start", "YESTERDAY"}, {"Stop", "NOW"}};
        for (const auto& [key, value] : c.keys)
            keys.emplace_back(key, In(value, output.Path()));
        std::string database = DatabaseText(source, c.useSecond);
        if (!c.dataSource.empty()) {
            const std::string named = "ODBC Data Source=" + source.DsnName();
            database.replace(database.find(named), named.size(),
                             "ODBC Data Source=" + c.dataSource);
        }
        const std::string settings = folder.File("ZURarezi.NFG");
        WriteFileText(settings, GroupsText({{"Levels", GroupKeys("ASCII", output.File("levels.txt"),
                                                                 {"A.Stage"}, keys)}}) +
                                    database);
        ::chmod(settings.c_str(), 0600);
        const ProcessResult result = Cli({"check", "--settings", settings});
        EXPECT_EQ(result.exitCode, c.status) << c.what << "\n" << result.output;
        EXPECT_TRUE(Contains(result.output, In(c.part, output.Path()))) << c.what << "\n"
                                                                        << result.output;
        // Every line names the program, but for the summary of a sound file.
        const std::string summary = "check of \"" + settings + "\": ";
        EXPECT_TRUE(Contains(result.output, summary)) << c.what << "\n" << result.output;
        EXPECT_EQ(Contains(result.output, "zurarezi-cli: " + summary), c.status != 0)
            << c.what << "\n"
            << result.output;
    }
}

// A settings file whose group list cannot be read is status 2, as for every
// command; problems of the list itself are lines of their own.
TEST(CliCheck, TheGroupListItself) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings, "[Export\r\nTotalPollGroups=1\r\nPollGroups=1\r\n[Pollgroup:1]\r\n");
    ProcessResult result = Cli({"check", "--settings", settings});
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_EQ(result.output, "zurarezi-cli: \"" + settings +
                                 "\" has no [Export] section: \"[Export\" stands before the first "
                                 "section heading; the file is left as it is\n");

    result = Cli({"check", "--settings", folder.File("missing.NFG")});
    EXPECT_EQ(result.exitCode, 2) << result.output;

    TestDataSource source(Backend::Sqlite);
    std::string text = GroupsText(
        {{"Levels", GroupKeys("ASCII", folder.File("l.txt"), {"A.Stage"}, {{"Start", "TODAY"}})},
         {"Rain", GroupKeys("ASCII", folder.File("r.txt"), {"A.Rain"})}});
    text.erase(text.find("[Pollgroup:Rain]"));
    WriteFileText(settings, text + DatabaseText(source));
    result = Cli({"check", "--settings", settings});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Contains(result.output,
                         "zurarezi-cli: PollGroup Rain: \"PollGroups\" is \"Levels,Rain\", which "
                         "names it without a [Pollgroup:Rain] section; it is not loaded\n"))
        << result.output;
    // Levels is disabled, and so no group is.
    EXPECT_TRUE(Contains(result.output, "zurarezi-cli: no poll group of the settings file is "
                                        "enabled: nothing is exported on schedule\n"))
        << result.output;
    EXPECT_TRUE(Contains(result.output, "zurarezi-cli: check of \"" + settings +
                                            "\": 1 problem in 1 poll group\n"))
        << result.output;
}

// What the account running the check cannot write is a problem: the output
// folder, and the folder of the settings file, which an export replaces.
TEST(CliCheck, FoldersThisAccountCannotWrite) {
    TestDataSource source(Backend::Sqlite);
    TempFolder folder;
    TempFolder output;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings,
                  GroupsText({{"Levels", GroupKeys("ASCII", output.File("levels.txt"), {"A.Stage"},
                                                   {{"Enable", "YES"}, {"Start", "TODAY"}})}}) +
                      DatabaseText(source));
    ::chmod(settings.c_str(), 0644);
    ProcessOptions options;
    std::string account;
    if (::geteuid() == 0) {
        // Root may write anywhere: another account runs the check.
        options.user = "nobody";
        account = "the account \"nobody\"";
        ::chmod(folder.Path().c_str(), 0755);
        ::chmod(output.Path().c_str(), 0755);
    } else {
        ::chmod(folder.Path().c_str(), 0555);
        ::chmod(output.Path().c_str(), 0555);
        account = "the account ";
    }
    const ProcessResult result = Cli({"check", "--settings", settings}, options);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, "zurarezi-cli: PollGroup Levels: no file can be made in "
                                        "the output folder \"" +
                                            output.Path() + "\": Permission denied for " + account))
        << result.output;
    EXPECT_TRUE(Contains(result.output, "zurarezi-cli: Error 1313: Settings file \"" + settings +
                                            "\" cannot be saved, so nothing is exported: cannot "
                                            "create a file in \"" +
                                            folder.Path() + "\": Permission denied for " + account))
        << result.output;
}

// check writes nothing: not the settings file, not the record of the exports,
// no lock, no output; also not when it connects.
TEST(CliCheck, WritesNothingAndConnectsOnRequest) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    TempFolder output;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(
        settings,
        GroupsText({{
            "Levels",
            GroupKeys("ASCII", output.File("levels.txt"), {"A.Stage"}, {{"Enable", "YES"}}),
        }}) +
            DatabaseText(source));
    ::chmod(settings.c_str(), 0600);
    const TFiles before = Snapshot(folder.Path());

    ProcessResult result = Cli({"check", "--settings", settings});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "check of \"" + settings + "\": no problem in 1 poll group\n");
    result = Cli({"check", "--connect", "--settings", settings});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(Contains(result.output, "    Connecting to primary database..\n")) << result.output;
    EXPECT_TRUE(
        result.output.ends_with("check of \"" + settings + "\": no problem in 1 poll group\n"))
        << result.output;

    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_TRUE(Snapshot(output.Path()).empty());
}

// With --connect a data source that odbc.ini lists but that does not connect
// is a problem, with the driver manager's reason.
TEST(CliCheck, AConnectionThatFailsIsAProblem) {
    TestDataSource source(Backend::Sqlite);
    source.Config().AddDsn({"NVCHECKDRIVER", {{"Driver", "No Such Driver"}}});
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    std::string database = DatabaseText(source);
    const std::string named = "ODBC Data Source=" + source.DsnName();
    database.replace(database.find(named), named.size(), "ODBC Data Source=NVCHECKDRIVER");
    WriteFileText(settings, GroupsText({{"Levels", GroupKeys("ASCII", folder.File("levels.txt"),
                                                             {"A.Stage"}, {{"Enable", "YES"}})}}) +
                                database);
    ::chmod(settings.c_str(), 0600);
    ProcessResult result = Cli({"check", "--settings", settings});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    result = Cli({"check", "--connect", "--settings", settings});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Contains(result.output,
                         "zurarezi-cli: Error 1312: Unable to connect to database - "
                         "[unixODBC][Driver Manager]Data source name not found and no default "
                         "driver specified; the data source \"NVCHECKDRIVER\" names no driver "
                         "that "))
        << result.output;
    EXPECT_TRUE(
        Contains(result.output, " defines. The data source \"NVCHECKDRIVER\" is named in the "
                                "settings file \"" +
                                    settings + "\".\n"))
        << result.output;
}

// The groups listing shows a group's problems in its note, as check finds them.
TEST(CliCheck, GroupsShowsTheProblemsInTheNote) {
    TestDataSource source(Backend::Sqlite);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings,
                  GroupsText({{"Levels", GroupKeys("ASCII", folder.File("none/l.txt"), {"A.Stage"},
                                                   {{"Start", "LAST 1 DAYS"}})}}) +
                      DatabaseText(source));
    ::chmod(settings.c_str(), 0600);
    const ProcessResult result = Cli({"groups", "--settings", settings});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(Contains(result.output, "  Start \"LAST 1 DAYS\" is neither a time keyword nor a "
                                        "date-time mm/dd/yyyy hh:mm:ss; the time keywords are "))
        << result.output;
    EXPECT_TRUE(Contains(result.output, "NEXT YEAR; the output folder \"" + folder.File("none") +
                                            "\" of \"" + folder.File("none/l.txt") +
                                            "\" does not exist\n"))
        << result.output;
}

} // namespace
