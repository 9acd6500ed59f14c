/*
 * Implements the groups command. Run opens a CLI session and hands over to List, which the group
 * list command also calls. List loads the settings, then prints either the JSON or the aligned
 * table built by GroupListing. Afterwards it reports through Complain the warnings that no row
 * carries.
 */
#include "app/cli/GroupsCommand.h"

#include "app/cli/CliSession.h"
#include "app/cli/GroupListing.h"
#include "app/core/SecretFile.h"
#include "app/core/SettingsCheck.h"
#include "support/TextOps.h"

#include <iostream>
#include <vector>

TGroupsCommand::TGroupsCommand()
    : TCliCommand("groups", "list the poll groups and when they are exported next") {
    // --json sets json_, which Run passes on to List.
    AddFlag("--json", json_);
}

std::string TGroupsCommand::Usage() const {
    return std::string("Usage: zurarezi-cli groups [--settings FILE] [--json]\n"
                       "\n"
                       "Lists the poll groups of the settings file, one line each: name, format,\n"
                       "enabled, schedule, next export time, start, stop, output file and a note:\n"
                       "why a group is never exported, the values of its settings that did not\n"
                       "read, and the sensors that lagged in its last successful export\n"
                       "(\"SITE.SENSOR lags N s\").\n"
                       "\n"
                       "Options:\n") +
           SettingsHelp +
           "  --json            one JSON object: the groups with the record of their\n"
           "                    exports (last attempt and success, rows read, failures,\n"
           "                    last error, lagging sensors)\n" +
           HelpHelp;
}

int TGroupsCommand::Run(const std::string& settingsFile, int& argc, char** argv) {
    TCliSession session(argc, argv);
    return List(session, settingsFile, json_);
}

int TGroupsCommand::List(TCliSession& session, const std::string& settingsFile, bool json) {
    // If the settings file does not load, the command ends through WrongUse with that reason, and
    // nothing is listed.
    if (const TResult loaded = session.LoadSettings(settingsFile); !loaded.Ok())
        return WrongUse(loaded.Reason());
    TAppCore& core = session.Core();
    const auto activityOf = [&core](const std::string& name) { return core.Activity(name); };
    const TimeValue now = CurrentTime();
    // This captures the same now as the listing, so problems and next export times are judged at
    // one moment. The table index is also used as the group store index for the SHEF options.
    const auto problemsOf = [&core, now](size_t i) {
        const int index = static_cast<int>(i);
        return GroupProblems(core.Table().Records[i],
                             core.Engine().GroupStore().GetShefOptions(index).SHEFFormat, now);
    };
    if (json) {
        std::cout << GroupsJson(settingsFile, core.Table(), activityOf, now, problemsOf);
    } else {
        std::vector<std::vector<std::string>> rows =
            GroupRows(core.Table(), activityOf, now, problemsOf);
        // Every group's password is as open as the file: each row says so.
        if (const std::string note = ReadableSecretNote(core.Setup()); !note.empty()) {
            // The loop starts at 1 to leave the heading row alone; the note is the last column of
            // each row.
            for (size_t i = 1; i < rows.size(); ++i)
                rows[i].back() = JoinNonEmpty(rows[i].back(), "; ", note);
        }
        std::cout << AlignColumns(rows);
    }
    // This warning is given for JSON output too, which carries no per-row secret note.
    if (const std::string warning = ReadableSecretWarning(core.Setup()); !warning.empty())
        Complain(TMessageSeverity::Warning, warning);
    // A group's warnings stand in its row; those of the group list have none.
    for (const TSettingsWarning& warning : core.Table().Warnings) {
        // Warnings of a named group already appear in its row or its JSON note; only those with no
        // group are reported here.
        if (warning.group.empty())
            Complain(TMessageSeverity::Warning, warning.Message());
    }
    // Warnings do not change the exit status.
    return 0;
}
