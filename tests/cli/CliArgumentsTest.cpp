/*
 * Checks how TCliProgram::Parse turns an argument vector into a TRequest: which command object it
 * picks, whether help was asked for, and the error text it records. It then reads each command's
 * own accessors by casting to the concrete command types with dynamic_cast. Each test runs a table
 * of cases through a fresh TCliProgram, so no parse state carries from one case to the next. Rows
 * with an error or with help stop after the command, help and error checks. The usage test appends
 * --help and compares the usage text picked for the named command, or the program's own text when
 * no command was recognised.
 */
#include "app/cli/CheckCommand.h"
#include "app/cli/CliProgram.h"
#include "app/cli/ExportCommand.h"
#include "app/cli/GroupCommand.h"
#include "app/cli/RunCommand.h"
#include "app/cli/SitesCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name of the command the arguments name; empty for none.
std::string CommandName(const TCliProgram::TRequest& request) {
    // Parse leaves command null when no command word was recognised, as for empty arguments, an
    // unknown command or a bare --help. The empty string lets the tables write "" for those rows.
    return request.command != nullptr ? request.command->Name() : std::string();
}

// What a command runs with; one without --detail, --log or group names runs
// at the status list's own level (medium), with no log and no group named.
TDetailLevel DetailOf(const TCliCommand& command) {
    // Only the export and run commands carry a detail level, so each is tried with dynamic_cast in
    // turn.
    if (const auto* exporting = dynamic_cast<const TExportCommand*>(&command))
        return exporting->Detail();
    if (const auto* running = dynamic_cast<const TRunCommand*>(&command))
        return running->Detail();
    return TDetailLevel::Medium;
}

// Only TRunCommand carries a log file; every other command yields an empty string, so table rows
// can leave log as "".
std::string LogOf(const TCliCommand& command) {
    const auto* running = dynamic_cast<const TRunCommand*>(&command);
    return running != nullptr ? running->LogFile() : std::string();
}

// Only TExportCommand carries group names; every other command yields an empty list.
std::vector<std::string> GroupsOf(const TCliCommand& command) {
    const auto* exporting = dynamic_cast<const TExportCommand*>(&command);
    return exporting != nullptr ? exporting->Groups() : std::vector<std::string>();
}

// The --help text the arguments ask for.
std::string UsageOf(std::vector<std::string> args) {
    // A fresh program on each call keeps a command parsed for an earlier usage check out of this
    // one.
    TCliProgram program;
    // --help goes after the command and action words, so the request still names them; for
    // example, {"group", "delete"} yields usage text that mentions --yes.
    args.emplace_back("--help");
    const TCliProgram::TRequest request = program.Parse(args);
    EXPECT_TRUE(request.help);
    // With no recognised command, as when args held only --help, the program's general usage is
    // returned instead.
    return request.command != nullptr ? request.command->Usage() : program.Usage();
}

// One row of the parse table. The settings, detail, log and groups fields are compared only when
// error is empty and help is false.
struct TArgumentCase {
    std::vector<std::string> args;
    std::string command;
    bool help;
    std::string settings;
    TDetailLevel detail;
    std::string log;
    std::vector<std::string> groups;
    std::string error;
};

