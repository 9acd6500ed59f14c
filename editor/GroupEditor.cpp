/*
 * Runs the poll group editor. The groups' names, records and site lists live in a working table,
 * and the one shown group is edited through the fields, the control states and the shown options.
 * Save, Delete and Delete All write the settings file first and only then change the store and
 * hand the table to the host. Before each write, the group as the file now holds it is compared
 * with the image read_ kept from the last read or write, and another program's change is reported
 * before it is overwritten. saved_ tracks unsaved changes of the shown group; showing a group
 * clears it, so callers set it back afterwards.
 */
#include "editor/GroupEditor.h"

#include "editor/EditorMessages.h"
#include "editor/FieldRules.h"
#include "editor/OutputFolder.h"
#include "editor/SiteEntries.h"
#include "engine/OutputPath.h"
#include "settings/EnteredText.h"
#include "settings/FormatOptions.h"
#include "settings/GroupStore.h"
#include "settings/IniSetup.h"
#include "support/TextOps.h"
#include "support/TimeText.h"
#include "support/TimeValue.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// Excel 97-2003 opened 65,536 rows of a sheet; 2007 and later open 1,048,576.
constexpr const char* ExcelLabelText = "Excel opens at most 1,048,576 rows (65,536 before 2007).";
// Asked before unsaved changes are left behind: Yes goes on and gives them up, No keeps them.
constexpr const char* AllSavedQuestion = "Are all current poll group parameters saved?";
constexpr const char* NoFreeNameText =
    "Every poll group name from 1 to 99 is taken, so no new poll group can be made.";

// The settings section of a group. The constructor, HandOverGroups and every write build it the
// same way, so a name always maps to one section.
std::string SectionOf(const std::string& name) {
    return GroupSectionPrefix + name;
}

// The Poll value of a record: 3 sites give "1,2,3", and no sites give an empty text.
std::string SiteNumbers(int32_t totalSites) {
    std::string numbers;
    // Piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "," + text.
    for (int32_t n = 1; n <= totalSites; ++n) {
        if (n > 1)
            numbers += ',';
        numbers += std::to_string(n);
    }
    return numbers;
}

// A copy's output file: the source's, named after the copy. Two groups
// writing one file would overwrite or interleave each other's records without
// a word; a file of its own shows in the box before the save and can still be
// changed there.
std::string CopyOutputFile(const std::string& source, const std::string& copyName) {
    // For "/data/out.txt" and a copy named "4" this gives "/data/out_4.txt". A path without a
    // stem, such as one ending in a slash, is kept as it is.
    const std::filesystem::path path(source);
    if (!path.has_stem())
        return source;
    const std::string file = path.stem().string() + "_" + copyName + path.extension().string();
    return (path.parent_path() / file).string();
}

// Expects the format in upper case. These three formats keep their options in the store's ASCII
// record.
bool UsesAsciiOptions(const std::string& upperFormat) {
    return upperFormat == "ASCII" || upperFormat == "EXCEL" || upperFormat == "MIKE11";
}

// The group list's tests and the deletions compare names through this, with SameText.
bool HasName(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names) {
        if (SameText(each, name))
            return true;
    }
    return false;
}

// Why the settings file could not be written, read before anything else can change errno.
std::string WriteFailure(const std::string& refusal) {
    // errno is copied first, because building the texts below may change it. A refusal given by
    // the settings object wins, and an errno of zero falls back to a plain text.
    const int error = errno;
    if (!refusal.empty())
        return refusal;
    return error != 0 ? std::strerror(error) : "it could not be replaced";
}

// A SHEF .E message holds one sensor's evenly spaced series, so aligning does
// not apply to it; every other group may align.
bool AlignsByItself(const std::string& format, const TShefRec& shef) {
    return AsciiUpper(format) == "SHEF" && AsciiUpper(shef.SHEFFormat) == ".E";
}

} // namespace

TGroupEditor::TGroupEditor(const TPollGroupTable& groups, TGroupStore& store, TIniSetup& setup,
                           std::string settingsPath, TEditorPrompts& prompts, TEditorHost& host)
    : store_(store), setup_(setup), settingsPath_(std::move(settingsPath)), prompts_(prompts),
      host_(host) {
    table_.ExportRecord = groups.ExportRecord;
    table_.Names = groups.Names;
    savedNames_ = groups.Names;
    // With no groups there is nothing to show, so the fields take the new group defaults.
    if (table_.Names.empty()) {
        ApplyNewGroupDefaults();
        return;
    }
    // Records and site lists are cut or padded to the name count, so every index below names one
    // group in each vector.
    const size_t count = table_.Names.size();
    table_.Records = groups.Records;
    table_.SiteLists = groups.SiteLists;
    table_.Records.resize(count);
    table_.SiteLists.resize(count);
    for (size_t i = 0; i < count; ++i) {
        table_.Sections.push_back(SectionOf(table_.Names[i]));
        // read_ keeps each group's image as read, keyed by its upper-case name. WriteChange
        // compares the file's group against it.
        read_[AsciiUpper(table_.Names[i])] =
            GroupImage(table_.Records[i], table_.SiteLists[i].get(), store_, static_cast<int>(i));
    }
    // Sites are not reloaded here; Shown reloads them once it knows whether the database is
    // connected.
    ShowGroup(0, false);
    states_.DetailsEnabled = true;
}

// When not connected, a reconnect is offered. saved_ is set last, because showing the first group
// ran ApplyDataIntervalRule, which clears it.
void TGroupEditor::Shown(bool connected) {
    connected_ = connected || OfferReconnect();
    if (connected_ && !table_.Names.empty())
        host_.ReloadSites(fields_.FilterFile, DataTableName());
    saved_ = true;
}

bool TGroupEditor::OfferReconnect() {
    // Reconnect runs only when the user chose it, through the && short circuit. connected_ holds
    // the outcome for later reloads.
    connected_ = prompts_.AskReconnect(NotConnectedText) && host_.Reconnect();
    return connected_;
}

