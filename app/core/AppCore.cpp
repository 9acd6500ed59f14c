#include "app/core/AppCore.h"

#include "app/core/AfterExport.h"
#include "app/core/CoreMessages.h"
#include "app/core/CoreObserver.h"
#include "app/core/HomeFolder.h"
#include "app/core/MainThread.h"
#include "app/core/SecretFile.h"
#include "app/core/ShellOpen.h"
#include "engine/ExportFailure.h"
#include "engine/GroupSettings.h"
#include "engine/Messages.h"
#include "settings/IniFile.h"
#include "settings/SettingsFileIO.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* SavedSectionPrefix = "PollGroup:";

bool IsAsciiFormat(const std::string& format) {
    return format == "ASCII" || format == "EXCEL" || format == "MIKE11";
}

// How often a program waiting for the settings file tries its lock again.
constexpr std::chrono::milliseconds LockRetry{50};

// The text of a settings file without its start times, which every export moves.
std::string WithoutStartTimes(const std::string& text) {
    std::string kept;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + begin, end - begin);
        const size_t equals = line.find('=');
        std::string_view key = line.substr(0, equals == std::string_view::npos ? 0 : equals);
        while (!key.empty() && (key.front() == ' ' || key.front() == '\t'))
            key.remove_prefix(1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        if (!SameText(key, "Start"))
            kept.append(line);
        begin = end;
    }
    return kept;
}

// Once per load: each value that did not read (kept with the table for the
// group listing), the reason when the group list could not be read, and a
// stored password that others can read.
void PostLoadNotes(TStatusLog& status, const TIniSetup& setup, TPollGroupTable& table,
                   bool listRead) {
    table.Warnings = setup.Warnings();
    for (const TSettingsWarning& warning : table.Warnings)
        status.PostStatus(warning.Message());
    if (!listRead && !setup.FailureReason().empty())
        status.PostStatus(setup.FailureReason());
    if (const std::string warning = ReadableSecretWarning(setup); !warning.empty())
        status.PostStatus(warning);
}

} // namespace

// Holds the settings file's lock for its life unless a pass holds it already,
// having taken the start times that other programs moved.
class TAppCore::TLockScope {
  public:
    explicit TLockScope(TAppCore& core) : core_(core) {
        if (!core_.lock_.Held()) {
            locked_ = core_.LockSettingsFile();
            taken_ = locked_.Ok();
        }
        if (locked_.Ok())
            core_.TakeOverFromOtherPrograms();
    }
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;
    ~TLockScope() {
        if (taken_)
            core_.lock_.Release();
    }
    const TResult& Locked() const { return locked_; }

  private:
    TAppCore& core_;
    TResult locked_;
    bool taken_ = false;
};

TAppCore::TAppCore(TClock clock)
    : clock_(std::move(clock)), status_(clock_), shef_(engine_), databases_(setup_, status_),
      scheduler_(table_, status_, *this, clock_) {
    engine_.Report().SetStatusSink(&status_);
    engine_.Options().UndoLog = &undoLog_;
    engine_.Report().SetRunProgress(&scheduler_.Progress());
    // A write on top of the text known keeps this program's own changes
    // from looking like another program's.
    setup_.SetWriteWatch([this](const std::string& before, const std::string& after) {
        if (WithoutStartTimes(before) == knownText_)
            knownText_ = WithoutStartTimes(after);
    });
    // A relative output path means the same file in every program, whatever
    // folder each was started in.
    engine_.Options().HomeFolder = HomeFolder();
}

std::string TAppCore::DefaultSettingsFile() {
    return HomeFolder() + "Tools/ZURarezi.NFG";
}

void TAppCore::SetObserver(TCoreObserver* observer) {
    observer_ = observer;
    status_.SetObserver(observer);
    scheduler_.SetObserver(observer);
    databases_.SetObserver(observer);
}

void TAppCore::Start(const std::string& settingsFile) {
    scheduler_.StartSchedule();
    LoadSettings(settingsFile);
    ConnectAtStartUp();
}

bool TAppCore::LoadSettings(const std::string& settingsFile) {
    setup_.OpenSettings(settingsFile);
    knownText_ = WithoutStartTimes(setup_.OpenedText());
    LoadActivity();
    const bool listRead = setup_.ReadGroupList(table_.ExportRecord, table_.Names);
    if (listRead && LoadGroups())
        scheduler_.StartSchedule();
    RebuildSections(SavedSectionPrefix);
    PostLoadNotes(status_, setup_, table_, listRead);
    return listRead;
}

