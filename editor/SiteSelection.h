#pragma once

#include "editor/SiteTree.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr const char* DeleteSiteSensorQuestion =
    "Are you sure you want to delete this Site and Sensor?";

// The entry text of a catalogue entry: site + "." + sensor.
std::string SiteSensorText(const TStationSensorItem& item);

// What a command did to the selection: whether the entries changed, and
// whether the group must be marked as not saved (some commands mark it even
// when nothing changed).
struct TSelectionChange {
    bool Changed = false;
    bool ClearsSaved = false;
};

// The chosen site-sensor entries of the shown group, in export order; no
// entry is held twice in any letter case. Selected entries are given by
// their indexes; indexes out of range are ignored.
class TSiteSelection {
  public:
    const std::vector<std::string>& Entries() const { return entries_; }
    void Assign(std::vector<std::string> entries);

    // Double-click on the tree, "Add" in the list's pop-up menu: adds from the
    // node (none: nothing happens).
    TSelectionChange Add(const TSiteTreeNode* node);
    // The add button: as Add, and marks the group not saved in any case.
    TSelectionChange AddByButton(const TSiteTreeNode* node);
    TSelectionChange AddAll(const std::vector<TSiteTreeNode>& roots);
    TSelectionChange Remove(const std::vector<size_t>& selected);
    TSelectionChange RemoveAll();
    // After Yes to DeleteSiteSensorQuestion: removes the first selected entry.
    TSelectionChange Delete(const std::vector<size_t>& selected);
    TSelectionChange MoveUp(const std::vector<size_t>& selected);
    TSelectionChange MoveDown(const std::vector<size_t>& selected);

  private:
    // The smallest selected index in range; Count() when there is none.
    size_t FirstSelected(const std::vector<size_t>& selected) const;

    std::vector<std::string> entries_;
};