// The rows cover both the "--opt value" and "--opt=value" forms. They show "--" ending option
// reading, so "--odd" becomes a group name. They show an option that belongs to another command
// being reported as unknown. They show that "--settings=" gives the same needs-a-value error as a
// bare "--settings". In the "run --bogus --help" row, help wins and no error is recorded.
const TArgumentCase ArgumentCases[] = {
    {{"export"}, "export", false, "", TDetailLevel::Medium, "", {}, ""},
    {{"export", "--settings", "a.NFG", "--detail", "high", "G1", "G 2"},
     "export",
     false,
     "a.NFG",
     TDetailLevel::High,
     "",
     {"G1", "G 2"},
     ""},
    {{"export", "--settings=b.NFG", "--detail=low", "--", "--odd"},
     "export",
     false,
     "b.NFG",
     TDetailLevel::Low,
     "",
     {"--odd"},
     ""},
    {{"run", "--log", "x.log", "--detail", "medium"},
     "run",
     false,
     "",
     TDetailLevel::Medium,
     "x.log",
     {},
     ""},
    {{"groups", "--settings", "c.NFG"}, "groups", false, "c.NFG", TDetailLevel::Medium, "", {}, ""},
    {{"--help"}, "", true, "", TDetailLevel::Medium, "", {}, ""},
    {{"run", "--bogus", "--help"}, "run", true, "", TDetailLevel::Medium, "", {}, ""},
    {{}, "", false, "", TDetailLevel::Medium, "", {}, "no command given"},
    {{"launch"}, "", false, "", TDetailLevel::Medium, "", {}, "unknown command \"launch\""},
    {{"export", "--bogus"},
     "export",
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown option \"--bogus\""},
    {{"export", "--log", "x.log"},
     "export",
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown option \"--log\""},
    {{"groups", "--detail", "high"},
     "groups",
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown option \"--detail\""},
    {{"run", "G1"}, "run", false, "", TDetailLevel::Medium, "", {}, "unexpected argument \"G1\""},
    {{"export", "--settings"},
     "export",
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "option \"--settings\" needs a value"},
    {{"export", "--settings="},
     "export",
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "option \"--settings\" needs a value"},
    {{"export", "--detail", "verbose"},
     "export",
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "--detail takes low, medium or high, not \"verbose\""},
};

TEST(ParseCliArguments, ReadsCommandsOptionsAndGroups) {
    for (const TArgumentCase& c : ArgumentCases) {
        TCliProgram program;
        const TCliProgram::TRequest parsed = program.Parse(c.args);
        // The arguments, joined with trailing blanks, label each failed expectation so the failing
        // row can be found in the test output.
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        EXPECT_EQ(CommandName(parsed), c.command) << line;
        EXPECT_EQ(parsed.help, c.help) << line;
        EXPECT_EQ(parsed.error, c.error) << line;
        if (!c.error.empty() || c.help)
            continue;
        // Every table row that gets this far has a recognised command, so the dereference has an
        // object behind it.
        const TCliCommand& command = *parsed.command;
        EXPECT_EQ(command.SettingsFile(), c.settings) << line;
        EXPECT_EQ(DetailOf(command), c.detail) << line;
        EXPECT_EQ(LogOf(command), c.log) << line;
        EXPECT_EQ(GroupsOf(command), c.groups) << line;
    }
}

// Expected results for the sites command. The table rows pass "view by basin" and "nv_ppdata1" but
// expect "View By Basin" and "NV_PPDATA1", so they check that Parse normalises both the view name
// and the table name.
struct TSitesCase {
    std::vector<std::string> args;
    std::string view;
    std::string filter;
    std::string table;
    bool flat;
    std::string error;
};

TEST(ParseCliArguments, ReadsTheSitesOptions) {
    // The first row gives the defaults: view "View By Stations", table NV_DATA1, not flat. The
    // last row checks that --flat is refused by the export command.
    const TSitesCase cases[] = {
        {{"sites"}, "View By Stations", "", "NV_DATA1", false, ""},
        {{"sites", "--view", "view by basin", "--flat"}, "View By Basin", "", "NV_DATA1", true, ""},
        {{"sites", "--view=View By Random Channel", "--filter", "north.flt", "--table",
          "nv_ppdata1"},
         "View By Random Channel",
         "north.flt",
         "NV_PPDATA1",
         false,
         ""},
        {{"sites", "--view", "View By Street"}, "", "", "", false, "no view \"View By Street\""},
        {{"sites", "--table", "NV_SITES"},
         "",
         "",
         "",
         false,
         "--table takes NV_DATA1 or NV_PPDATA1, not \"NV_SITES\""},
        {{"sites", "--flat=yes"}, "", "", "", false, "option \"--flat\" takes no value"},
        {{"sites", "--detail", "high"}, "", "", "", false, "unknown option \"--detail\""},
        {{"sites", "A.Stage"}, "", "", "", false, "unexpected argument \"A.Stage\""},
        {{"export", "--flat"}, "", "", "", false, "unknown option \"--flat\""},
    };
    for (const TSitesCase& c : cases) {
        TCliProgram program;
        const TCliProgram::TRequest parsed = program.Parse(c.args);
        // Only the last argument labels failures. Every row has at least one argument, so back()
        // always has an element.
        const std::string line = c.args.back();
        EXPECT_EQ(parsed.error, c.error) << line;
        if (!c.error.empty())
            continue;
        // ASSERT rather than EXPECT, because the reference dynamic_cast below throws std::bad_cast
        // if the command is of another type.
        ASSERT_EQ(CommandName(parsed), "sites") << line;
        const auto& sites = dynamic_cast<const TSitesCommand&>(*parsed.command);
        EXPECT_EQ(sites.View(), c.view) << line;
        EXPECT_EQ(sites.FilterFile(), c.filter) << line;
        EXPECT_EQ(sites.Table(), c.table) << line;
        EXPECT_EQ(sites.Flat(), c.flat) << line;
    }
}

