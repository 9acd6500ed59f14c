#pragma once

#include "support/TimeValue.h"

#include <array>
#include <string>
#include <string_view>

// The format names a group may choose. The names are their own layout: each
// piece stands for its value and "/" and "-" for themselves.
inline constexpr std::array<std::string_view, 31> DateLayouts = {
    "MM/DD/YY",   "MMDDYY",     "MM/DD/YYYY", "MMDDYYYY",   "MM/YYYY",    "MMYYYY",
    "DD/MM/YY",   "DDMMYY",     "DD/MM/YYYY", "DDMMYYYY",   "YYYY",       "YYYYDDMM",
    "YYYY/DD/MM", "YYYYMM",     "YYYY/MM",    "YYYYMMDD",   "YYYY/MM/DD", "YYDDMM",
    "YY/DD/MM",   "MM-DD-YY",   "YY/MM/DD",   "MM-DD-YYYY", "MM-YYYY",    "DD-MM-YY",
    "DD-MM-YYYY", "YYYY-DD-MM", "YYYY-MM",    "YYYY-MM-DD", "YY-DD-MM",   "YY-MM-DD",
    "DDD"};
inline constexpr std::array<std::string_view, 7> TimeLayouts = {
    "HH:MM:SS", "HH", "HH:MM", "HHHH", "MMMM", "HHMMSS", "HHMM"};

// The date and time columns of a record line, for the format names a group
// may choose ("MM/DD/YYYY", "DDD", "HHHH" ...). An unknown name gives an
// empty field. Both follow the group's 24-hour convention (use24Hour).
std::string FormatDateField(std::string_view format, TimeValue t, bool use24Hour);
std::string FormatTimeField(std::string_view format, TimeValue t, bool use24Hour);

std::string PadLeft(std::string_view text, char fill, size_t width);
