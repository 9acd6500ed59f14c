#pragma once

#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"
#include "support/TimeValue.h"

#include <string>
#include <string_view>
#include <vector>

// What the export reads from a group's settings beyond their plain values.

// The separator of a group's options: "BLANK" (in any letter case) stands
// for BlankNum blanks.
std::string SeparatorText(const TASCIIRec& options);

// The date format, time format and separator that a group without them is
// written with.
void FillWritingDefaults(TASCIIRec& options);

// A "%j" time text as a time value.
TimeValue ScanTime(std::string_view text);
// The group's start when it is a date-time text; a keyword gives 0.
TimeValue StartOrZero(const TIniRecord& group);
// The stop of the group's window at now, held back by its settle time; a
// keyword read under the 24-hour convention (use24Hour) ends a second later.
TimeValue WindowStop(const TIniRecord& group, TimeValue now, bool use24Hour);
// The exact TIME_TAG the group's window starts after or at: its StartKey
// while that lies in the second its Start names, else empty (the Start
// text then says all, or was changed since the key was taken).
std::string StartKeyOf(const TIniRecord& group);

// Why a group's settings cannot give a sound export at now, each a
// sentence; none when they can.
std::vector<std::string> GroupRefusals(const TIniRecord& group, TimeValue now);
// Refuses, with a TExportFailure naming the first of GroupRefusals, a
// group whose settings cannot give a sound export.
void CheckGroup(const TIniRecord& group);
