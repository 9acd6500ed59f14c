#pragma once

#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"

#include <initializer_list>
#include <string>

// Records as they load from a section that holds none of their keys.

inline TIniRecord GroupDefaults() {
    TIniRecord record;
    record.Format = "ASCII";
    record.TypeInterval = 6;
    record.Stop = "Now";
    record.Start = "Yesterday";
    record.AppendFile = true;
    record.AllData = true;
    record.DataTable = "NV_DATA1";
    record.AlignData = true;
    return record;
}

inline TASCIIRec AsciiDefaults() {
    TASCIIRec options;
    options.OutputHeader = true;
    options.HeaderPos = "TOP";
    options.OutputSiteID = true;
    options.DateFormat = "MM/DD/YYYY";
    options.TimeFormat = "HH:MM:SS";
    // Assigned as a character: GCC 12 at -O3 warns falsely (-Wrestrict) on = ",".
    options.Separator.assign(1, ',');
    return options;
}

inline TShefRec ShefDefaults() {
    TShefRec options;
    options.SHEFFormat = ".A";
    options.RightDigits = 2;
    // Assigned as a character: GCC 12 at -O3 warns falsely (-Wrestrict) on = "Z".
    options.TimeZone.assign(1, 'Z');
    return options;
}

// Lines joined as the settings file ends them.
inline std::string CrLf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}