void TGroupEditor::SetEntries(std::vector<std::string> entries) {
    selection_.Assign(std::move(entries));
    saved_ = false;
}

// The command works on the shared selection and reports whether it changed anything; only a change
// that says so marks the group unsaved.
void TGroupEditor::OnSelection(const std::function<TSelectionChange(TSiteSelection&)>& command) {
    if (command(selection_).ClearsSaved)
        saved_ = false;
}

std::string TGroupEditor::DataTableName() const {
    // Only the post-processed choice selects NV_PPDATA1; every other choice value reads NV_DATA1.
    return fields_.DataTableChoice == PostProcessedChoice ? "NV_PPDATA1" : "NV_DATA1";
}

// Starts from the shown fields, so a field the record does not set keeps what the box held. One
// example is the day count of a group that is not As Entered.
TGroupFields TGroupEditor::RecordFields(const TIniRecord& record, TGroupFields shown) {
    TGroupFields& f = shown;
    f.BaseTime = DurationText(record.BaseTime);
    f.IntervalChoice = record.TypeInterval;
    if (f.IntervalChoice == AsEnteredChoice) {
        // Whole days in the day count, the rest in the time box: Save adds them once.
        f.IntervalDays = std::to_string(record.Interval / SecondsPerDay);
        f.IntervalTime = DurationText(record.Interval % SecondsPerDay);
    } else {
        f.IntervalTime = DurationText(record.Interval);
    }
    f.DataTableChoice =
        SameText(record.DataTable, "NV_PPDATA1") ? PostProcessedChoice : SensorDataChoice;
    f.Run = record.Run;
    f.Stop = record.Stop;
    f.Start = record.Start;
    f.FilterFile = record.FilterFile;
    f.TimeBoundary = record.TimeBoundary;
    f.Format = FormatChoiceOf(record.Format);
    f.OutputFile = record.OutputFile;
    f.Enable = record.Enable;
    f.DataInterval = DurationText(record.DataInterval);
    f.DataOffset = DurationText(record.DataOffset);
    f.SettleTime = DurationText(record.SettleTime);
    f.SkipUpdate = record.SkipTimeUpdate;
    f.AlwaysAppend = record.AppendFile;
    f.Use24Hour = record.Use24Hour;
    f.AlignData = record.AlignData;
    f.AddMissingRecords = record.AddMissingRecords;
    f.MissingData = record.MissingData;
    // Save stores AllData as true for any flag text other than GoodDataText.
    f.DataFlag = record.AllData ? AllDataText : GoodDataText;
    return shown;
}

void TGroupEditor::ShowRecord(const TIniRecord& record, bool reload) {
    fields_ = RecordFields(record, fields_);
    states_.IntervalEnabled = fields_.IntervalChoice == AsEnteredChoice;
    if (reload)
        host_.ReloadSites(fields_.FilterFile, DataTableName());
    states_.ExcelLabel = fields_.Format == "EXCEL" ? ExcelLabelText : "";
    // The rule sets the states; the record's own values are shown all the same.
    ApplyDataIntervalRule();
    // The rule above overwrote Add Missing Records and Missing Data, so the record's own values
    // are put back after it.
    fields_.AddMissingRecords = record.AddMissingRecords;
    fields_.MissingData = record.MissingData;
    // Reads the SHEF options in slot 0, so callers load the shown options before calling this.
    states_.AlignDataEnabled = !AlignsByItself(record.Format, shownOptions_.GetShefOptions(0));
    // MIKE11 and any other format keep the Missing Data state the rule set. SHEF allows Missing
    // Data only while records are not added.
    if (fields_.Format == "ASCII" || fields_.Format == "EXCEL")
        states_.MissingDataEnabled = true;
    else if (fields_.Format == "SHEF")
        states_.MissingDataEnabled = !fields_.AddMissingRecords;
}

void TGroupEditor::ShowGroup(int index, bool reload) {
    const size_t i = static_cast<size_t>(index);
    shown_ = index;
    // A failed write belonged to the group shown before, and Close must not report it for this
    // one.
    notWritten_.clear();
    // The options are loaded first, because ShowRecord's align state reads them.
    LoadShownOptions(index);
    ShowRecord(table_.Records[i], reload);
    selection_.Assign(SiteListEntries(table_.SiteLists[i].get(), table_.Records[i].TotalSites));
}

void TGroupEditor::LoadShownOptions(int index) {
    // Slot 0 of shownOptions_ holds the shown group's options; Save copies it to the group's own
    // index in the store.
    shownOptions_.Clear();
    // As ASCII the store gives its copy without the forced options of EXCEL or MIKE11.
    shownOptions_.PutAsciiOptions(store_.GetAsciiOptions(index, "ASCII"), 0, "ASCII");
    shownOptions_.PutShefOptions(store_.GetShefOptions(index), 0);
}

void TGroupEditor::SetAsciiOptions(const TASCIIRec& options, const std::string& format) {
    shownOptions_.PutAsciiOptions(options, 0, format);
    saved_ = false;
}

void TGroupEditor::SetShefOptions(const TShefRec& options) {
    shownOptions_.PutShefOptions(options, 0);
    saved_ = false;
}

void TGroupEditor::ApplyNewGroupDefaults() {
    // The interval choice, day count, 24-hour clock, align, run and time boundary carry over from
    // what was shown; every other field starts empty.
    const TGroupFields kept = fields_;
    fields_ = TGroupFields{};
    fields_.IntervalChoice = kept.IntervalChoice;
    fields_.IntervalDays = kept.IntervalDays;
    fields_.Use24Hour = kept.Use24Hour;
    fields_.AlignData = kept.AlignData;
    fields_.Run = kept.Run;
    fields_.TimeBoundary = kept.TimeBoundary;
    states_.ExcelLabel.clear();
    shownOptions_.Clear();
    notWritten_.clear();
    states_.AlignDataEnabled = true;
    states_.AddMissingRecordsEnabled = true;
    states_.MissingDataEnabled = false;
    selection_.Assign({});
    // Sites are offered without a filter. With no connection, the list is left as it was.
    if (connected_)
        host_.ReloadSites("", DataTableName());
}

