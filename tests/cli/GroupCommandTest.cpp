/*
 * Runs the command-line program's group actions (new, set, copy, delete, show) as child processes,
 * then checks the settings file they leave and the checks and exports that read it. Each test
 * builds its settings from GroupsText, GroupKeys, SectionText and DatabaseText, then reads the
 * file back as raw text, cutting sections out with SectionOf, which expects CRLF line ends. A
 * refused command must leave the file byte for byte as it was. The tests expect exit 2 for wrong
 * use and 1 for a refusal by the group's own save rules or an unanswered question. Shared tables
 * (Controls, StartStopTexts) drive loops that try every key or text.
 */
#include "tests/core/CoreTestSupport.h"
#include "tests/testkit/StartStopTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Puts --settings right after the action and sub-action, so args needs at least two elements.
// Example: {"group","set","G","Enable=YES"} becomes program group set --settings S G Enable=YES.
// With {"export","Levels"}, the option goes at the end.
ProcessResult Cli(std::vector<std::string> args, const std::string& settings) {
    args.insert(args.begin(), ZURAREZI_CLI);
    args.insert(args.begin() + 3, {"--settings", settings});
    return RunProcess(args, {}, 60);
}

// The lines of one section of a settings file, without its heading.
std::string SectionOf(const std::string& file, const std::string& section) {
    // The heading must be followed by CRLF, so a file written with bare LF yields no section.
    const size_t start = file.find("[" + section + "]\r\n");
    if (start == std::string::npos)
        return {};
    const size_t end = file.find("\r\n[", start);
    // The result starts at the heading's '[' and runs up to the CRLF before the next heading, or
    // to the end of the file. Keeping the heading lets "\r\n" + key + "\r\n" match the first key
    // line too. An absent section gives an empty string, which the table test reads as "deleted".
    return file.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// One row of the command table. what labels a failure, args are passed to Cli, and status is the
// expected exit code.
struct GroupCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    // A part of the output; empty: nothing is printed.
    std::string message;
    // After a success, a section and lines that must be in it; no lines: the
    // section is gone.
    std::string section = {};
    std::vector<std::string> lines = {};
};

