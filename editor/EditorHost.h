#pragma once

#include "settings/PollGroupTable.h"

#include <functional>
#include <string>

// What the editor asks of the program around it: the site-sensor catalogue
// it offers and the main window's group set it hands back.
class TEditorHost {
  public:
    virtual ~TEditorHost() = default;
    // Reload the offered sites and sensors with this filter file (empty: none)
    // from this data table ("NV_DATA1" or "NV_PPDATA1").
    virtual void ReloadSites(const std::string& filterFile, const std::string& dataTable) = 0;
    // The group set as the editor now holds it: count, "PollGroups", names,
    // section names, records and the shared site lists.
    virtual void HandOver(const TPollGroupTable& groups) = 0;
    // Runs a write of the settings file; a host that shares the file with
    // other programs holds its lock meanwhile. False when it was not written.
    virtual bool WriteSettings(const std::function<bool()>& write) { return write(); }
    // The folder under which a relative output path is stored, ending with
    // "/"; none keeps the path as typed.
    virtual std::string OutputHomeFolder() const { return {}; }
    // Connects the primary database again with its stored login; true when
    // it is connected afterwards.
    virtual bool Reconnect() { return false; }
};
