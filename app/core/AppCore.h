#pragma once

#include "app/core/Clock.h"
#include "app/core/Databases.h"
#include "app/core/GroupActivity.h"
#include "app/core/Scheduler.h"
#include "app/core/SettingsLock.h"
#include "app/core/StatusLog.h"
#include "engine/Expdata.h"
#include "engine/UndoLog.h"
#include "settings/IniSetup.h"
#include "settings/PollGroupTable.h"
#include "shef/ShefExport.h"
#include "support/Result.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>

class TCoreObserver;

// Everything the main window does that is not drawing: the poll group table
// and its settings file, the scheduler, the status list and the databases.
// The desktop window shows it; the headless program drives it alone.
class TAppCore : private TSchedulerHost {
  public:
    static constexpr const char* Title = "ZU Rarezi";

    explicit TAppCore(TClock clock = CurrentTime);
    TAppCore(const TAppCore&) = delete;
    TAppCore& operator=(const TAppCore&) = delete;
    ~TAppCore() override = default;

    // The home folder's "Tools/ZURarezi.NFG".
    static std::string DefaultSettingsFile();

    // The start of the program: the idle schedule, then LoadSettings and
    // ConnectAtStartUp.
    void Start(const std::string& settingsFile);
    // Opens the settings file and loads its groups; their schedule starts when
    // every group loaded. False when the group list could not be read.
    bool LoadSettings(const std::string& settingsFile);
    // The database connection steps of the start; the copy of the settings
    // file that LoadSettings opened supplies the stored connection settings.
    void ConnectAtStartUp();

    // Reads every group of the group list just read into the table and the
    // group store; the result of the last group, false without groups.
    bool LoadGroups();
    // Reads the settings file again as a start does, databases included,
    // having written the start times: the headless program's answer to a
    // reload. False, changing nothing, while an export runs or when the
    // group list does not read (the reason is posted).
    bool ReloadSettings();
    // The Save Settings command: the whole group set, then the start times.
    // Into a file that another program changed only the start times go,
    // with a message, so that its changes are not written over.
    void SaveSettings();
    // Whether the settings file now holds more than the start times that
    // exports move beyond what this program last read or wrote there.
    bool SettingsChangedElsewhere() const;
    // The Open command once a file is chosen: saves the current file first.
    // Refused (false) while an export runs, which reads the current groups.
    bool OpenSettingsFile(const std::string& path);
    // After the Export Parameters window has changed the groups.
    void GroupsEdited();
    // Runs a write of the settings file under its lock, as the start times
    // are written; false, with the reason posted, when it cannot be taken.
    bool WithSettingsLock(const std::function<bool()>& write);
    // Writes every group's start time under the settings file's lock, having
    // first taken the start times that other programs moved; a failure posts
    // "Error 1314".
    void SaveStartTimes() override;
    void ExportGroup(int index) override;
    // While the Export Parameters window is open it reads the catalogue
    // through the primary database: the end of an export pass then leaves it
    // connected instead of pulling it from under the window. It also edits a
    // copy of the groups, so the settings file is not read again meanwhile.
    void SetEditorOpen(bool open) { editorOpen_ = open; }
    bool EditorOpen() const { return editorOpen_; }
    // The engine's pump, also run while waiting for another program to give
    // the settings file free, so that the window stays alive.
    void SetMessagePump(std::function<void()> pump);

    // The orderly end. The desktop program saves the whole group set unless
    // another program changed the file; the headless one, which never
    // changes a group, writes the start times only.
    enum class TShutdownSave { AllGroups, StartTimesOnly };
    void Shutdown(TShutdownSave save);

    const std::string& Caption() const { return caption_; }
    const std::string& SettingsFile() const { return setup_.Path(); }
    // A database connected at start-up.
    bool StartedMinimised() const { return startedMinimised_; }

    TStatusLog& Status() { return status_; }
    TScheduler& Scheduler() { return scheduler_; }
    TDatabases& Databases() { return databases_; }
    TExpdata& Engine() { return engine_; }
    TIniSetup& Setup() { return setup_; }
    TPollGroupTable& Table() { return table_; }
    const TPollGroupTable& Table() const { return table_; }

    void SetObserver(TCoreObserver* observer);
    // What the last exports of the group of this name did; empty before its first.
    TGroupActivity Activity(const std::string& groupName) const;
    // The group whose export ended last; empty before the first.
    const std::string& LastExportedGroup() const { return lastExported_; }

  private:
    class TLockScope;

    bool ConnectForExport(bool scheduled) override;
    bool BeginPass() override;
    void EndPass() override;
    // Takes the settings file's lock, waiting while another program holds
    // it; a failure says why it cannot be taken.
    TResult LockSettingsFile();
    // Under the lock, from one reading of the settings file: puts back the
    // files of exports that a program ended in the middle of, then takes the
    // start times that other programs moved.
    void TakeOverFromOtherPrograms();
    void UndoInterruptedExports(const TIniFile& file);
    // A Start that another program changed in the file since this one last
    // read or wrote it replaces the group's own.
    void TakeMovedStartTimes(const TIniFile& file);
    void WriteStarts();
    bool UseSecondDatabase() const override { return databases_.UseSecondDatabase(); }
    void DisconnectPrimary() override;
    void DisconnectSecondary() override { databases_.Secondary().Disconnect(); }

    // After the run of group i: its activity, its start, and its Run program.
    void FinishExport(size_t i, const TIniRecord& group, const TExportResult& result,
                      TimeValue windowStart, TimeValue windowEnd);
    void TakeMovedStart(size_t i, const std::string& name, const TExportResult& result);
    // Adds the group's runs not yet written to the counters in the record
    // beside the settings file, and takes the sums; a failure is posted.
    void SaveActivity(const std::string& name, TGroupActivity& activity);
    // The record of the groups' exports kept beside the settings file.
    void LoadActivity();
    bool LoadGroup(int index);
    void RebuildSections(const char* prefix);
    void ClearGroups();

    TClock clock_;
    TStatusLog status_;
    TExpdata engine_;
    TShefExport shef_;
    TIniSetup setup_;
    TPollGroupTable table_;
    TDatabases databases_;
    TScheduler scheduler_;
    std::string caption_ = Title;
    bool startedMinimised_ = false;
    TCoreObserver* observer_ = nullptr;
    std::function<void()> pump_;
    TSettingsLock lock_;
    bool passLocked_ = false;
    // Read by a pass on another thread.
    std::atomic<bool> editorOpen_ = false;
    TUndoLog undoLog_;
    // By group name, the exact start key last read from or written to the
    // record beside the settings file.
    std::map<std::string, std::string> keysOnDisk_;
    // By group name, the Start text last read from or written to the file.
    std::map<std::string, std::string> startsOnDisk_;
    std::map<std::string, TGroupActivity> activity_;
    // By group name, what runs added to the counters since the record beside
    // the settings file last took them.
    std::map<std::string, TActivityCounts> unsaved_;
    std::string lastExported_;
    // The settings file's text without its start times, as this program
    // last read or wrote it.
    std::string knownText_;
};