// A table of group commands on a settings file of two groups; a refused or
// wrong one leaves the file as it was, byte for byte.
TEST(CliGroup, CommandsChangeTheFileOnlyWhenSaveAcceptsThem) {
    // One output folder is shared by every case. Each case gets its own settings folder, so no
    // case sees another's changes.
    TempFolder output;
    const std::string ascii = output.File("ascii.txt");
    // Lies under a folder that does not exist, for the --create-folder cases.
    const std::string missing = output.File("no such folder/new.txt");
    // Worked examples from the rows. Unnamed "new": Ascii and Shef exist, so the smallest free
    // number is 1, giving PollGroups=Ascii,Shef,1 and TotalPollGroups=3.
    // "sites=B.Stage,A.Rain,B.Rain": sites are numbered by first occurrence, so
    // POLL1=B.Stage,B.Rain, POLL2=A.Rain, POLL=1,2 and TotalSites=2. "OutputFile=…/fresh" is saved
    // with ".txt" added and the saved name is printed. Keys are matched in any letter case and
    // written in the file's own spelling, such as enable→Enable.
    const std::vector<GroupCase> cases = {
        {"new with a name",
         {"group", "new", "Fresh", "OutputFile=" + output.File("fresh"), "sites=B.Flow,A.Stage",
          "OutputHeader=NO"},
         0,
         "Output File saved as \"" + output.File("fresh.txt") + "\".",
         "Pollgroup:Fresh",
         {"OutputFile=" + output.File("fresh.txt"), "TotalSites=2", "POLL1=B.Flow", "POLL2=A.Stage",
          "OutputHeader=NO", "Enable=NO"}},
        {"new without a name takes the smallest free number",
         {"group", "new", "OutputFile=" + output.File("one.txt"), "sites=A.Stage"},
         0,
         "",
         "Export",
         {"TotalPollGroups=3", "PollGroups=Ascii,Shef,1"}},
        {"new under a name taken in another letter case",
         {"group", "new", "ascii", "OutputFile=" + ascii, "sites=A.Stage"},
         1,
         "A poll group named \"Ascii\" exists already."},
        {"new under a name with a comma",
         {"group", "new", "a,b", "OutputFile=" + ascii, "sites=A.Stage"},
         2,
         "cannot name a poll group"},
        {"new without entries",
         {"group", "new", "Empty", "OutputFile=" + ascii},
         1,
         "Please select Sites and Sensors."},
        {"set of several keys in any letter case",
         {"group", "set", "ascii", "enable=yes", "BASETIME=00:05:00", "DataInterval=00:30:00",
          "Start=LAST 2 DAYS", "stop=now", "Separator=TAB"},
         0,
         "",
         "Pollgroup:Ascii",
         {"Enable=YES", "BaseTime=00:05:00", "DataInterval=00:30:00", "Start=LAST 2 DAYS",
          "Stop=now", "Separator=TAB"}},
        {"a start after the stop",
         {"group", "set", "Ascii", "Start=LAST 2 DAYS"},
         1,
         "Start time must be earlier than Stop time."},
        {"set refused by Save: missing records without a data interval",
         {"group", "set", "Ascii", "DataInterval=00:00:00", "AddMissingRecords=YES"},
         1,
         "Add Missing records checked, but Data Interval is 00:00:00. Please specify a Data "
         "Interval."},
        {"set refused by Save: an output file naming only a folder",
         {"group", "set", "Ascii", "OutputFile=" + output.Path() + "/"},
         1,
         "Please assign Output File name."},
        {"set refused by the start check",
         {"group", "set", "Ascii", "Start=13/01/2024 00:00:00"},
         1,
         "Invalid date!  Please enter date in the format mm/dd/yyyy HH:MM:SS."},
        {"set refused by the start check, the time keywords listed",
         {"group", "set", "Ascii", "Start=LAST 1 DAYS"},
         1,
         "Start \"LAST 1 DAYS\" is neither a time keyword nor a date-time mm/dd/yyyy hh:mm:ss; "
         "the time keywords are NOW, THIS HOUR, NEXT HOUR, LAST HOUR, "},
        {"a start the window takes but every export would refuse",
         {"group", "set", "Ascii", "Start=LAST WEEKEND"},
         1,
         "Start \"LAST WEEKEND\" is neither a time keyword nor a date-time"},
        {"a stop the window takes but every export would refuse",
         {"group", "set", "Ascii", "Stop=NOWHERE"},
         1,
         "Stop \"NOWHERE\" is neither a time keyword nor a date-time"},
        {"the window's keyword for the start of this hour",
         {"group", "set", "Ascii", "Start=this hour", "Stop=NEXT HOUR"},
         0,
         "",
         "Pollgroup:Ascii",
         {"Start=this hour", "Stop=NEXT HOUR"}},
        {"a start and a stop in 9999, the last year handled",
         {"group", "set", "Ascii", "Start=01/01/9999 00:00:00", "Stop=12/31/9999 23:59:59"},
         0,
         "",
         "Pollgroup:Ascii",
         {"Start=01/01/9999 00:00:00", "Stop=12/31/9999 23:59:59"}},
        {"a start past the last time handled",
         {"group", "set", "Ascii", "Start=01/01/10000 00:00:00"},
         2,
         "Start takes a time from 01/01/1985 00:00:00 to 12/31/9999 23:59:59, not \"01/01/10000 "
         "00:00:00\""},
        {"a stop that an offset takes thousands of years ahead",
         {"group", "set", "Ascii", "Stop=NOW + 0/0/9000"},
         2,
         "Stop takes a time from 01/01/1985 00:00:00 to 12/31/9999 23:59:59, not \"NOW + "
         "0/0/9000\""},
        {"a new group starting before 1985",
         {"group", "new", "Old", "OutputFile=" + ascii, "sites=A.Stage",
          "Start=01/01/1950 00:00:00"},
         2,
         "Start takes a time from 01/01/1985 00:00:00 to 12/31/9999 23:59:59, not \"01/01/1950 "
         "00:00:00\""},
        {"sites numbered by first occurrence",
         {"group", "set", "Ascii", "sites=B.Stage,A.Rain,B.Rain"},
         0,
         "",
         "Pollgroup:Ascii",
         {"TotalSites=2", "POLL1=B.Stage,B.Rain", "POLL2=A.Rain", "POLL=1,2"}},
        {"a format option of SHEF",
         {"group", "set", "Shef", "SHEFFormat=.E", "DataInterval=01:00:00"},
         0,
         "",
         "Pollgroup:Shef",
         {"SHEFFormat=.E", "DataInterval=01:00:00", "AddMissingRecords=YES", "MissingData=M"}},
        {"SHEF .E without a data interval",
         {"group", "set", "Shef", "SHEFFormat=.E"},
         1,
         "Please specify Data Interval for \".E\" SHEF format."},
        {"a SHEF option on an ASCII group",
         {"group", "set", "Ascii", "SHEFFormat=.E"},
         2,
         "\"SHEFFormat\" is an option of SHEF groups, not of ASCII ones"},
        {"SHEF of post-processed data",
         {"group", "set", "Shef", "DataTable=NV_PPDATA1"},
         1,
         "Error 1311: SHEF exports cannot be performed Post-Processed data"},
        {"copy under a name",
         {"group", "copy", "Ascii", "Twin"},
         0,
         "",
         "Pollgroup:Twin",
         {"OutputFile=" + output.File("ascii_Twin.txt"), "TotalSites=1", "POLL1=A.Stage,A.Rain",
          "OutputHeader=NO"}},
        {"delete without --yes",
         {"group", "delete", "Shef"},
         1,
         "Are you sure you want to delete the Poll Group \"Shef\"? No (--yes answers Yes)"},
        {"delete with --yes", {"group", "delete", "--yes", "Shef"}, 0, "", "Pollgroup:Shef", {}},
        {"an unknown key", {"group", "set", "Ascii", "Colour=red"}, 2, "no group key \"Colour\""},
        {"an unknown key holding a line break, echoed escaped",
         {"group", "set", "Ascii", "Col\nour=red"},
         2,
         "no group key \"Col\\nour\""},
        {"a malformed value",
         {"group", "set", "Ascii", "DataInterval=half an hour"},
         2,
         "DataInterval takes a duration hh:mm:ss, not \"half an hour\""},
        {"a settle time",
         {"group", "set", "Ascii", "settletime=00:10:00"},
         0,
         "",
         "Pollgroup:Ascii",
         {"DataOffset=00:00:00", "SettleTime=00:10:00"}},
        {"a settle time that does not read",
         {"group", "set", "Ascii", "SettleTime=10 minutes"},
         2,
         "SettleTime takes a duration hh:mm:ss of 00:00:00 or more, not \"10 minutes\""},
        {"a negative settle time",
         {"group", "set", "Ascii", "SettleTime=-00:10:00"},
         2,
         "SettleTime takes a duration hh:mm:ss of 00:00:00 or more, not \"-00:10:00\""},
        {"TotalSites is counted",
         {"group", "set", "Ascii", "TotalSites=4"},
         2,
         "\"TotalSites\" is counted from the entries"},
        {"a missing group", {"group", "set", "Nope", "Enable=YES"}, 2, "no poll group \"Nope\""},
        {"an output folder that does not exist",
         {"group", "set", "Ascii", "OutputFile=" + missing},
         1,
         "Directory does not exist.  Do you wish to create it? No (--create-folder answers "
         "Yes)"},
        {"an output folder created on request",
         {"group", "set", "--create-folder", "Ascii", "OutputFile=" + missing},
         0,
         "",
         "Pollgroup:Ascii",
         {"OutputFile=" + missing}},
    };
    for (const GroupCase& c : cases) {
        TempFolder folder;
        const std::string settings = folder.File("ZURarezi.NFG");
        // Both groups start from fixed keys. The secondary database is switched off so that its
        // rule, which requires a data interval, does not refuse sets that the rows expect to
        // succeed.
        const std::string text =
            GroupsText({{"Ascii", GroupKeys("ASCII", ascii, {"A.Stage", "A.Rain"},
                                            {{"TypeInterval", "3"}, {"Interval", "0"}})},
                        {"Shef", GroupKeys("SHEF", output.File("shef.txt"), {"A.Stage"},
                                           {{"TypeInterval", "0"}, {"Interval", "0"}})}}) +
            SectionText("Secondary Database Settings", {{"Use Second DB", "NO"}});
        WriteFileText(settings, text);
        const ProcessResult result = Cli(c.args, settings);
        EXPECT_EQ(result.exitCode, c.status) << c.what << "\n" << result.output;
        // An empty message means exactly nothing is printed, not merely that no message is
        // checked.
        if (c.message.empty())
            EXPECT_EQ(result.output, "") << c.what;
        else
            EXPECT_TRUE(Contains(result.output, c.message)) << c.what << "\n" << result.output;
        const std::string after = ReadFileText(settings);
        // A refused case only checks that the file is unchanged; its section and lines are left
        // unused.
        if (c.status != 0) {
            EXPECT_EQ(after, text) << c.what;
            continue;
        }
        const std::string section = SectionOf(after, c.section);
        // A section that is found must come with expected lines, and a missing one with none. The
        // "delete with --yes" row expects Pollgroup:Shef gone.
        EXPECT_EQ(section.empty(), c.lines.empty()) << c.what << "\n" << after;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(section, "\r\n" + line + "\r\n")) << c.what << ": " << line << "\n"
                                                                   << section;
        // The other group is written again as it was read.
        EXPECT_TRUE(Contains(after, "[Pollgroup:Ascii]\r\n") || c.what == std::string()) << c.what;
    }
}

