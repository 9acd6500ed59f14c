/*
 * Carries out the "group" actions. Check measures the operand count against the Actions table. Run
 * sends list to TGroupsCommand; for the other actions it takes the settings lock, loads the
 * settings and hands over to TGroupEditing. TGroupEditing drives a TGroupEditor as a person would
 * drive the window: it chooses the group, turns the KEY=VALUE operands into field changes so that
 * the editor's rules run, and saves. TCliPrompts answers the editor's questions from --yes and
 * --create-folder and records failures and warnings. TCliEditorHost only supplies the output home
 * folder.
 */
#include "app/cli/GroupCommand.h"

#include "app/cli/CliSession.h"
#include "app/cli/GroupKeys.h"
#include "app/cli/GroupsCommand.h"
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

// The status for a change the editor refused; success is 0.
constexpr int ExitRefused = 1;
constexpr int ExitWrongUse = 2;

// Each action with the fewest and most operands it takes.
struct TActionOperands {
    const char* action;
    size_t fewest;
    size_t most;
    const char* operands;
};

// The largest size_t, so as a most no operand count exceeds it: the action has no upper bound.
constexpr size_t Any = static_cast<size_t>(-1);

// ActionNames gives these names to SetActions, and Check looks the chosen action up here, so each
// action that can be chosen needs a row. Because new's fewest is 0, a bare "group new" makes a
// group with the window's defaults.
constexpr TActionOperands Actions[] = {
    {"list", 0, 0, "no names"},
    {"show", 1, 1, "one group name"},
    {"new", 0, Any, "a name and KEY=VALUE settings"},
    {"copy", 1, 2, "a group name and a name for the copy"},
    {"set", 2, Any, "a group name and at least one KEY=VALUE"},
    {"delete", 1, 1, "one group name"},
};

std::vector<std::string> ActionNames() {
    std::vector<std::string> names;
    for (const TActionOperands& action : Actions)
        names.emplace_back(action.action);
    return names;
}

// Exact, case-sensitive match on the action name; nullptr when no row has it.
const TActionOperands* FindAction(const std::string& name) {
    for (const TActionOperands& action : Actions) {
        if (name == action.action)
            return &action;
    }
    return nullptr;
}

// The editor's messages may break lines for a box; here each is one line, a
// line break (with the blank before it, if any) turned into one blank.
std::string OneLine(const std::string& text) {
    // Only a CR LF pair counts as a break; a lone "\n" or "\r" is copied unchanged.
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") != 0) {
            line += text[i];
            continue;
        }
        // A blank is added only if the line does not already end in one, so "a\r\nb" and "a \r\nb"
        // both give "a b", and "a\r\n\r\nb" also gives "a b".
        if (line.empty() || line.back() != ' ')
            line += ' ';
        // Skips the "\n" of the pair. The compare at the last character looks at a one-character
        // tail, which never matches, so a trailing lone "\r" is kept.
        ++i;
    }
    return line;
}

// Every message of the command goes to standard error with the program's prefix, leaving standard
// output to show's KEY=VALUE lines.
void Say(const std::string& text) {
    std::cerr << "zurarezi-cli: " << OneLine(text) << '\n';
}

int SayWrongUse(const std::string& reason) {
    Say(reason);
    return ExitWrongUse;
}

// Answers the editor's questions from the options; every other question is
// answered No, as nobody is there to answer it.
class TCliPrompts : public TEditorPrompts {
  public:
    TCliPrompts(bool yes, bool createFolder) : yes_(yes), createFolder_(createFolder) {}

    // Information questions get No and count as a failure, as no flag can answer them.
    bool AskInformationYesNo(const std::string& text) override { return No(text, nullptr); }
    // Only a confirmation can be answered Yes, and only by --yes; without the flag the refusal
    // names the option that would have answered.
    bool AskConfirmationYesNo(const std::string& text) override {
        return yes_ || No(text, "--yes");
    }
    bool AskOkCancel(const std::string& text) override { return No(text, nullptr); }
    // failed_ is what delete's final Failed check reads, so an error shown during a Delete that
    // still returns true ends with exit 1.
    void ShowError(const std::string& text) override {
        Say(text);
        failed_ = true;
    }
    // Recorded for Edit, which treats any warning during its field changes as a refusal.
    void ShowWarning(const std::string& text) override {
        Say(text);
        warned_ = true;
    }
    // --create-folder answers Yes; otherwise the missing folder refuses the action.
    bool AskCreateFolder(const std::string& text) override {
        return createFolder_ || No(text, "--create-folder");
    }
    // The command holds the lock from reading the file to writing it, so
    // only a file changed under the lock by hand comes here.
    TChangedGroupChoice AskChangedGroup(const std::string& text) override {
        No(text, nullptr);
        return TChangedGroupChoice::Cancel;
    }
    // Adjustments are reported but set neither failed_ nor warned_, so they do not stop a save.
    void ShowAdjusted(const std::string& text) override { Say(text); }
    bool Failed() const { return failed_; }
    // True when a warning was shown since the last call.
    bool TakeWarned() { return std::exchange(warned_, false); }

