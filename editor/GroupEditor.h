#pragma once

#include "editor/EditorHost.h"
#include "editor/EditorPrompts.h"
#include "editor/GroupFields.h"
#include "editor/GroupImage.h"
#include "editor/SiteSelection.h"
#include "settings/GroupStore.h"
#include "settings/PollGroupTable.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TGroupStore;
class TIniSetup;
struct TASCIIRec;
struct TShefRec;

// The format options dialogs that Configure... opens; each returns true
// after OK, with the options changed.
struct TOptionDialogs {
    std::function<bool(const std::string& format, TASCIIRec& options)> Ascii;
    std::function<bool(TShefRec& options)> Shef;
};

// The rules of the Export Parameters window without its widgets: the
// window's copies of the group set, the shown group's fields and entries,
// and the commands that create, copy, save and delete groups. The window and
// the command line both drive it; every question goes through the prompts.
//
// Each save or delete is written at once into the settings file as it is on
// disk then, under its lock: only the group concerned and the group list
// change, and a group that another program changed since the editor read it
// is not written over without the user's word.
class TGroupEditor {
  public:
    // Opens on a copy of the main window's group set and shows its first group.
    TGroupEditor(const TPollGroupTable& groups, TGroupStore& store, TIniSetup& setup,
                 std::string settingsPath, TEditorPrompts& prompts, TEditorHost& host);

    // The window is shown, after the caller tried to connect the primary database.
    void Shown(bool connected);
    void SetConnected(bool connected) { connected_ = connected; }
    void SetSecondDatabaseInUse(bool inUse) { secondDatabase_ = inUse; }

    const TGroupFields& Fields() const { return fields_; }
    const TFieldStates& States() const { return states_; }
    // The shown group's selection list, "SITE.SENSOR" in export order.
    const std::vector<std::string>& Entries() const { return selection_.Entries(); }
    void SetEntries(std::vector<std::string> entries);
    // Runs a command of the selection list; the saved flag follows what it reports.
    void OnSelection(const std::function<TSelectionChange(TSiteSelection&)>& command);
    const std::vector<std::string>& Names() const { return table_.Names; }
    const std::vector<std::string>& SavedNames() const { return savedNames_; }
    // The window's copy of the group set as last handed to the main window.
    const TPollGroupTable& Groups() const { return table_; }
    // The shown group's position in the group list; -1 with none.
    int ShownGroup() const { return shown_; }
    bool IsSaved() const { return saved_; }
    bool IsNewGroup() const { return newGroup_; }
    // Where the last command that failed put the focus.
    TEditorControl Focus() const { return focus_; }
    // The same, forgotten once read, so that a window moves the focus once.
    TEditorControl TakeFocus() { return std::exchange(focus_, TEditorControl::None); }

    bool New();
    // New under a name of the caller's; refused with a message when the
    // settings file cannot hold the name (RefusedNameText) or it is taken in
    // any letter case.
    bool New(const std::string& name);
    bool Copy();
    // Copy under a name of the caller's, refused as New(name) refuses it.
    bool Copy(const std::string& name);
    // Writes the shown group into the settings file, then takes it into the
    // group store and hands the set back; false after the message when a
    // check or the write failed, the group then unsaved as it was.
    bool Save();
    bool Delete();
    bool DeleteAll();
    // False, the previous group still shown, when the user keeps the changes.
    bool ChooseGroup(int index);
    // False when the user keeps the window open; otherwise it has closed and
    // the caller disconnects the primary database. Nothing is written: every
    // save and delete was written when it was made.
    bool Close();