// The control characters tried in values and names, as the messages name them.
struct ControlCase {
    // Inserted raw into a value or name.
    const char* text;
    // The wording the refusal message uses for it.
    const char* named;
};
const std::vector<ControlCase> Controls = {
    {"\r", "a carriage return (0x0D)"},
    {"\n", "a line feed (0x0A)"},
    {"\r\n", "a carriage return (0x0D)"},
    {"\x01", "a control character (0x01)"},
};

// The keys of a group as "group show" prints them, from the line starting
// with first on; TotalSites is counted, never given.
std::vector<std::string> ShownKeys(const std::string& group, const std::string& settings,
                                   const std::string& first) {
    // Collects the key of each output line, meaning the text before its '='. Collection starts at
    // the line whose key equals first and keeps every line after it. Example: with first
    // "DataTable", every key from DataTable on is returned.
    const ProcessResult shown = Cli({"group", "show", group}, settings);
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    std::vector<std::string> keys;
    size_t start = 0;
    for (size_t end = shown.output.find('\n'); end != std::string::npos;
         start = end + 1, end = shown.output.find('\n', start)) {
        const std::string key = shown.output.substr(start, shown.output.find('=', start) - start);
        if (key == first || !keys.empty())
            keys.push_back(key);
    }
    // set refuses TotalSites as counted from the entries, so trying it would test that refusal
    // instead of the control check.
    std::erase(keys, "TotalSites");
    return keys;
}

