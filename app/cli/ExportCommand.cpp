/*
 * Runs the export command. The constructor registers the detail and password-file options, and
 * TakeOperand collects group names. Run then sets up a session and loads the settings. It checks
 * every named group against the table, or falls back to every enabled group when none was named.
 * It connects, exports, and closes the databases. The exit status depends only on whether the
 * status printer saw an error message.
 */
#include "app/cli/ExportCommand.h"

#include "app/cli/CliSession.h"

#include <algorithm>

TExportCommand::TExportCommand()
    : TCliCommand("export", "export poll groups now and write their start times back") {
    AddDetailOption(detail_);
    AddPasswordFileOptions(passwordFile_, secondPasswordFile_);
}

TResult TExportCommand::TakeOperand(const std::string& operand) {
    groups_.push_back(operand);
    return {};
}

std::string TExportCommand::Usage() const {
    return std::string("Usage: zurarezi-cli export [--settings FILE] [--detail LEVEL] [GROUP ...]\n"
                       "\n"
                       "Connects to the databases of the settings file, exports the named poll\n"
                       "groups (every enabled group when none is named) in their order in the\n"
                       "file, writes their moved start times back into the file and disconnects.\n"
                       "Every status message goes to standard output.\n"
                       "\n"
                       "Options:\n") +
           SettingsHelp + DetailHelp + PasswordFilesHelp + HelpHelp +
           "\n"
           "Exit status: 0 when no error message was shown, 1 when one was, 2 for wrong\n"
           "arguments or a settings file that cannot be read.\n";
}

int TExportCommand::Run(const std::string& settingsFile, int& argc, char** argv) {
    TCliSession session(argc, argv);
    TAppCore& core = session.Core();
    core.Status().SetDetailLevel(detail_);
    core.Databases().SetPasswordFiles(passwordFile_, secondPasswordFile_);
    const TLogPrinter& printer = session.PrintStatus(TConsole::Out());
    // A settings file that cannot be read is wrong use (exit 2), found before any group name is
    // checked against its table.
    if (const TResult loaded = session.LoadSettings(settingsFile); !loaded.Ok())
        return WrongUse(loaded.Reason());
    const TPollGroupTable& table = core.Table();
    std::vector<std::string> names = groups_;
    // std::find compares exactly, so a name must match the file's spelling and letter case. One
    // unknown name stops the command before anything connects.
    for (const std::string& name : names) {
        if (std::find(table.Names.begin(), table.Names.end(), name) == table.Names.end())
            return WrongUse("no poll group \"" + name + "\" in \"" + settingsFile + "\"");
    }
    if (names.empty()) {
        // The loop stops at the shorter of Names and Records, so a name without a record, or a
        // record without a name, is skipped rather than read past the end.
        for (size_t i = 0; i < table.Names.size() && i < table.Records.size(); ++i) {
            if (table.Records[i].Enable)
                names.push_back(table.Names[i]);
        }
        // With no enabled group the command only warns, then still connects and calls ExportNow
        // with the empty list.
        if (names.empty())
            Complain(TMessageSeverity::Warning,
                     "no enabled poll group in \"" + settingsFile + "\"");
    }
    core.ConnectAtStartUp();
    core.Scheduler().ExportNow(names);
    core.Databases().CloseAll();
    // Failure is judged from the messages the printer saw, not from a result returned by the
    // export itself.
    return printer.ErrorSeen() ? ExitFailed : 0;
}
