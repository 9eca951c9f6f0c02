/*
 * Exercises a value that selects one entry of an enumeration by its index. Two small enumerations
 * supply the tables: one has shown texts apart from its names, the other has names alone. Typed
 * text goes through the enumeration's own ParseString, and shown text comes from the table at the
 * held index. Several tests bind the value to a local int and read that int directly, to see what
 * was really written.
 */
#include "values/MValueEnum.h"

#include "text/MKeywordResolver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace MValueEnumTest
{
// An enumeration of five values whose value 4 has no name and shows another
// text, as the cursors' unnamed values do; fallback 2 "summer".
struct Season
{
    // The values run from 0 without gaps because they index the tables below. Count is the number
    // of entries, and each table has one slot more for the closing nullptr.
    enum Enum : int
    {
        Spring = 0,
        Autumn = 1,
        Summer = 2,
        Winter = 3,
        Unnamed = 4,
        Count = 5
    };
    static char const* const Names[Count + 1];
    static char const* const Texts[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
char const* const Season::Names[Count + 1] = {"spring", "autumn", "summer", "winter", "", nullptr};
char const* const Season::Texts[Count + 1] = {"spring", "autumn", "summer", "winter", "none", nullptr};
// Reads the shown texts, so that every value's text selects it again.
Season::Enum Season::ParseString(MStringT<60> const& text)
{
    // Built once, on the first call, from Texts and not Names, so that "none" finds value 4, whose
    // name is empty. Text that matches no entry, such as "", gives Summer.
    static MKeywordResolver<Count, 2, int> KeywordResolver(Texts);
    return MKeywordParse<Enum, Count>(KeywordResolver, text, Summer);
}

// The same without shown texts of its own.
struct Colour
{
    enum Enum : int
    {
        Red = 0,
        Green = 1,
        Count = 2
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
char const* const Colour::Names[Count + 1] = {"red", "green", nullptr};
MKEYWORD_PARSESTRING(Colour, Colour::Count, Colour::Red)

std::string Ascii(MStringT<60> const& text)
{
    // One byte more than the text's length leaves room for the terminator. The vector starts
    // zero-filled.
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return bytes.data();
}

TEST(ValueEnum, ShowsTheEnumerationsTextsAndReadsThemThroughItsParse)
{
    MValueEnumT<Season> season;
    // A new value starts at index 0 and not at its default, which is 2 here; it takes the default
    // when SetDefault is called.
    EXPECT_EQ(season.GetIndex(), 0);
    EXPECT_EQ(season.GetDefault(), Season::Summer);
    EXPECT_EQ(season.GetCount(), 5);
    EXPECT_TRUE(season.SetText_(MStringT<60>("NONE")));
    EXPECT_EQ(season.GetIndex(), 4);
    EXPECT_EQ(Ascii(season.GetText_()), "none") << "the shown text, not the empty name";
    EXPECT_EQ(Ascii(season.GetAvailableValueContent(4).GetText()), "none");
    EXPECT_TRUE(season.SetText_(MStringT<60>("")));
    EXPECT_EQ(season.GetIndex(), Season::Summer);
    EXPECT_EQ(&MValueEnumT<Season>::GetTable(), &MValueEnumT<Season>::GetTable()) << "one table per enumeration";

    MValueEnumT<Colour> colour;
    // Ratio 1.0 is the last of the two entries, index 1. Without shown texts of its own, the
    // enumeration shows its names.
    EXPECT_EQ(Ascii(colour.GetRatioText(1.0)), "green");
    EXPECT_EQ(colour.GetDefault(), 0);
    EXPECT_TRUE(colour.IsDefault());
    EXPECT_EQ(&colour.GetCharFilter(), &MCharFilter::All);
    EXPECT_EQ(colour.GetOrigin(), 0.0);
    EXPECT_EQ(colour.ValueToRatio(1.0), 0.0);
}

// A bound variable may hold any index: the value reads names only within
// the table, and EnsureRange brings the variable back into it.
TEST(ValueEnum, ABoundIndexOutsideTheTableIsReadAsTheNearestEnd)
{
    struct Case
    {
        // held is what the bound variable contains, shown is the index the value reads it as. The
        // ratio is shown / (5 - 1), so index 3 gives 0.75 and a held 5 reads as 4 and gives 1.0.
        int held, shown;
        double ratio;
    } const cases[] = {{-7, 0, 0.0}, {5, 4, 1.0}, {INT_MAX, 4, 1.0}, {INT_MIN, 0, 0.0}, {3, 3, 0.75}};
    for (Case const& c : cases)
    {
        int module = c.held;
        MValueEnumT<Season> season(&module);
        EXPECT_EQ(Ascii(season.GetText_()), Season::Texts[c.shown]) << c.held;
        EXPECT_EQ(season.GetRatio(), c.ratio) << c.held;
        // Cleared first, so the mark checked below can come from EnsureRange alone. It must be set
        // just when the variable had to move.
        season.ClearChangeMark();
        season.EnsureRange();
        EXPECT_EQ(module, c.shown) << c.held;
        EXPECT_EQ(season.IsChangeMarked(), c.held != c.shown) << c.held;
    }
}

TEST(ValueEnum, SettersMarkEveryWriteAndReportOnlyRealChanges)
{
    int module = 1;
    MValueEnumT<Season> season(&module);
    // The steps share one variable and run in order, so each expected index depends on the step
    // before it. From 1, UpDown(1) gives 2, and UpDown(INT_MIN) then ends at 0. The extreme
    // amounts check that the sum is limited and does not wrap round. A NaN ratio selects the first
    // entry, and a huge one the last.
    struct Step
    {
        char const* what;
        bool (*change)(MValue&);
        int index;
        bool changed;
    } const steps[] = {
        {"UpDown(1)", [](MValue& v) { return v.UpDown(1, 0); }, 2, true},
        {"UpDown(0)", [](MValue& v) { return v.UpDown(0, 5); }, 2, false},
        {"UpDown(INT_MIN)", [](MValue& v) { return v.UpDown(INT_MIN, 0); }, 0, true},
        {"Increase(INT_MAX)", [](MValue& v) { return v.Increase(INT_MAX); }, 4, true},
        {"Increase(4)", [](MValue& v) { return v.Increase(4); }, 4, false},
        {"Increase(-4)", [](MValue& v) { return v.Increase(-4); }, 3, true},
        {"SetRatio(NaN)", [](MValue& v) { return v.SetRatio(std::nan("")); }, 0, true},
        {"SetRatio(1e300)", [](MValue& v) { return v.SetRatio(1e300); }, 4, true},
        {"SetDefault", [](MValue& v) { return v.SetDefault(); }, 2, true},
        {"SetDefault again", [](MValue& v) { return v.SetDefault(); }, 2, false},
        {"SetText_(winter)", [](MValue& v) { return v.SetText_(MStringT<60>("Winter")); }, 3, true},
        {"SetAvailableValue(INT_MIN)", [](MValue& v) { return v.SetAvailableValue(INT_MIN); }, 0, true},
    };
    for (Step const& s : steps)
    {
        season.ClearChangeMark();
        EXPECT_EQ(s.change(season), s.changed) << s.what;
        EXPECT_EQ(module, s.index) << s.what;
        // The return value tells whether the index moved, but the mark is set even when it did
        // not, as for UpDown(0). Code that needs real changes must look at the return value.
        EXPECT_TRUE(season.IsChangeMarked()) << s.what;
    }
    // The last step left index 0, while the default is 2, the entry that "summer" selects next.
    EXPECT_EQ(season.IsDefault(), false);
    season.ParseString(MStringT<60>("summer"));
    EXPECT_TRUE(season.IsDefault());
    EXPECT_EQ(Ascii(season.GetString()), "summer");
}
} // namespace MValueEnumTest
