#pragma once

#include "editor/GroupFields.h"
#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"
#include "support/Result.h"

#include <string>
#include <vector>

// What the group commands read and change of a group: its record and format
// options as the settings file holds them, and its entries.
struct TGroupValues {
    TIniRecord Record;
    TASCIIRec Ascii;
    TShefRec Shef;
    std::vector<std::string> Sites;
};

enum class TGroupKeyKind { Record, Ascii, Shef, Sites };

// One KEY=VALUE of the command line, the key spelled as the settings file
// spells it.
struct TGroupSetting {
    std::string Key;
    std::string Value;
    TGroupKeyKind Kind = TGroupKeyKind::Record;
};

// Reads "KEY=VALUE" for a group of this format (upper case); a failure gives
// the one-line reason why the key is unknown or does not belong to the format.
TResult ParseGroupSetting(const std::string& text, const std::string& format,
                          TGroupSetting& setting);

// Takes the value into values the way the settings file's reader takes it; a
// failure gives the one-line reason why it does not read. A value holding a
// control character never reads: the file could not hold it on its line.
TResult ApplyGroupSetting(const TGroupSetting& setting, TGroupValues& values);

// Copies the fields that a record key is shown in from shown into fields.
void TakeSettingFields(const TGroupSetting& setting, const TGroupFields& shown,
                       TGroupFields& fields);

// Every key of the group as "KEY=VALUE", as the settings file would hold it:
// the record, the options of its format, then "sites=" with its entries.
std::vector<std::string> GroupKeyLines(const TGroupValues& values);
