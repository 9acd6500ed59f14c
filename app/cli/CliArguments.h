#pragma once

#include "app/cli/DatabaseCommand.h"
#include "engine/StatusSink.h"

#include <string>
#include <vector>

enum class TCliCommand { None, Export, Run, Groups, Sites, Group, Database, Check };

// The command line of zurarezi-cli. A non-empty error means the arguments
// are wrong; it is the one-line reason.
struct TCliArguments {
    TCliCommand command = TCliCommand::None;
    bool help = false;
    bool version = false;
    // Empty: the default settings file under the home folder.
    std::string settingsFile;
    TDetailLevel detail = TDetailLevel::Medium;
    std::string logFile;
    // The password files of the primary and the secondary database, for the
    // commands that connect; empty for none.
    std::string passwordFile;
    std::string secondPasswordFile;
    // The run command's metrics file; empty for none.
    std::string metricsFile;
    // The groups command prints JSON.
    bool json = false;
    // The check command also connects to the databases.
    bool connect = false;
    std::vector<std::string> groups;
    // The sites command: the view's caption, the filter file, the data table
    // and whether one line per site-sensor is printed instead of the tree.
    std::string view = "View By Stations";
    std::string filterFile;
    std::string table = "NV_DATA1";
    bool flat = false;
    // The group command: its action (list, show, new, copy, set, delete),
    // the names and KEY=VALUE settings after it, and the answers to the
    // editor's questions (delete, create the output folder).
    std::string groupAction;
    std::vector<std::string> operands;
    bool yes = false;
    bool createFolder = false;
    // The database command: show or set, and what set changes.
    std::string databaseAction;
    TDatabaseChange database;
    std::string error;
};

// args holds the arguments after the program name.
TCliArguments ParseCliArguments(const std::vector<std::string>& args);

// The --help text of a command, or of the program for TCliCommand::None;
// for the group and database commands, of its action (of the command when empty).
std::string CliUsage(TCliCommand command, const std::string& groupAction = {});
