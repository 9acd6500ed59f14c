#pragma once

#include "app/core/MessageSeverity.h"
#include "engine/StatusSink.h"
#include "support/Result.h"

#include <functional>
#include <string>
#include <vector>

// One command of zurarezi-cli ("export", "group", ...): its name, its line in
// the program's help, the options it takes and what it does. Reading the
// arguments fills the command's own option values, which Run then uses.
class TCliCommand {
  public:
    virtual ~TCliCommand() = default;
    TCliCommand(const TCliCommand&) = delete;
    TCliCommand& operator=(const TCliCommand&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Summary() const { return summary_; }
    // Empty: the default settings file under the home folder.
    const std::string& SettingsFile() const { return settingsFile_; }
    // The action word of a command with actions ("group show"); empty when not given.
    const std::string& Action() const { return action_; }

    // A command with actions takes its action word off the front of args; it
    // is read before help is looked for, so that help can describe the action.
    TResult TakeAction(std::vector<std::string>& args);
    // Reads the options and operands after the command's name and action,
    // stopping at the first wrong one.
    TResult Parse(const std::vector<std::string>& args);
    // The --help text.
    virtual std::string Usage() const = 0;
    // Runs on the settings file, which can be read, and gives the exit
    // status. argc and argv are the program's, for the Qt application of the
    // commands that work through the core.
    virtual int Run(const std::string& settingsFile, int& argc, char** argv) = 0;

    // A line on standard error behind the program's name.
    static void Complain(TMessageSeverity severity, const std::string& text);
    // Says why the arguments or the settings file do not do and gives the status for it.
    static int WrongUse(const std::string& reason);

  protected:
    TCliCommand(std::string name, std::string summary);

    // The words one of which must follow the command's name, in the order
    // its complaint lists them.
    void SetActions(std::vector<std::string> actions);
    // A flag is set by its name alone and takes no value; with actions, only
    // those actions take it.
    void AddFlag(std::string name, bool& flag, std::vector<std::string> actions = {});
    // An option with a value, which take keeps or refuses with its reason.
    // With mayBeEmpty "--NAME=" gives the empty value instead of a complaint.
    void AddOption(std::string name, std::function<TResult(const std::string&)> take,
                   bool mayBeEmpty = false);
    void AddOption(std::string name, std::string& value);
    void AddDetailOption(TDetailLevel& level);
    void AddPasswordFileOptions(std::string& primary, std::string& secondary);
    // An argument that is not an option; none is expected unless a command says so.
    virtual TResult TakeOperand(const std::string& operand);
    // Whether what was read goes together, once every argument is read.
    virtual TResult Check() const;

    static constexpr int ExitFailed = 1;
    static constexpr int ExitWrongUse = 2;

    // The lines of the help texts' option lists that several commands share.
    static const char* const SettingsHelp;
    static const char* const DetailHelp;
    static const char* const PasswordFilesHelp;
    static const char* const HelpHelp;

  private:
    struct TOption {
        std::string name;
        // Empty: every action takes it.
        std::vector<std::string> actions;
        bool* flag = nullptr;
        std::function<TResult(const std::string&)> take;
        bool mayBeEmpty = false;
    };

    const TOption* FindOption(const std::string& name) const;

    std::string name_;
    std::string summary_;
    std::string settingsFile_;
    std::vector<std::string> actions_;
    std::string action_;
    std::vector<TOption> options_;
};