void TGroupEditor::ApplyDataIntervalRule() {
    // With no data interval, Add Missing Records is enabled but cleared, and Missing Data is
    // cleared and disabled. SHEF with an interval forces missing records on, with "M" as the
    // value, and locks both boxes. Any other format with an interval enables both boxes.
    if (fields_.DataInterval == NoTimeText) {
        states_.AddMissingRecordsEnabled = true;
        fields_.AddMissingRecords = false;
        states_.MissingDataEnabled = false;
        fields_.MissingData.clear();
    } else if (AsciiUpper(fields_.Format) == "SHEF") {
        fields_.AddMissingRecords = true;
        states_.AddMissingRecordsEnabled = false;
        states_.MissingDataEnabled = false;
        fields_.MissingData.assign(1, 'M');
    } else {
        states_.AddMissingRecordsEnabled = true;
        states_.MissingDataEnabled = true;
    }
    // Every call marks the group unsaved, even one that only shows a group; the callers of
    // ShowGroup set saved_ back.
    saved_ = false;
}

// A new group lives only in the group list until it is saved; once its
// changes are given up it goes, so that names and stored groups agree.
void TGroupEditor::DropUnsavedNewGroup() {
    if (!newGroup_)
        return;
    // AddNewGroup appends the new group, so it is the last name. Its record and site list slots
    // were never added, so only the names shrink.
    table_.Names.pop_back();
    newGroup_ = false;
    // The store's option count is set back to the number of names left.
    store_.SetOptionCount(static_cast<int>(table_.Names.size()));
}

bool TGroupEditor::New() {
    // Asked only when there are unsaved changes; No leaves everything as it is.
    if (!saved_ && !prompts_.AskInformationYesNo(AllSavedQuestion))
        return false;
    // The unsaved new group goes before a free name is sought, so its number can be given out
    // again.
    DropUnsavedNewGroup();
    const std::optional<std::string> name = FreeGroupName(table_.Names);
    if (!name) {
        prompts_.ShowError(NoFreeNameText);
        return false;
    }
    return AddNewGroup(*name);
}

bool TGroupEditor::New(const std::string& name) {
    if (!saved_ && !prompts_.AskInformationYesNo(AllSavedQuestion))
        return false;
    DropUnsavedNewGroup();
    // A non-empty text is the reason the name is refused and is shown as the error.
    if (const std::string refused = RefusedNameText(name); !refused.empty()) {
        prompts_.ShowError(refused);
        return false;
    }
    // Sections are found in any letter case.
    for (const std::string& existing : table_.Names) {
        if (SameText(existing, name)) {
            prompts_.ShowError("A poll group named \"" + existing + "\" exists already.");
            return false;
        }
    }
    return AddNewGroup(name);
}

bool TGroupEditor::AddNewGroup(const std::string& name) {
    table_.Names.push_back(name);
    ApplyNewGroupDefaults();
    // The new group is shown at the last index. CommitSave adds its record and site list slots
    // when it is saved.
    shown_ = static_cast<int>(table_.Names.size()) - 1;
    focus_ = TEditorControl::GroupList;
    saved_ = false;
    newGroup_ = true;
    states_.DetailsEnabled = true;
    return true;
}

bool TGroupEditor::Copy() {
    return CopyInto([this] { return New(); });
}

bool TGroupEditor::Copy(const std::string& name) {
    return CopyInto([this, &name] { return New(name); });
}

bool TGroupEditor::CopyInto(const std::function<bool()>& newGroup) {
    // Taken before New, which moves shown_ to the new group.
    const int source = shown_;
    if (source < 0)
        return false;
    // Unsaved changes of the source are saved first once OK is chosen; Cancel or a failed save
    // stops the copy.
    if (!saved_ && (!prompts_.AskOkCancel("Save all current parameters?") || !Save()))
        return false;
    // New only declines after a question or a message, and there is no
    // question after the save above; a copy onto its own source would be no
    // copy, so it ends here.
    if (!newGroup())
        return false;
    // The source's index still holds its record, because New only appended a name.
    const size_t from = static_cast<size_t>(source);
    const TIniRecord& record = table_.Records[from];
    // The source's options, fields and sites are shown under the new group, which gets its own
    // output file. Nothing is stored until it is saved.
    LoadShownOptions(source);
    ShowRecord(record, false);
    fields_.OutputFile =
        CopyOutputFile(record.OutputFile, table_.Names[static_cast<size_t>(shown_)]);
    selection_.Assign(SiteListEntries(table_.SiteLists[from].get(), record.TotalSites));
    saved_ = false;
    return true;
}

// Shows the error and moves the focus to the box at fault. It returns false, so a check can end
// with "return Fail(...)".
bool TGroupEditor::Fail(const std::string& text, TEditorControl control) {
    prompts_.ShowError(text);
    focus_ = control;
    return false;
}

bool TGroupEditor::ReadDayCount(int32_t& days) {
    // A day count that is not a whole number, or is negative, is refused.
    if (ParseWholeNumber(fields_.IntervalDays, days) && days >= 0)
        return true;
    return Fail(InvalidDayValueText, TEditorControl::DayCount);
}

// The boxes whose texts go into the settings file as they are typed, in the
// order the window shows them.
bool TGroupEditor::CheckBoxTexts() {
    // Each box is checked on its own under its settings key. The first refused box ends the checks
    // with its message and its focus.
    struct TBox {
        const char* key;
        const std::string& text;
        TEditorControl control;
    };
    const TGroupFields& f = fields_;
    const TBox boxes[] = {{"MissingData", f.MissingData, TEditorControl::MissingData},
                          {"OutputFile", f.OutputFile, TEditorControl::OutputFile},
                          {"Run", f.Run, TEditorControl::Run},
                          {"Start", f.Start, TEditorControl::StartTime},
                          {"Stop", f.Stop, TEditorControl::StopTime},
                          {"FilterFile", f.FilterFile, TEditorControl::FilterFile}};
    for (const TBox& box : boxes) {
        if (const std::string refused = RefusedValueText({{box.key, box.text}}); !refused.empty())
            return Fail(refused, box.control);
    }
    return true;
}

