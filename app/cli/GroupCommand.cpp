#include "app/cli/GroupCommand.h"

#include "app/cli/CliArguments.h"
#include "app/cli/GroupKeys.h"
#include "app/core/AppCore.h"
#include "app/core/CoreMessages.h"
#include "app/core/SettingsLock.h"
#include "editor/GroupEditor.h"
#include "settings/EnteredText.h"
#include "settings/IniValues.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <iostream>
#include <optional>

namespace {

constexpr int ExitRefused = 1;
constexpr int ExitWrongUse = 2;

// The editor's messages may break lines for a box; here each is one line, a
// line break (with the blank before it, if any) turned into one blank.
std::string OneLine(const std::string& text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") != 0) {
            line += text[i];
            continue;
        }
        if (line.empty() || line.back() != ' ')
            line += ' ';
        ++i;
    }
    return line;
}

void Say(const std::string& text) {
    std::cerr << "zurarezi-cli: " << OneLine(text) << '\n';
}

int WrongUse(const std::string& reason) {
    Say(reason);
    return ExitWrongUse;
}

// Answers the editor's questions from the options; every other question is
// answered No, as nobody is there to answer it.
class TCliPrompts : public TEditorPrompts {
  public:
    TCliPrompts(bool yes, bool createFolder) : yes_(yes), createFolder_(createFolder) {}

    bool AskInformationYesNo(const std::string& text) override { return No(text, nullptr); }
    bool AskConfirmationYesNo(const std::string& text) override {
        return yes_ || No(text, "--yes");
    }
    bool AskOkCancel(const std::string& text) override { return No(text, nullptr); }
    void ShowError(const std::string& text) override {
        Say(text);
        failed_ = true;
    }
    void ShowWarning(const std::string& text) override {
        Say(text);
        warned_ = true;
    }
    bool AskCreateFolder(const std::string& text) override {
        return createFolder_ || No(text, "--create-folder");
    }
    // The command holds the lock from reading the file to writing it, so
    // only a file changed under the lock by hand comes here.
    TChangedGroupChoice AskChangedGroup(const std::string& text) override {
        No(text, nullptr);
        return TChangedGroupChoice::Cancel;
    }
    void ShowAdjusted(const std::string& text) override { Say(text); }
    bool Failed() const { return failed_; }
    // True when a warning was shown since the last call.
    bool TakeWarned() { return std::exchange(warned_, false); }

  private:
    bool No(const std::string& question, const char* option) {
        Say(question + " No" +
            (option ? std::string(" (") + option + " answers Yes)" : std::string()));
        failed_ = true;
        return false;
    }

    bool yes_;
    bool createFolder_;
    bool failed_ = false;
    bool warned_ = false;
};

// The command line offers no catalogue and has no main window to hand to.
class TCliEditorHost : public TEditorHost {
  public:
    explicit TCliEditorHost(std::string homeFolder) : homeFolder_(std::move(homeFolder)) {}
    void ReloadSites(const std::string&, const std::string&) override {}
    void HandOver(const TPollGroupTable&) override {}
    std::string OutputHomeFolder() const override { return homeFolder_; }

  private:
    std::string homeFolder_;
};