void TAppCore::ConnectAtStartUp() {
    if (databases_.StartUp()) {
        startedMinimised_ = true;
        if (observer_ != nullptr)
            observer_->MinimiseRequested();
    }
}

bool TAppCore::LoadGroups() {
    const int count = table_.ExportRecord.TotalPollGroups;
    scheduler_.ForgetReports();
    if (count <= 0)
        return false;
    const size_t size = static_cast<size_t>(count);
    table_.Records.assign(size, TIniRecord{});
    table_.Sections.assign(size, std::string());
    table_.SiteLists.assign(size, nullptr);
    bool result = false;
    for (size_t i = 0; i < size; ++i) {
        table_.SiteLists[i] = std::make_shared<TSiteList>();
        table_.Sections[i] = GroupSectionPrefix + table_.Names[i];
        setup_.ReadGroup(table_.Sections[i], table_.Records[i]);
        result = LoadGroup(static_cast<int>(i));
    }
    return result;
}

bool TAppCore::LoadGroup(int index) {
    const size_t i = static_cast<size_t>(index);
    const TIniRecord& record = table_.Records[i];
    const std::string& section = table_.Sections[i];
    TGroupStore& store = engine_.GroupStore();
    startsOnDisk_[table_.Names[i]] = record.Start;
    bool loaded = setup_.ReadGroupSites(section, record.Poll, *table_.SiteLists[i]);
    store.PutGroup(record, index);
    store.PutSiteList(table_.SiteLists[i], index);
    const std::string format = AsciiUpper(record.Format);
    if (IsAsciiFormat(format))
        loaded = setup_.ReadAsciiOptions(store, section, index, format) && loaded;
    else if (format == "SHEF")
        loaded = setup_.ReadShefOptions(store, section, index) && loaded;
    return loaded;
}

void TAppCore::RebuildSections(const char* prefix) {
    table_.Sections.clear();
    for (const std::string& name : table_.Names)
        table_.Sections.push_back(prefix + name);
}

void TAppCore::ClearGroups() {
    engine_.GroupStore().Clear();
    table_ = TPollGroupTable{};
    startsOnDisk_.clear();
}

bool TAppCore::ReloadSettings() {
    if (scheduler_.Exporting())
        return false;
    const std::string path = setup_.Path();
    // A file that does not read changes nothing: the groups, their schedule
    // and start times stay as they were.
    TIniSetup probe;
    TExportIniRec exportRecord;
    std::vector<std::string> names;
    std::string problem;
    std::error_code error;
    // A file that is gone would open empty, as a first start makes one.
    if (!std::filesystem::exists(path, error))
        problem = error ? error.message() : "the file does not exist";
    else if (!probe.OpenSettings(path) || !probe.ReadGroupList(exportRecord, names))
        problem = probe.FailureReason();
    if (!problem.empty()) {
        status_.PostStatus(FormatText(SettingsNotReloadedText, {path, problem}));
        return false;
    }
    SaveStartTimes();
    ClearGroups();
    databases_.CloseAll();
    // The previous groups' schedule ends even when the file no longer reads.
    scheduler_.StartSchedule();
    LoadSettings(path);
    status_.PostStatus(FormatText(SettingsReloadedText, {path}));
    // Not ConnectAtStartUp: a window shown is not minimised by a reload.
    databases_.StartUp();
    return true;
}

void TAppCore::SaveSettings() {
    if (SettingsChangedElsewhere()) {
        status_.PostStatus(FormatText(SettingsChangedElsewhereText, {setup_.Path()}));
        SaveStartTimes();
        return;
    }
    const TLockScope lock(*this);
    engine_.GroupStore().SaveAllGroups(setup_, setup_.Path(), table_.ExportRecord, table_.Sections);
    SaveStartTimes();
}

bool TAppCore::SettingsChangedElsewhere() const {
    const std::string& path = setup_.Path();
    if (path.empty())
        return false;
    std::string content;
    const FileReadResult read = ReadWholeFile(path, content);
    if (read == FileReadResult::Failed)
        return true;
    TIniFile file;
    file.Parse(content);
    return WithoutStartTimes(file.Text()) != knownText_;
}