// Takes the fields into a copy of the group's record; a failing test leaves
// the record, the store and the main window's group set as they were.
bool TGroupEditor::TakeFields(int index, TIniRecord& record) {
    const TGroupFields& f = fields_;
    // Keeps the record as it was, for the output file test further down.
    const TIniRecord stored = record;
    // The checks of leaving the boxes once more: a box left for a button
    // outside the fields is not checked on leaving.
    if (!CheckBoxTexts() || !LeaveStartTime() || !LeaveStopTime())
        return false;
    record.Enable = f.Enable;
    record.Format = f.Format;
    record.BaseTime = DurationSeconds(f.BaseTime);
    const bool asEntered = f.IntervalChoice == AsEnteredChoice;
    int32_t days = 0;
    if (asEntered && !ReadDayCount(days))
        return false;
    // Whole days show in the day count, so only a zero day count makes an
    // empty interval of "00:00:00".
    if (asEntered && f.IntervalTime == NoTimeText && days == 0)
        return Fail(IntervalZeroText, TEditorControl::IntervalTime);
    // The time box is disabled unless "As Entered:" is chosen; the other
    // choices are periods of their own and keep no interval.
    const int64_t interval =
        asEntered ? int64_t{DurationSeconds(f.IntervalTime)} + int64_t{days} * SecondsPerDay : 0;
    // The sum is 64-bit. A day count of 2 and a time of 3,600 seconds give 2 × SecondsPerDay +
    // 3,600 exactly. A count whose sum passes the int32 maximum is refused here instead of
    // wrapping.
    if (interval > std::numeric_limits<int32_t>::max())
        return Fail(InvalidDayValueText, TEditorControl::DayCount);
    record.Interval = static_cast<int32_t>(interval);
    record.TypeInterval = static_cast<uint8_t>(f.IntervalChoice);

    // The SHEF format is read from slot 0, as the options dialog left it, and not as the store
    // holds it.
    const std::string format = AsciiUpper(f.Format);
    const bool shefE =
        format == "SHEF" && AsciiUpper(shownOptions_.GetShefOptions(0).SHEFFormat) == ".E";
    const bool noDataInterval = f.DataInterval == NoTimeText;
    // Checked in order: missing records without a data interval (SHEF .E excepted), .E without an
    // interval, then the second database's two demands. The first check that fails is the one
    // reported.
    if (!shefE && noDataInterval && f.AddMissingRecords)
        return Fail(
            "Add Missing records checked, but Data Interval is 00:00:00. \r\nPlease specify "
            "a Data Interval.",
            TEditorControl::DataInterval);
    if (shefE && noDataInterval)
        return Fail("Please specify Data Interval for \".E\" SHEF format.",
                    TEditorControl::DataInterval);
    if (secondDatabase_ && noDataInterval)
        return Fail("Please specify Data Interval when using second database.",
                    TEditorControl::DataInterval);
    if (secondDatabase_ && !f.AddMissingRecords)
        return Fail("Add Missing records must be checked when using second database.",
                    TEditorControl::AddMissingRecords);

    record.DataTable = DataTableName();
    record.DataInterval = DurationSeconds(f.DataInterval);
    record.DataOffset = DurationSeconds(f.DataOffset);
    record.SettleTime = DurationSeconds(f.SettleTime);
    record.SkipTimeUpdate = f.SkipUpdate;
    record.AppendFile = f.AlwaysAppend;
    record.Run = f.Run;
    record.Stop = f.Stop;
    // A start box left as it was shown stands for the group's current start,
    // which an export while the window is open may have moved since.
    if (f.Start != record.Start || index >= store_.GroupCount()) {
        record.Start = f.Start;
    } else {
        // Start and StartKey are both taken from the store, so they stay a pair.
        const TIniRecord current = store_.GetGroup(index);
        record.Start = current.Start;
        record.StartKey = current.StartKey;
    }
    record.TimeBoundary = f.TimeBoundary;
    record.AddMissingRecords = f.AddMissingRecords;
    record.MissingData = f.MissingData;
    record.AlignData = f.AlignData;
    record.Use24Hour = f.Use24Hour;

    // Relative times are read against one instant, so Start and Stop are compared at the same now.
    const TimeValue now = CurrentTime();
    // An export would find an empty window every time: refused, not saved with a warning.
    if (ParseTimeText(f.Stop, now) < ParseTimeText(f.Start, now))
        return Fail("Start time must be earlier than Stop time.", TEditorControl::StartTime);
    record.FilterFile = f.FilterFile;
    // Any flag text other than GoodDataText stores AllData.
    record.AllData = f.DataFlag != GoodDataText;

    // Nothing comes back only for a box without a file part, such as an empty one or one ending in
    // a slash.
    std::optional<std::string> outputFile = OutputFileForFormat(f.OutputFile, f.Format);
    if (!outputFile)
        return Fail("Please assign Output File name.", TEditorControl::OutputFile);
    // The format's extension is the rule of a file named or a format chosen
    // now; a stored name that neither touched stays, or its readers lose it.
    const bool outputChosen = index >= store_.GroupCount() || f.OutputFile != stored.OutputFile ||
                              !SameText(f.Format, stored.Format);
    if (!outputChosen)
        outputFile = f.OutputFile;
    // Stored absolute: every program writes one file.
    const std::string named = *outputFile;
    *outputFile = OutputPathIn(host_.OutputHomeFolder(), named);
    // A message is queued whenever the stored path differs from the box. It mentions the home
    // folder only when OutputPathIn itself changed the name.
    if (*outputFile != f.OutputFile)
        adjusted_.push_back("Output File saved as \"" + *outputFile + "\"" +
                            (*outputFile != named ? ", under the home folder." : "."));
    // From here on the box shows the path as it will be stored, even if a later check ends the
    // save.
    fields_.OutputFile = *outputFile;
    // CheckOutputDirectory may ask through the prompts whether to create a missing folder; the
    // text of any runtime_error it throws is shown as the error.
    try {
        const auto askCreate = [this](const std::string& text) {
            return prompts_.AskCreateFolder(text);
        };
        // A folder the user would not have created ends the save: the export
        // could not write there.
        if (!CheckOutputDirectory(*outputFile, askCreate)) {
            focus_ = TEditorControl::OutputFile;
            return false;
        }
    } catch (const std::runtime_error& error) {
        return Fail(error.what(), TEditorControl::OutputFile);
    }
    record.OutputFile = *outputFile;

    // Unlike the record alone, a record without its entries is not stored:
    // the group set, the names and the store always agree.
    if (selection_.Entries().empty())
        return Fail("Please select Sites and Sensors.", TEditorControl::SelectionList);
    return true;
}

