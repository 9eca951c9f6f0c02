/*
 * Turns numbers into short display texts, and a frequency text back into a number. Where zero,
 * tiny or not-a-number input needs its own text, it is settled first; the magnitude then often
 * decides the unit and the number of decimals. Whole writes numbers already rounded by RoundEven,
 * Fixed those with decimals. Note texts go through NoteName, whose callers must keep its argument
 * from being negative.
 */
#include "text/MLocale.h"

#include <climits>
#include <cmath>

MLocale Locale;
MLocale LocaleC;

const char* const MNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

namespace
{

using Text = MStringT<60>;

// x rounded to the nearest whole number, a tie going to the even one. Not a
// number gives 0; values beyond the 64-bit range are held at its ends, so no
// conversion overflows.
long long RoundEven(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9.2e18)
        return LLONG_MAX;
    if (x <= -9.2e18)
        return -LLONG_MAX;
    double f = std::floor(x);
    double d = x - f;
    // 2.5 gives 2 and 3.5 gives 4; -2.5 has the odd floor -3, so the tie goes up to -2.
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    return static_cast<long long>(f);
}

Text Whole(long long value)
{
    return Text(value);
}

Text Fixed(double x, int decimals)
{
    Text s;
    s.InitializeFloat(x, char(decimals));
    return s;
}

Text Join(Text a, const char* b)
{
    a << b;
    return a;
}

// Name and octave of a note counted from C-1 (note number + 1200, so that
// the division below is a floor also for notes under C-1).
Text NoteName(long long shifted)
{
    Text s(MNoteNames[shifted % 12]);
    // Note 60 arrives as 1260: 1260 % 12 = 0 selects "C", and 1260 / 12 - 101 = 4 is the octave.
    s << Whole(shifted / 12 - 101);
    return s;
}

constexpr double DecibelsPerNeper = 8.685889638065037;  // 20 / ln 10
constexpr double InverseA4 = 0.0022727272727272726;     // 1 / 440
constexpr double SemitonesPerNeper = 17.31234049066756; // 12 / ln 2

} // namespace

Text MLocale::TimeToStringMS(double t) const
{
    double a = std::fabs(t);
    if (std::isnan(t) || a < 1e-10)
        return "0 ms";
    if (a < 1e-4)
        return Join(Fixed(t * 1000, 3), " ms");
    if (a < 1e-3)
        return Join(Fixed(t * 1000, 2), " ms");
    if (a < 1e-2)
        return Join(Fixed(t * 1000, 1), " ms");
    return Join(Whole(RoundEven(t * 1000)), " ms");
}

Text MLocale::TimeToStringMSInt(int ms, char millisecondForm) const
{
    if (ms == 0)
        return "0 s";
    // Negative times: the sign, then the text of the magnitude.
    long long magnitude = ms < 0 ? -(long long)ms : ms;
    Text s(ms < 0 ? "-" : "");
    long long r = magnitude % 1000;
    // Whole seconds skip this form, so 2000 gives "2 s" either way.
    if (millisecondForm && r != 0)
    {
        s << Whole(magnitude) << "ms";
        return s;
    }
    s << Whole(magnitude / 1000);
    if (r == 0)
    {
        s << " s";
        return s;
    }
    s << MChar(u',') << MChar(char16_t(u'0' + r / 100));
    // Trailing zeros are dropped but inner ones stay: 1050 gives "1,05" and 1005 gives "1,005".
    if (r % 100 != 0)
        s << MChar(char16_t(u'0' + r / 10 % 10));
    if (r % 10 != 0)
        s << MChar(char16_t(u'0' + r % 10));
    return s;
}

Text MLocale::PercentsToString(double ratio) const
{
    return Join(Fixed(ratio * 100, std::fabs(ratio) >= 0.01 ? 1 : 2), "%");
}

Text MLocale::PercentsToStringPlus(double ratio) const
{
    double v = ratio * 100;
    Text s(v > 1e-10 ? "+" : "");
    s << Fixed(v, std::fabs(ratio) >= 0.01 ? 1 : 2) << "%";
    return s;
}

