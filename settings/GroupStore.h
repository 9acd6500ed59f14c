#pragma once

#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"

#include <string>
#include <vector>

class TIniSetup;

// The per-group copies of records, site lists and format options from which
// every save of the settings file is written. A group index runs from 0.
class TGroupStore {
  public:
    void PutGroup(const TIniRecord& record, int index);
    // A zero-filled record for an index that was never stored.
    TIniRecord GetGroup(int index) const;
    void PutSiteList(TSiteListPtr siteList, int index);
    // Null for an index that was never stored.
    TSiteListPtr GetSiteList(int index) const;
    // An option slot never stored holds what a section without option keys
    // reads as, not zero-filled options.
    void PutAsciiOptions(const TASCIIRec& options, int index, const std::string& format);
    // The group's options as its format has them; the defaults for a group
    // that has none.
    TASCIIRec GetAsciiOptions(int index, const std::string& format) const;
    void PutShefOptions(const TShefRec& options, int index);
    TShefRec GetShefOptions(int index) const;
    void DeleteGroup(int index);
    void SetOptionCount(int count);
    bool ClearSiteList(int index);
    // Also drops every group; used when another file is opened.
    void Clear();
    int GroupCount() const { return static_cast<int>(records_.size()); }

    bool SaveAllGroups(TIniSetup& setup, const std::string& path, const TExportIniRec& exportRecord,
                       const std::vector<std::string>& sectionNames);

  private:
    std::vector<TIniRecord> records_;
    std::vector<TSiteListPtr> siteLists_;
    std::vector<TASCIIRec> asciiOptions_;
    std::vector<TShefRec> shefOptions_;
};