// Runs only after the file was written. The table is padded for a new group, the store gets the
// sites, the record and both option sets from slot 0, and the main window then gets the table.
void TGroupEditor::CommitSave(int index, const TIniRecord& record, const TSiteList& sites) {
    const size_t i = static_cast<size_t>(index);
    const size_t count = table_.Names.size();
    table_.Records.resize(count);
    table_.SiteLists.resize(count);
    // The main window and the store share the list object: it is filled anew.
    TSiteListPtr siteList = table_.SiteLists[i];
    // A new group gets a list object of its own. An existing group's shared list is overwritten in
    // place.
    if (newGroup_ || !siteList)
        siteList = std::make_shared<TSiteList>();
    *siteList = sites;
    store_.PutSiteList(siteList, index);
    store_.PutGroup(record, index);
    // Both option sets are put into the store, whatever the format, from the shown slot 0.
    store_.PutAsciiOptions(shownOptions_.GetAsciiOptions(0, "ASCII"), index, record.Format);
    store_.PutShefOptions(shownOptions_.GetShefOptions(0), index);
    // The other groups as the store holds them now: an export while the
    // window is open moves their start times there, and handing back older
    // copies would export the same readings again.
    for (size_t j = 0; j < count; ++j)
        table_.Records[j] = j == i ? record : store_.GetGroup(static_cast<int>(j));
    table_.SiteLists[i] = siteList;
    // The start may have been taken from the store under the lock, so the box follows it.
    fields_.Start = record.Start;
    // savedNames_ now includes a saved new group, so Delete All erases it from the file too.
    savedNames_ = table_.Names;
    HandOverGroups();
    saved_ = true;
    newGroup_ = false;
}

void TGroupEditor::HandOverGroups() {
    // Sections, the group count and the comma list are rebuilt from the names each time. Names "1"
    // and "7" give TotalPollGroups 2 and PollGroups "1,7".
    table_.Sections.clear();
    for (const std::string& name : table_.Names)
        table_.Sections.push_back(SectionOf(name));
    table_.ExportRecord.TotalPollGroups = static_cast<int32_t>(table_.Names.size());
    table_.ExportRecord.PollGroups = JoinNames(table_.Names);
    host_.HandOver(table_);
}

bool TGroupEditor::Save() {
    focus_ = TEditorControl::None;
    // With no groups or no shown group there is nothing to save, and no message is shown.
    if (table_.Names.empty() || shown_ < 0)
        return false;
    const int index = shown_;
    const size_t i = static_cast<size_t>(index);
    TIniRecord record = i < table_.Records.size() ? table_.Records[i] : TIniRecord{};
    // A group counts as stored when the store has its index and it is not the unsaved new group.
    // Only then may an untouched start box be replaced by the store's start.
    const bool stored = index < store_.GroupCount() && !newGroup_;
    const bool startTyped = !stored || fields_.Start != record.Start;
    // TakeFields collects its messages here; they are shown only after a write that succeeded.
    adjusted_.clear();
    // TakeFields works on a copy, so a refusal leaves the table, the store and the file untouched.
    if (!TakeFields(index, record))
        return false;
    TSiteList sites;
    // FillSiteList returns the number of sites it filled, which sets both TotalSites and the Poll
    // list.
    record.TotalSites = FillSiteList(selection_.Entries(), sites);
    record.Poll = SiteNumbers(record.TotalSites);
    const std::string name = table_.Names[i];
    const std::string section = SectionOf(name);
    std::optional<TGroupImage> written;
    // The lambda runs inside WriteChange after the file was opened and checked. It writes the
    // record, its sites and options, adds the name to the group list if it is missing, then reads
    // the section back.
    const bool ok = WriteChange(name, "Overwrite saves the changes made here over it.", [&] {
        // Taken under the lock: an export may have moved it since the fields were read.
        if (!startTyped) {
            const TIniRecord current = store_.GetGroup(index);
            record.Start = current.Start;
            record.StartKey = current.StartKey;
        }
        setup_.WriteGroup(record, section);
        setup_.WriteGroupSites(shownOptions_, &sites, section, 0, record.Format, record.TotalSites);
        WriteGroupList({name}, {});
        // Reading the section back gives the image the next write compares against, matching what
        // this window wrote.
        written = ReadGroupImage(setup_, section);
    });
    if (!ok)
        return false;
    // read_ changes only when the read-back gave an image; otherwise the older image stays.
    if (written)
        read_[AsciiUpper(name)] = *written;
    // The store and the host change only after the file was written, so a failed write leaves them
    // as they were.
    CommitSave(index, record, sites);
    for (const std::string& text : adjusted_)
        prompts_.ShowAdjusted(text);
    return true;
}

