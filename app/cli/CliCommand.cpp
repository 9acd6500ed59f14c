/*
 * Base of every command: it keeps the command's option table, reads the action word and the
 * arguments, and sends each value into the members that a subclass registered by reference. The
 * constructor registers --settings, and subclass constructors add actions, flags and options.
 * TakeAction must come before Parse: Parse refuses a command with actions while none is chosen,
 * and FindOption only matches action-limited options once action_ is set. Parse gives plain words
 * to the virtual TakeOperand and ends with the virtual Check. Complain and WrongUse put the
 * reasons on standard error.
 */
#include "app/cli/CliCommand.h"

#include "app/cli/Console.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool Contains(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// "a, b or c".
std::string ChoiceText(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // Every word after the first gets a separator, and the one before the last word is " or ".
        // For {"a","b","c"}, i=1 gives ", " because 2 < 3 and i=2 gives " or ", so the text is "a,
        // b or c". One word gets no separator, and no words give the empty text.
        if (i > 0)
            text += i + 1 < words.size() ? ", " : " or ";
        text += words[i];
    }
    return text;
}

// Only the exact lower-case words match. "High" gives nullopt, which AddDetailOption turns into
// its complaint.
std::optional<TDetailLevel> DetailFrom(const std::string& text) {
    if (text == "low")
        return TDetailLevel::Low;
    if (text == "medium")
        return TDetailLevel::Medium;
    if (text == "high")
        return TDetailLevel::High;
    return std::nullopt;
}

} // namespace

// The option lines that several commands' Usage texts append, so that their wording stays the same
// everywhere.
const char* const TCliCommand::SettingsHelp =
    "  --settings FILE   the settings file; by default Tools/ZURarezi.NFG in the\n"
    "                    suite's home folder\n";
const char* const TCliCommand::DetailHelp =
    "  --detail LEVEL    low, medium (the default) or high: which status messages\n"
    "                    are shown\n";
const char* const TCliCommand::PasswordFilesHelp =
    "  --password-file FILE  the primary database's password, on the first line\n"
    "                    of FILE, when the settings file stores none and neither\n"
    "                    the credential zurarezi-db-password nor\n"
    "                    ZURAREZI_DB_PASSWORD gives one\n"
    "  --second-password-file FILE  the same for the secondary database\n"
    "                    (zurarezi-db2-password, ZURAREZI_DB2_PASSWORD)\n";
const char* const TCliCommand::HelpHelp = "  --help            this text\n";

TCliCommand::TCliCommand(std::string name, std::string summary)
    : name_(std::move(name)), summary_(std::move(summary)) {
    // Every command takes --settings. Parse refuses an empty value for it, so an empty
    // settingsFile_ means that no file was named.
    AddOption("--settings", settingsFile_);
}

TResult TCliCommand::TakeAction(std::vector<std::string>& args) {
    // With no actions, no arguments or a leading option, action_ stays empty and args stays whole.
    // For a command with actions, Parse then gives the complaint.
    if (actions_.empty() || args.empty() || args[0].starts_with("-"))
        return {};
    if (!Contains(actions_, args[0]))
        return TResult::Failed("unknown " + name_ + " action \"" + args[0] + "\"");
    action_ = args[0];
    // The action word is removed so that Parse sees only the options and operands after it.
    args.erase(args.begin());
    return {};
}

TResult TCliCommand::Parse(const std::vector<std::string>& args) {
    if (!actions_.empty() && action_.empty())
        return TResult::Failed(name_ + " needs an action: " + ChoiceText(actions_));
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A word is an operand after "--", when it is empty, when it does not start with '-', or
        // when it is exactly "-".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (TResult taken = TakeOperand(arg); !taken.Ok())
                return taken;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The name ends at the first '=' only, so "--user=a=b" gives the name "--user" and the
        // value "a=b".
        const size_t equals = arg.find('=');
        const bool joined = equals != std::string::npos;
        const std::string name = arg.substr(0, equals);
        const TOption* option = FindOption(name);
        if (option == nullptr)
            return TResult::Failed("unknown option \"" + name + "\"");
        if (option->flag != nullptr) {
            if (joined)
                return TResult::Failed("option \"" + name + "\" takes no value");
            *option->flag = true;
            continue;
        }
        // Without '=', the next argument is taken as the value whatever it looks like, so "--user
        // --second" gives "--second" as the user name.
        std::string value;
        if (joined)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        // The complaint comes when nothing follows, when a separate argument is empty, or for
        // "--NAME=" unless the option allows it.
        if (value.empty() && !(joined && option->mayBeEmpty))
            return TResult::Failed("option \"" + name + "\" needs a value");
        if (TResult taken = option->take(value); !taken.Ok())
            return taken;
    }
    // Check runs only when every argument was accepted.
    return Check();
}

void TCliCommand::SetActions(std::vector<std::string> actions) {
    actions_ = std::move(actions);
}

// The flag's address is kept, so the bool must live as long as the command, as a member does.
void TCliCommand::AddFlag(std::string name, bool& flag, std::vector<std::string> actions) {
    options_.push_back({std::move(name), std::move(actions), &flag, {}, false});
}

void TCliCommand::AddOption(std::string name, std::function<TResult(const std::string&)> take,
                            bool mayBeEmpty) {
    options_.push_back({std::move(name), {}, nullptr, std::move(take), mayBeEmpty});
}

void TCliCommand::AddOption(std::string name, std::string& value) {
    // A repeated option keeps its last value: "--settings a --settings b" leaves "b".
    AddOption(std::move(name), [&value](const std::string& given) {
        value = given;
        return TResult();
    });
}

void TCliCommand::AddDetailOption(TDetailLevel& level) {
    AddOption("--detail", [&level](const std::string& given) {
        const std::optional<TDetailLevel> read = DetailFrom(given);
        if (!read)
            return TResult::Failed("--detail takes low, medium or high, not \"" + given + "\"");
        level = *read;
        return TResult();
    });
}

void TCliCommand::AddPasswordFileOptions(std::string& primary, std::string& secondary) {
    AddOption("--password-file", primary);
    AddOption("--second-password-file", secondary);
}

// The default refuses every operand; a command that takes names overrides this.
TResult TCliCommand::TakeOperand(const std::string& operand) {
    return TResult::Failed("unexpected argument \"" + operand + "\"");
}

// The default accepts any combination.
TResult TCliCommand::Check() const {
    return {};
}

void TCliCommand::Complain(TMessageSeverity severity, const std::string& text) {
    TConsole::Err().Write(severity, "zurarezi-cli: ", text);
}

// Returns 2 after printing the reason, so that a caller can return it as the exit status at once.
int TCliCommand::WrongUse(const std::string& reason) {
    Complain(TMessageSeverity::Error, reason);
    return ExitWrongUse;
}

// Registration order decides which option matches first. Before an action is chosen, action_ is
// empty, so an option limited to actions is reported as unknown.
const TCliCommand::TOption* TCliCommand::FindOption(const std::string& name) const {
    for (const TOption& option : options_) {
        if (option.name == name && (option.actions.empty() || Contains(option.actions, action_)))
            return &option;
    }
    return nullptr;
}
