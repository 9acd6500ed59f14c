#pragma once

#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"

#include <optional>
#include <string>
#include <vector>

class TGroupStore;
class TIniSetup;

// A group as its section of the settings file holds it: the record, the
// selection list's entries and the options of its own format.
struct TGroupImage {
    TIniRecord Record;
    std::vector<std::string> Entries;
    TASCIIRec Ascii;
    TShefRec Shef;
};

// The image of a group held in the program: its record and site list, and
// the options that the store holds at the index under the record's format.
TGroupImage GroupImage(const TIniRecord& record, const TSiteList* sites, TGroupStore& options,
                       int index);

// The group's image in the copy of the settings file that the setup has open;
// none when the copy has no section for it.
std::optional<TGroupImage> ReadGroupImage(const TIniSetup& setup, const std::string& section);

// Whether two images stand for the same edit of a group. Exports move the
// start, so the start is left out.
bool SameEdit(const std::optional<TGroupImage>& a, const std::optional<TGroupImage>& b);