// Writes one change under the host's settings lock and returns true only when it was flushed. A
// failed open or flush shows the reason and keeps it in notWritten_ for Close. A group changed
// elsewhere offers Reload, which shows the file's group and returns false, Overwrite, which tries
// again without comparing, or Cancel.
bool TGroupEditor::WriteChange(const std::string& group, const std::string& overwrite,
                               const std::function<void()>& change) {
    // An empty group name, as Delete All passes, skips the comparison from the start.
    bool force = group.empty();
    for (;;) {
        // The reason left when WriteSettings returns false without the write below having set
        // another one.
        std::string reason = "the settings file's lock could not be taken";
        std::optional<TGroupImage> inFile;
        bool changedThere = false;
        const bool written = host_.WriteSettings([&] {
            // errno is cleared, so a failed open that leaves it at zero reports the settings
            // object's own reason.
            errno = 0;
            if (!setup_.OpenSettings(settingsPath_)) {
                const int error = errno;
                reason = error != 0 ? std::string("it could not be read: ") + std::strerror(error)
                                    : setup_.FailureReason();
                return false;
            }
            if (!force) {
                // A section left behind by a deletion is no group.
                TExportIniRec list;
                std::vector<std::string> names;
                // A group missing from the group list counts as deleted, even if its section is
                // still there; inFile then stays empty.
                if (setup_.ReadGroupList(list, names) && HasName(names, group))
                    inFile = ReadGroupImage(setup_, SectionOf(group));
                const auto read = read_.find(AsciiUpper(group));
                const std::optional<TGroupImage> known =
                    read == read_.end() ? std::nullopt : std::optional(read->second);
                // The file's image must match the one this window last read or wrote. Any
                // difference, a deletion included, stops the write before change runs.
                if (!SameEdit(inFile, known)) {
                    changedThere = true;
                    return false;
                }
            }
            change();
            // The refusal is read before the flush, and errno is cleared, so WriteFailure sees the
            // flush's own error.
            const std::string refusal = setup_.WriteRefusal();
            errno = 0;
            if (setup_.FlushSettings())
                return true;
            reason = WriteFailure(refusal);
            return false;
        });
        if (written) {
            // Cleared on success and set on a file failure, so Close knows whether the last write
            // failed.
            notWritten_.clear();
            return true;
        }
        if (!changedThere) {
            notWritten_ = reason;
            prompts_.ShowError("The settings file \"" + settingsPath_ +
                               "\" could not be written: " + reason + ".");
            return false;
        }
        const std::string text =
            "The poll group \"" + group + "\" was " + (inFile ? "changed" : "deleted") +
            " in the settings file \"" + settingsPath_ +
            "\" since this window read it.\r\nReload shows the group as the file has it now and "
            "gives up the changes made here. " +
            overwrite;
        // Overwrite goes round the loop again with force set, so the change runs without the
        // comparison.
        switch (prompts_.AskChangedGroup(text)) {
        case TChangedGroupChoice::Reload:
            TakeFileGroup(group, inFile);
            return false;
        case TChangedGroupChoice::Overwrite:
            force = true;
            break;
        case TChangedGroupChoice::Cancel:
            return false;
        }
    }
}

// Rewrites the file's group list: removed names are taken out first, then each added name not yet
// listed is appended. With "1,2,3", removed "2" and added "4", the list becomes 3 groups, "1,3,4".
void TGroupEditor::WriteGroupList(const std::vector<std::string>& added,
                                  const std::vector<std::string>& removed) {
    TExportIniRec list;
    std::vector<std::string> names;
    // A list that does not read keeps the copy from being written at all.
    if (!setup_.ReadGroupList(list, names))
        return;
    // Both the removal and the duplicate test compare through HasName.
    std::erase_if(names, [&](const std::string& name) { return HasName(removed, name); });
    for (const std::string& name : added) {
        if (!HasName(names, name))
            names.push_back(name);
    }
    setup_.WriteGroupList({static_cast<int32_t>(names.size()), JoinNames(names)});
}

// The loop keeps the last matching index, and a name not in the table changes nothing.
void TGroupEditor::TakeFileGroup(const std::string& name,
                                 const std::optional<TGroupImage>& inFile) {
    int index = -1;
    for (size_t i = 0; i < table_.Names.size(); ++i) {
        if (SameText(table_.Names[i], name))
            index = static_cast<int>(i);
    }
    if (index < 0)
        return;
    const size_t i = static_cast<size_t>(index);
    // When the group is gone from the file, an unsaved new group is dropped and a stored one is
    // removed from the store and the table. The group in its place is then shown.
    if (!inFile) {
        if (newGroup_ && index == shown_)
            DropUnsavedNewGroup();
        else
            RemoveGroup(index);
        ShowAfterRemoval(index);
        return;
    }
    // The file's image becomes the known one, so the next write compares against it.
    read_[AsciiUpper(name)] = *inFile;
    const size_t count = table_.Names.size();
    table_.Records.resize(count);
    table_.SiteLists.resize(count);
    // A new group, or one without a list, gets a fresh list object; a stored group's shared list
    // is refilled in place.
    TSiteListPtr siteList =
        newGroup_ || !table_.SiteLists[i] ? std::make_shared<TSiteList>() : table_.SiteLists[i];
    FillSiteList(inFile->Entries, *siteList);
    const std::string format = AsciiUpper(inFile->Record.Format);
    store_.PutGroup(inFile->Record, index);
    store_.PutSiteList(siteList, index);
    // Only the option set that the file's format uses is put into the store.
    if (UsesAsciiOptions(format))
        store_.PutAsciiOptions(inFile->Ascii, index, format);
    else if (format == "SHEF")
        store_.PutShefOptions(inFile->Shef, index);
    // Every record is read again from the store, so the table matches it after the replacement.
    for (size_t j = 0; j < count; ++j)
        table_.Records[j] = store_.GetGroup(static_cast<int>(j));
    table_.SiteLists[i] = siteList;
    savedNames_ = table_.Names;
    newGroup_ = false;
    HandOverGroups();
    ShowGroup(index, true);
    // Set after ShowGroup, whose data interval rule clears saved_.
    saved_ = true;
}

