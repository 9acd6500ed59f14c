#pragma once

#include "settings/IniRecord.h"
#include "settings/SettingsWarning.h"

#include <string>
#include <vector>

class TIniSetup;
class TGroupStore;

// The groups of one settings file in group order, as the main window holds
// them beside the group store; the site lists are the store's own objects.
struct TPollGroupTable {
    TExportIniRec ExportRecord;
    std::vector<std::string> Names;
    std::vector<std::string> Sections;
    std::vector<TIniRecord> Records;
    std::vector<TSiteListPtr> SiteLists;
    // What did not read as its kind when the groups were loaded.
    std::vector<TSettingsWarning> Warnings;
};

// Drops the groups held so far, opens the file and loads every group into the
// table and the store; the copy stays open for the database settings. False
// when the group list could not be read (no groups are loaded then; the
// setup's FailureReason says why).
bool LoadPollGroups(TIniSetup& setup, TGroupStore& store, const std::string& path,
                    TPollGroupTable& table);

// Rewrites only the "Start" keys of the groups in the file last opened. On
// failure reason, when given, receives the system's reason.
bool WriteStartTimes(TIniSetup& setup, const TPollGroupTable& table, std::string* reason = nullptr);