// Expected group action, its operands in order, and the --yes and --create-folder flags. In the
// set row, options appear both before and after the operands and still leave operands as {"G",
// "OutputFile=/x/y.txt"}.
struct TGroupArgumentsCase {
    std::vector<std::string> args;
    std::string action;
    std::vector<std::string> operands;
    bool yes;
    bool createFolder;
    std::string error;
};

TEST(ParseCliArguments, ReadsTheGroupActions) {
    // The rows pin down which actions take which flag. Delete takes --yes, while show and new
    // refuse it. Set, copy and new take --create-folder, while list and delete refuse it. Arity
    // errors such as "group show takes" are given only as a prefix.
    const TGroupArgumentsCase cases[] = {
        {{"group", "list"}, "list", {}, false, false, ""},
        {{"group", "show", "Levels"}, "show", {"Levels"}, false, false, ""},
        {{"group", "new"}, "new", {}, false, false, ""},
        {{"group", "new", "Stages", "Enable=YES", "sites=A.Stage,A.Rain"},
         "new",
         {"Stages", "Enable=YES", "sites=A.Stage,A.Rain"},
         false,
         false,
         ""},
        {{"group", "set", "--create-folder", "G", "OutputFile=/x/y.txt", "--settings", "a.NFG"},
         "set",
         {"G", "OutputFile=/x/y.txt"},
         false,
         true,
         ""},
        {{"group", "delete", "--yes", "G"}, "delete", {"G"}, true, false, ""},
        {{"group"},
         "",
         {},
         false,
         false,
         "group needs an action: list, show, new, copy, set or delete"},
        {{"group", "rename", "G"}, "", {}, false, false, "unknown group action \"rename\""},
        {{"group", "show"}, "", {}, false, false, "group show takes"},
        {{"group", "delete", "A", "B"}, "", {}, false, false, "group delete takes"},
        {{"group", "set", "G", "--flat"}, "", {}, false, false, "unknown option \"--flat\""},
        {{"export", "--yes"}, "", {}, false, false, "unknown option \"--yes\""},
        // Only the actions whose editor asks the question take the option that answers it.
        {{"group", "copy", "--create-folder", "G"}, "copy", {"G"}, false, true, ""},
        {{"group", "new", "--create-folder"}, "new", {}, false, true, ""},
        {{"group", "show", "--yes", "G"}, "", {}, false, false, "unknown option \"--yes\""},
        {{"group", "new", "--yes"}, "", {}, false, false, "unknown option \"--yes\""},
        {{"group", "list", "--create-folder"},
         "",
         {},
         false,
         false,
         "unknown option \"--create-folder\""},
        {{"group", "delete", "--create-folder", "G"},
         "",
         {},
         false,
         false,
         "unknown option \"--create-folder\""},
    };
    for (const TGroupArgumentsCase& c : cases) {
        TCliProgram program;
        const TCliProgram::TRequest parsed = program.Parse(c.args);
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        // Errors are compared by prefix, so "group show takes" matches however that message goes
        // on. The empty check is needed because every string starts with "". Without it, a row
        // expecting no error would pass even when Parse reported one.
        EXPECT_TRUE(parsed.error.starts_with(c.error) && parsed.error.empty() == c.error.empty())
            << line << ": " << parsed.error;
        // Error rows skip the command checks, since no group command fields are expected for them.
        if (!c.error.empty())
            continue;
        ASSERT_EQ(CommandName(parsed), "group") << line;
        const auto& group = dynamic_cast<const TGroupCommand&>(*parsed.command);
        EXPECT_EQ(group.Action(), c.action) << line;
        EXPECT_EQ(group.Operands(), c.operands) << line;
        EXPECT_EQ(group.Yes(), c.yes) << line;
        EXPECT_EQ(group.CreateFolder(), c.createFolder) << line;
    }
}

