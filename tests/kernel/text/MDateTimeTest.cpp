/*
 * Checks how the date and time records print, parse, convert to day numbers and seconds, and
 * compare. Helpers build a record field by field and print it, so many checks set one short text
 * against another. The conversions count from 0001-01-01 as day 0, and the clock test relies on
 * the same origin to get back to Unix seconds. Fractions are handled as plain integers: the texts
 * .5 and .250000 stand for the stored values 5 and 250000.
 */
#include "text/MDateTime.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace
{

// The values are narrowed and stored as given, with no range check here, which lets a test build
// month 13 on purpose.
MDateTime Make(int y, int mo, int d, int h, int mi, int s, int fraction = 0)
{
    MDateTime dt;
    dt.year = short(y);
    dt.month = char(mo);
    dt.day = char(d);
    dt.hour = char(h);
    dt.minute = char(mi);
    dt.second = char(s);
    dt.fraction = fraction;
    return dt;
}

std::string Shown(MDateTime const& dt)
{
    return Text(dt.GetString());
}

} // namespace

TEST(DateTime, NewRecordsAndTexts)
{
    MDateTime fresh;
    EXPECT_EQ(Shown(fresh), "1980-01-01 00:00:00");
    MTime t;
    t.hour = 9;
    t.minute = 5;
    t.second = 3;
    EXPECT_EQ(Text(t.GetString(0)), "09:05:03");
    t.fraction = 250000;
    EXPECT_EQ(Text(t.GetString(1)), "09:05:03.250000");
    // The fraction prints without leading zeros, so 5 gives .5 and not .000005.
    t.fraction = 5;
    EXPECT_EQ(Text(t.GetString(1)), "09:05:03.5");
    EXPECT_EQ(Shown(Make(2024, 3, 5, 14, 7, 9)), "2024-03-05 14:07:09");
    EXPECT_EQ(Shown(Make(7, 1, 1, 0, 0, 0)), "0007-01-01 00:00:00");
}

TEST(DateTime, ParsersKeepWhatTheyCannotRead)
{
    // A field that can't be read leaves itself and the later ones at 0: x1:02:03 sets nothing,
    // while 12 sets the hour alone.
    struct TimeCase
    {
        const char* text;
        int h, m, s, f;
    } times[] = {
        {"01:02:03.5", 1, 2, 3, 5}, {"23:59:58", 23, 59, 58, 0}, {"12", 12, 0, 0, 0},
        {"", 0, 0, 0, 0},           {"x1:02:03", 0, 0, 0, 0},    {"7:8:9.123456", 7, 8, 9, 123456},
    };
    for (auto const& c : times)
    {
        MTime t = MTime::ParseString(c.text);
        EXPECT_EQ((std::vector<int>{t.hour, t.minute, t.second, t.fraction}), (std::vector<int>{c.h, c.m, c.s, c.f}))
            << c.text;
    }
    // Fields absent from the text keep the values of a new record, 1980-01-01, so 2024-03 gets day
    // 1.
    struct DateCase
    {
        const char* text;
        int y, m, d;
    } dates[] = {{"2024-03-05", 2024, 3, 5}, {"2024-03", 2024, 3, 1}, {"", 1980, 1, 1}, {"1999", 1999, 1, 1}};
    for (auto const& c : dates)
    {
        MDate d = MDate::ParseString(c.text);
        EXPECT_EQ((std::vector<int>{d.year, d.month, d.day}), (std::vector<int>{c.y, c.m, c.d})) << c.text;
    }
}

TEST(DateTime, ParseStringReadsWhatGetStringWrites)
{
    MDateTime dt = MDateTime::ParseString("  2024-03-05 14:07:09 \t");
    EXPECT_EQ(Shown(dt), "2024-03-05 14:07:09");
    EXPECT_EQ(dt.fraction, 0);
    MDateTime withFraction = MDateTime::ParseString("2001-12-31 23:59:59.75");
    EXPECT_EQ(withFraction.fraction, 75);
    EXPECT_EQ(Shown(MDateTime::ParseString(Make(1, 2, 3, 4, 5, 6).GetString())), "0001-02-03 04:05:06");
    // Both halves are required. A tab is trimmed at the ends of the text, but it doesn't separate
    // the date from the time.
    for (const char* bad : {"2024-03-05", "", "   ", "2024-03-05\t14:07:09"})
    {
        try
        {
            MDateTime::ParseString(bad);
            ADD_FAILURE() << bad;
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Invalid datetime format.");
        }
    }
}

