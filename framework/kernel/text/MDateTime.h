#pragma once

#include "text/MString.h"

// Value records of clock times, calendar dates and both together (UTC),
// with their text forms, day counting and comparison. Day 0 is 0001-01-01 of
// the proleptic Gregorian calendar. Plain values; any thread.

// A clock time; fraction is in microseconds.
struct MTime
{
    char hour = 0;
    char minute = 0;
    char second = 0;
    int fraction = 0;

    // "09:05:03", or with withFraction nonzero "09:05:03.250000" (the
    // fraction as a plain number).
    MStringT<60> GetString(int withFraction) const;
    // Reads "hh:mm:ss" with an optional ".fraction"; what cannot be read
    // stays 00:00:00.0.
    static MTime ParseString(MStringT<60> const& text);
};

struct MDate
{
    short year = 1980;
    char month = 1;
    char day = 1;

    // "1980-01-01".
    MStringT<60> GetString() const;
    // Reads "yyyy-mm-dd"; what cannot be read stays 1980-01-01.
    static MDate ParseString(MStringT<60> const& text);

    // The day number of the date (month taken as 1 to 12 for the lookup).
    long long GetDayNumber() const;
    // The date of a day number.
    static MDate FromDayNumber(long long day);
    static bool IsLeapYear(int year);
};

// A date and time in UTC: the time part, then the date part.
struct MDateTime : MTime, MDate
{
    // "2024-03-05 14:07:09".
    MStringT<60> GetString() const;
    // Reads what GetString writes (a fraction after the seconds too), blanks
    // around it ignored; throws "Invalid datetime format." when no blank
    // parts date and time.
    static MDateTime ParseString(MStringT<60> const& text);
    static MDateTime GetCurrentUTC();

    // Sets the instant that many seconds after 0001-01-01 00:00:00.
    void SecondsToDateTime(long long seconds);
    // Microseconds since 0001-01-01 00:00:00 (despite the name).
    long long DateTimeToNanoSeconds() const;
    // -1, 0 or 1 as this instant is earlier than, equal to or later than other.
    int Compare(MDateTime const& other) const;
    // Whole days from other to this one, negative when this one is earlier.
    int GetDaysSince(MDateTime const& other) const;
};
