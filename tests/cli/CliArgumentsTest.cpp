#include "app/cli/CliArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TArgumentCase {
    std::vector<std::string> args;
    TCliCommand command;
    bool help;
    std::string settings;
    TDetailLevel detail;
    std::string log;
    std::vector<std::string> groups;
    std::string error;
};

const TArgumentCase ArgumentCases[] = {
    {{"export"}, TCliCommand::Export, false, "", TDetailLevel::Medium, "", {}, ""},
    {{"export", "--settings", "a.NFG", "--detail", "high", "G1", "G 2"},
     TCliCommand::Export,
     false,
     "a.NFG",
     TDetailLevel::High,
     "",
     {"G1", "G 2"},
     ""},
    {{"export", "--settings=b.NFG", "--detail=low", "--", "--odd"},
     TCliCommand::Export,
     false,
     "b.NFG",
     TDetailLevel::Low,
     "",
     {"--odd"},
     ""},
    {{"run", "--log", "x.log", "--detail", "medium"},
     TCliCommand::Run,
     false,
     "",
     TDetailLevel::Medium,
     "x.log",
     {},
     ""},
    {{"groups", "--settings", "c.NFG"},
     TCliCommand::Groups,
     false,
     "c.NFG",
     TDetailLevel::Medium,
     "",
     {},
     ""},
    {{"--help"}, TCliCommand::None, true, "", TDetailLevel::Medium, "", {}, ""},
    {{"run", "--bogus", "--help"}, TCliCommand::Run, true, "", TDetailLevel::Medium, "", {}, ""},
    {{}, TCliCommand::None, false, "", TDetailLevel::Medium, "", {}, "no command given"},
    {{"launch"},
     TCliCommand::None,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown command \"launch\""},
    {{"export", "--bogus"},
     TCliCommand::Export,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown option \"--bogus\""},
    {{"export", "--log", "x.log"},
     TCliCommand::Export,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown option \"--log\""},
    {{"groups", "--detail", "high"},
     TCliCommand::Groups,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unknown option \"--detail\""},
    {{"run", "G1"},
     TCliCommand::Run,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "unexpected argument \"G1\""},
    {{"export", "--settings"},
     TCliCommand::Export,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "option \"--settings\" needs a value"},
    {{"export", "--settings="},
     TCliCommand::Export,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "option \"--settings\" needs a value"},
    {{"export", "--detail", "verbose"},
     TCliCommand::Export,
     false,
     "",
     TDetailLevel::Medium,
     "",
     {},
     "--detail takes low, medium or high, not \"verbose\""},
};

TEST(ParseCliArguments, ReadsCommandsOptionsAndGroups) {
    for (const TArgumentCase& c : ArgumentCases) {
        const TCliArguments parsed = ParseCliArguments(c.args);
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        EXPECT_EQ(parsed.command, c.command) << line;
        EXPECT_EQ(parsed.help, c.help) << line;
        EXPECT_EQ(parsed.error, c.error) << line;
        if (!c.error.empty() || c.help)
            continue;
        EXPECT_EQ(parsed.settingsFile, c.settings) << line;
        EXPECT_EQ(parsed.detail, c.detail) << line;
        EXPECT_EQ(parsed.logFile, c.log) << line;
        EXPECT_EQ(parsed.groups, c.groups) << line;
    }
}

struct TSitesCase {
    std::vector<std::string> args;
    std::string view;
    std::string filter;
    std::string table;
    bool flat;
    std::string error;
};

TEST(ParseCliArguments, ReadsTheSitesOptions) {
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
        const TCliArguments parsed = ParseCliArguments(c.args);
        const std::string line = c.args.back();
        EXPECT_EQ(parsed.error, c.error) << line;
        if (!c.error.empty())
            continue;
        EXPECT_EQ(parsed.command, TCliCommand::Sites) << line;
        EXPECT_EQ(parsed.view, c.view) << line;
        EXPECT_EQ(parsed.filterFile, c.filter) << line;
        EXPECT_EQ(parsed.table, c.table) << line;
        EXPECT_EQ(parsed.flat, c.flat) << line;
    }
}

struct TGroupArgumentsCase {
    std::vector<std::string> args;
    std::string action;
    std::vector<std::string> operands;
    bool yes;
    bool createFolder;
    std::string error;
};

TEST(ParseCliArguments, ReadsTheGroupActions) {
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
    };
    for (const TGroupArgumentsCase& c : cases) {
        const TCliArguments parsed = ParseCliArguments(c.args);
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        EXPECT_TRUE(parsed.error.starts_with(c.error) && parsed.error.empty() == c.error.empty())
            << line << ": " << parsed.error;
        if (!c.error.empty())
            continue;
        EXPECT_EQ(parsed.command, TCliCommand::Group) << line;
        EXPECT_EQ(parsed.groupAction, c.action) << line;
        EXPECT_EQ(parsed.operands, c.operands) << line;
        EXPECT_EQ(parsed.yes, c.yes) << line;
        EXPECT_EQ(parsed.createFolder, c.createFolder) << line;
    }
}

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
        const TCliArguments parsed = ParseCliArguments(c.args);
        const std::string line = c.args.back();
        EXPECT_EQ(parsed.error, c.error) << line;
        if (!c.error.empty())
            continue;
        EXPECT_EQ(parsed.command, TCliCommand::Check) << line;
        EXPECT_EQ(parsed.connect, c.connect) << line;
        EXPECT_EQ(parsed.passwordFile, c.passwordFile) << line;
    }
}

TEST(CliUsage, DescribesEachCommand) {
    EXPECT_TRUE(CliUsage(TCliCommand::None).starts_with("Usage: zurarezi-cli COMMAND [OPTIONS]\n"));
    EXPECT_TRUE(CliUsage(TCliCommand::Export)
                    .starts_with("Usage: zurarezi-cli export [--settings FILE] [--detail LEVEL] "
                                 "[GROUP ...]\n"));
    EXPECT_NE(CliUsage(TCliCommand::Run).find("--log FILE"), std::string::npos);
    EXPECT_EQ(CliUsage(TCliCommand::Groups).find("--detail"), std::string::npos);
    EXPECT_NE(CliUsage(TCliCommand::Sites).find("\"View By Random Channel\""), std::string::npos);
    EXPECT_NE(CliUsage(TCliCommand::None).find("  sites "), std::string::npos);
    EXPECT_NE(CliUsage(TCliCommand::None).find("  group "), std::string::npos);
    EXPECT_NE(CliUsage(TCliCommand::Group, "delete").find("--yes"), std::string::npos);
    EXPECT_NE(CliUsage(TCliCommand::Group, "set").find("--create-folder"), std::string::npos);
    EXPECT_NE(CliUsage(TCliCommand::None).find("  check "), std::string::npos);
    EXPECT_TRUE(CliUsage(TCliCommand::Check)
                    .starts_with("Usage: zurarezi-cli check [--settings FILE] [--connect]\n"));
}

} // namespace