std::optional<int> FindGroup(const TPollGroupTable& table, const std::string& name) {
    for (size_t i = 0; i < table.Names.size(); ++i) {
        if (SameText(table.Names[i], name))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

bool UsesAsciiOptions(const std::string& format) {
    return format == "ASCII" || format == "EXCEL" || format == "MIKE11";
}

class TGroupCommand {
  public:
    TGroupCommand(TAppCore& core, const TCliArguments& arguments, const std::string& settingsFile)
        : core_(core), arguments_(arguments), settingsFile_(settingsFile),
          prompts_(arguments.yes, arguments.createFolder), host_(core.Engine().HomeFolder()),
          editor_(core.Table(), core.Engine().GroupStore(), core.Setup(), settingsFile, prompts_,
                  host_) {
        const std::optional<std::string> second =
            core.Setup().ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO");
        editor_.SetSecondDatabaseInUse(second && ReadYesNo(*second, false));
        editor_.Shown(true);
    }

    int Run() {
        const std::string& action = arguments_.groupAction;
        const std::vector<std::string>& operands = arguments_.operands;
        if (action == "new") {
            const bool named = !operands.empty() && operands[0].find('=') == std::string::npos;
            if (named && !RefusedNameText(operands[0]).empty())
                return WrongUse(RefusedNameText(operands[0]));
            return New(named ? std::optional(operands[0]) : std::nullopt,
                       {operands.begin() + (named ? 1 : 0), operands.end()});
        }
        const std::optional<int> index = FindGroup(core_.Table(), operands[0]);
        if (!index)
            return WrongUse("no poll group \"" + EscapeControls(operands[0]) + "\" in \"" +
                            settingsFile_ + "\"");
        // A name the file cannot hold is wrong use, as a value it cannot hold is.
        if (action == "copy" && operands.size() > 1 && !RefusedNameText(operands[1]).empty())
            return WrongUse(RefusedNameText(operands[1]));
        editor_.ChooseGroup(*index);
        if (action == "show")
            return Show(*index);
        if (action == "set")
            return Change(*index, {operands.begin() + 1, operands.end()});
        if (action == "copy") {
            const bool copied = operands.size() > 1 ? editor_.Copy(operands[1]) : editor_.Copy();
            return copied ? SaveAndWrite() : ExitRefused;
        }
        if (!editor_.Delete())
            return ExitRefused;
        return prompts_.Failed() ? ExitRefused : 0;
    }

  private:
    TGroupValues ValuesOf(int index) {
        TGroupValues values;
        values.Record = core_.Table().Records[static_cast<size_t>(index)];
        const std::string format = AsciiUpper(values.Record.Format);
        values.Ascii = editor_.AsciiOptions(format);
        values.Shef = editor_.ShefOptions();
        values.Sites = editor_.Entries();
        return values;
    }

    int Show(int index) {
        for (const std::string& line : GroupKeyLines(ValuesOf(index)))
            std::cout << line << '\n';
        return 0;
    }

    int New(const std::optional<std::string>& name, const std::vector<std::string>& settings) {
        if (!(name ? editor_.New(*name) : editor_.New()))
            return ExitRefused;
        TGroupValues values;
        // The record the new group's fields stand for, as far as it matters
        // to the keys given: the period type decides how an interval shows.
        values.Record.TypeInterval = static_cast<uint8_t>(editor_.Fields().IntervalChoice);
        values.Record.Format = editor_.Fields().Format;
        return Apply(editor_.ShownGroup(), values, settings);
    }

    int Change(int index, const std::vector<std::string>& settings) {
        return Apply(index, ValuesOf(index), settings);
    }

    // The format the group will have: the last Format= given, else its own.
    static std::string FinalFormat(const std::string& format,
                                   const std::vector<std::string>& settings) {
        std::string final = AsciiUpper(format);
        for (const std::string& text : settings) {
            if (SameText(text.substr(0, text.find('=')), "Format"))
                final = AsciiUpper(text.substr(text.find('=') + 1));
        }
        return final;
    }

    int Apply(int index, TGroupValues values, const std::vector<std::string>& texts) {
        const std::string format = FinalFormat(values.Record.Format, texts);
        std::vector<TGroupSetting> settings;
        for (const std::string& text : texts) {
            TGroupSetting setting;
            TResult taken = ParseGroupSetting(text, format, setting);
            if (taken.ok())
                taken = ApplyGroupSetting(setting, values);
            if (!taken.ok())
                return WrongUse(taken.Reason());
            settings.push_back(setting);
        }
        TakeFileOptions(index, format);
        if (!Edit(values.Record, settings))
            return ExitRefused;
        ApplyOptions(format, settings);
        for (const TGroupSetting& setting : settings) {
            if (setting.Kind == TGroupKeyKind::Sites)
                editor_.SetEntries(values.Sites);
        }
        return SaveAndWrite();
    }

    // A save writes the settings file itself and says so when it cannot.
    int SaveAndWrite() { return editor_.Save() ? 0 : ExitRefused; }

    // The record's keys given become changes of the fields that show them,
    // so that the editor's rules of those fields run as for a person.
    bool Edit(const TIniRecord& record, const std::vector<TGroupSetting>& settings) {
        const TGroupFields shown = TGroupEditor::RecordFields(record, editor_.Fields());
        TGroupFields fields = editor_.Fields();
        bool start = false, stop = false, interval = false;
        for (const TGroupSetting& setting : settings) {
            TakeSettingFields(setting, shown, fields);
            start = start || setting.Key == "Start";
            stop = stop || setting.Key == "Stop";
            interval = interval || setting.Key == "Interval" || setting.Key == "TypeInterval";
        }
        editor_.Edit(fields);
        // A choice that a rule refused (SHEF of post-processed data) was not made.
        if (prompts_.TakeWarned())
            return false;
        // A rule may overrule a value given (a data interval of 00:00:00 unchecks
        // Add Missing Records): the command says so rather than save another value.
        const TGroupFields after = editor_.Fields();
        for (const TGroupSetting& setting : settings) {
            TGroupFields given = after;
            TakeSettingFields(setting, shown, given);
            if (!(given == after)) {
                Say(setting.Key + "=" + setting.Value +
                    " does not stand with the other settings of the group");
                return false;
            }
        }
        if (interval && !(editor_.LeaveDayCount() && editor_.LeaveIntervalTime()))
            return false;
        return (!start || LeaveTime("Start", record.Start, &TGroupEditor::LeaveStartTime)) &&
               (!stop || LeaveTime("Stop", record.Stop, &TGroupEditor::LeaveStopTime));
    }

    // The window's check of a start or stop text; for a refused one the
    // command line then says more, the time keywords listed.
    bool LeaveTime(const char* key, const std::string& text, bool (TGroupEditor::*leave)()) {
        if ((editor_.*leave)())
            return true;
        if (const std::string refusal = TimeTextRefusal(key, text, CurrentTime()); !refusal.empty())
            Say(refusal);
        return false;
    }

    // A group new to the kind of format takes the options the settings file
    // gives a group of that format: its own keys, else the defaults. Taken
    // before the fields change, so that EXCEL's choice puts its own on top.
    void TakeFileOptions(int index, const std::string& format) {
        const std::string before = AsciiUpper(ValuesFormat(index));
        if (!editor_.IsNewGroup() && UsesAsciiOptions(before) == UsesAsciiOptions(format))
            return;
        const std::string section =
            GroupSectionPrefix + editor_.Names()[static_cast<size_t>(index)];
        TGroupStore file;
        if (UsesAsciiOptions(format)) {
            core_.Setup().ReadAsciiOptions(file, section, 0, format);
            editor_.SetAsciiOptions(file.GetAsciiOptions(0, "ASCII"), format);
        } else if (format == "SHEF") {
            core_.Setup().ReadShefOptions(file, section, 0);
            editor_.SetShefOptions(file.GetShefOptions(0));
        }
    }

    // The format options given go into the window's copy as Configure puts
    // them, over what the format's choice put there.
    void ApplyOptions(const std::string& format, const std::vector<TGroupSetting>& settings) {
        TGroupValues options;
        options.Ascii = editor_.AsciiOptions(format);
        options.Shef = editor_.ShefOptions();
        bool given = false;
        for (const TGroupSetting& setting : settings) {
            if (setting.Kind == TGroupKeyKind::Ascii || setting.Kind == TGroupKeyKind::Shef) {
                ApplyGroupSetting(setting, options);
                given = true;
            }
        }
        if (!given)
            return;
        if (UsesAsciiOptions(format))
            editor_.SetAsciiOptions(options.Ascii, format);
        else if (format == "SHEF")
            editor_.SetShefOptions(options.Shef);
    }

    std::string ValuesFormat(int index) const {
        const TPollGroupTable& groups = editor_.Groups();
        return static_cast<size_t>(index) < groups.Records.size()
                   ? groups.Records[static_cast<size_t>(index)].Format
                   : std::string();
    }

    TAppCore& core_;
    const TCliArguments& arguments_;
    const std::string& settingsFile_;
    TCliPrompts prompts_;
    TCliEditorHost host_;
    TGroupEditor editor_;
};

} // namespace

int RunGroupCommand(TAppCore& core, const TCliArguments& arguments,
                    const std::string& settingsFile) {
    TSettingsLock lock;
    if (const TResult opened = lock.OpenAndWait(
            settingsFile, [&] { Say(FormatText(WaitingForSettingsText, {settingsFile})); });
        !opened.ok()) {
        Say("cannot lock the settings file \"" + settingsFile + "\": " + opened.Reason());
        return ExitRefused;
    }
    if (!core.LoadSettings(settingsFile)) {
        const std::string& reason = core.Setup().FailureReason();
        return WrongUse(reason.empty() ? "cannot read the group list of \"" + settingsFile + "\""
                                       : reason);
    }
    return TGroupCommand(core, arguments, settingsFile).Run();
}