// Every key with each control character, in a value that would forge a
// section with a program to run: refused as wrong use, the file unchanged,
// and an export afterwards runs no program.
TEST(CliGroup, ControlCharactersAreRefusedInEveryValue) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    // The file that a forged Run= line would create if it were obeyed. Its absence after the
    // export is the final check.
    const std::string mark = folder.File("MARK");
    const std::string text =
        GroupsText({{"Ascii", GroupKeys("ASCII", folder.File("ascii.txt"), {"A.Stage"},
                                        {{"TypeInterval", "0"}, {"Enable", "YES"}})},
                    {"Shef", GroupKeys("SHEF", folder.File("shef.txt"), {"A.Stage"},
                                       {{"TypeInterval", "0"}, {"Enable", "YES"}})}}) +
        DatabaseText(source);
    WriteFileText(settings, text);
    // Keys are taken from show before any set runs, so every key tried is one the program lists.
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"Ascii", ShownKeys("Ascii", settings, "DataTable")},
        // The record's keys are tried on the ASCII group; here the SHEF options.
        {"Shef", ShownKeys("Shef", settings, "SHEFFormat")}};
    for (const auto& [group, keys] : groups) {
        for (const std::string& key : keys) {
            for (const ControlCase& c : Controls) {
                // Example for "\n" on Ascii: "v\n[Pollgroup:Ascii]\nRun=touch <mark>". Written
                // raw, this would start a new heading line followed by a Run line.
                const std::string value = std::string("v") + c.text + "[Pollgroup:" + group + "]" +
                                          c.text + "Run=touch " + mark;
                const std::string what = group + " " + key + " " + c.named;
                const ProcessResult result =
                    Cli({"group", "set", group, key + "=" + value}, settings);
                EXPECT_EQ(result.exitCode, 2) << what << "\n" << result.output;
                // The refusal names the key as given and the first control character in the value.
                EXPECT_TRUE(Contains(result.output, "\"" + key + "\" cannot hold " + c.named))
                    << what << "\n"
                    << result.output;
                // ASSERT stops at the first changed file, since every later case compares against
                // the same original text.
                ASSERT_EQ(ReadFileText(settings), text) << what;
            }
        }
    }
    const ProcessResult exported = Cli({"export", "Ascii", "Shef"}, settings);
    EXPECT_EQ(exported.exitCode, 0) << exported.output;
    // The export must really run, shown by ascii.txt existing, for the missing mark to mean that
    // no forged line took effect.
    EXPECT_TRUE(std::filesystem::exists(folder.File("ascii.txt"))) << exported.output;
    EXPECT_FALSE(std::filesystem::exists(mark)) << exported.output;
}

// A name to try and the reason the refusal must give after "it ".
struct NameCase {
    std::string name;
    std::string reason;
};

// Names the settings file cannot hold, for a new group and a copy: refused
// as wrong use, the file unchanged.
TEST(CliGroup, NamesTheFileCannotHoldAreRefused) {
    std::vector<NameCase> cases;
    for (const ControlCase& c : Controls) {
        cases.push_back({std::string("a") + c.text + "b", std::string("holds ") + c.named});
        // A taken name with a line break after it would list the group twice.
        cases.push_back({std::string("Ascii") + c.text + "x", std::string("holds ") + c.named});
    }
    for (const char* name : {"a,b", "Ascii,Shef"})
        cases.push_back({name, "holds a \",\", which separates the names in \"PollGroups\""});
    for (const char* name : {"a[b", "a]b", "Ascii][Pollgroup:Shef"})
        cases.push_back({name, "holds a \"[\" or \"]\", which would end its section heading"});
    for (const char* name : {" a", "a ", " "})
        cases.push_back({name, "begins or ends with a blank"});
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    const std::string text =
        GroupsText({{"Ascii", GroupKeys("ASCII", folder.File("ascii.txt"), {"A.Stage"})},
                    {"Shef", GroupKeys("SHEF", folder.File("shef.txt"), {"A.Stage"})}});
    WriteFileText(settings, text);
    for (const NameCase& c : cases) {
        // Each name is tried as the name of a new group and as the target of a copy. Both must
        // give the same refusal.
        const std::vector<std::vector<std::string>> commands = {
            {"group", "new", c.name, "OutputFile=" + folder.File("new.txt"), "sites=A.Stage"},
            {"group", "copy", "Ascii", c.name}};
        for (const std::vector<std::string>& command : commands) {
            const std::string what = command[1] + " \"" + c.name + "\"";
            const ProcessResult result = Cli(command, settings);
            EXPECT_EQ(result.exitCode, 2) << what << "\n" << result.output;
            EXPECT_TRUE(Contains(result.output, "cannot name a poll group: it " + c.reason))
                << what << "\n"
                << result.output;
            // The name is echoed on one line.
            EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << what << "\n"
                                                                          << result.output;
            // The file stays unchanged after every attempt; ASSERT ends the test at the first
            // difference.
            ASSERT_EQ(ReadFileText(settings), text) << what;
        }
    }
}

// A value given that a rule of the window overrules is refused, not replaced:
// a data interval of 00:00:00 unchecks Add Missing Records.
TEST(CliGroup, ValueThatARuleOverrulesIsRefused) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings, GroupsText({{"G", GroupKeys("ASCII", folder.File("g.txt"), {"A.Stage"},
                                                        {{"TypeInterval", "0"}})}}));
    // The first set gives the group an interval with missing records on, which is a combination
    // the rules accept.
    ASSERT_EQ(Cli({"group", "set", "G", "DataInterval=01:00:00", "AddMissingRecords=YES"}, settings)
                  .exitCode,
              0);
    const std::string before = ReadFileText(settings);
    const ProcessResult result =
        Cli({"group", "set", "G", "DataInterval=00:00:00", "AddMissingRecords=YES"}, settings);
    // With the interval at 00:00:00 the rules would uncheck Add Missing Records. Because the
    // command asked for YES, it is refused with 1 and the file kept.
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Contains(
        result.output, "AddMissingRecords=YES does not stand with the other settings of the group"))
        << result.output;
    EXPECT_EQ(ReadFileText(settings), before);
}