TEST(DateTime, DayNumbersAndSeconds)
{
    MDateTime dt;
    dt.SecondsToDateTime(719162LL * 86400);
    EXPECT_EQ(Shown(dt), "1970-01-01 00:00:00");
    dt.SecondsToDateTime(0);
    EXPECT_EQ(Shown(dt), "0001-01-01 00:00:00");
    // Years 1 to 3 have 365 days and year 4 has 366, so day 1460 is the last one of year 4. The
    // remaining 3723 seconds are 1 hour, 2 minutes and 3 seconds.
    dt.SecondsToDateTime(1460LL * 86400 + 3723);
    EXPECT_EQ(Shown(dt), "0004-12-31 01:02:03");
    dt.SecondsToDateTime(1461LL * 86400);
    EXPECT_EQ(Shown(dt), "0005-01-01 00:00:00");
    // File times: seconds since 1904 plus the days up to 1904.
    dt.SecondsToDateTime(695055LL * 86400);
    EXPECT_EQ(Shown(dt), "1904-01-01 00:00:00");

    // Every day of four centuries goes to its date and back.
    for (long long day = 730000; day < 730000 + 146097; ++day)
    {
        MDate d = MDate::FromDayNumber(day);
        ASSERT_EQ(d.GetDayNumber(), day);
        ASSERT_GE(d.month, 1);
        ASSERT_LE(d.month, 12);
    }
    EXPECT_EQ(Make(1, 1, 1, 0, 0, 0).GetDayNumber(), 0);
    // 2000 is divisible by 400 and has a 29 February; 1900 is divisible by 100 only and has none.
    EXPECT_EQ(Make(2000, 3, 1, 0, 0, 0).GetDayNumber() - Make(2000, 2, 28, 0, 0, 0).GetDayNumber(), 2);
    EXPECT_EQ(Make(1900, 3, 1, 0, 0, 0).GetDayNumber() - Make(1900, 2, 28, 0, 0, 0).GetDayNumber(), 1);
    // Months outside 1 to 12 are held at the ends for the lookup.
    EXPECT_EQ(Make(2023, 13, 1, 0, 0, 0).GetDayNumber(), Make(2023, 12, 1, 0, 0, 0).GetDayNumber());
}

TEST(DateTime, InstantsCompareAndCountDays)
{
    EXPECT_EQ(Make(1, 1, 1, 0, 0, 0).DateTimeToNanoSeconds(), 0);
    // The result counts microseconds: a day is 86400000000, a second is 1000000, and the fraction
    // is added as it stands.
    EXPECT_EQ(Make(1, 1, 2, 0, 0, 1, 7).DateTimeToNanoSeconds(), 86400000000LL + 1000000 + 7);
    MDateTime a = Make(2024, 1, 1, 0, 0, 0, 1);
    MDateTime b = Make(2024, 1, 1, 0, 0, 0, 2);
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    EXPECT_EQ(a.Compare(a), 0);
    // One and a half days lie between the two instants. The count is cut toward zero in both
    // directions, giving 1 and -1.
    EXPECT_EQ(Make(2024, 3, 1, 0, 0, 0).GetDaysSince(Make(2024, 2, 28, 12, 0, 0)), 1);
    EXPECT_EQ(Make(2024, 2, 28, 12, 0, 0).GetDaysSince(Make(2024, 3, 1, 0, 0, 0)), -1);
    EXPECT_EQ(Make(2025, 1, 1, 0, 0, 0).GetDaysSince(Make(2024, 1, 1, 0, 0, 0)), 366);
}

TEST(DateTime, CurrentTimeIsTheSystemClock)
{
    // The bounds come from the same clock: std::time reads a coarser one,
    // which may still show the last second when the fine clock has passed it.
    auto const secondsNow = []
    {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    long long before = secondsNow();
    MDateTime now = MDateTime::GetCurrentUTC();
    long long after = secondsNow();
    // Microseconds since year 1 are reduced to seconds, then the 719162 days before 1970 are taken
    // off to match the system clock's epoch.
    long long seconds = now.DateTimeToNanoSeconds() / 1000000 - 719162LL * 86400;
    EXPECT_GE(seconds, (long long)before);
    EXPECT_LE(seconds, (long long)after);
    EXPECT_EQ(now.fraction, 0);
}
