/*
 * Turns the command-line words after the program name into a TCliArguments, and builds each
 * command's usage text. ParseCliArguments handles a leading help or version request, picks the
 * command from the first word and, for group and database, the action from the second. A help
 * option anywhere before "--" then wins over every later check. ParseRest reads options and
 * operands; it asks Takes whether the command accepts each option and passes valued sites and
 * database options to their own helpers. The first error is stored in parsed.error and stops
 * parsing. CliUsage, GroupUsage and DatabaseUsage build the usage texts.
 */
#include "app/cli/CliArguments.h"

#include "editor/SiteView.h"
#include "support/TextOps.h"

#include <optional>

namespace {

// Pairs a command word with its enum value; the words compare exactly, so letter case matters.
struct TCommandName {
    const char* name;
    TCliCommand command;
};

// Scanned in full by ParseCliArguments; each name appears once, so at most one entry matches.
constexpr TCommandName Commands[] = {
    {"export", TCliCommand::Export}, {"run", TCliCommand::Run},
    {"groups", TCliCommand::Groups}, {"sites", TCliCommand::Sites},
    {"group", TCliCommand::Group},   {"database", TCliCommand::Database},
    {"check", TCliCommand::Check},
};

// Each action of the group command with the fewest and most operands it takes.
struct TGroupAction {
    const char* name;
    // fewest and most bound the operand count inclusively, and most may be Any.
    size_t fewest;
    size_t most;
    // The wording of the error shown when the count is out of range.
    const char* operands;
};

// The largest size_t, so count <= Any holds for every count and the action has no upper bound.
constexpr size_t Any = static_cast<size_t>(-1);

// Example: copy takes 1 or 2 operands, so "group copy A B C" fails with "group copy takes a group
// name and a name for the copy".
constexpr TGroupAction GroupActions[] = {
    {"list", 0, 0, "no names"},
    {"show", 1, 1, "one group name"},
    {"new", 0, Any, "a name and KEY=VALUE settings"},
    {"copy", 1, 2, "a group name and a name for the copy"},
    {"set", 2, Any, "a group name and at least one KEY=VALUE"},
    {"delete", 1, 1, "one group name"},
};

// Exact, case-sensitive match on the action name; an unknown name gives nullptr, which
// ParseCliArguments turns into an error.
const TGroupAction* FindGroupAction(const std::string& name) {
    for (const TGroupAction& action : GroupActions) {
        if (name == action.name)
            return &action;
    }
    return nullptr;
}

// Empty when the operands fit the action, else the reason.
std::string CheckOperands(const TCliArguments& parsed) {
    // Dereferenced without a check. This runs only for the group command after ParseCliArguments
    // has refused both an empty and an unknown action, so the lookup finds an entry.
    const TGroupAction& action = *FindGroupAction(parsed.groupAction);
    const size_t count = parsed.operands.size();
    if (count >= action.fewest && count <= action.most)
        return {};
    return "group " + parsed.groupAction + " takes " + action.operands;
}

// Empty when the database action's options fit it, else the reason.
std::string CheckDatabaseChange(const TCliArguments& parsed) {
    const TDatabaseChange& change = parsed.database;
    // A change is any setting that set writes; --second alone only chooses which database and is
    // not a change.
    const bool changes =
        change.dataSource || change.userName || change.passwordStdin || change.useSecond;
    // show refuses both changes and --second.
    if (parsed.databaseAction == "show" && (changes || change.second))
        return "database show takes no settings";
    // Example: "database set --second" with nothing else is refused here.
    if (parsed.databaseAction == "set" && !changes)
        return "database set needs --data-source, --user, --password-stdin or --use-second";
    return {};
}

// Accepts only these exact lower-case words; "High" gives nullopt, which ParseRest reports as a
// --detail error.
std::optional<TDetailLevel> DetailFrom(const std::string& text) {
    if (text == "low")
        return TDetailLevel::Low;
    if (text == "medium")
        return TDetailLevel::Medium;
    if (text == "high")
        return TDetailLevel::High;
    return std::nullopt;
}

// Decides from the option name alone, without any "=value". --settings is accepted by every
// command. Any name not listed, --help included, returns false, which ParseRest reports as an
// unknown option. Before "--", ParseCliArguments has already returned on --help.
bool Takes(TCliCommand command, const std::string& option) {
    if (option == "--settings")
        return true;
    if (option == "--yes" || option == "--create-folder")
        return command == TCliCommand::Group;
    if (option == "--detail")
        return command == TCliCommand::Export || command == TCliCommand::Run;
    if (option == "--log" || option == "--metrics")
        return command == TCliCommand::Run;
    if (option == "--json")
        return command == TCliCommand::Groups;
    if (option == "--connect")
        return command == TCliCommand::Check;
    if (option == "--password-file" || option == "--second-password-file")
        return command == TCliCommand::Export || command == TCliCommand::Run ||
               command == TCliCommand::Sites || command == TCliCommand::Check;
    if (option == "--second" || option == "--data-source" || option == "--user" ||
        option == "--password-stdin" || option == "--use-second")
        return command == TCliCommand::Database;
    if (option == "--view" || option == "--filter" || option == "--table" || option == "--flat")
        return command == TCliCommand::Sites;
    return false;
}

// The caption of the view named in any letter case.
std::optional<std::string> ViewCaption(const std::string& name) {
    // Both sides are upper-cased to compare, and the caption's own spelling is returned, so the
    // stored view does not depend on how it was typed.
    for (const char* caption : SiteViewCaptions) {
        if (AsciiUpper(name) == AsciiUpper(caption))
            return std::string(caption);
    }
    return std::nullopt;
}

// Stores the value of a sites option; false with parsed.error set when it is wrong.
bool TakeSitesOption(const std::string& option, const std::string& value, TCliArguments& parsed) {
    // Called for every valued sites option except --settings and the password files, which
    // ParseRest stores itself; --flat is a flag and never arrives here.
    if (option == "--filter") {
        parsed.filterFile = value;
    } else if (option == "--table") {
        // Stored upper-cased, so "nv_ppdata1" is accepted as NV_PPDATA1; any other table stops
        // parsing with an error.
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

// Stores the value of a database set option; false with parsed.error set when it is wrong.
bool TakeDatabaseOption(const std::string& option, const std::string& value,
                        TCliArguments& parsed) {
    // --second and --password-stdin are flags and --settings is stored in ParseRest, so the last
    // branch handles --use-second.
    if (option == "--data-source") {
        parsed.database.dataSource = value;
    } else if (option == "--user") {
        parsed.database.userName = value;
    } else if (value == "yes" || value == "no") {
        parsed.database.useSecond = value == "yes";
    } else {
        parsed.error = "--use-second takes yes or no, not \"" + value + "\"";
        return false;
    }
    return true;
}

// Reads the options and arguments after the command into parsed, stopping
// with parsed.error set at the first wrong one.
void ParseRest(const std::vector<std::string>& args, TCliArguments& parsed) {
    // Once set by "--", every later argument is an operand, even one beginning with '-'.
    bool optionsEnded = false;
    const bool hasAction =
        parsed.command == TCliCommand::Group || parsed.command == TCliCommand::Database;
    // For group and database, args[1] is the action already taken by ParseCliArguments, so reading
    // starts at args[2]. ParseCliArguments refuses those commands without an action before calling
    // here.
    for (size_t i = hasAction ? 2 : 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument or a lone "-" counts as an operand, not an option.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            // Only export (group names) and group (operands) take operands; any other command
            // fails on the first one.
            if (parsed.command == TCliCommand::Export) {
                parsed.groups.push_back(arg);
            } else if (parsed.command == TCliCommand::Group) {
                parsed.operands.push_back(arg);
            } else {
                parsed.error = "unexpected argument \"" + arg + "\"";
                return;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Example: "--detail=high" gives option "--detail" and value "high"; "--detail" alone
        // takes its value from the next argument.
        const size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (!Takes(parsed.command, option)) {
            parsed.error = "unknown option \"" + option + "\"";
            return;
        }
        // Flags take no value, and a flag given twice stays true.
        if (option == "--flat" || option == "--yes" || option == "--create-folder" ||
            option == "--json" || option == "--second" || option == "--password-stdin" ||
            option == "--connect") {
            if (equals != std::string::npos) {
                parsed.error = "option \"" + option + "\" takes no value";
                return;
            }
            // The conditional chain picks the field to set; the final branch is reached only by
            // --create-folder, the one flag of the list above not named in the chain.
            bool& flag = option == "--flat"             ? parsed.flat
                         : option == "--yes"            ? parsed.yes
                         : option == "--json"           ? parsed.json
                         : option == "--connect"        ? parsed.connect
                         : option == "--second"         ? parsed.database.second
                         : option == "--password-stdin" ? parsed.database.passwordStdin
                                                        : parsed.createFolder;
            flag = true;
            continue;
        }
        std::string value;
        // The next argument is taken as the value whatever it looks like, so "--settings --json"
        // makes "--json" the settings file.
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        // "--user=" empties the user name (and the data source likewise).
        const bool mayBeEmpty =
            equals != std::string::npos && (option == "--user" || option == "--data-source");
        // Only the "=" form may be empty; "--user" as the last argument has no value and is
        // refused.
        if (value.empty() && !mayBeEmpty) {
            parsed.error = "option \"" + option + "\" needs a value";
            return;
        }
        // Options that several commands share are stored first; a repeated option overwrites the
        // earlier value.
        if (option == "--settings") {
            parsed.settingsFile = value;
        } else if (option == "--password-file") {
            parsed.passwordFile = value;
        } else if (option == "--second-password-file") {
            parsed.secondPasswordFile = value;
        } else if (parsed.command == TCliCommand::Database) {
            if (!TakeDatabaseOption(option, value, parsed))
                return;
        } else if (parsed.command == TCliCommand::Sites) {
            if (!TakeSitesOption(option, value, parsed))
                return;
        } else if (option == "--log") {
            parsed.logFile = value;
        } else if (option == "--metrics") {
            parsed.metricsFile = value;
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
    // Each early return leaves the remaining fields at their defaults.
    TCliArguments parsed;
    if (args.empty()) {
        parsed.error = "no command given";
        return parsed;
    }
    // Only as the first word do --help and -h skip the command lookup; --version is recognized
    // only there.
    if (args[0] == "--help" || args[0] == "-h") {
        parsed.help = true;
        return parsed;
    }
    if (args[0] == "--version") {
        parsed.version = true;
        return parsed;
    }
    // There is no break: the names are unique, so at most one match sets the command, which
    // otherwise stays None.
    for (const TCommandName& command : Commands) {
        if (args[0] == command.name)
            parsed.command = command.command;
    }
    if (parsed.command == TCliCommand::None) {
        parsed.error = "unknown command \"" + args[0] + "\"";
        return parsed;
    }
    // A second word beginning with '-' is left to the checks below, so "group --settings F" fails
    // as a missing action rather than an unknown one.
    if (parsed.command == TCliCommand::Group && args.size() > 1 && !args[1].starts_with("-")) {
        if (FindGroupAction(args[1]) == nullptr) {
            parsed.error = "unknown group action \"" + args[1] + "\"";
            return parsed;
        }
        parsed.groupAction = args[1];
    }
    // Only the exact words show and set are database actions; a second word beginning with '-' is
    // left to the missing-action check.
    if (parsed.command == TCliCommand::Database && args.size() > 1 && !args[1].starts_with("-")) {
        if (args[1] != "show" && args[1] != "set") {
            parsed.error = "unknown database action \"" + args[1] + "\"";
            return parsed;
        }
        parsed.databaseAction = args[1];
    }
    // Help asked for anywhere among the options wins over everything else.
    for (const std::string& arg : args) {
        // Words after "--" are operands, so a "--help" there is not a help request.
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
    }
    if (parsed.command == TCliCommand::Group && parsed.groupAction.empty()) {
        parsed.error = "group needs an action: list, show, new, copy, set or delete";
        return parsed;
    }
    if (parsed.command == TCliCommand::Database && parsed.databaseAction.empty()) {
        parsed.error = "database needs an action: show or set";
        return parsed;
    }
    // Options and operands are read only once the command and action are settled.
    ParseRest(args, parsed);
    // Operand counts and database settings are checked only when ParseRest reported nothing, so
    // its error is the one kept.
    if (parsed.error.empty() && parsed.command == TCliCommand::Group)
        parsed.error = CheckOperands(parsed);
    if (parsed.error.empty() && parsed.command == TCliCommand::Database)
        parsed.error = CheckDatabaseChange(parsed);
    return parsed;
}

namespace {

// Picks the text for the action; an empty or unknown action gives the overview of all group
// actions. keys is shared by new and set, folderOption by new, copy and set, and refusal by every
// action that may change the file.
std::string GroupUsage(const std::string& action, const char* settingsOption,
                       const char* helpOption) {
    static const char* const keys =
        "Settings are KEY=VALUE with the keys of a poll group's section in the\n"
        "settings file, in any letter case (Enable, Format, BaseTime, Interval,\n"
        "TypeInterval, DataTable, DataInterval, DataOffset, SettleTime, AlignData,\n"
        "Use24Hour, AddMissingRecords, MissingData, SkipTimeUpdate, AppendFile,\n"
        "AllData, Start, Stop, Run, TimeBoundary, FilterFile, OutputFile), the option\n"
        "keys of its format (OutputHeader, Separator, DateFormat, ...; SHEFFormat,\n"
        "RightDigits, ...) and sites=SITE.SENSOR,... for its entries, in export order.\n"
        "Values read as the settings file reads them. SettleTime holds the window's\n"
        "stop back by this time (for example 00:10:00), so that readings that arrive\n"
        "up to that late are exported once instead of being passed by the start; it\n"
        "is 00:00:00 unless given. The change is saved only when the Export\n"
        "Parameters window's Save accepts it.\n";
    static const char* const refusal =
        "\n"
        "Exit status: 0 when saved, 1 when refused (the reason on standard error,\n"
        "the file untouched), 2 for wrong arguments, an unknown key or a value that\n"
        "does not read, or a settings file that cannot be read.\n";
    static const char* const folderOption =
        "  --create-folder   create a missing output folder (otherwise refused)\n";
    // Every action lists the shared --settings text first under Options.
    const std::string options = std::string("\nOptions:\n") + settingsOption;
    if (action == "list") {
        return "Usage: zurarezi-cli group list [--settings FILE]\n"
               "\n"
               "Lists the poll groups as \"zurarezi-cli groups\" does.\n" +
               options + helpOption;
    }
    if (action == "show") {
        return "Usage: zurarezi-cli group show [--settings FILE] NAME\n"
               "\n"
               "Prints every key of the poll group as KEY=VALUE the way the settings file\n"
               "holds it, then the options of its format, then sites= with its entries.\n" +
               options + helpOption;
    }
    if (action == "new") {
        return "Usage: zurarezi-cli group new [--settings FILE] [--create-folder] [NAME]\n"
               "                             [KEY=VALUE ...]\n"
               "\n"
               "Makes a poll group with the Export Parameters window's defaults and the\n"
               "settings given, named NAME or else the smallest free number from 1 to 99.\n"
               "A name taken in any letter case, empty or holding a \",\" is refused.\n"
               "\n" +
               std::string(keys) + options + folderOption + helpOption + refusal;
    }
    if (action == "copy") {
        return "Usage: zurarezi-cli group copy [--settings FILE] [--create-folder] SOURCE\n"
               "                              [NAME]\n"
               "\n"
               "Copies a poll group with its format options and entries, named NAME or\n"
               "else the smallest free number from 1 to 99.\n" +
               options + folderOption + helpOption + refusal;
    }
    if (action == "set") {
        return "Usage: zurarezi-cli group set [--settings FILE] [--create-folder] NAME\n"
               "                             KEY=VALUE ...\n"
               "\n"
               "Changes the settings of a poll group.\n"
               "\n" +
               std::string(keys) + options + folderOption + helpOption + refusal;
    }
    if (action == "delete") {
        return "Usage: zurarezi-cli group delete [--settings FILE] [--yes] NAME\n"
               "\n"
               "Deletes a poll group from the settings file.\n" +
               options + "  --yes             confirm the deletion (otherwise refused)\n" +
               helpOption + refusal;
    }
    return "Usage: zurarezi-cli group ACTION [OPTIONS] ...\n"
           "\n"
           "Shows, makes and changes poll groups with the Export Parameters window's\n"
           "checks.\n"
           "\n"
           "Actions:\n"
           "  list     list the poll groups\n"
           "  show     print a poll group's keys, options and entries\n"
           "  new      make a poll group\n"
           "  copy     copy a poll group\n"
           "  set      change a poll group's settings\n"
           "  delete   delete a poll group\n"
           "\n"
           "\"zurarezi-cli group ACTION --help\" describes an action.\n";
}

// Only show has its own text; every other action, an empty one included, gets set's usage.
std::string DatabaseUsage(const std::string& action, const char* settingsOption,
                          const char* helpOption) {
    if (action == "show") {
        return std::string(
                   "Usage: zurarezi-cli database show [--settings FILE]\n"
                   "\n"
                   "Prints the database settings of the settings file: data source and user\n"
                   "of the primary and the secondary database, whether a password is stored\n"
                   "(never the password, nor its stored form) and Use Second DB.\n"
                   "\n"
                   "Options:\n") +
               settingsOption + helpOption;
    }
    return std::string(
               "Usage: zurarezi-cli database set [--settings FILE] [--second]\n"
               "                                [--data-source DSN] [--user NAME]\n"
               "                                [--password-stdin] [--use-second yes|no]\n"
               "\n"
               "Changes the database settings of the settings file while holding its lock;\n"
               "what is not given stays. The password is read from the first line of\n"
               "standard input and stored enciphered; an empty line removes the stored\n"
               "password, so that a credential, ZURAREZI_DB_PASSWORD, --password-file or\n"
               "the data source's own settings give it (see zurarezi-cli(1)).\n"
               "\n"
               "Options:\n") +
           settingsOption +
           "  --second          the data source, user and password are the secondary\n"
           "                    database's\n"
           "  --data-source DSN the ODBC data source (--data-source= empties it)\n"
           "  --user NAME       the database user (--user= empties it)\n"
           "  --password-stdin  read the password from standard input\n"
           "  --use-second yes|no  whether the secondary database is used\n" +
           helpOption +
           "\n"
           "Exit status: 0 when written, 1 when the file could not be written, 2 for\n"
           "wrong arguments, a control character in a value or a settings file that\n"
           "cannot be read.\n";
}

} // namespace

// The static texts are shared by the cases below; the group and database cases pass them on
// together with groupAction, which picks the action's text.
std::string CliUsage(TCliCommand command, const std::string& groupAction) {
    static const char* const settingsOption =
        "  --settings FILE   the settings file; by default Tools/ZURarezi.NFG in the\n"
        "                    suite's home folder\n";
    static const char* const passwordOptions =
        "  --password-file FILE  the primary database's password, on the first line\n"
        "                    of FILE, when the settings file stores none and neither\n"
        "                    the credential zurarezi-db-password nor\n"
        "                    ZURAREZI_DB_PASSWORD gives one\n"
        "  --second-password-file FILE  the same for the secondary database\n"
        "                    (zurarezi-db2-password, ZURAREZI_DB2_PASSWORD)\n";
    static const char* const detailOption =
        "  --detail LEVEL    low, medium (the default) or high: which status messages\n"
        "                    are shown\n";
    static const char* const helpOption = "  --help            this text\n";
    // None breaks out of the switch to the general usage below, which lists every command.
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
               settingsOption + detailOption + passwordOptions + helpOption +
               "\n"
               "Exit status: 0 when no error message was shown, 1 when one was, 2 for wrong\n"
               "arguments or a settings file that cannot be read.\n";
    case TCliCommand::Run:
        return std::string(
                   "Usage: zurarezi-cli run [--settings FILE] [--detail LEVEL] [--log FILE]\n"
                   "                        [--metrics FILE]\n"
                   "\n"
                   "Exports the enabled poll groups of the settings file on their schedule\n"
                   "until SIGINT or SIGTERM, then writes the start times into the file and\n"
                   "closes the databases. SIGHUP reads the settings file again between\n"
                   "exports. Every status message goes to standard output. Under systemd\n"
                   "(Type=notify) it tells the service manager when it is ready, what it is\n"
                   "doing and, when the unit has a watchdog, that it is alive.\n"
                   "\n"
                   "Options:\n") +
               settingsOption + detailOption + passwordOptions +
               "  --log FILE        also write every status message to FILE, continuing it\n"
               "                    when it exists\n"
               "  --metrics FILE    after every export and at the start, write each group's\n"
               "                    record to FILE in the text format of node exporter's\n"
               "                    textfile collector, with the lag of each sensor that\n"
               "                    lagged in its last successful export\n" +
               helpOption +
               "\n"
               "Exit status: 0 after a signal, 2 for wrong arguments or a settings file that\n"
               "cannot be read.\n";
    case TCliCommand::Groups:
        return std::string(
                   "Usage: zurarezi-cli groups [--settings FILE] [--json]\n"
                   "\n"
                   "Lists the poll groups of the settings file, one line each: name, format,\n"
                   "enabled, schedule, next export time, start, stop, output file and a note:\n"
                   "why a group is never exported, the values of its settings that did not\n"
                   "read, and the sensors that lagged in its last successful export\n"
                   "(\"SITE.SENSOR lags N s\").\n"
                   "\n"
                   "Options:\n") +
               settingsOption +
               "  --json            one JSON object: the groups with the record of their\n"
               "                    exports (last attempt and success, rows read, failures,\n"
               "                    last error, lagging sensors)\n" +
               helpOption;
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
               passwordOptions + helpOption +
               "\n"
               "Exit status: 0 when listed, 1 when the database or the filter file failed,\n"
               "2 for wrong arguments or a settings file that cannot be read.\n";
    case TCliCommand::Check:
        return std::string(
                   "Usage: zurarezi-cli check [--settings FILE] [--connect]\n"
                   "\n"
                   "Reads the settings file as an export does and checks it without exporting,\n"
                   "and without writing or locking anything: in every poll group the values that\n"
                   "do not read, the start and stop texts, the data table and data interval,\n"
                   "that this account can write the output folder and run the Run programs; that\n"
                   "an export can save the settings file; that odbc.ini defines the data sources\n"
                   "of its databases. Each problem is one line on standard error, naming its\n"
                   "group; a last line sums them up. Problems of disabled groups are shown\n"
                   "but do not fail the check.\n"
                   "\n"
                   "Options:\n") +
               settingsOption +
               "  --connect         also connect to each database as an export does\n" +
               passwordOptions + helpOption +
               "\n"
               "Exit status: 0 when no problem was found, 1 when one was, 2 for wrong\n"
               "arguments or a settings file that cannot be read.\n";
    case TCliCommand::Group:
        return GroupUsage(groupAction, settingsOption, helpOption);
    case TCliCommand::Database:
        return DatabaseUsage(groupAction, settingsOption, helpOption);
    case TCliCommand::None:
        break;
    }
    return "Usage: zurarezi-cli COMMAND [OPTIONS]\n"
           "       zurarezi-cli --version\n"
           "\n"
           "ZURarezi without a window: exports the poll groups of a settings file at once\n"
           "or on their schedule, and makes and changes them.\n"
           "\n"
           "Commands:\n"
           "  export   export poll groups now and write their start times back\n"
           "  run      export poll groups on their schedule until SIGINT or SIGTERM\n"
           "  groups   list the poll groups and when they are exported next\n"
           "  sites    list the sites and sensors a poll group can export\n"
           "  group    list, show, make, copy, change and delete poll groups\n"
           "  database show and change the database settings\n"
           "  check    check a settings file without exporting\n"
           "\n"
           "\"zurarezi-cli COMMAND --help\" describes a command.\n";
}
