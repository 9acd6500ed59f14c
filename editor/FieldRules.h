#pragma once

#include "support/TimeValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of the editor's messages.
inline constexpr const char* InvalidDateText =
    "Invalid date!  Please enter date in \r\nthe format mm/dd/yyyy HH:MM:SS.";
inline constexpr const char* IntervalZeroText = "Export Interval must be greater than zero.";

// Whether the instant a start or stop text names at the time now lies within
// the time values handled; every export of a group fails with one that does not.
bool IsStartStopInRange(std::string_view text, TimeValue now);
// The message of a start or stop whose instant lies outside them.
std::string OutOfRangeDateText();

// The output file name a Save stores for a format: ".txt", ".shf" or ".xls"
// appended to a name without an extension, ".xls" in place of any extension
// for EXCEL. Nothing when the text names no file, only a folder.
std::optional<std::string> OutputFileForFormat(std::string_view text, std::string_view format);

// The format choice a group's format text selects, by its first letter.
std::string FormatChoiceOf(std::string_view format);

// A duration as the masked boxes show it ("26:00:00"), and back.
std::string DurationText(int32_t seconds);
int32_t DurationSeconds(std::string_view text);

// The smallest whole number from 1 to 99, as text, that is no group name.
std::optional<std::string> FreeGroupName(const std::vector<std::string>& names);

std::string JoinNames(const std::vector<std::string>& names);
