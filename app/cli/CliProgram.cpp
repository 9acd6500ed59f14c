/*
 * Top-level driver: it owns one object of each command, picks one by the first argument and runs
 * it. Run turns argv into a list and Parse turns that into a TRequest. Run answers in this order:
 * an argument error, then help, then the version, then the settings file check, then the command's
 * own Run. Help and the version never touch the settings file. Wrong arguments and an unreadable
 * settings file give exit status 2 through WrongUse.
 */
#include "app/cli/CliProgram.h"

#include "app/cli/CheckCommand.h"
#include "app/cli/DatabaseCommand.h"
#include "app/cli/ExportCommand.h"
#include "app/cli/GroupCommand.h"
#include "app/cli/GroupsCommand.h"
#include "app/cli/RunCommand.h"
#include "app/cli/SitesCommand.h"
#include "app/core/AppCore.h"
#include "app/core/HomeFolder.h"
#include "app/core/Version.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Whether the settings file can be read, and if not why.
TResult CheckSettingsFile(const std::string& path) {
    // The error_code form of is_directory returns false for a missing path instead of throwing.
    // The open below then reports it.
    std::error_code error;
    // A folder is caught first so that it gets its own reason instead of whatever errno the open
    // leaves.
    if (std::filesystem::is_directory(path, error))
        return TResult::Failed("cannot read the settings file \"" + path + "\": it is a folder");
    // The file is only opened, never read: that it opens at all is the test.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return TResult::Failed("cannot read the settings file \"" + path +
                               "\": " + std::strerror(errno));
    return {};
}

// The default settings file lies in the home folder: the reason says how
// that was found, and how to name another file.
std::string DefaultSettingsNotRead(const std::string& reason) {
    std::string text = reason;
    // The home folder's problem, when there is one, explains why the default path may be wrong.
    if (const std::string problem = HomeFolderProblem(); !problem.empty())
        text += "; " + problem;
    return text + "; name the settings file with --settings FILE";
}

// Help asked for anywhere among the options wins over everything else.
bool AsksHelp(const std::vector<std::string>& args) {
    // This scans the command name and action too. It stops at "--", after which "--help" is an
    // operand. Because Parse checks this before options are read, "group show --bogus --help"
    // prints help instead of complaining.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

} // namespace

// The order here is the order of the command list in Usage. The database and check commands get
// the standard streams passed in.
TCliProgram::TCliProgram() {
    commands_.push_back(std::make_unique<TExportCommand>());
    commands_.push_back(std::make_unique<TRunCommand>());
    commands_.push_back(std::make_unique<TGroupsCommand>());
    commands_.push_back(std::make_unique<TSitesCommand>());
    commands_.push_back(std::make_unique<TGroupCommand>());
    commands_.push_back(std::make_unique<TDatabaseCommand>(std::cin, std::cout, std::cerr));
    commands_.push_back(std::make_unique<TCheckCommand>(std::cout, TConsole::Err()));
}

TCliProgram::TRequest TCliProgram::Parse(const std::vector<std::string>& args) {
    TRequest request;
    if (args.empty()) {
        request.error = "no command given";
        return request;
    }
    // Only as the first argument does --help or -h ask for the program's help; after a command
    // name it asks for that command's help.
    if (args[0] == "--help" || args[0] == "-h") {
        request.help = true;
        return request;
    }
    if (args[0] == "--version") {
        request.version = true;
        return request;
    }
    for (const std::unique_ptr<TCliCommand>& command : commands_) {
        if (args[0] == command->Name())
            request.command = command.get();
    }
    if (request.command == nullptr) {
        request.error = "unknown command \"" + args[0] + "\"";
        return request;
    }
    // rest drops the command name, and TakeAction then drops the action word from it.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    TResult read = request.command->TakeAction(rest);
    // Help is honoured only after a valid action word, so "group bogus --help" reports the unknown
    // action. With a valid action, Usage can describe it.
    if (read.Ok() && AsksHelp(args)) {
        request.help = true;
        return request;
    }
    if (read.Ok())
        read = request.command->Parse(rest);
    if (!read.Ok())
        request.error = read.Reason();
    return request;
}

std::string TCliProgram::Usage() const {
    std::string text =
        "Usage: zurarezi-cli COMMAND [OPTIONS]\n"
        "       zurarezi-cli --version\n"
        "\n"
        "ZURarezi without a window: exports the poll groups of a settings file at once\n"
        "or on their schedule, and makes and changes them.\n"
        "\n"
        "Commands:\n";
    for (const std::unique_ptr<TCliCommand>& command : commands_) {
        const std::string& name = command->Name();
        // Names are padded to 8 characters, so "export" (6) gets two blanks plus the separator and
        // every summary starts at column 11. Names of 8 or more characters get the separator only.
        text += "  " + name + std::string(name.size() < 8 ? 8 - name.size() : 0, ' ') + " " +
                command->Summary() + "\n";
    }
    return text + "\n\"zurarezi-cli COMMAND --help\" describes a command.\n";
}

int TCliProgram::Run(int argc, char** argv) {
    // min(argc, 1) skips the program name and still works when argc is 0. The empty list then
    // gives "no command given".
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const TRequest request = Parse(args);
    if (!request.error.empty())
        return TCliCommand::WrongUse(request.error + " (see zurarezi-cli --help)");
    if (request.help) {
        std::cout << (request.command != nullptr ? request.command->Usage() : Usage());
        return 0;
    }
    if (request.version) {
        std::cout << VersionText("zurarezi-cli") << '\n';
        return 0;
    }
    TCliCommand& command = *request.command;
    // An empty SettingsFile means --settings was not given.
    const std::string settingsFile =
        command.SettingsFile().empty() ? TAppCore::DefaultSettingsFile() : command.SettingsFile();
    if (const TResult readable = CheckSettingsFile(settingsFile); !readable.Ok())
        return TCliCommand::WrongUse(command.SettingsFile().empty()
                                         ? DefaultSettingsNotRead(readable.Reason())
                                         : readable.Reason());
    // argc and argv go on for the Qt application of the commands that create one.
    return command.Run(settingsFile, argc, argv);
}