    // A change of any fields; the rules of the changed ones run.
    void Edit(const TGroupFields& changed);
    void ChooseFormat(const std::string& format);
    void ChooseDataTable(int choice);
    void ChooseInterval(int choice);
    void SetDataInterval(const std::string& text);
    void SetDataOffset(const std::string& text);
    void ClickAddMissingRecords(bool checked);
    // A click on the frame of the fields.
    void MarkChanged() { saved_ = false; }
    // Leaving a box whose text is checked; false after the message.
    bool LeaveIntervalTime();
    bool LeaveDayCount();
    bool LeaveStartTime();
    bool LeaveStopTime();
    // Leaving the filter file box, or its "Browse...": the offered sites and
    // sensors are loaded again with the box's file.
    void LeaveFilterFile();
    // Configure...: the shown group's format options go through their dialog
    // into the window's copy, which Save takes into the group store.
    void Configure(const TOptionDialogs& dialogs);
    // The shown group's format options as the window holds them until Save.
    TASCIIRec AsciiOptions(const std::string& format) {
        return shownOptions_.GetAsciiOptions(0, format);
    }
    TShefRec ShefOptions() { return shownOptions_.GetShefOptions(0); }
    void SetAsciiOptions(const TASCIIRec& options, const std::string& format);
    void SetShefOptions(const TShefRec& options);

    // A record as the fields show it; what the record does not set (the day
    // count of a period that is not "As Entered") stays as shown.
    static TGroupFields RecordFields(const TIniRecord& record, TGroupFields shown);

  private:
    bool AddNewGroup(const std::string& name);
    // The message that the database is not connected, with the offer to
    // connect it again; whether it is connected afterwards.
    bool OfferReconnect();
    bool CopyInto(const std::function<bool()>& newGroup);
    void ShowRecord(const TIniRecord& record, bool reload);
    void ShowGroup(int index, bool reload);
    // The window's copy of the group's format options, from the group store.
    void LoadShownOptions(int index);
    void ApplyNewGroupDefaults();
    void ApplyDataIntervalRule();
    void DropUnsavedNewGroup();
    bool ReadDayCount(int32_t& days);
    // The checks of leaving the start or the stop box.
    bool LeaveTimeBox(const std::string& text, TEditorControl control);
    bool Fail(const std::string& text, TEditorControl control);
    // False, after the message, when a box holds a text the file cannot hold.
    bool CheckBoxTexts();
    bool TakeFields(int index, TIniRecord& record);
    void CommitSave(int index, const TIniRecord& record, const TSiteList& sites);
    // Makes a change in the settings file as it is on disk now, under its
    // lock. With a group named, a change that another program made to that
    // group since the editor read it is put to the user first (overwrite
    // says what the change does to it); false after the message when
    // nothing was written.
    bool WriteChange(const std::string& group, const std::string& overwrite,
                     const std::function<void()>& change);
    // The file's group list with names added and taken away, in its own order.
    void WriteGroupList(const std::vector<std::string>& added,
                        const std::vector<std::string>& removed);
    // The group as the settings file now has it, in the window, the store
    // and the main window; a group the file no longer has goes.
    void TakeFileGroup(const std::string& name, const std::optional<TGroupImage>& inFile);
    // Drops the stored group at the index from the store and the group set.
    void RemoveGroup(int index);
    // After a group at the index went: the group in its place, or none.
    void ShowAfterRemoval(int index);
    void HandOverGroups();
    std::string DataTableName() const;

    TGroupStore& store_;
    // The shown group's format options, at index 0, until Save.
    TGroupStore shownOptions_;
    // By upper-case name, each group as the editor last read or wrote it in
    // the settings file.
    std::map<std::string, TGroupImage> read_;
    // Why the shown group's last save could not be written; empty after one that was.
    std::string notWritten_;
    // What the save being made stored otherwise than it was typed.
    std::vector<std::string> adjusted_;
    TIniSetup& setup_;
    std::string settingsPath_;
    TEditorPrompts& prompts_;
    TEditorHost& host_;
    TPollGroupTable table_;
    std::vector<std::string> savedNames_;
    TGroupFields fields_;
    TFieldStates states_;
    TSiteSelection selection_;
    int shown_ = -1;
    bool saved_ = false;
    bool newGroup_ = false;
    bool connected_ = false;
    bool secondDatabase_ = false;
    TEditorControl focus_ = TEditorControl::None;
};
