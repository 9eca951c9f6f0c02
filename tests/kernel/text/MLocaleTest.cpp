/*
 * Checks the texts shown for times, percentages, notes, gains, frequencies, pans and phases, and
 * the parsing of frequency texts, while the process runs under a German C locale. The fixture
 * switches the locale before a test body and puts the old one back afterwards. Tables of doubles
 * go through ExpectRows, which calls the formatter row by row and compares the narrow copy that
 * Shown makes.
 */
#include "text/MLocale.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace
{

// The text, with the degree sign written as "deg" for comparing.
std::string Shown(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        // Other units beyond ASCII become '?', so a stray one shows up as a mismatch and isn't cut
        // down to some ordinary letter.
        char16_t u = text[i];
        if (u == 0x00B0)
            out += "deg";
        else
            out.push_back(u < 0x80 ? char(u) : '?');
    }
    return out;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

struct Row
{
    double in;
    const char* out;
};

void ExpectRows(MStringT<60> (*f)(double), std::initializer_list<Row> rows, const char* name)
{
    for (auto const& r : rows)
        EXPECT_EQ(Shown(f(r.in)), r.out) << name << "(" << r.in << ")";
}

// ExpectRows takes a plain function pointer, so the calls on the Locale object need free functions
// around them.
MStringT<60> TimeMS(double t)
{
    return Locale.TimeToStringMS(t);
}
MStringT<60> Percent(double r)
{
    return Locale.PercentsToString(r);
}
MStringT<60> PercentPlus(double r)
{
    return Locale.PercentsToStringPlus(r);
}

// The value texts must not follow a comma-decimal C locale.
class ValueTextLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A null locale asks for the current name without changing it. The name is copied at once,
        // since the next setlocale call may overwrite it, and before the assert, since TearDown
        // runs even when SetUp fails.
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved = old ? old : "C";
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is missing (scripts/setup)";
    }
    // The C locale belongs to the whole process; left German, it would leak into the tests that
    // run next.
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }
    std::string saved;
};

} // namespace