// The store deletes first. Records and site lists are then read again from it index by index, so
// the table follows the store's order after the deletion.
void TGroupEditor::RemoveGroup(int index) {
    store_.ClearSiteList(index);
    store_.DeleteGroup(index);
    read_.erase(AsciiUpper(table_.Names[static_cast<size_t>(index)]));
    table_.Names.erase(table_.Names.begin() + index);
    const size_t count = table_.Names.size();
    table_.Records.resize(count);
    table_.SiteLists.resize(count);
    for (size_t j = 0; j < count; ++j) {
        table_.Records[j] = store_.GetGroup(static_cast<int>(j));
        table_.SiteLists[j] = store_.GetSiteList(static_cast<int>(j));
    }
    savedNames_ = table_.Names;
    HandOverGroups();
}

bool TGroupEditor::Delete() {
    if (shown_ < 0 ||
        !prompts_.AskConfirmationYesNo("Are you sure you want to delete the Poll Group \"" +
                                       table_.Names[static_cast<size_t>(shown_)] + "\"?"))
        return false;
    const int index = shown_;
    // An unsaved new group is not in the file, so it is only dropped from the names.
    if (newGroup_) {
        DropUnsavedNewGroup();
    } else {
        // A stored group goes from the file, the store and the main window at
        // once, whatever changes its fields held.
        const std::string name = table_.Names[static_cast<size_t>(index)];
        if (!WriteChange(name, "Overwrite deletes it all the same.", [&] {
                setup_.EraseGroup(SectionOf(name));
                WriteGroupList({}, {name});
            }))
            return false;
        RemoveGroup(index);
    }
    ShowAfterRemoval(index);
    return true;
}

// Deleting index 1 of three groups shows the former third group, now at index 1. Deleting index 2
// of three shows index 0. With none left, the defaults are shown and the details are disabled.
void TGroupEditor::ShowAfterRemoval(int index) {
    const int count = static_cast<int>(table_.Names.size());
    if (count == 0) {
        shown_ = -1;
        ApplyNewGroupDefaults();
        states_.DetailsEnabled = false;
    } else {
        // The group that took the removed one's place, unless the last one
        // went: the list then starts over at the first.
        ShowGroup(index < count ? index : 0, true);
    }
    // Set last, because showing a group clears it.
    saved_ = true;
}

bool TGroupEditor::DeleteAll() {
    if (!prompts_.AskConfirmationYesNo("Are you sure you want to delete all the Poll Groups?"))
        return false;
    // The groups this window shows; one that another program added meanwhile stays.
    const std::vector<std::string> names = savedNames_;
    // The empty group name forces the write, so the whole list is erased without comparing images.
    if (!WriteChange({}, {}, [&] {
            for (const std::string& name : names)
                setup_.EraseGroup(SectionOf(name));
            WriteGroupList({}, names);
        }))
        return false;
    DropUnsavedNewGroup();
    table_.Names.clear();
    savedNames_.clear();
    read_.clear();
    shown_ = -1;
    ApplyNewGroupDefaults();
    // Deleting from the highest index down leaves the lower indexes where they were, in a store
    // that closes up after a deletion.
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
        store_.ClearSiteList(i);
        store_.DeleteGroup(i);
    }
    store_.SetOptionCount(0);
    table_.Records.clear();
    table_.SiteLists.clear();
    HandOverGroups();
    states_.DetailsEnabled = false;
    saved_ = false;
    return true;
}

bool TGroupEditor::ChooseGroup(int index) {
    // The group already shown, or an index out of range, changes nothing and returns false.
    if (index == shown_ || index < 0 || static_cast<size_t>(index) >= table_.Names.size())
        return false;
    if (!saved_ &&
        !prompts_.AskInformationYesNo(
            "Current poll group parameters are not saved. Changes will be lost. Continue?"))
        return false;
    DropUnsavedNewGroup();
    ShowGroup(index, true);
    saved_ = true;
    return true;
}

bool TGroupEditor::Close() {
    // True means the window may close.
    if (saved_)
        return true;
    // With no failed write this is the plain unsaved question; otherwise a confirmation that names
    // the failed write's reason.
    if (notWritten_.empty())
        return prompts_.AskInformationYesNo(AllSavedQuestion);
    return prompts_.AskConfirmationYesNo(
        "The changes to the poll group \"" + table_.Names[static_cast<size_t>(shown_)] +
        "\" are not in the settings file: it could not be written (" + notWritten_ +
        ").\r\nClose the window and give them up?");
}

void TGroupEditor::ChooseFormat(const std::string& format) {
    // The format is kept even with no shown group; the rules and options apply only to a shown
    // one.
    fields_.Format = format;
    if (shown_ < 0)
        return;
    saved_ = false;
    const std::string upper = AsciiUpper(format);
    // SHEF is refused for post-processed data: the format falls back to ASCII, with a warning.
    if (upper == "SHEF" && fields_.DataTableChoice == PostProcessedChoice) {
        fields_.Format = "ASCII";
        prompts_.ShowWarning(ShefNotPostProcessedText);
    }
    // After the format is settled, so that a refused SHEF leaves no SHEF state.
    ApplyDataIntervalRule();
    if (AsciiUpper(fields_.Format) == "EXCEL") {
        // Choosing EXCEL always forces these ASCII options on the shown slot, over what it held
        // before.
        TASCIIRec options = shownOptions_.GetAsciiOptions(0, "EXCEL");
        options.DateFormat = "YYYY-MM-DD";
        options.DateTimeOne = true;
        options.Separator = "TAB";
        options.OutputHeader = true;
        options.HeaderPos = "TOP";
        options.HeaderText = false;
        options.CustomHeader = true;
        shownOptions_.PutAsciiOptions(options, 0, "EXCEL");
    }
    states_.ExcelLabel = AsciiUpper(fields_.Format) == "EXCEL" ? ExcelLabelText : "";
    states_.AlignDataEnabled = !AlignsByItself(fields_.Format, shownOptions_.GetShefOptions(0));
}

