#pragma once

#include "settings/FormatOptions.h"

#include <string>

// What the SHEF Setup dialog shows, as plain values.
struct TShefControls {
    std::string Format;
    // The chosen item's text; empty when none is chosen.
    std::string RightDigits;
    std::string TimeZone;
    bool Metric = false;
    bool CustomHeader = false;
    std::string CustomText1;
    std::string CustomText2;
};

// ".A" or ".E", whatever the letter case stored; ".A" for any other text.
std::string ShownShefFormat(const std::string& stored);

TShefControls ShefControlsOf(const TShefRec& options);

// Copies the controls into the record in the dialog's order. Empty when all
// were copied, else the message; the fields copied before it stay changed.
std::string CopyShefControls(const TShefControls& controls, TShefRec& options);
