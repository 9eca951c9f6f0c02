#include "text/MDateTime.h"

#include "runtime/MException.h"
#include "text/MStringFormatter.h"

#include <chrono>

namespace
{

using Text = MStringT<60>;

constexpr int DaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr long long SecondsPerDay = 86400;
constexpr long long DayOf1970 = 719162;

// Floor division: a negative count of seconds still gives a time of day
// from 0 to 86399.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long SecondsOfDay(MTime const& t)
{
    return t.hour * 3600LL + t.minute * 60LL + t.second;
}

void SetFromDaysAndSeconds(MDateTime& dt, long long day, long long secondOfDay)
{
    static_cast<MDate&>(dt) = MDate::FromDayNumber(day);
    dt.hour = char(secondOfDay / 3600);
    dt.minute = char(secondOfDay / 60 % 60);
    dt.second = char(secondOfDay % 60);
    dt.fraction = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Time

Text MTime::GetString(int withFraction) const
{
    if (withFraction)
        return MStringFormatter("{0:02}:{1:02}:{2:02}.{3}").arg(hour).arg(minute).arg(second).arg(fraction).GetString();
    return MStringFormatter("{0:02}:{1:02}:{2:02}").arg(hour).arg(minute).arg(second).GetString();
}

MTime MTime::ParseString(Text const& text)
{
    MTime t;
    MStringScanner("{0:02}:{1:02}:{2:02}.{3}", text).arg(t.hour).arg(t.minute).arg(t.second).arg(t.fraction);
    return t;
}

// ---------------------------------------------------------------------------
// Date

bool MDate::IsLeapYear(int y)
{
    return y > 0 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0);
}

Text MDate::GetString() const
{
    return MStringFormatter("{0:04}-{1:02}-{2:02}").arg(year).arg(month).arg(day).GetString();
}

MDate MDate::ParseString(Text const& text)
{
    MDate d;
    MStringScanner("{0:04}-{1:02}-{2:02}", text).arg(d.year).arg(d.month).arg(d.day);
    return d;
}

long long MDate::GetDayNumber() const
{
    long long y = (long long)year - 1;
    int m = month < 1 ? 1 : month > 12 ? 12 : month;
    return 365 * y + y / 4 - y / 100 + y / 400 + DaysBeforeMonth[IsLeapYear(year) ? 1 : 0][m - 1] + day - 1;
}

MDate MDate::FromDayNumber(long long k)
{
    // Whole 400-, 100-, 4- and 1-year cycles from 0001-01-01.
    long long q400 = FloorDiv(k, 146097);
    long long n = k - q400 * 146097;
    long long q100 = n / 36524;
    if (q100 == 4)
        q100 = 3;
    n -= q100 * 36524;
    long long q4 = n / 1461;
    n -= q4 * 1461;
    long long q1 = n / 365;
    if (q1 == 4)
        q1 = 3;
    n -= q1 * 365;
    long long y = 1 + 400 * q400 + 100 * q100 + 4 * q4 + q1;
    int const* table = DaysBeforeMonth[IsLeapYear(int(y)) ? 1 : 0];
    int m = 11;
    while (m > 0 && table[m] > n)
        --m;
    MDate d;
    d.year = short(y);
    d.month = char(m + 1);
    d.day = char(n - table[m] + 1);
    return d;
}

// ---------------------------------------------------------------------------
// Date and time

Text MDateTime::GetString() const
{
    Text s = MDate::GetString();
    s << " " << MTime::GetString(0);
    return s;
}

MDateTime MDateTime::ParseString(Text const& text)
{
    Text s(text);
    s.CutOffFromBeginningT(Text::CutOffClassificators::Whitespace());
    s.CutOffFromEndT(Text::CutOffClassificators::Whitespace());
    int blank = s.SearchCST(" ", 0);
    if (blank < 0)
        throw MException("Invalid datetime format.");
    MDateTime dt;
    static_cast<MDate&>(dt) = MDate::ParseString(s.GetSubString(0, blank));
    static_cast<MTime&>(dt) = MTime::ParseString(s.GetSubString(blank + 1, s.GetLength()));
    return dt;
}

MDateTime MDateTime::GetCurrentUTC()
{
    using namespace std::chrono;
    long long seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    MDateTime dt;
    SetFromDaysAndSeconds(dt, FloorDiv(seconds, SecondsPerDay) + DayOf1970,
                          seconds - FloorDiv(seconds, SecondsPerDay) * SecondsPerDay);
    return dt;
}

void MDateTime::SecondsToDateTime(long long seconds)
{
    long long day = FloorDiv(seconds, SecondsPerDay);
    SetFromDaysAndSeconds(*this, day, seconds - day * SecondsPerDay);
}

long long MDateTime::DateTimeToNanoSeconds() const
{
    return GetDayNumber() * 86400000000LL + SecondsOfDay(*this) * 1000000LL + fraction;
}

int MDateTime::Compare(MDateTime const& other) const
{
    long long a = DateTimeToNanoSeconds();
    long long b = other.DateTimeToNanoSeconds();
    return a < b ? -1 : a > b ? 1 : 0;
}

int MDateTime::GetDaysSince(MDateTime const& other) const
{
    long long a = GetDayNumber() * SecondsPerDay + SecondsOfDay(*this);
    long long b = other.GetDayNumber() * SecondsPerDay + SecondsOfDay(other);
    return int((a - b) / SecondsPerDay);
}