bool TAppCore::OpenSettingsFile(const std::string& path) {
    if (scheduler_.Exporting()) {
        status_.PostStatus("Settings file not opened: an export is running");
        return false;
    }
    SaveSettings();
    ClearGroups();
    setup_.OpenSettings(path);
    knownText_ = WithoutStartTimes(setup_.OpenedText());
    LoadActivity();
    const bool listRead = setup_.ReadGroupList(table_.ExportRecord, table_.Names);
    if (listRead) {
        scheduler_.Timer().SetEnabled(false);
        // Only a set that loaded whole is scheduled; the labels follow the
        // set either way, so none of the previous file's stays on show.
        if (LoadGroups())
            scheduler_.StartSchedule();
        else
            scheduler_.StopSchedule();
    } else if (scheduler_.Stopped()) {
        scheduler_.StopSchedule();
    } else {
        // The groups of the previous file are gone: so is their schedule.
        scheduler_.StartSchedule();
    }
    if (!table_.Names.empty())
        RebuildSections(GroupSectionPrefix);
    PostLoadNotes(status_, setup_, table_, listRead);

    std::error_code error;
    const std::string fullPath = std::filesystem::absolute(path, error).lexically_normal().string();
    caption_ = SameText(fullPath, HomeFolder() + "ZURarezi.NFG")
                   ? std::string(Title)
                   : std::string(Title) + " - " + fullPath;
    if (observer_ != nullptr)
        observer_->CaptionChanged();
    return true;
}

void TAppCore::GroupsEdited() {
    RebuildSections(SavedSectionPrefix);
    // A schedule the operator stopped stays stopped, whatever the groups now are.
    if (table_.ExportRecord.TotalPollGroups <= 0 || scheduler_.Stopped())
        scheduler_.StopSchedule();
    else
        scheduler_.StartSchedule();
}

bool TAppCore::WithSettingsLock(const std::function<bool()>& write) {
    const TLockScope lock(*this);
    if (!lock.Locked().Ok()) {
        status_.PostStatus(
            FormatText(SettingsNotWrittenText, {setup_.Path(), lock.Locked().Reason()}));
        return false;
    }
    return write();
}

void TAppCore::DisconnectPrimary() {
    if (!editorOpen_)
        databases_.Primary().Disconnect();
}

void TAppCore::SetMessagePump(std::function<void()> pump) {
    pump_ = pump;
    engine_.Report().SetMessagePump(std::move(pump));
}

void TAppCore::SaveStartTimes() {
    const TLockScope lock(*this);
    if (!lock.Locked().Ok()) {
        status_.PostStatus(
            FormatText(StartTimesNotSavedText, {setup_.Path(), lock.Locked().Reason()}));
        return;
    }
    WriteStarts();
}

void TAppCore::WriteStarts() {
    std::string reason;
    if (!WriteStartTimes(setup_, table_, &reason)) {
        status_.PostStatus(FormatText(StartTimesNotSavedText, {setup_.Path(), reason}));
        return;
    }
    for (size_t i = 0; i < table_.Names.size() && i < table_.Records.size(); ++i)
        startsOnDisk_[table_.Names[i]] = table_.Records[i].Start;
    undoLog_.Discard();
}

TResult TAppCore::LockSettingsFile() {
    const std::string& path = setup_.Path();
    if (path.empty())
        return {};
    if (TResult opened = lock_.Open(path); !opened.Ok())
        return opened;
    if (lock_.TryLock())
        return {};
    status_.PostStatus(FormatText(WaitingForSettingsText, {path}));
    while (!lock_.TryLock()) {
        if (pump_)
            pump_();
        std::this_thread::sleep_for(LockRetry);
    }
    return {};
}

void TAppCore::TakeOverFromOtherPrograms() {
    if (setup_.Path().empty())
        return;
    std::string content;
    const bool read = ReadWholeFile(setup_.Path(), content) == FileReadResult::Read;
    TIniFile file;
    file.Parse(content);
    UndoInterruptedExports(file);
    if (read)
        TakeMovedStartTimes(file);
}

void TAppCore::UndoInterruptedExports(const TIniFile& file) {
    std::string problems;
    const std::vector<std::string> undone = TUndoLog::Recover(
        setup_.Path(),
        [&file](const std::string& group) {
            return file.ReadString(GroupSectionPrefix + group, "Start", "");
        },
        problems);
    for (const std::string& group : undone)
        status_.PostStatus(FormatText(ExportUndoneText, {group}));
    if (!problems.empty())
        status_.PostStatus(FormatText(UndoFailedText, {problems}));
}

