#pragma once

#include "settings/IniRecord.h"
#include "support/TimeValue.h"

#include <string>
#include <vector>

class TIniSetup;

// What makes every export of a group fail, found without writing anything and
// without connecting, each a sentence without the group's name: what its run
// refuses (start and stop texts, data table, missing records without a data
// interval, SHEF .E without one), an output folder that does not exist or
// that this account cannot write, and a Run program that is not found or not
// executable by this account. shefFormat is the group's SHEF option.
std::vector<std::string> GroupProblems(const TIniRecord& group, const std::string& shefFormat,
                                       TimeValue now);

// Where a relative output path of the group is written, as a sentence
// without the group's name; empty for an absolute path.
std::string RelativeOutputNote(const TIniRecord& group);

// What keeps the exports of a settings file from moving their start times:
// a file this account cannot replace the way a save does ("Error 1313").
std::vector<std::string> SettingsFileProblems(const std::string& settingsFile);

// The data sources of the settings file open in setup that the driver
// manager does not know, with the files it searched; the secondary only when
// it is in use.
std::vector<std::string> DataSourceProblems(const TIniSetup& setup);
