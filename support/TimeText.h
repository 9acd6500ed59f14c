#pragma once

#include "support/TimeValue.h"

#include <cstddef>
#include <string>
#include <string_view>

// Room for a date-time, a sign between blanks and an offset of all six fields
// as wide as a date-time (19 + 3 + 19 characters), with blanks to spare.
inline constexpr size_t MaxTimeTextLength = 48;

// An absolute date-time or a keyword ("YESTERDAY", "LAST 6 HOURS" ...) with an
// optional signed offset, relative to base (0 = the current time). Under the
// 24-hour convention (use24Hour) a keyword but "NOW" names its second 1, not
// 0, and a base on a midnight is 24:00:00 of the day before.
TimeValue ParseTimeText(std::string_view text, TimeValue base, bool use24Hour = false);

// Whether a start or stop text means what it says: one of the keywords of
// ParseTimeText (any letter case, blanks around it) or a full date-time
// "mm/dd/yyyy hh:mm:ss" (one- or two-digit fields, four-digit year) of a real
// date and a time of day up to 24:00:00 within the time values handled
// (IsTimeValueInRange), either optionally followed by a sign and an offset
// whose every field is a whole number. Anything else, which ParseTimeText
// would read as the current hour, as a date of 1984 or with fields as 0, is
// not, and neither is a text longer than MaxTimeTextLength, which no start or
// stop box shows whole. Whether the instant it names lies in that range is the
// caller's to check at the time it is read: a keyword or an offset moves it.
bool IsTimeText(std::string_view text);

// The time values handled, as "%j" prints them without the 24-hour
// convention: "01/01/1985 00:00:00 to 12/31/9999 23:59:59".
std::string TimeRangeText();

// The keywords of ParseTimeText, "NOW, THIS HOUR, NEXT HOUR, ...".
std::string TimeKeywordsText();

// Why the start or stop text of a group (key names which) cannot give an
// export at now: too long, not a time text (the keywords listed), or an
// instant outside the time values handled. Empty when it can.
std::string TimeTextRefusal(std::string_view key, std::string_view text, TimeValue now);

// The calendar date-time of a time text; 0.0 for an empty text or, after an
// error message, for fields that form no valid date and time (as 24:00:00 is
// under the 24-hour convention).
double TextToDateTime(std::string_view text, bool use24Hour = false);