  private:
    // Shows the question with its answer, for example "... No (--yes answers Yes)", and marks the
    // run failed, since every No here means the editor did not get what it needed.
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
    // The output home folder is the engine's option, handed to the editor when it asks.
    explicit TCliEditorHost(std::string homeFolder) : homeFolder_(std::move(homeFolder)) {}
    void ReloadSites(const std::string&, const std::string&) override {}
    void HandOver(const TPollGroupTable&) override {}
    std::string OutputHomeFolder() const override { return homeFolder_; }

  private:
    std::string homeFolder_;
};

// The first name that SameText matches wins. The index is the table position that ChooseGroup and
// ValuesOf use.
std::optional<int> FindGroup(const TPollGroupTable& table, const std::string& name) {
    for (size_t i = 0; i < table.Names.size(); ++i) {
        if (SameText(table.Names[i], name))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// The formats that share the ASCII option set; GroupKeys' FitsFormat accepts the same three for
// ASCII keys.
bool UsesAsciiOptions(const std::string& format) {
    return format == "ASCII" || format == "EXCEL" || format == "MIKE11";
}

// A group action other than list, carried out through the poll group editor.
class TGroupEditing {
  public:
    // core_ and settingsFile_ are references, so the core and the file name must outlive this
    // object; Run builds it as a temporary inside their scope.
    TGroupEditing(TAppCore& core, const TGroupCommand& command, const std::string& settingsFile)
        : core_(core), command_(command), settingsFile_(settingsFile),
          prompts_(command.Yes(), command.CreateFolder()),
          host_(core.Engine().Options().HomeFolder),
          editor_(core.Table(), core.Engine().GroupStore(), core.Setup(), settingsFile, prompts_,
                  host_) {
        // When the setting is absent the default "NO" applies, and an unreadable value reads as
        // false, so the editor assumes no second database.
        const std::optional<std::string> second =
            core.Setup().ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO");
        editor_.SetSecondDatabaseInUse(second && ReadYesNo(*second, false));
        editor_.Shown(true);
    }

    // Check has already made the operand counts fit, so operands[0] exists for every action that
    // reaches this far except new.
    int Run() {
        const std::string& action = command_.Action();
        const std::vector<std::string>& operands = command_.Operands();
        if (action == "new") {
            // A first operand is a name only if it holds no "=". "new Enable=NO" makes an unnamed
            // group with one setting, while "new G Enable=NO" names it G.
            const bool named = !operands.empty() && operands[0].find('=') == std::string::npos;
            // A non-empty refusal text means the file cannot hold the name; this is wrong use
            // (exit 2), not an editor refusal.
            if (named && !RefusedNameText(operands[0]).empty())
                return SayWrongUse(RefusedNameText(operands[0]));
            return New(named ? std::optional(operands[0]) : std::nullopt,
                       {operands.begin() + (named ? 1 : 0), operands.end()});
        }
        // Every action past new needs an existing group; an unknown one is wrong use before the
        // editor is touched.
        const std::optional<int> index = FindGroup(core_.Table(), operands[0]);
        if (!index)
            return SayWrongUse("no poll group \"" + EscapeControls(operands[0]) + "\" in \"" +
                               settingsFile_ + "\"");
        // A name the file cannot hold is wrong use, as a value it cannot hold is.
        if (action == "copy" && operands.size() > 1 && !RefusedNameText(operands[1]).empty())
            return SayWrongUse(RefusedNameText(operands[1]));
        // The editor works on its chosen group, so show, set, copy and delete all come after this
        // choice.
        editor_.ChooseGroup(*index);
        if (action == "show")
            return Show(*index);
        if (action == "set")
            return Change(*index, {operands.begin() + 1, operands.end()});
        if (action == "copy") {
            // Without a second operand the editor picks the copy's name itself.
            const bool copied = operands.size() > 1 ? editor_.Copy(operands[1]) : editor_.Copy();
            return copied ? SaveAndWrite() : ExitRefused;
        }
        // Delete is the only action left once the others have returned. Its prompt for
        // confirmation is where --yes matters.
        if (!editor_.Delete())
            return ExitRefused;
        return prompts_.Failed() ? ExitRefused : 0;
    }

  private:
    // Combines the table's record with the options the editor holds for the group's format, taken
    // in upper case, and with its current site entries.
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

    // A refused New, for example a taken name, ends with exit 1. ShownGroup then gives the new
    // group's index for Apply.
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
        // For example, "ascii" with the settings {"Format=shef", "Enable=NO"} gives "SHEF". A
        // later Format= overrides an earlier one.
        std::string final = AsciiUpper(format);
        for (const std::string& text : settings) {
            if (SameText(text.substr(0, text.find('=')), "Format"))
                final = AsciiUpper(text.substr(text.find('=') + 1));
        }
        return final;
    }

    // Every text is read and applied to values before anything in the editor changes, so a bad key
    // or value exits with 2 and leaves the editor untouched. The format is worked out first, so
    // that "set G Format=SHEF RightDigits=2" accepts RightDigits for a group that was ASCII.
    int Apply(int index, TGroupValues values, const std::vector<std::string>& texts) {
        const std::string format = FinalFormat(values.Record.Format, texts);
        std::vector<TGroupSetting> settings;
        for (const std::string& text : texts) {
            TGroupSetting setting;
            TResult taken = ParseGroupSetting(text, format, setting);
            if (taken.Ok())
                taken = ApplyGroupSetting(setting, values);
            if (!taken.Ok())
                return SayWrongUse(taken.Reason());
            // Settings keep their given order. When a key repeats, values holds its last value.
            settings.push_back(setting);
        }
        TakeFileOptions(index, format);
        if (!Edit(values.Record, settings))
            return ExitRefused;
        ApplyOptions(format, settings);
        // Entries are replaced only when a sites= setting was given, and then with the list from
        // the last one.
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
        // shown holds the fields as the changed record would show them. Each setting copies just
        // its own fields from shown into the editor's current fields, so fields no key touched
        // keep the editor's values.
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
        // Each setting's fields are put back onto the fields after the edit. A difference means
        // the editor's rules moved a given value. For example, DataInterval=00:00:00 with
        // AddMissingRecords=YES leaves the box unchecked, so putting YES back differs and the
        // command refuses.
        for (const TGroupSetting& setting : settings) {
            TGroupFields given = after;
            TakeSettingFields(setting, shown, given);
            if (!(given == after)) {
                Say(setting.Key + "=" + setting.Value +
                    " does not stand with the other settings of the group");
                return false;
            }
        }
        // The editor's leave checks of the day count and interval time run only when Interval or
        // TypeInterval was given.
        if (interval && !(editor_.LeaveDayCount() && editor_.LeaveIntervalTime()))
            return false;
        // && short-circuits, so a refused Start skips the Stop check and only one refusal is
        // reported.
        return (!start || LeaveTime("Start", record.Start, &TGroupEditor::LeaveStartTime)) &&
               (!stop || LeaveTime("Stop", record.Stop, &TGroupEditor::LeaveStopTime));
    }

    // The window's check of a start or stop text; for a refused one the
    // command line then says more, the time keywords listed.
    bool LeaveTime(const char* key, const std::string& text, bool (TGroupEditor::*leave)()) {
        // Calls the editor's check through a pointer to member, so Start and Stop share this code.
        if ((editor_.*leave)())
            return true;
        // The extra explanation appears only when TimeTextRefusal finds one; the result is false
        // either way.
        if (const std::string refusal = TimeTextRefusal(key, text, CurrentTime()); !refusal.empty())
            Say(refusal);
        return false;
    }

    // A group new to the kind of format takes the options the settings file
    // gives a group of that format: its own keys, else the defaults. Taken
    // before the fields change, so that EXCEL's choice puts its own on top.
    void TakeFileOptions(int index, const std::string& format) {
        // An existing group that stays within the ASCII family, or stays outside it, keeps its
        // options. For example, ASCII to EXCEL keeps them, while ASCII to SHEF reads the SHEF
        // options from the file.
        const std::string before = AsciiUpper(ValuesFormat(index));
        if (!editor_.IsNewGroup() && UsesAsciiOptions(before) == UsesAsciiOptions(format))
            return;
        // The group's section in the settings file is the prefix followed by its name.
        const std::string section =
            GroupSectionPrefix + editor_.Names()[static_cast<size_t>(index)];
        // A scratch store, filled at slot 0 from the file, only carries the options over to the
        // editor.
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
        // Starts from the editor's current options, so keys not given keep what the file or the
        // format's choice put there.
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
        // When no option key was given, the editor's options stay exactly as TakeFileOptions and
        // the format's choice left them.
        if (!given)
            return;
        if (UsesAsciiOptions(format))
            editor_.SetAsciiOptions(options.Ascii, format);
        else if (format == "SHEF")
            editor_.SetShefOptions(options.Shef);
    }

    // Returns an empty format for an index past the records, which UsesAsciiOptions treats as
    // outside the ASCII family.
    std::string ValuesFormat(int index) const {
        const TPollGroupTable& groups = editor_.Groups();
        return static_cast<size_t>(index) < groups.Records.size()
                   ? groups.Records[static_cast<size_t>(index)].Format
                   : std::string();
    }

    TAppCore& core_;
    const TGroupCommand& command_;
    const std::string& settingsFile_;
    // prompts_ and host_ are declared before editor_, so they are built before the editor that is
    // given them in the constructor; reordering these members would hand the editor unbuilt
    // objects.
    TCliPrompts prompts_;
    TCliEditorHost host_;
    TGroupEditor editor_;
};

} // namespace