void TAppCore::TakeMovedStartTimes(const TIniFile& file) {
    TGroupStore& store = engine_.GroupStore();
    // The exact keys of the starts, which another program may move within
    // the second its start text names.
    const std::map<std::string, TGroupActivity> recorded =
        ReadActivityFile(ActivityFileOf(setup_.Path()));
    const size_t count =
        std::min({table_.Names.size(), table_.Sections.size(), table_.Records.size()});
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = table_.Names[i];
        const auto record = recorded.find(name);
        const std::string key = record == recorded.end() ? std::string() : record->second.StartKey;
        const auto seenKey = keysOnDisk_.find(name);
        if (seenKey == keysOnDisk_.end() ? !key.empty() : seenKey->second != key)
            activity_[name].StartKey = key;
        keysOnDisk_[name] = key;
        const std::string& section = table_.Sections[i];
        if (!file.ValueExists(section, "Start"))
            continue;
        const std::string onDisk = file.ReadString(section, "Start", "");
        const auto seen = startsOnDisk_.find(table_.Names[i]);
        // Unchanged on disk, the own start stays: after a failed save it is
        // ahead of the file, and the file's would export the same data again.
        const bool moved = seen == startsOnDisk_.end() || seen->second != onDisk;
        startsOnDisk_[table_.Names[i]] = onDisk;
        if (!moved || table_.Records[i].Start == onDisk)
            continue;
        activity_[name].StartKey = key;
        table_.Records[i].Start = onDisk;
        TIniRecord stored = store.GetGroup(static_cast<int>(i));
        stored.Start = onDisk;
        store.PutGroup(stored, static_cast<int>(i));
    }
}

bool TAppCore::BeginPass() {
    if (setup_.Path().empty())
        return true;
    std::string problem;
    if (!lock_.Held()) {
        const TResult locked = LockSettingsFile();
        passLocked_ = locked.Ok();
        if (!locked.Ok())
            problem = locked.Reason();
    }
    if (problem.empty()) {
        TakeOverFromOtherPrograms();
        problem = SettingsFileProblem(setup_.Path());
    }
    if (problem.empty())
        return true;
    status_.PostStatus(FormatText(SettingsNotSavableText, {setup_.Path(), problem}));
    return false;
}

void TAppCore::EndPass() {
    if (passLocked_)
        lock_.Release();
    passLocked_ = false;
}

bool TAppCore::ConnectForExport(bool scheduled) {
    const TDatabases::TFailureReport report =
        scheduled ? TDatabases::TFailureReport::StatusList : TDatabases::TFailureReport::Box;
    if (!databases_.ConnectPrimary(report))
        return false;
    return !databases_.UseSecondDatabase() || databases_.ConnectSecondary(report);
}

void TAppCore::ExportGroup(int index) {
    try {
        const size_t i = static_cast<size_t>(index);
        const std::string name = table_.Names.at(i);
        const TIniRecord group = table_.Records.at(i);
        if (status_.IsMedium())
            status_.PostStatus(FormatText("PollGroup %p:  Retrieving data..", {name}));

        const std::string format = AsciiUpper(group.Format);
        // Resolved as the run's queries bind them, without the 24-hour
        // convention, so that a plot reads what they read.
        const TimeValue windowStart = ParseTimeText(group.Start, CurrentTime());
        const TimeValue windowEnd = WindowStop(group, CurrentTime(), false);
        // The exact key of the start is kept beside the settings file; the
        // run uses it only while the start still names its second.
        if (const auto found = activity_.find(name); found != activity_.end()) {
            TIniRecord stored = engine_.GroupStore().GetGroup(index);
            stored.StartKey = found->second.StartKey;
            engine_.GroupStore().PutGroup(stored, index);
        }
        TExportResult result;
        try {
            if (!setup_.Path().empty()) {
                undoLog_.Open(TUndoLog::LogFileOf(setup_.Path()));
                undoLog_.GroupBegins(name, group.Start);
            }
            const TRunDatabases databases = databases_.RunDatabases();
            if (IsAsciiFormat(format))
                result = engine_.RunExport(index, databases);
            else if (format == "SHEF")
                result = shef_.RunShefExport(index, databases);
        } catch (const std::exception& run) {
            // The undo log could not be opened or written: nothing was exported.
            result.Failure.emplace(TExportFailure::TKind::Other, run.what());
        }
        // The table, the activity and the status list are the window's; a
        // run on another thread waits while they are brought up to date.
        OnMainThread([&] { FinishExport(i, group, result, windowStart, windowEnd); });
    } catch (const std::exception& step) {
        // A failure outside the run (a group gone meanwhile) ends the step;
        // the next group is exported as usual.
        const size_t i = static_cast<size_t>(index);
        const std::string name =
            i < table_.Names.size() ? table_.Names[i] : std::to_string(index + 1);
        status_.PostStatus(FormatText(ExportFailedText, {name, std::string(step.what())}));
    }
}

