#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The broken-down form of a calendar date-time (days since 1899-12-30 00:00).
struct TDateTimeFields {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
};

// The days of a month (1 to 12) of the Gregorian calendar.
int DaysInMonth(int32_t year, int32_t month);

// Years 1 to 9999; anything else (NaN included) decodes as 1899-12-30.
bool IsCalendarDateTimeInRange(double dateTime);

double EncodeCalendarDateTime(const TDateTimeFields& fields);
// The calendar date-time of a date and clock time; false, leaving dateTime
// alone, when the fields form no valid date (years 1 to 9999) and time.
bool TryEncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, double& dateTime);
// Rounded to the nearest millisecond.
TDateTimeFields DecodeCalendarDateTime(double dateTime);

// "YYYY-MM-DD HH:MM:SS", with ".mmm" only when the milliseconds are not 0:
// a text that compares correctly, also as text, with stored whole seconds.
std::string CalendarDateTimeText(double dateTime);

// Reads "YYYY-MM-DD", optionally followed by " HH:MM[:SS[.fraction]]" (or "T"
// for the blank); false when the text is not such a date-time.
bool ParseCalendarDateTime(std::string_view text, double& dateTime);
