#pragma once

#include "editor/EditorHost.h"
#include "editor/EditorPrompts.h"
#include "editor/GroupFields.h"
#include "editor/SiteSelection.h"
#include "settings/PollGroupTable.h"

#include <functional>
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
    // Takes the fields into the shown group, hands the set back and writes
    // the settings file; false after the message when a check or the write failed.
    bool Save();
    bool Delete();
    bool DeleteAll();
    // False, the previous group still shown, when the user keeps the changes.
    bool ChooseGroup(int index);
    // False when the user keeps the window open; otherwise it has closed and
    // the caller disconnects the primary database.
    bool Close();
    // Closing the window in any way: the saved groups go to the settings file
    // once more; false, after the message, when they could not be written.
    bool Closing();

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
    // and back into the group store at once.
    void Configure(const TOptionDialogs& dialogs);

    // A record as the fields show it; what the record does not set (the day
    // count of a period that is not "As Entered") stays as shown.
    static TGroupFields RecordFields(const TIniRecord& record, TGroupFields shown);

  private:
    bool AddNewGroup(const std::string& name);
    // The message that the database is not connected, with the offer to
    // connect it again; whether it is connected afterwards.
    bool OfferReconnect();
    bool CopyInto(const std::function<bool()>& newGroup);
    void ShowRecord(const TIniRecord& record, int optionsIndex, bool reload);
    void ShowGroup(int index, bool reload);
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
    // False, after the message, when the settings file could not be written.
    bool CommitSave(int index, TIniRecord& record);
    // The saved groups into the settings file; false after the message.
    bool WriteSavedGroups();
    void ReportNotWritten();
    void HandOverGroups();
    bool WriteDeletion(const std::vector<std::string>& erasedSections);
    std::string DataTableName() const;

    TGroupStore& store_;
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