// Expected check flags: whether --connect was given, and the --password-file value.
struct TCheckArgumentsCase {
    std::vector<std::string> args;
    bool connect;
    std::string passwordFile;
    std::string error;
};

TEST(ParseCliArguments, ReadsTheCheckOptions) {
    const TCheckArgumentsCase cases[] = {
        {{"check"}, false, "", ""},
        {{"check", "--settings", "a.NFG", "--connect"}, true, "", ""},
        {{"check", "--connect", "--password-file", "p.txt"}, true, "p.txt", ""},
        {{"check", "--connect=yes"}, false, "", "option \"--connect\" takes no value"},
        {{"check", "--json"}, false, "", "unknown option \"--json\""},
        {{"check", "Levels"}, false, "", "unexpected argument \"Levels\""},
        {{"groups", "--connect"}, false, "", "unknown option \"--connect\""},
    };
    for (const TCheckArgumentsCase& c : cases) {
        TCliProgram program;
        const TCliProgram::TRequest parsed = program.Parse(c.args);
        // The last argument labels failures; every row has at least one.
        const std::string line = c.args.back();
        EXPECT_EQ(parsed.error, c.error) << line;
        if (!c.error.empty())
            continue;
        // Asserted before the cast below, which would throw for any other command type.
        ASSERT_EQ(CommandName(parsed), "check") << line;
        const auto& check = dynamic_cast<const TCheckCommand&>(*parsed.command);
        EXPECT_EQ(check.Connect(), c.connect) << line;
        EXPECT_EQ(check.PasswordFile(), c.passwordFile) << line;
    }
}

// Each expectation checks one command's usage text. Some match the exact first line by prefix;
// others search for an option or command name that must or must not appear. Groups must not
// mention --detail, since Parse refuses that option for groups.
TEST(CliUsage, DescribesEachCommand) {
    EXPECT_TRUE(UsageOf({}).starts_with("Usage: zurarezi-cli COMMAND [OPTIONS]\n"));
    EXPECT_TRUE(UsageOf({"export"})
                    .starts_with("Usage: zurarezi-cli export [--settings FILE] [--detail LEVEL] "
                                 "[GROUP ...]\n"));
    EXPECT_NE(UsageOf({"run"}).find("--log FILE"), std::string::npos);
    EXPECT_EQ(UsageOf({"groups"}).find("--detail"), std::string::npos);
    EXPECT_NE(UsageOf({"sites"}).find("\"View By Random Channel\""), std::string::npos);
    // The two leading blanks tie the match to an indented command entry rather than to any other
    // mention of the word.
    EXPECT_NE(UsageOf({}).find("  sites "), std::string::npos);
    EXPECT_NE(UsageOf({}).find("  group "), std::string::npos);
    EXPECT_NE(UsageOf({"group", "delete"}).find("--yes"), std::string::npos);
    EXPECT_NE(UsageOf({"group", "set"}).find("--create-folder"), std::string::npos);
    EXPECT_NE(UsageOf({}).find("  check "), std::string::npos);
    EXPECT_TRUE(UsageOf({"check"}).starts_with(
        "Usage: zurarezi-cli check [--settings FILE] [--connect]\n"));
}

} // namespace