// The second database asks for missing records, as the window's Save does.
TEST(CliGroup, SaveKnowsTheSecondDatabaseFromTheSettingsFile) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    const std::string text = GroupsText({{"G", GroupKeys("ASCII", folder.File("g.txt"), {"A.Stage"},
                                                         {{"TypeInterval", "0"}})}}) +
                             SectionText("Secondary Database Settings", {{"Use Second DB", "YES"}});
    WriteFileText(settings, text);
    // Enable=YES has nothing to do with the interval; the refusal comes from save's whole-group
    // rules, not from the key that was set.
    const ProcessResult result = Cli({"group", "set", "G", "Enable=YES"}, settings);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, "Please specify Data Interval when using second database."))
        << result.output;
    EXPECT_EQ(ReadFileText(settings), text);
}

TEST(CliGroup, ShowPrintsEveryKeyOptionsAndEntries) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings,
                  GroupsText({{"G", GroupKeys("SHEF", folder.File("g.txt"), {"A.Stage", "B.Flow"},
                                              {{"RightDigits", "3"}})}}));
    // The lowercase "g" still finds group "G", so name lookup ignores letter case.
    const ProcessResult result = Cli({"group", "show", "g"}, settings);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* line :
         {"DataTable=NV_DATA1\n", "Format=SHEF\n", "BaseTime=00:00:00\n", "AlignData=YES\n",
          "Stop=01/05/2004 14:00:00\n", "TotalSites=2\n", "Start=01/05/2004 10:00:00\n",
          "SHEFFormat=.A\n", "RightDigits=3\n", "TimeZone=Z\n", "sites=A.Stage,B.Flow\n"})
        EXPECT_TRUE(Contains(result.output, line)) << line << "\n" << result.output;
    // Separator is set on ASCII and EXCEL groups elsewhere in these tests; the listing of a SHEF
    // group leaves it out.
    EXPECT_FALSE(Contains(result.output, "Separator=")) << result.output;
}

// A settle time set is shown and saved; set back to 00:00:00 it leaves the
// file as it was before.
TEST(CliGroup, SettleTimeIsShownAndLeftOutAtZero) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings, GroupsText({{"G", GroupKeys("ASCII", folder.File("g.txt"), {"A.Stage"},
                                                        {{"TypeInterval", "0"}})}}));
    // A first save gives a baseline written by the program itself, so later bytes can be compared
    // exactly.
    ASSERT_EQ(Cli({"group", "set", "G", "Enable=YES"}, settings).exitCode, 0);
    const std::string before = ReadFileText(settings);
    EXPECT_FALSE(Contains(before, "SettleTime")) << before;
    // A settle time absent from the file still shows as 00:00:00.
    EXPECT_TRUE(Contains(Cli({"group", "show", "G"}, settings).output, "\nSettleTime=00:00:00\n"));

    const ProcessResult set = Cli({"group", "set", "G", "SettleTime=00:10:00"}, settings);
    ASSERT_EQ(set.exitCode, 0) << set.output;
    EXPECT_TRUE(Contains(ReadFileText(settings), "\r\nSettleTime=00:10:00\r\n"))
        << ReadFileText(settings);
    const ProcessResult shown = Cli({"group", "show", "G"}, settings);
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    // show prints SettleTime straight after DataOffset.
    EXPECT_TRUE(Contains(shown.output, "\nDataOffset=00:00:00\nSettleTime=00:10:00\n"))
        << shown.output;

    ASSERT_EQ(Cli({"group", "set", "G", "SettleTime=00:00:00"}, settings).exitCode, 0);
    // Zero is written by leaving the key out, so the file returns to the baseline's exact bytes.
    EXPECT_EQ(ReadFileText(settings), before);
}

