/*
 * Runs the check command: loads a settings file through a CLI session and, without exporting,
 * reports each problem of the file, its poll groups and its data sources as a line on err, then
 * ends with a one-line summary. TCheckCommand::Run loads the settings and hands the session's core
 * to a TSettingsFileCheck. Its Run calls the file check, the group check, the data-source check, a
 * secret-file warning and the summary, in that order. Each problem line bumps one of two counters:
 * counted for the file and enabled groups, uncounted for disabled groups. Only the counted one
 * decides the exit status.
 */
#include "app/cli/CheckCommand.h"

#include "app/cli/CliSession.h"
#include "app/cli/GroupListing.h"
#include "app/core/AppCore.h"
#include "app/core/CoreObserver.h"
#include "app/core/SecretFile.h"
#include "app/core/SettingsCheck.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/UserMessages.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace {

// Returned when at least one counted problem was found; a clean check returns 0, and ExitNotRead
// is returned when the settings file cannot be loaded.
constexpr int ExitProblems = 1;
constexpr int ExitNotRead = 2;

// The start-up box of a failed connection as one line. Its lines are
// sentences (the driver's reason, then where the data source is named),
// unlike the editor's boxes, whose lines break within a sentence.
std::string BoxSentences(std::string_view text) {
    // Each piece between "\r\n" pairs is right-trimmed and joined to the last with one space; a
    // piece that is not the last and does not end in '.', '!' or '?' gets a period. Example:
    // "Login failed \r\nData source: X" becomes "Login failed. Data source: X".
    std::string line;
    for (size_t start = 0; start < text.size();) {
        // find returns npos when no "\r\n" remains, and min turns that into text.size(), so the
        // last piece runs to the end of the text.
        const size_t end = std::min(text.find("\r\n", start), text.size());
        std::string_view sentence = text.substr(start, end - start);
        while (!sentence.empty() && sentence.back() == ' ')
            sentence.remove_suffix(1);
        if (!line.empty())
            line += ' ';
        line += sentence;
        // An empty piece counts as ended, so a blank line adds no lone period.
        const bool ended = sentence.empty() ||
                           std::string_view(".!?").find(sentence.back()) != std::string_view::npos;
        if (end < text.size() && !ended)
            line += '.';
        // Skips the two separator characters. After the last piece, start passes text.size() and
        // the loop stops. A trailing "\r\n" ends the loop at exactly text.size(), so no empty
        // piece follows, but the piece before it gets a period.
        start = end + 2;
    }
    return line;
}

// The status lines of connecting, as an export prints them.
class TStatusPrinter : public TCoreObserver {
  public:
    explicit TStatusPrinter(std::ostream& out) : out_(out) {}
    // Status lines and log-write failures go to out as they come, one per line, so --connect shows
    // the progress of connecting.
    void StatusPosted(const std::string& logLine) override { out_ << logLine << '\n'; }
    void LogWriteFailed(const std::string& line) override { out_ << line << '\n'; }

  private:
    std::ostream& out_;
};

// The singular is used only for exactly 1: Plural(1, ...) gives "1 problem", while Plural(0, ...)
// and Plural(3, ...) give "0 problems" and "3 problems".
std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// One check of a settings file, counting the problems it finds.
class TSettingsFileCheck {
  public:
    // core and out are held by reference, so both must outlive the check.
    TSettingsFileCheck(TAppCore& core, std::ostream& out, const TConsole& err)
        : core_(core), out_(out), err_(err) {}

    // Meant to be called once: the counters start at zero and nothing resets them.
    int Run(bool connect, const std::string& settingsFile);

  private:
    // A line on err, at its priority under journald.
    void Say(TMessageSeverity severity, const std::string& line);
    // A problem line, an error; counted unless it is a disabled group's,
    // which is a warning.
    void Problem(const std::string& line, bool counts = true);
    void CheckGroups();
    void CheckDatabases(bool connect);
    void Summary(const std::string& settingsFile);

    TAppCore& core_;
    std::ostream& out_;
    TConsole err_;
    // counted_ counts errors, which make Run return ExitProblems; uncounted_ counts disabled
    // groups' warnings, which show only in the summary.
    int counted_ = 0;
    int uncounted_ = 0;
};

} // namespace

// The summary comes last because it reads both counters that the earlier steps fill.
int TSettingsFileCheck::Run(bool connect, const std::string& settingsFile) {
    for (const std::string& problem : SettingsFileProblems(settingsFile))
        Problem(problem);
    CheckGroups();
    CheckDatabases(connect);
    // A password others may read is worth a warning, not a refused start.
    if (const std::string warning = ReadableSecretWarning(core_.Setup()); !warning.empty())
        Say(TMessageSeverity::Warning, warning);
    Summary(settingsFile);
    return counted_ > 0 ? ExitProblems : 0;
}

void TSettingsFileCheck::Say(TMessageSeverity severity, const std::string& line) {
    err_.Write(severity, "zurarezi-cli: ", EscapeControls(line));
}

void TSettingsFileCheck::Problem(const std::string& line, bool counts) {
    Say(counts ? TMessageSeverity::Error : TMessageSeverity::Warning, line);
    // The conditional picks the counter to increment, matching the severity chosen above.
    ++(counts ? counted_ : uncounted_);
}