void TGroupEditor::ChooseDataTable(int choice) {
    // A refused choice leaves the data table and saved_ as they were.
    if (choice == PostProcessedChoice && AsciiUpper(fields_.Format) == "SHEF") {
        prompts_.ShowWarning(ShefNotPostProcessedText);
        return;
    }
    fields_.DataTableChoice = choice;
    saved_ = false;
    // Sites follow the new table at once, with the current filter; with no groups nothing is
    // reloaded.
    if (!table_.Names.empty())
        host_.ReloadSites(fields_.FilterFile, DataTableName());
}

void TGroupEditor::ChooseInterval(int choice) {
    fields_.IntervalChoice = choice;
    states_.IntervalEnabled = choice == AsEnteredChoice;
    saved_ = false;
}

void TGroupEditor::SetDataInterval(const std::string& text) {
    fields_.DataInterval = text;
    ApplyDataIntervalRule();
}

void TGroupEditor::SetDataOffset(const std::string& text) {
    fields_.DataOffset = text;
    ApplyDataIntervalRule();
}

void TGroupEditor::ClickAddMissingRecords(bool checked) {
    fields_.AddMissingRecords = checked;
    saved_ = false;
}

// Applies a whole set of changed fields, with the fields that have rules going through their
// setters first, data table before format. If both change at once to post-processed and SHEF, the
// data table is taken while the format is still the old one. ChooseFormat then turns SHEF back
// into ASCII, with a warning.
void TGroupEditor::Edit(const TGroupFields& changed) {
    if (changed == fields_)
        return;
    const TGroupFields before = fields_;
    if (changed.DataTableChoice != before.DataTableChoice)
        ChooseDataTable(changed.DataTableChoice);
    if (changed.Format != before.Format)
        ChooseFormat(changed.Format);
    if (changed.IntervalChoice != before.IntervalChoice)
        ChooseInterval(changed.IntervalChoice);
    if (changed.DataInterval != before.DataInterval)
        SetDataInterval(changed.DataInterval);
    if (changed.DataOffset != before.DataOffset)
        SetDataOffset(changed.DataOffset);
    // The fields without rules of their own; the rules above have the last
    // word on Add Missing Records and Missing Data unless these changed too.
    TGroupFields next = changed;
    // Data table and format keep what the setters decided, so the changed set cannot bring back a
    // refused choice.
    next.DataTableChoice = fields_.DataTableChoice;
    next.Format = fields_.Format;
    if (changed.AddMissingRecords == before.AddMissingRecords)
        next.AddMissingRecords = fields_.AddMissingRecords;
    if (changed.MissingData == before.MissingData)
        next.MissingData = fields_.MissingData;
    fields_ = next;
    saved_ = false;
}

bool TGroupEditor::LeaveIntervalTime() {
    int32_t days = 0;
    // Outside As Entered there is nothing to check. A bad day count has already shown its error
    // through ReadDayCount, and leaving the time box still succeeds.
    if (fields_.IntervalChoice != AsEnteredChoice || !ReadDayCount(days))
        return true;
    if (fields_.IntervalTime == NoTimeText && days == 0)
        return Fail(IntervalZeroText, TEditorControl::IntervalTime);
    return true;
}

bool TGroupEditor::LeaveDayCount() {
    int32_t days = 0;
    return ReadDayCount(days);
}

bool TGroupEditor::LeaveStartTime() {
    return LeaveTimeBox(fields_.Start, TEditorControl::StartTime);
}

bool TGroupEditor::LeaveStopTime() {
    return LeaveTimeBox(fields_.Stop, TEditorControl::StopTime);
}

// The export's own reading of the text decides, so that the window takes
// nothing that would fail every export of the group.
bool TGroupEditor::LeaveTimeBox(const std::string& text, TEditorControl control) {
    // The text's form is checked first; only a text of the right form has its instant checked
    // against the range.
    if (!IsTimeText(text))
        return Fail(InvalidDateText, control);
    return IsStartStopInRange(text, CurrentTime()) || Fail(OutOfRangeDateText(), control);
}

void TGroupEditor::LeaveFilterFile() {
    // Sites are reloaded with the filter as typed once a connection exists, or once the offered
    // reconnect succeeds.
    if (connected_ || OfferReconnect())
        host_.ReloadSites(fields_.FilterFile, DataTableName());
}

// The dialogs edit a copy. A value the settings file refuses shows its message and leaves the
// shown options unchanged.
void TGroupEditor::Configure(const TOptionDialogs& dialogs) {
    if (shown_ < 0) {
        prompts_.ShowError("Please select Poll Group.");
        return;
    }
    const std::string format = AsciiUpper(fields_.Format);
    if (UsesAsciiOptions(format)) {
        TASCIIRec options = shownOptions_.GetAsciiOptions(0, format);
        dialogs.Ascii(format, options);
        // The separator as the file holds it: a tab chosen is written "TAB".
        const std::string refused =
            RefusedValueText({{"HeaderPos", options.HeaderPos},
                              {"CustomText1", options.CustomText1},
                              {"CustomText2", options.CustomText2},
                              {"DateFormat", options.DateFormat},
                              {"TimeFormat", options.TimeFormat},
                              {"ExtraField", options.ExtraField},
                              {"Separator", SeparatorToFile(options.Separator)}});
        if (!refused.empty()) {
            prompts_.ShowError(refused);
            return;
        }
        SetAsciiOptions(options, format);
        ApplyDataIntervalRule();
    } else if (format == "SHEF") {
        TShefRec options = shownOptions_.GetShefOptions(0);
        dialogs.Shef(options);
        const std::string refused = RefusedValueText({{"SHEFFormat", options.SHEFFormat},
                                                      {"TimeZone", options.TimeZone},
                                                      {"CustomText1", options.CustomText1},
                                                      {"CustomText2", options.CustomText2}});
        if (!refused.empty()) {
            prompts_.ShowError(refused);
            return;
        }
        SetShefOptions(options);
        ApplyDataIntervalRule();
        // The align box follows the SHEF format just chosen, because .E series align by
        // themselves.
        states_.AlignDataEnabled = AsciiUpper(options.SHEFFormat) != ".E";
    } else {
        prompts_.ShowError("Please select Export format.");
    }
}