// Save changes only what the command touched: the extension rule follows a
// format or a file given, and a name stored otherwise than given is said. A
// new EXCEL group takes the window's EXCEL options.
TEST(CliGroup, SaveChangesOnlyWhatTheCommandTouched) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings,
                  GroupsText({{"Rain", GroupKeys("EXCEL", folder.File("rain.txt"), {"A.Rain"},
                                                 {{"TypeInterval", "0"}, {"Interval", "0"}})}}) +
                      SectionText("Secondary Database Settings", {{"Use Second DB", "NO"}}));
    // A set that gives neither a format nor a file keeps the stored ".txt" name of an EXCEL group,
    // and prints nothing.
    const ProcessResult set = Cli({"group", "set", "Rain", "BaseTime=07:00:00"}, settings);
    EXPECT_EQ(set.exitCode, 0) << set.output;
    EXPECT_EQ(set.output, "");
    std::string rain = SectionOf(ReadFileText(settings), "Pollgroup:Rain");
    EXPECT_TRUE(Contains(rain, "\r\nOutputFile=" + folder.File("rain.txt") + "\r\n")) << rain;
    EXPECT_TRUE(Contains(rain, "\r\nBaseTime=07:00:00\r\n")) << rain;

    const ProcessResult format = Cli({"group", "set", "Rain", "Format=ASCII"}, settings);
    EXPECT_EQ(format.exitCode, 0) << format.output;
    // Changing to ASCII keeps rain.txt with no message.
    EXPECT_EQ(format.output, "");
    const ProcessResult excel = Cli({"group", "set", "Rain", "Format=EXCEL"}, settings);
    EXPECT_EQ(excel.exitCode, 0) << excel.output;
    // Changing back to EXCEL applies the extension rule: the file becomes rain.xls and the new
    // name is printed.
    EXPECT_EQ(excel.output,
              "zurarezi-cli: Output File saved as \"" + folder.File("rain.xls") + "\".\n");

    // A new EXCEL group gets ".xls" on a file given without an extension, plus the EXCEL defaults
    // checked below.
    const ProcessResult made = Cli({"group", "new", "Sheet", "Format=EXCEL",
                                    "OutputFile=" + folder.File("sheet"), "sites=A.Stage"},
                                   settings);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(made.output,
              "zurarezi-cli: Output File saved as \"" + folder.File("sheet.xls") + "\".\n");
    const std::string sheet = SectionOf(ReadFileText(settings), "Pollgroup:Sheet");
    for (const char* line : {"DateFormat=YYYY-MM-DD", "DateTimeOne=YES", "Separator=TAB",
                             "CustomHeader=YES", "OutputHeader=YES"})
        EXPECT_TRUE(Contains(sheet, std::string("\r\n") + line + "\r\n")) << line << "\n" << sheet;
}

// A group made with the commands exports the same bytes as the same group
// written by hand.
TEST(CliGroup, GroupMadeByCommandsExportsAsTheSameGroupByHand) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string byCommands = folder.File("commands.NFG");
    const std::string byHand = folder.File("hand.NFG");
    // byCommands starts with only the database section. byHand holds the finished group, written
    // directly.
    WriteFileText(byCommands, DatabaseText(source));
    WriteFileText(byHand, GroupsText({{"Levels", GroupKeys("ASCII", folder.File("hand.txt"),
                                                           {"A.Stage", "A.Rain", "B.Flow"},
                                                           {{"DataInterval", "01:00:00"},
                                                            {"AddMissingRecords", "YES"},
                                                            {"MissingData", "-9999"},
                                                            {"OutputHeader", "YES"}})}}) +
                              DatabaseText(source));

    // --flat lists one SITE.SENSOR per line. The test checks the three entries it needs are
    // available.
    const ProcessResult sites = Cli({"sites", "--flat"}, byCommands);
    ASSERT_EQ(sites.exitCode, 0) << sites.output;
    std::string list;
    for (const char* entry : {"A.Stage\n", "A.Rain\n", "B.Flow\n"}) {
        ASSERT_TRUE(Contains(sites.output, entry)) << sites.output;
        // Each entry is appended without its trailing '\n' and joined by commas, giving
        // "A.Stage,A.Rain,B.Flow".
        list.append(list.empty() ? "" : ",").append(entry, std::string_view(entry).size() - 1);
    }
    const ProcessResult made =
        Cli({"group", "new", "Levels", "OutputFile=" + folder.File("cmd"),
             "Start=01/05/2004 10:00:00", "Stop=01/05/2004 14:00:00", "sites=" + list},
            byCommands);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Done as a second command, after new, so that set also runs on a group made by the commands.
    const ProcessResult set = Cli({"group", "set", "Levels", "DataInterval=01:00:00",
                                   "AddMissingRecords=YES", "MissingData=-9999", "AlignData=YES"},
                                  byCommands);
    ASSERT_EQ(set.exitCode, 0) << set.output;

    const ProcessResult first = Cli({"export", "Levels"}, byCommands);
    const ProcessResult second = Cli({"export", "Levels"}, byHand);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::string exported = ReadFileText(folder.File("cmd.txt"));
    // Missing-record lines must appear, so the comparison covers the interval and missing-data
    // settings.
    EXPECT_TRUE(Contains(exported, "-9999")) << exported;
    EXPECT_EQ(exported, ReadFileText(folder.File("hand.txt")));
}

