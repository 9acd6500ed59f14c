#include "app/cli/CliArguments.h"

#include "editor/SiteView.h"
#include "support/TextOps.h"

#include <optional>

namespace {

struct TCommandName {
    const char* name;
    TCliCommand command;
};

constexpr TCommandName Commands[] = {
    {"export", TCliCommand::Export},
    {"run", TCliCommand::Run},
    {"groups", TCliCommand::Groups},
    {"sites", TCliCommand::Sites},
};

std::optional<TDetailLevel> DetailFrom(const std::string& text) {
    if (text == "low")
        return TDetailLevel::Low;
    if (text == "medium")
        return TDetailLevel::Medium;
    if (text == "high")
        return TDetailLevel::High;
    return std::nullopt;
}

bool Takes(TCliCommand command, const std::string& option) {
    if (option == "--settings")
        return true;
    if (option == "--detail")
        return command != TCliCommand::Groups && command != TCliCommand::Sites;
    if (option == "--log")
        return command == TCliCommand::Run;
    if (option == "--view" || option == "--filter" || option == "--table" || option == "--flat")
        return command == TCliCommand::Sites;
    return false;
}

// The caption of the view named in any letter case.
std::optional<std::string> ViewCaption(const std::string& name) {
    for (const char* caption : SiteViewCaptions) {
        if (AsciiUpper(name) == AsciiUpper(caption))
            return std::string(caption);
    }
    return std::nullopt;
}

// Stores the value of a sites option; false with parsed.error set when it is wrong.
bool TakeSitesOption(const std::string& option, const std::string& value, TCliArguments& parsed) {
    if (option == "--filter") {
        parsed.filterFile = value;
    } else if (option == "--table") {
        parsed.table = AsciiUpper(value);
        if (parsed.table != "NV_DATA1" && parsed.table != "NV_PPDATA1") {
            parsed.error = "--table takes NV_DATA1 or NV_PPDATA1, not \"" + value + "\"";
            return false;
        }
    } else if (const std::optional<std::string> caption = ViewCaption(value)) {
        parsed.view = *caption;
    } else {
        parsed.error = "no view \"" + value + "\"";
        return false;
    }
    return true;
}

// Reads the options and arguments after the command into parsed, stopping
// with parsed.error set at the first wrong one.
void ParseRest(const std::vector<std::string>& args, TCliArguments& parsed) {
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (parsed.command != TCliCommand::Export) {
                parsed.error = "unexpected argument \"" + arg + "\"";
                return;
            }
            parsed.groups.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (!Takes(parsed.command, option)) {
            parsed.error = "unknown option \"" + option + "\"";
            return;
        }
        if (option == "--flat") {
            if (equals != std::string::npos) {
                parsed.error = "option \"--flat\" takes no value";
                return;
            }
            parsed.flat = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        if (value.empty()) {
            parsed.error = "option \"" + option + "\" needs a value";
            return;
        }
        if (option == "--settings") {
            parsed.settingsFile = value;
        } else if (parsed.command == TCliCommand::Sites) {
            if (!TakeSitesOption(option, value, parsed))
                return;
        } else if (option == "--log") {
            parsed.logFile = value;
        } else if (const std::optional<TDetailLevel> level = DetailFrom(value)) {
            parsed.detail = *level;
        } else {
            parsed.error = "--detail takes low, medium or high, not \"" + value + "\"";
            return;
        }
    }
}

} // namespace

TCliArguments ParseCliArguments(const std::vector<std::string>& args) {
    TCliArguments parsed;
    if (args.empty()) {
        parsed.error = "no command given";
        return parsed;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        parsed.help = true;
        return parsed;
    }
    for (const TCommandName& command : Commands) {
        if (args[0] == command.name)
            parsed.command = command.command;
    }
    if (parsed.command == TCliCommand::None) {
        parsed.error = "unknown command \"" + args[0] + "\"";
        return parsed;
    }
    // Help asked for anywhere among the options wins over everything else.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
    }
    ParseRest(args, parsed);
    return parsed;
}