// The flags are limited to the actions whose editor questions they answer.
TGroupCommand::TGroupCommand()
    : TCliCommand("group", "list, show, make, copy, change and delete poll groups") {
    SetActions(ActionNames());
    // Each answers a question of the editor that only these actions ask.
    AddFlag("--yes", yes_, {"delete"});
    AddFlag("--create-folder", createFolder_, {"new", "copy", "set"});
}

// For example, "group set G" has one operand, fewer than 2, and fails with "group set takes a
// group name and at least one KEY=VALUE".
TResult TGroupCommand::Check() const {
    const TActionOperands& action = *FindAction(Action());
    if (operands_.size() < action.fewest || operands_.size() > action.most)
        return TResult::Failed("group " + Action() + " takes " + action.operands);
    return {};
}

TResult TGroupCommand::TakeOperand(const std::string& operand) {
    operands_.push_back(operand);
    return {};
}

// The usage text depends on the action chosen, with the general list of actions when none is
// chosen.
std::string TGroupCommand::Usage() const {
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
    // Every action's options start with the settings option; each action then adds its own flags
    // and the exit status text.
    const std::string options = std::string("\nOptions:\n") + SettingsHelp;
    if (Action() == "list") {
        return "Usage: zurarezi-cli group list [--settings FILE]\n"
               "\n"
               "Lists the poll groups as \"zurarezi-cli groups\" does.\n" +
               options + HelpHelp;
    }
    if (Action() == "show") {
        return "Usage: zurarezi-cli group show [--settings FILE] NAME\n"
               "\n"
               "Prints every key of the poll group as KEY=VALUE the way the settings file\n"
               "holds it, then the options of its format, then sites= with its entries.\n" +
               options + HelpHelp;
    }
    if (Action() == "new") {
        return "Usage: zurarezi-cli group new [--settings FILE] [--create-folder] [NAME]\n"
               "                             [KEY=VALUE ...]\n"
               "\n"
               "Makes a poll group with the Export Parameters window's defaults and the\n"
               "settings given, named NAME or else the smallest free number from 1 to 99.\n"
               "A name taken in any letter case, empty or holding a \",\" is refused.\n"
               "\n" +
               std::string(keys) + options + folderOption + HelpHelp + refusal;
    }
    if (Action() == "copy") {
        return "Usage: zurarezi-cli group copy [--settings FILE] [--create-folder] SOURCE\n"
               "                              [NAME]\n"
               "\n"
               "Copies a poll group with its format options and entries, named NAME or\n"
               "else the smallest free number from 1 to 99.\n" +
               options + folderOption + HelpHelp + refusal;
    }
    if (Action() == "set") {
        return "Usage: zurarezi-cli group set [--settings FILE] [--create-folder] NAME\n"
               "                             KEY=VALUE ...\n"
               "\n"
               "Changes the settings of a poll group.\n"
               "\n" +
               std::string(keys) + options + folderOption + HelpHelp + refusal;
    }
    if (Action() == "delete") {
        return "Usage: zurarezi-cli group delete [--settings FILE] [--yes] NAME\n"
               "\n"
               "Deletes a poll group from the settings file.\n" +
               options + "  --yes             confirm the deletion (otherwise refused)\n" +
               HelpHelp + refusal;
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

// list only reads the file and returns before any lock is taken. Every other action holds the lock
// from loading to saving, because lock lives until Run returns.
int TGroupCommand::Run(const std::string& settingsFile, int& argc, char** argv) {
    TCliSession session(argc, argv);
    if (Action() == "list")
        return TGroupsCommand::List(session, settingsFile, false);
    // Status lines go to standard error here, as show prints its keys on standard output.
    session.PrintStatus(TConsole::Err());
    TSettingsLock lock;
    // The callback reports the wait while another holder keeps the lock. A lock that cannot be
    // taken at all ends with exit 1, not 2.
    if (const TResult opened = lock.OpenAndWait(
            settingsFile, [&] { Say(FormatText(WaitingForSettingsText, {settingsFile})); });
        !opened.Ok()) {
        Say("cannot lock the settings file \"" + settingsFile + "\": " + opened.Reason());
        return ExitRefused;
    }
    // The file is loaded only under the lock, so the editor sees the contents it will write over.
    if (const TResult loaded = session.LoadSettings(settingsFile); !loaded.Ok())
        return SayWrongUse(loaded.Reason());
    return TGroupEditing(session.Core(), *this, settingsFile).Run();
}