// Sets XDG_CONFIG_DIRS to suite settings that name a home folder, and puts
// it back when done.
class THomeFolderSettings {
  public:
    // Writes a config file with a [Settings] Home= line under xdg, then points XDG_CONFIG_DIRS at
    // xdg. The previous value is saved first so the destructor can restore it.
    THomeFolderSettings(const std::string& xdg, const std::string& home) {
        std::filesystem::create_directories(xdg + "/Tamrik Corporation");
        WriteFileText(xdg + "/Tamrik Corporation/Nerovale.conf", "[Settings]\nHome=" + home + "\n");
        if (const char* previous = std::getenv("XDG_CONFIG_DIRS"))
            saved_ = previous;
        // The change applies to this process and so to child processes started while the object
        // lives.
        setenv("XDG_CONFIG_DIRS", xdg.c_str(), 1);
    }
    ~THomeFolderSettings() {
        // Restores the saved value, or removes the variable if it was unset before.
        if (saved_)
            setenv("XDG_CONFIG_DIRS", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_DIRS");
    }

  private:
    // Empty when the variable was not set before the constructor ran.
    std::optional<std::string> saved_;
};

// A relative output path lies under the home folder, whatever folder a
// program starts in: check says where it goes, an export started elsewhere
// writes there, and group set stores a relative path absolute and says so.
TEST(CliGroup, RelativeOutputPathsLieUnderTheHomeFolder) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string home = folder.File("home");
    const std::string elsewhere = folder.File("elsewhere");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(elsewhere);
    // Must outlive every program run in this test; it is destroyed at the end of the scope.
    const THomeFolderSettings suite(folder.File("xdg"), home);
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(
        settings,
        GroupsText({{"Rel", GroupKeys("ASCII", "rel.txt", {"A.Stage"}, {{"Enable", "YES"}})},
                    {"Abs", GroupKeys("ASCII", folder.File("abs.txt"), {"A.Stage"},
                                      {{"TypeInterval", "0"}})}}) +
            DatabaseText(source));
    ProcessOptions started;
    // Runs every program from a different folder, so a relative path resolved against the working
    // folder would land there instead of under home.
    started.workingDir = elsewhere;
    // Same argument layout as Cli, plus the working folder.
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ZURAREZI_CLI);
        args.insert(args.begin() + 3, {"--settings", settings});
        return RunProcess(args, started, 60);
    };

    const ProcessResult checked = cli({"check", "--connect"});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_TRUE(Contains(checked.output, "PollGroup Rel: the relative OutputFile \"rel.txt\" is "
                                         "written under the home folder, as \"" +
                                             home + "/rel.txt\"\n"))
        << checked.output;
    // Abs has an absolute path, so check says nothing about it.
    EXPECT_FALSE(Contains(checked.output, "PollGroup Abs:")) << checked.output;

    const ProcessResult exported = cli({"export", "Rel"});
    EXPECT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_TRUE(Contains(exported.output, "Data exported to \"" + home + "/rel.txt\""))
        << exported.output;
    EXPECT_EQ(ReadFileText(home + "/rel.txt"),
              "01/05/2004,10:00:00,1.20\r\n01/05/2004,11:00:00,1.30\r\n"
              "01/05/2004,12:00:00,1.40\r\n01/05/2004,13:00:00,1.50\r\n");
    // Nothing was written in the working folder.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

    const ProcessResult set = cli({"group", "set", "Abs", "OutputFile=out"});
    EXPECT_EQ(set.exitCode, 0) << set.output;
    // "out" gets ".txt" and the home folder prefix. The message says the path lies under the home
    // folder.
    EXPECT_EQ(set.output, "zurarezi-cli: Output File saved as \"" + home +
                              "/out.txt\", under the home folder.\n");
    const std::string group = SectionOf(ReadFileText(settings), "Pollgroup:Abs");
    EXPECT_TRUE(Contains(group, "\r\nOutputFile=" + home + "/out.txt\r\n")) << group;
}

// A start in 9999, the last year handled, is taken by group set, and the
// group exports that year's readings and moves its start to the last of them.
TEST(CliGroup, AStartIn9999IsTakenAndTheGroupExports) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    // One row falls just before the new start and two fall in 9999. Only those two should be
    // exported.
    source.Database().Execute(
        "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES "
        "('A', 'Stage', '9998-12-31 23:59:59', 9.9), ('A', 'Stage', '9999-06-01 12:00:00', 7.25), "
        "('A', 'Stage', '9999-12-31 23:59:58', 7.5);");
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings,
                  GroupsText({{"Late", GroupKeys("ASCII", folder.File("late.txt"), {"A.Stage"},
                                                 {{"Stop", "12/31/9999 23:59:59"},
                                                  {"TypeInterval", "0"}})}}) +
                      DatabaseText(source));

    const ProcessResult set = Cli({"group", "set", "Late", "Start=01/01/9999 00:00:00"}, settings);
    ASSERT_EQ(set.exitCode, 0) << set.output;
    const ProcessResult exported = Cli({"export", "Late"}, settings);
    EXPECT_EQ(exported.exitCode, 0) << exported.output;
    // The last reading is at 23:59:58, one second before the group's stop.
    EXPECT_TRUE(Contains(exported.output, "Last data: \"12/31/9999 23:59:58\"")) << exported.output;
    EXPECT_EQ(ReadFileText(folder.File("late.txt")),
              "06/01/9999,12:00:00,7.25\r\n12/31/9999,23:59:58,7.50\r\n");
    const std::string group = SectionOf(ReadFileText(settings), "Pollgroup:Late");
    // After the export, the start moves to the time of the last reading exported.
    EXPECT_TRUE(Contains(group, "\r\nStart=12/31/9999 23:59:58\r\n")) << group;
}

