#pragma once

#include "settings/FormatOptions.h"

#include <array>
#include <string>
#include <vector>

// What the ASCII Setup dialog shows, as plain values.
struct TAsciiControls {
    bool OutputHeader = false;
    bool PollHeader = false;
    bool HeaderText = false;
    // The second position, "Write Header values on each record".
    bool HeaderAlways = false;
    bool HeaderFirst = false;
    bool CustomHeader = false;
    std::string CustomText1;
    std::string CustomText2;
    std::array<bool, 36> Parameters{};
    // Empty when no item is chosen.
    std::string DateFormat;
    std::string TimeFormat;
    bool DateTimeOne = false;
    bool Extra = false;
    std::string ExtraField;
    std::string Separator;
    std::string Blanks;
};

// The header parameters' captions in flag order, and the lists to choose from.
extern const std::array<const char*, 36> HeaderParameterCaptions;
extern const std::vector<const char*> DateFormats;
extern const std::vector<const char*> TimeFormats;
extern const std::vector<const char*> SeparatorNames;
std::vector<std::string> BlankCounts();

// "TAB", "COMMA" and "BLANKSPACE" for the separators that have a name.
std::string SeparatorName(const std::string& separator);
// The separator a name stands for; any other text is the separator itself.
std::string SeparatorOfName(const std::string& name);
bool IsBlankSpace(const std::string& name);

// "EXCEL Setup" or "ASCII Setup".
std::string AsciiSetupCaption(const std::string& format);
bool ShowsSeparators(const std::string& format);

TAsciiControls AsciiControlsOf(const TASCIIRec& options, const std::string& format);

// Copies the controls into the record in the dialog's order. Empty when all
// were copied, else the message; the fields copied before it stay changed.
std::string CopyAsciiControls(const TAsciiControls& controls, const std::string& format,
                              TASCIIRec& options);