void TAppCore::FinishExport(size_t i, const TIniRecord& group, const TExportResult& result,
                            TimeValue windowStart, TimeValue windowEnd) {
    const int index = static_cast<int>(i);
    const std::string name = table_.Names.at(i);
    TGroupActivity& activity = activity_[name];
    unsaved_[name] += activity.Record(result, name, clock_(), windowStart, windowEnd);
    lastExported_ = name;
    if (observer_ != nullptr)
        observer_->ActivityChanged();
    if (result.Succeeded()) {
        TakeMovedStart(i, name, result);
        activity.StartKey = table_.Records[i].StartKey;
    } else {
        // The start stays, and no Run program hands the unchanged file on
        // again. A run that refused the group has posted why (Error 1309).
        engine_.GroupStore().PutGroup(group, index);
        if (result.Failure)
            status_.PostStatus(result.Failure->StatusLine(name));
    }
    // Last: the record is a report, and its file must not stand between a
    // run and its moved start.
    SaveActivity(name, activity);
}

void TAppCore::TakeMovedStart(size_t i, const std::string& name, const TExportResult& result) {
    // The run has moved the start time on in the group store.
    table_.Records.at(i) = engine_.GroupStore().GetGroup(static_cast<int>(i));
    const TIniRecord& exported = table_.Records[i];
    try {
        if (undoLog_.IsOpen())
            undoLog_.GroupEnds(name, exported.Start);
    } catch (const std::exception& log) {
        // The files are complete: only a program killed before the save
        // would now put them back, which the kept start then exports again.
        status_.PostStatus(log.what());
    }
    if (!exported.Run.empty()) {
        RunAfterExport(name, exported, result.OutputName, ShellOpen,
                       [this](const std::string& message) { status_.PostStatus(message); });
    }
}

void TAppCore::SaveActivity(const std::string& name, TGroupActivity& activity) {
    if (setup_.Path().empty())
        return;
    // An export pass holds the settings file's lock, so no other program
    // writes the record between reading its counters and adding to them.
    const std::string file = ActivityFileOf(setup_.Path());
    if (const TResult written = AddGroupActivity(file, name, activity, unsaved_[name]);
        !written.Ok()) {
        // Kept, to be added by the next write that works.
        status_.PostStatus(FormatText(ActivityNotWrittenText, {file, written.Reason()}));
        return;
    }
    unsaved_.erase(name);
    keysOnDisk_[name] = activity.StartKey;
}

void TAppCore::LoadActivity() {
    activity_.clear();
    // Counts that could not be written are dropped with the record they
    // belonged to: the file's, read again, may be another settings file's.
    unsaved_.clear();
    lastExported_.clear();
    if (!setup_.Path().empty())
        activity_ = ReadActivityFile(ActivityFileOf(setup_.Path()));
    keysOnDisk_.clear();
    for (const auto& [name, activity] : activity_)
        keysOnDisk_[name] = activity.StartKey;
}

TGroupActivity TAppCore::Activity(const std::string& groupName) const {
    const auto found = activity_.find(groupName);
    return found == activity_.end() ? TGroupActivity{} : found->second;
}

void TAppCore::Shutdown(TShutdownSave save) {
    if (!table_.Names.empty()) {
        RebuildSections(SavedSectionPrefix);
        const TLockScope lock(*this);
        if (save == TShutdownSave::AllGroups && !SettingsChangedElsewhere()) {
            engine_.GroupStore().SaveAllGroups(setup_, setup_.Path(), table_.ExportRecord,
                                               table_.Sections);
        }
        SaveStartTimes();
    }
    ClearGroups();
    databases_.CloseAll();
}