// A start text gets one verdict from group set, check and the export; group
// set refuses a refused one without touching the file, a too long one as
// wrong use.
TEST(CliGroup, StartTextsHaveOneVerdictInEveryCommand) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    const auto fileWith = [&](const std::string& start) {
        return GroupsText({{"Ascii", GroupKeys("ASCII", folder.File("ascii.txt"), {"A.Stage"},
                                               {{"Start", start},
                                                {"Stop", "NEXT YEAR"},
                                                {"TypeInterval", "0"},
                                                {"Enable", "YES"}})}}) +
               DatabaseText(source);
    };
    // Each text is tried through set on a valid file, then written by hand and run through check
    // and export.
    for (const TStartStopText& c : StartStopTexts()) {
        // Each iteration starts from a fresh file with a valid start.
        const std::string before = fileWith("01/05/2004 10:00:00");
        WriteFileText(settings, before);
        const ProcessResult set = Cli({"group", "set", "Ascii", "Start=" + c.text}, settings);
        // Texts over 48 characters are wrong use (exit 2). Other refused texts are rejected by the
        // time check (exit 1).
        const bool tooLong = c.text.size() > 48;
        EXPECT_EQ(set.exitCode, c.taken ? 0 : tooLong ? 2 : 1) << c.what << "\n" << set.output;
        const std::string after = ReadFileText(settings);
        if (c.taken) {
            EXPECT_TRUE(
                Contains(SectionOf(after, "Pollgroup:Ascii"), "\r\nStart=" + c.text + "\r\n"))
                << c.what << "\n"
                << after;
        } else {
            EXPECT_EQ(after, before) << c.what;
            EXPECT_TRUE(Contains(set.output, tooLong ? "Start takes at most 48 characters, not \"" +
                                                           c.text + "\""
                                                     : "Start \"" + c.text + "\" is neither"))
                << c.what << "\n"
                << set.output;
        }

        // The same text in a file written by hand.
        WriteFileText(settings, fileWith(c.text));
        const std::string refusal = "Start \"" + c.text + "\" is ";
        const ProcessResult check =
            RunProcess({ZURAREZI_CLI, "check", "--settings", settings}, {}, 60);
        // check runs without --connect, so only the file's own content decides its result.
        EXPECT_EQ(check.exitCode, c.taken ? 0 : 1) << c.what << "\n" << check.output;
        EXPECT_EQ(Contains(check.output, refusal), !c.taken) << c.what << "\n" << check.output;
        const ProcessResult exported = Cli({"export", "Ascii"}, settings);
        EXPECT_EQ(exported.exitCode, c.taken ? 0 : 1) << c.what << "\n" << exported.output;
        EXPECT_EQ(Contains(exported.output, refusal), !c.taken) << c.what << "\n"
                                                                << exported.output;
    }
}

// Site entries are SITE.SENSOR with both parts, each once in any letter case;
// any other is wrong use, named in one line, and the file keeps every byte.
TEST(CliGroup, SiteEntriesNameASiteAndASensorOnce) {
    struct SitesCase {
        std::string sites;
        int status;
        // Refused: the message; taken: the POLL lines.
        std::vector<std::string> lines;
    };
    // Worked examples. "X.Level.1" is site X with sensor Level.1. "a.Stage,A.Rain" share one POLL
    // line because site names ignore letter case, giving POLL2. "A.X,A.Y" gives one site with two
    // sensors.
    const std::vector<SitesCase> cases = {
        {".STAGE", 2, {"sites= entry \".STAGE\" is no SITE.SENSOR with a site and a sensor"}},
        {"SITE01", 2, {"sites= entry \"SITE01\" is no SITE.SENSOR with a site and a sensor"}},
        {"A.Stage,SITE01.",
         2,
         {"sites= entry \"SITE01.\" is no SITE.SENSOR with a site and a sensor"}},
        {"A.X,a.x", 2, {"sites= entry \"a.x\" repeats \"A.X\" (letter case is not told apart)"}},
        {"A.Stage,B.Flow,A.STAGE",
         2,
         {"sites= entry \"A.STAGE\" repeats \"A.Stage\" (letter case is not told apart)"}},
        {"A.X,A.Y", 0, {"TotalSites=1", "POLL1=A.X,A.Y"}},
        {"X.Level.1,a.Stage,A.Rain",
         0,
         {"TotalSites=2", "POLL1=X.Level.1", "POLL2=a.Stage,A.Rain"}},
    };
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    const std::string text = GroupsText(
        {{"T1", GroupKeys("ASCII", folder.File("t1.txt"), {"A.Stage"}, {{"TypeInterval", "0"}})}});
    for (const SitesCase& c : cases) {
        // Each case starts from the same one-group file.
        WriteFileText(settings, text);
        const ProcessResult result = Cli({"group", "set", "T1", "sites=" + c.sites}, settings);
        EXPECT_EQ(result.exitCode, c.status) << c.sites << "\n" << result.output;
        const std::string after = ReadFileText(settings);
        if (c.status != 0) {
            // A refusal prints exactly one line, prefixed with the program name.
            EXPECT_EQ(result.output, "zurarezi-cli: " + c.lines[0] + "\n") << c.sites;
            EXPECT_EQ(after, text) << c.sites;
            continue;
        }
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(SectionOf(after, "Pollgroup:T1"), "\r\n" + line + "\r\n"))
                << c.sites << ": " << line << "\n"
                << after;
        const ProcessResult shown = Cli({"group", "show", "T1"}, settings);
        // show prints the entries as given, in their order and letter case.
        EXPECT_TRUE(Contains(shown.output, "\nsites=" + c.sites + "\n")) << shown.output;
    }
}

} // namespace