TEST_F(ValueTextLocale, TimesInMilliseconds)
{
    // Input is in seconds, and decimals drop as the value grows: three below 0.1 ms, two below 1
    // ms, one below 10 ms, then none. 0.0625 s is exactly 62.5 ms and the tie goes to the even 62.
    ExpectRows(TimeMS,
               {{0, "0 ms"},
                {NaN, "0 ms"},
                {5e-11, "0 ms"},
                {0.00005, "0.050 ms"},
                {0.0001, "0.10 ms"},
                {0.0005, "0.50 ms"},
                {0.001, "1.0 ms"},
                {0.005, "5.0 ms"},
                {-0.005, "-5.0 ms"},
                {0.01, "10 ms"},
                {0.0625, "62 ms"},
                {0.25, "250 ms"},
                {2, "2000 ms"}},
               "TimeToStringMS");

    // Whole seconds read the same with either flag. Otherwise flag 0 gives seconds without a unit
    // or trailing zeros (1050 is "1,05") and flag 1 gives milliseconds (1500 is "1500ms").
    struct Case
    {
        int ms;
        char flag;
        const char* out;
    } cases[] = {
        {0, 0, "0 s"},       {0, 1, "0 s"},     {3000, 1, "3 s"},   {2000, 0, "2 s"},   {1500, 0, "1,5"},
        {1500, 1, "1500ms"}, {1050, 0, "1,05"}, {1005, 0, "1,005"}, {250, 0, "0,25"},   {1230, 0, "1,23"},
        {999, 0, "0,999"},   {999, 1, "999ms"}, {-1500, 0, "-1,5"}, {-2000, 0, "-2 s"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Shown(Locale.TimeToStringMSInt(c.ms, c.flag)), c.out) << c.ms << " " << int(c.flag);
}

TEST_F(ValueTextLocale, Percentages)
{
    // From one percent up there is one decimal, below it two: 0.01 is "1.0%", 0.0099 is "0.99%".
    ExpectRows(Percent,
               {{0.5, "50.0%"}, {0.001, "0.10%"}, {0, "0.00%"}, {0.01, "1.0%"}, {0.0099, "0.99%"}, {-0.25, "-25.0%"}},
               "PercentsToString");
    ExpectRows(PercentPlus, {{0.5, "+50.0%"}, {-0.25, "-25.0%"}, {0, "0.00%"}, {0.001, "+0.10%"}},
               "PercentsToStringPlus");
    EXPECT_EQ(Shown(LocaleC.PercentsToString(1)), "100.0%");
}

TEST_F(ValueTextLocale, NotesAndGains)
{
    struct Case
    {
        int note;
        // The octave is the note divided by 12, rounded down, less one: 60 gives 4. For -1 plain
        // integer division would give 0 and octave -1, but B-2 is wanted.
        const char* out;
    } notes[] = {{60, "C4"}, {62, "D4"}, {69, "A4"}, {70, "A#4"}, {0, "C-1"}, {127, "G9"}, {-1, "B-2"}};
    for (auto const& c : notes)
        EXPECT_EQ(Shown(MNoteToString(c.note)), c.out) << c.note;

    // The text is 20 * log10(gain), so 0.5 gives -6.02. 1e-10 still has a level; anything lower,
    // negative or NaN is silence.
    ExpectRows(MVOLUMETOSTRING,
               {{1, "0.00 dB"},
                {0.5, "-6.02 dB"},
                {2, "6.02 dB"},
                {0.1, "-20.0 dB"},
                {1e-10, "-200.0 dB"},
                {9e-11, "silence"},
                {0, "silence"},
                {-1, "silence"},
                {NaN, "silence"}},
               "MVOLUMETOSTRING");
    ExpectRows(MVOLUMETOSTRING_NODB, {{0, "-inf"}, {1, "0.00"}, {0.1, "-20.0"}, {NaN, "-inf"}}, "MVOLUMETOSTRING_NODB");
}

TEST_F(ValueTextLocale, Frequencies)
{
    // The format is picked before rounding: 999.99 keeps the one decimal of its range and reads
    // "1000.0 Hz", and 9999.99 stays in Hz as "10000 Hz".
    ExpectRows(MFREQUENCYTOSTRING,
               {{0, "0 Hz"},
                {NaN, "0 Hz"},
                {9e-6, "0 Hz"},
                {0.00001, "0.0000 Hz"},
                {0.5, "0.5000 Hz"},
                {1, "1.000 Hz"},
                {50, "50.00 Hz"},
                {440, "440.0 Hz"},
                {-440, "-440.0 Hz"},
                {999.99, "1000.0 Hz"},
                {1000, "1000 Hz"},
                {9999.99, "10000 Hz"},
                {10000, "10.0 kHz"},
                {12345, "12.3 kHz"}},
               "MFREQUENCYTOSTRING");

    struct Case
    {
        const char* text;
        // Comma and dot both serve as the decimal sign, the case of the unit and the blank before
        // it don't matter, and an empty text is 0.
        double hz;
    } parsed[] = {{"20 KHZ", 20000}, {"1,5 khz", 1500}, {"440 Hz", 440}, {"", 0}, {"2.5kHz", 2500}};
    for (auto const& c : parsed)
        EXPECT_DOUBLE_EQ(MSTRINGTOFREQUENCY(c.text), c.hz) << c.text;

    // The nearest note is named, down past note 0: 4.0879 Hz is an octave below C-1. Inputs
    // without a usable note, infinity and 1e-300 included, give an empty text.
    ExpectRows(MFREQUENCYTOSTRINGASNOTE,
               {{440, "A4"},
                {261.63, "C4"},
                {466.16, "A#4"},
                {8.1758, "C-1"},
                {4.0879, "C-2"},
                {0, ""},
                {-5, ""},
                {NaN, ""},
                {1e-300, ""},
                {std::numeric_limits<double>::infinity(), ""}},
               "MFREQUENCYTOSTRINGASNOTE");
    // Cents are 1200 * log2(f / note), rounded: 446 against 440 is 23.4, shown as +23.
    ExpectRows(MFREQUENCYTOSTRINGASNOTEWITHCENTS,
               {{440, "A4 (0 cents)"}, {446, "A4 (+23 cents)"}, {435, "A4 (-20 cents)"}, {0, ""}, {1e-300, ""}},
               "MFREQUENCYTOSTRINGASNOTEWITHCENTS");
}

TEST_F(ValueTextLocale, PansAndPhases)
{
    // Center is decided before rounding, so 0.005 reads "0% right". 12.5 rounds to the even 12.
    ExpectRows(MPANTOSTRING,
               {{0, "center"},
                {5e-11, "center"},
                {NaN, "center"},
                {0.5, "50% right"},
                {1, "100% right"},
                {-0.25, "25% left"},
                {0.005, "0% right"},
                {0.015, "2% right"},
                {0.125, "12% right"}},
               "MPANTOSTRING");
    ExpectRows(MPHASETOSTRING,
               {{0.25, "90deg (25.0%)"},
                {-0.5, "-180deg (-50.0%)"},
                {0, "0deg (0%)"},
                {1, "360deg (100.0%)"},
                {NaN, "0deg (0%)"}},
               "MPHASETOSTRING");
}
