#include "app/cli/CheckCommand.h"

#include "app/cli/CliArguments.h"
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

constexpr int ExitProblems = 1;
constexpr int ExitNotRead = 2;

// The start-up box of a failed connection as one line. Its lines are
// sentences (the driver's reason, then where the data source is named),
// unlike the editor's boxes, whose lines break within a sentence.
std::string BoxSentences(std::string_view text) {
    std::string line;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find("\r\n", start), text.size());
        std::string_view sentence = text.substr(start, end - start);
        while (!sentence.empty() && sentence.back() == ' ')
            sentence.remove_suffix(1);
        if (!line.empty())
            line += ' ';
        line += sentence;
        const bool ended = sentence.empty() ||
                           std::string_view(".!?").find(sentence.back()) != std::string_view::npos;
        if (end < text.size() && !ended)
            line += '.';
        start = end + 2;
    }
    return line;
}

// The status lines of connecting, as an export prints them.
class TStatusPrinter : public TCoreObserver {
  public:
    explicit TStatusPrinter(std::ostream& out) : out_(out) {}
    void StatusPosted(const std::string& logLine) override { out_ << logLine << '\n'; }
    void LogWriteFailed(const std::string& line) override { out_ << line << '\n'; }

  private:
    std::ostream& out_;
};

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

TCheckCommand::TCheckCommand(TAppCore& core, std::ostream& out, const TConsole& err)
    : core_(core), out_(out), err_(err) {}

int TCheckCommand::Run(const TCliArguments& arguments, const std::string& settingsFile) {
    // Read as an export reads it; nothing is posted anywhere but here.
    if (!core_.LoadSettings(settingsFile)) {
        const std::string& reason = core_.Setup().FailureReason();
        Say(TMessageSeverity::Error,
            reason.empty() ? "cannot read the group list of \"" + settingsFile + "\"" : reason);
        return ExitNotRead;
    }
    for (const std::string& problem : SettingsFileProblems(settingsFile))
        Problem(problem);
    CheckGroups();
    CheckDatabases(arguments.connect);
    // A password others may read is worth a warning, not a refused start.
    if (const std::string warning = ReadableSecretWarning(core_.Setup()); !warning.empty())
        Say(TMessageSeverity::Warning, warning);
    Summary(settingsFile);
    return counted_ > 0 ? ExitProblems : 0;
}

void TCheckCommand::Say(TMessageSeverity severity, const std::string& line) {
    err_.Write(severity, "zurarezi-cli: ", EscapeControls(line));
}

void TCheckCommand::Problem(const std::string& line, bool counts) {
    Say(counts ? TMessageSeverity::Error : TMessageSeverity::Warning, line);
    ++(counts ? counted_ : uncounted_);
}

void TCheckCommand::CheckGroups() {
    const TPollGroupTable& table = core_.Table();
    // The group list's own: a key of the Export section, a group named twice
    // or without its section.
    for (const TSettingsWarning& warning : table.Warnings) {
        const bool loaded =
            std::any_of(table.Names.begin(), table.Names.end(),
                        [&](const std::string& name) { return SameText(name, warning.group); });
        if (!loaded)
            Problem(warning.Message());
    }
    const TimeValue now = CurrentTime();
    bool anyEnabled = false;
    const size_t count = std::min(table.Names.size(), table.Records.size());
    for (size_t i = 0; i < count; ++i) {
        const TIniRecord& group = table.Records[i];
        anyEnabled = anyEnabled || group.Enable;
        const std::string label =
            FormatText("PollGroup %p%p: ", {table.Names[i], group.Enable ? "" : " (disabled)"});
        if (const std::string never = NeverExportedReason(group); !never.empty())
            Problem(label + "never exported: " + never, group.Enable);
        for (const TSettingsWarning& warning : table.Warnings) {
            if (SameText(warning.group, table.Names[i]))
                Problem(label + warning.Detail(), group.Enable);
        }
        if (const std::string note = RelativeOutputNote(group); !note.empty())
            out_ << EscapeControls(label + note) << '\n';
        const std::string shefFormat =
            core_.Engine().GroupStore().GetShefOptions(static_cast<int>(i)).SHEFFormat;
        for (const std::string& problem : GroupProblems(group, shefFormat, now))
            Problem(label + problem, group.Enable);
    }
    if (!anyEnabled) {
        Say(TMessageSeverity::Warning,
            "no poll group of the settings file is enabled: nothing is exported on schedule");
    }
}

void TCheckCommand::CheckDatabases(bool connect) {
    const std::vector<std::string> problems = DataSourceProblems(core_.Setup());
    for (const std::string& problem : problems)
        Problem(problem);
    if (!connect || !problems.empty())
        return;
    // Connected as an export connects; a failure's box becomes a problem line.
    TStatusPrinter printer(out_);
    core_.SetObserver(&printer);
    SetErrorMessageHandler([this](const std::string& text) { Problem(BoxSentences(text)); });
    core_.ConnectAtStartUp();
    core_.Databases().CloseAll();
    SetErrorMessageHandler(nullptr);
    core_.SetObserver(nullptr);
}

void TCheckCommand::Summary(const std::string& settingsFile) {
    const int groups = static_cast<int>(core_.Table().Names.size());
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