std::string CliUsage(TCliCommand command) {
    static const char* const settingsOption =
        "  --settings FILE   the settings file; by default Tools/ZURarezi.NFG in the\n"
        "                    suite's home folder\n";
    static const char* const detailOption =
        "  --detail LEVEL    low, medium (the default) or high: which status messages\n"
        "                    are shown\n";
    static const char* const helpOption = "  --help            this text\n";
    switch (command) {
    case TCliCommand::Export:
        return std::string(
                   "Usage: zurarezi-cli export [--settings FILE] [--detail LEVEL] [GROUP ...]\n"
                   "\n"
                   "Connects to the databases of the settings file, exports the named poll\n"
                   "groups (every enabled group when none is named) in their order in the\n"
                   "file, writes their moved start times back into the file and disconnects.\n"
                   "Every status message goes to standard output.\n"
                   "\n"
                   "Options:\n") +
               settingsOption + detailOption + helpOption +
               "\n"
               "Exit status: 0 when no error message was shown, 1 when one was, 2 for wrong\n"
               "arguments or a settings file that cannot be read.\n";
    case TCliCommand::Run:
        return std::string(
                   "Usage: zurarezi-cli run [--settings FILE] [--detail LEVEL] [--log FILE]\n"
                   "\n"
                   "Exports the enabled poll groups of the settings file on their schedule\n"
                   "until SIGINT or SIGTERM, then writes the start times into the file and\n"
                   "closes the databases. Every status message goes to standard output.\n"
                   "\n"
                   "Options:\n") +
               settingsOption + detailOption +
               "  --log FILE        also write every status message to FILE, continuing it\n"
               "                    when it exists\n" +
               helpOption +
               "\n"
               "Exit status: 0 after a signal, 2 for wrong arguments or a settings file that\n"
               "cannot be read.\n";
    case TCliCommand::Groups:
        return std::string(
                   "Usage: zurarezi-cli groups [--settings FILE]\n"
                   "\n"
                   "Lists the poll groups of the settings file, one line each: name, format,\n"
                   "enabled, schedule, next export time, start, stop and output file. A group\n"
                   "that is never exported is marked with the reason.\n"
                   "\n"
                   "Options:\n") +
               settingsOption + helpOption;
    case TCliCommand::Sites:
        return std::string(
                   "Usage: zurarezi-cli sites [--settings FILE] [--view VIEW] [--filter FILE]\n"
                   "                         [--table TABLE] [--flat]\n"
                   "\n"
                   "Lists the sites and sensors of the primary database of the settings file\n"
                   "that a poll group can export, arranged as the Export Parameters window's\n"
                   "tree shows them, or with --flat one SITE.SENSOR line each, ready for the\n"
                   "sites of a group.\n"
                   "\n"
                   "Options:\n") +
               settingsOption +
               "  --view VIEW       the arrangement: \"View By Stations\" (the default),\n"
               "                    \"View By Sensors\", \"View By Basin\", \"View By District\",\n"
               "                    \"View By City\", \"View By County\", \"View By State\",\n"
               "                    \"View By Country\", \"View By Primary Channel\" or\n"
               "                    \"View By Random Channel\"\n"
               "  --filter FILE     a filter file: its lines limit the sites and sensors\n"
               "  --table TABLE     NV_DATA1 (sensor data, the default) or NV_PPDATA1\n"
               "                    (post-processed data)\n"
               "  --flat            one SITE.SENSOR line per site-sensor instead of the tree\n" +
               helpOption +
               "\n"
               "Exit status: 0 when listed, 1 when the database or the filter file failed,\n"
               "2 for wrong arguments or a settings file that cannot be read.\n";
    case TCliCommand::None:
        break;
    }
    return "Usage: zurarezi-cli COMMAND [OPTIONS]\n"
           "\n"
           "ZURarezi without a window: exports the poll groups of a settings file at once\n"
           "or on their schedule.\n"
           "\n"
           "Commands:\n"
           "  export   export poll groups now and write their start times back\n"
           "  run      export poll groups on their schedule until SIGINT or SIGTERM\n"
           "  groups   list the poll groups and when they are exported next\n"
           "  sites    list the sites and sensors a poll group can export\n"
           "\n"
           "\"zurarezi-cli COMMAND --help\" describes a command.\n";
}