void TSettingsFileCheck::CheckGroups() {
    const TPollGroupTable& table = core_.Table();
    // The group list's own: a key of the Export section, a group named twice
    // or without its section.
    for (const TSettingsWarning& warning : table.Warnings) {
        // A warning for a loaded group is reported in the per-group loop below, with that group's
        // label and enabled state. Here only warnings whose group matches no name in Names under
        // SameText are reported, and those are always counted.
        const bool loaded =
            std::any_of(table.Names.begin(), table.Names.end(),
                        [&](const std::string& name) { return SameText(name, warning.group); });
        if (!loaded)
            Problem(warning.Message());
    }
    // Taken once, so every group is judged against the same moment.
    const TimeValue now = CurrentTime();
    bool anyEnabled = false;
    // Names and Records are walked in step, and the smaller size bounds the loop so neither is
    // indexed past its end.
    const size_t count = std::min(table.Names.size(), table.Records.size());
    for (size_t i = 0; i < count; ++i) {
        const TIniRecord& group = table.Records[i];
        anyEnabled = anyEnabled || group.Enable;
        // Example: a disabled group named 3 gives the label "PollGroup 3 (disabled): ", and each
        // of its problems is then a warning.
        const std::string label =
            FormatText("PollGroup %p%p: ", {table.Names[i], group.Enable ? "" : " (disabled)"});
        if (const std::string never = NeverExportedReason(group); !never.empty())
            Problem(label + "never exported: " + never, group.Enable);
        for (const TSettingsWarning& warning : table.Warnings) {
            if (SameText(warning.group, table.Names[i]))
                Problem(label + warning.Detail(), group.Enable);
        }
        // Output-path notes go to out, not err, and count as neither problem nor warning.
        if (const std::string note = RelativeOutputNote(group); !note.empty())
            out_ << EscapeControls(label + note) << '\n';
        // The format options are fetched by the same index i, so the group store's groups must be
        // in the table's order.
        const std::string shefFormat =
            core_.Engine().GroupStore().GetShefOptions(static_cast<int>(i)).SHEFFormat;
        for (const std::string& problem : GroupProblems(group, shefFormat, now))
            Problem(label + problem, group.Enable);
    }
    // Not counted, so a file whose groups are all disabled can still pass with exit status 0.
    if (!anyEnabled) {
        Say(TMessageSeverity::Warning,
            "no poll group of the settings file is enabled: nothing is exported on schedule");
    }
}

void TSettingsFileCheck::CheckDatabases(bool connect) {
    const std::vector<std::string> problems = DataSourceProblems(core_.Setup());
    for (const std::string& problem : problems)
        Problem(problem);
    // A connection is tried only with --connect and only when no data-source problem was found.
    if (!connect || !problems.empty())
        return;
    // Connected as an export connects; a failure's box becomes a problem line.
    TStatusPrinter printer(out_);
    // The observer and the error handler are installed before connecting and removed after the
    // databases close. printer lives in this frame and the handler captures this, so both must be
    // cleared before the method returns.
    core_.SetObserver(&printer);
    SetErrorMessageHandler([this](const std::string& text) { Problem(BoxSentences(text)); });
    core_.ConnectAtStartUp();
    // Closing at once leaves no database open when the check ends.
    core_.Databases().CloseAll();
    SetErrorMessageHandler(nullptr);
    core_.SetObserver(nullptr);
}

void TSettingsFileCheck::Summary(const std::string& settingsFile) {
    // The group count uses Names alone, unlike the smaller of Names and Records used in
    // CheckGroups.
    const int groups = static_cast<int>(core_.Table().Names.size());
    // Example: 2 counted and 1 uncounted in a file of 5 groups gives: check of "f": 2 problems in
    // 5 poll groups (1 problem of disabled groups, which are not exported on schedule).
    std::string line = FormatText("check of \"%p\": ", {settingsFile});
    line += counted_ == 0 ? "no problem" : Plural(counted_, "problem", "problems");
    line += " in " + Plural(groups, "poll group", "poll groups");
    if (uncounted_ > 0) {
        line += FormatText(" (%p of disabled groups, which are not exported on schedule)",
                           {Plural(uncounted_, "problem", "problems")});
    }
    // A sound file's summary is a status line, a failed check's an error.
    if (counted_ == 0)
        out_ << EscapeControls(line) << '\n';
    else
        Say(TMessageSeverity::Error, line);
}

TCheckCommand::TCheckCommand(std::ostream& out, const TConsole& err)
    : TCliCommand("check", "check a settings file without exporting"), out_(out), err_(err) {
    // Registers --connect on connect_ and the two password-file options on their fields, which Run
    // reads.
    AddFlag("--connect", connect_);
    AddPasswordFileOptions(passwordFile_, secondPasswordFile_);
}

std::string TCheckCommand::Usage() const {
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
           SettingsHelp + "  --connect         also connect to each database as an export does\n" +
           PasswordFilesHelp + HelpHelp +
           "\n"
           "Exit status: 0 when no problem was found, 1 when one was, 2 for wrong\n"
           "arguments or a settings file that cannot be read.\n";
}

int TCheckCommand::Run(const std::string& settingsFile, int& argc, char** argv) {
    TCliSession session(argc, argv);
    // The password files are given to the databases before the settings load, so they are in place
    // for --connect.
    session.Core().Databases().SetPasswordFiles(passwordFile_, secondPasswordFile_);
    // Read as an export reads it; nothing is posted anywhere but here.
    if (const TResult loaded = session.LoadSettings(settingsFile); !loaded.Ok()) {
        err_.Write(TMessageSeverity::Error, "zurarezi-cli: ", EscapeControls(loaded.Reason()));
        // A file that cannot be loaded ends the command before any group is looked at, with the
        // load's reason as the only line.
        return ExitNotRead;
    }
    // The check uses the session's core by reference; it runs and finishes inside this one
    // expression, while session is still alive.
    return TSettingsFileCheck(session.Core(), out_, err_).Run(connect_, settingsFile);
}
