#pragma once

#include "app/core/GroupActivity.h"
#include "support/TimeValue.h"

#include <functional>
#include <string>
#include <vector>

struct TIniRecord;
struct TPollGroupTable;

// The problems of the group at this index of the table that make its exports
// fail (GroupProblems), each a sentence; none when they are not looked for.
using TGroupProblemsOf = std::function<std::vector<std::string>(size_t index)>;

// Why the scheduler never exports the group: it is never due, or its format
// is none of the four; empty when it is exported.
std::string NeverExportedReason(const TIniRecord& group);

// The groups of a table as the groups command lists them: a heading row,
// then one row per group with its name, format, enabled switch, schedule,
// next export time after now, start, stop, output file and a note: for a group
// that is never exported the reason, then the values of its settings that did
// not read, then its problems, then the sensors its last successful export
// left behind, joined by "; ". A group that the list names without its
// section has a row of its name and that warning alone.
std::vector<std::vector<std::string>>
GroupRows(const TPollGroupTable& table,
          const std::function<TGroupActivity(const std::string&)>& activityOf, TimeValue now,
          const TGroupProblemsOf& problemsOf = {});

// Rows as lines of columns two blanks apart; a row's last column is not padded.
std::string AlignColumns(const std::vector<std::vector<std::string>>& rows);

// The groups as GroupRows gives them, with the record of their exports, as
// one JSON object: {"settingsFile": ..., "groups": [{"name": ..., ...}, ...]}.
// Times are given as their text and as seconds since 1970 UTC; null when
// there is none. "lags" lists the sensors the last successful export left
// behind: {"site", "sensor", "last_reading" (text or null), "lag_seconds"}.
std::string GroupsJson(const std::string& settingsFile, const TPollGroupTable& table,
                       const std::function<TGroupActivity(const std::string&)>& activityOf,
                       TimeValue now, const TGroupProblemsOf& problemsOf = {});
