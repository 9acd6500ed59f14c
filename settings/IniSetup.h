#pragma once

#include "settings/IniFile.h"
#include "settings/IniRecord.h"
#include "settings/SettingsWarning.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TGroupStore;

inline constexpr const char* ExportSection = "Export";
inline constexpr const char* GroupSectionPrefix = "Pollgroup:";
inline constexpr const char* PrimaryDatabaseSection = "Primary Database Settings";
inline constexpr const char* SecondaryDatabaseSection = "Secondary Database Settings";
inline constexpr const char* DataSourceKey = "ODBC Data Source";
inline constexpr const char* UserNameKey = "ODBC Username";
inline constexpr const char* PasswordKey = "ODBC Password";
inline constexpr const char* UseSecondDbKey = "Use Second DB";
// Whole seconds, each in both database sections.
inline constexpr const char* LoginTimeoutKey = "Login Timeout";
inline constexpr const char* QueryTimeoutKey = "Query Timeout";

// Reads and writes the settings file. Everything works on the in-memory
// copy that OpenSettings makes; only FlushSettings and the database writers
// reach the disk. With no copy open every read fails and writes are dropped.
//
// A file that is not empty but has no Export section (a mistyped heading, a
// section renamed by hand) is read but never written back: its group list
// would be lost. Values that do not read as their kind take a stand-in and
// leave a warning; the rest of the group is read as usual.
class TIniSetup {
  public:
    // True when a copy is open afterwards; a missing file opens empty.
    bool OpenSettings(const std::string& path);
    // False when there was no copy, the copy may not be written back, or the
    // file could not be written; the copy is dropped either way.
    bool FlushSettings();
    // As FlushSettings, also for a copy that may not be written back whole:
    // only for start times written into sections the file has, so that all
    // else stays as the operator left it.
    bool FlushStartTimes();
    bool SectionExists(const std::string& section) const;
    bool IsOpen() const { return copy_.has_value(); }
    const std::string& Path() const { return path_; }
    // Why the last OpenSettings or ReadGroupList failed, a sentence for the
    // operator; empty when they did not.
    const std::string& FailureReason() const { return failure_; }
    // Why the open copy may not be written back; empty when it may be.
    const std::string& WriteRefusal() const { return refusal_; }
    // The values read since OpenSettings that did not read as their kind.
    const std::vector<TSettingsWarning>& Warnings() const { return warnings_; }
    // The text of the file as the last OpenSettings read it, lines ending CR LF.
    const std::string& OpenedText() const { return opened_; }
    // Told of every write of the file: its text before and after, as
    // OpenedText gives it.
    using TWriteWatch = std::function<void(const std::string& before, const std::string& after)>;
    void SetWriteWatch(TWriteWatch watch) { writeWatch_ = std::move(watch); }

    bool ReadGroupList(TExportIniRec& exportRecord, std::vector<std::string>& groupNames) const;
    bool ReadGroup(const std::string& section, TIniRecord& record) const;
    bool ReadGroupSites(const std::string& section, const std::string& poll,
                        TSiteList& siteList) const;
    bool ReadAsciiOptions(TGroupStore& store, const std::string& section, int index,
                          const std::string& format) const;
    bool ReadShefOptions(TGroupStore& store, const std::string& section, int index) const;

    void WriteGroupList(const TExportIniRec& exportRecord);
    void WriteGroup(const TIniRecord& record, const std::string& section);
    void WriteGroupSites(TGroupStore& store, const TSiteList* siteList, const std::string& section,
                         int index, const std::string& format, int32_t totalSites);
    void WriteStart(const std::string& section, const std::string& start);
    void WriteAsciiOptions(TGroupStore& store, const std::string& section, int index,
                           const std::string& format);
    void WriteShefOptions(TGroupStore& store, const std::string& section, int index);
    void EraseGroup(const std::string& section);

    // The database settings work whether or not a copy is open: without one
    // the file is read for the call. Writing reads the file, changes the keys
    // and writes it back, so that what other programs wrote meanwhile stays;
    // an open copy takes the keys too and stays open. Reading gives nothing
    // when the file cannot be read.
    std::optional<std::string> ReadDatabaseSetting(const std::string& section,
                                                   const std::string& key,
                                                   const std::string& defaultValue) const;
    bool WriteDatabaseSettings(const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values);

  private:
    bool Replace(const std::string& before, const TIniFile& after);

    std::optional<TIniFile> copy_;
    std::string path_;
    std::string opened_;
    TWriteWatch writeWatch_;
    // Set while the open copy must not be written back: the reason.
    std::string refusal_;
    // Reads are const to their callers; what they met is noted here.
    mutable std::string failure_;
    mutable std::vector<TSettingsWarning> warnings_;
};