Text MNoteToString(int note)
{
    // Callers pass 0 or more; a negative note still names its pitch class.
    long long shifted = (long long)note + 1200;
    // A negative remainder would index MNoteNames out of range, so notes below -1200 all read
    // "C-101".
    if (shifted < 0)
        shifted = 0;
    return NoteName(shifted);
}

Text MVOLUMETOSTRING_NODB(double gain)
{
    // The negated comparison also catches not-a-number, which a plain "less than" would let
    // through to the logarithm.
    if (!(gain >= 1e-10))
        return "-inf";
    double level = std::log(gain) * DecibelsPerNeper;
    return Fixed(level, std::fabs(level) >= 10 ? 1 : 2);
}

Text MVOLUMETOSTRING(double gain)
{
    if (!(gain >= 1e-10))
        return "silence";
    return Join(MVOLUMETOSTRING_NODB(gain), " dB");
}

Text MFREQUENCYTOSTRING(double f)
{
    double a = std::fabs(f);
    if (std::isnan(f) || a < 9.9999e-6)
        return "0 Hz";
    if (a >= 9999.9999999999)
        return Join(Fixed(f / 1000, 1), " kHz");
    // The limits sit just under the powers of ten, so a 1000 that came out a hair low still reads
    // "1000 Hz" and not "1000.0 Hz".
    if (a >= 999.9999999999)
        return Join(Whole(RoundEven(f)), " Hz");
    int decimals = a >= 99.9999999999 ? 1 : a >= 9.9999999999 ? 2 : a >= 0.9999999999 ? 3 : 4;
    return Join(Fixed(f, decimals), " Hz");
}

double MSTRINGTOFREQUENCY(Text const& text)
{
    double v = text.GetDouble();
    if (text.SearchT(Text("kHz"), 0) >= 0)
        v *= 1000;
    return v;
}

Text MFREQUENCYTOSTRINGASNOTE(double f)
{
    if (!(f > 0) || !std::isfinite(f))
        return Text();
    long long n = RoundEven(std::log(f * InverseA4) * SemitonesPerNeper + 69);
    if (n < -1200)
        return Text();
    return NoteName(n + 1200);
}

Text MFREQUENCYTOSTRINGASNOTEWITHCENTS(double f)
{
    if (!(f > 0) || !std::isfinite(f))
        return Text();
    // 1269 is note 69 plus the 1200 that NoteName expects, so m is passed on without a further
    // shift.
    double x = std::log(f * InverseA4) * SemitonesPerNeper + 1269;
    long long m = RoundEven(x);
    if (m < 0)
        return Text();
    // The offset from the nearest note lies between -50 and 50: 445 Hz gives x near 1269.196 and
    // so "A4 (+20 cents)".
    long long cents = RoundEven((x - double(m)) * 100);
    Text s = NoteName(m);
    s << " (";
    if (cents >= 1)
        s << "+";
    s << Whole(cents) << " cents)";
    return s;
}

Text MPANTOSTRING(double p)
{
    if (std::isnan(p) || std::fabs(p) < 1e-10)
        return "center";
    if (p >= 0)
        return Join(Whole(RoundEven(p * 100)), "% right");
    // The word carries the sign, so the number is negated: -0.25 gives "25% left".
    return Join(Whole(RoundEven(-p * 100)), "% left");
}

Text MPHASETOSTRING(double p)
{
    // Kept as a 16-bit unit, because a literal's byte from 0x80 up reads as a sign-extended unit
    // and would not give U+00B0.
    const MChar degree(u'\u00B0');
    if (!(std::fabs(p) >= 1e-10))
    {
        Text s("0");
        s << degree << " (0%)";
        return s;
    }
    // Phases are not wrapped to one cycle: 1.5 gives 540 degrees and 150.0%.
    Text s = Whole(RoundEven(360 * p));
    s << degree << " (" << Fixed(p * 100, 1) << "%)";
    return s;
}
