/*
 * Checks the name tables of the style enumerations against their values, in both directions. A
 * shared template walks each table from value to name and back through ParseString, and further
 * tests feed in texts that should or should not match and pin the fallback values. The icon names
 * are also compared with a list written out separately, because a round trip alone would not
 * notice two names that changed places.
 */
#include "drawer/MStyleEnums.h"

#include "text/MKeywordResolver.h"
#include "text/MString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace MStyleEnumsTest
{
// Every name of a table in value order, then the null entry; each name
// parses back to its own value.
template <class E>
void ExpectTable(int count, char const* first, char const* last)
{
    // ASSERT leaves the helper when the count is wrong, before count is used to index Names; the
    // caller still goes on to the other tables.
    ASSERT_EQ(int(E::Count), count);
    EXPECT_STREQ(E::Names[0], first);
    EXPECT_STREQ(E::Names[count - 1], last);
    EXPECT_EQ(E::Names[count], nullptr);
    // The round trip also rules out duplicates: if two entries had the same text, one of them
    // would parse back to the other's value.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(int(E::ParseString(MStringT<60>(E::Names[i]))), i) << E::Names[i];
}

// Adding a name to a table means changing the count here, and the last name too if the new one
// goes at the end.
TEST(MStyleEnums, TablesHoldTheirNamesInValueOrder)
{
    ExpectTable<MStdIcon>(138, "left", "stepsequencer");
    ExpectTable<MStdBitmap>(5, "yes", "exclamation");
    ExpectTable<MStdFont>(8, "normal", "large4");
    ExpectTable<MStdColor>(5, "text", "blue");
    ExpectTable<MStyleMetrics>(50, "XSpaceInMContent", "UnitColorizeTracker");
    ExpectTable<MAlignment>(11, "center,center", "right,bottom");
}

TEST(MStyleEnums, NamesMatchWholeTextsWithoutRegardToCaseElseTheFallback)
{
    struct Case
    {
        char const* text;
        // The expected value for each of the four enumerations given the same text. A text unknown
        // to one gives its fallback: 0 for icon, metric and alignment, but 1 for colour, which is
        // why "Text" is the row with colour 0.
        int icon, metric, color, alignment;
    } const cases[] = {
        {"add", 12, 0, 1, 0},
        {"ADD", 12, 0, 1, 0},
        {"add ", 0, 0, 1, 0},
        {"rotate-left", 18, 0, 1, 0},
        {"rotateleft", 0, 0, 1, 0},
        {"checkboxon", 93, 0, 1, 0},
        {"checkbox", 0, 0, 1, 0},
        {"Mul", 24, 0, 1, 0},
        {"Max", 0, 0, 1, 0},
        {"", 0, 0, 1, 0},
        {"maxstdiconsizex", 0, 18, 1, 0},
        {"UnitAlphaTracker", 0, 45, 1, 0},
        {"red", 0, 0, 2, 0},
        {"Text", 0, 0, 0, 0},
        {"left,bottom", 0, 0, 1, 9},
        {"RIGHT,TOP", 0, 0, 1, 6},
        {"yyy", 0, 0, 1, 3},
        {"left, bottom", 0, 0, 1, 0},
    };
    for (auto const& c : cases)
    {
        MStringT<60> const text(c.text);
        EXPECT_EQ(int(MStdIcon::ParseString(text)), c.icon) << c.text;
        EXPECT_EQ(int(MStyleMetrics::ParseString(text)), c.metric) << c.text;
        EXPECT_EQ(int(MStdColor::ParseString(text)), c.color) << c.text;
        EXPECT_EQ(int(MAlignment::ParseString(text)), c.alignment) << c.text;
    }
    EXPECT_EQ(MStdFont::ParseString(MStringT<60>("Large2")), MStdFont::Large2);
    EXPECT_EQ(MStdFont::ParseString(MStringT<60>("huge")), MStdFont::Normal);
    EXPECT_EQ(MStdBitmap::ParseString(MStringT<60>("question")), MStdBitmap::Question);
    EXPECT_EQ(MStdBitmap::ParseString(MStringT<60>("maybe")), MStdBitmap::Yes);
}

// "center" adds no bit on either axis, so "center,bottom" equals Bottom alone and "left,center"
// equals Left alone.
TEST(MStyleEnums, PlacementNamesSpellTheirBits)
{
    EXPECT_EQ(MAlignment::ParseString(MStringT<60>("left,top")), MAlignment::Left | MAlignment::Top);
    EXPECT_EQ(MAlignment::ParseString(MStringT<60>("right,bottom")), MAlignment::Right | MAlignment::Bottom);
    EXPECT_EQ(MAlignment::ParseString(MStringT<60>("center,bottom")), MAlignment::Bottom);
    EXPECT_EQ(MAlignment::ParseString(MStringT<60>("left,center")), MAlignment::Left);
}

// The 138 icon names in value order, written out apart from the table.
TEST(MStyleEnums, IconNamesAreTheOneTableOfTheStandardIcons)
{
    // The literals join into one string, so each piece but the last needs its closing space.
    // Without it two names would run together and the comparison would fail.
    char const* const expected =
        "left right up down leftthin rightthin upthin downthin righttriangle lefttriangle uptriangle downtriangle "
        "add delete duplicate report list eye rotate-left rotate-right reorder sort sortdown minus mul div close "
        "maximize unmaximize minimize help collapse collapseh fullscreen showpopup load save saveas download upload "
        "export import directory directoryup drive ok cancel enable pencil selector eraser hand aim arrow undo redo "
        "snaphorizontal snapvertical grid fadeout fadein lock unlock clipboardcopy clipboardpaste play mute pause "
        "record start stop repeat rewindleft rewindright nextsong prevsong input sidechain output invertphase panic "
        "sound zoomin zoomout zoomdefault parallel serial swap feedback bullet1 bullet2 bullet3 checkboxoff "
        "checkboxon checkboxgrayed www mail message phone video audio midi facebook twitter youtube thumbup "
        "thumbdown starfull starempty heartfull heartempty presets randomize process settings menu reset meters "
        "metervu analyse normalize search dragndrop keyboard tap eq graph clock layout morphing network link "
        "bypass user signal pin bell stepsequencer";
    std::string table;
    for (int i = 0; i < MStdIcon::Count; ++i)
        table += std::string(i ? " " : "") + MStdIcon::Names[i];
    EXPECT_EQ(table, expected);

    // The lookup itself: a position, or -1 where ParseString gives "left".
    MKeywordResolver<138, 2, int> resolver(MStdIcon::Names);
    struct Case
    {
        char const* text;
        int position;
    } const cases[] = {
        {"add", 12},
        {"Add", 12},
        {"ADD", 12},
        {"stepsequencer", 137},
        {"left", 0},
        {"rotate-left", 18},
        {"rotateleft", -1},
        {"rotate_left", -1},
        {"checkboxon", 93},
        {"checkbox", -1},
        {"mul", 24},
        {"Sub", -1},
        {"Max", -1},
        {"add ", -1},
        {"snaphorizontal", 56},
        {"CheckBoxGrayed", 94},
        {"eq", 125},
        {"up", 2},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(resolver.Get(MStringT<60>(c.text)), c.position) << c.text;
        // Ties the two lookups together: a miss in the resolver must come out of ParseString as 0,
        // and a hit as the same position.
        EXPECT_EQ(int(MStdIcon::ParseString(MStringT<60>(c.text))), c.position < 0 ? 0 : c.position) << c.text;
    }
}

// Enumerators and names are separate lists joined by position alone. These samples from different
// parts of the list would show one inserted or removed on one side only, which would shift the
// entries after it.
TEST(MStyleEnums, IconEnumeratorsFollowTheNames)
{
    EXPECT_EQ(MStdIcon::Close, 26);
    EXPECT_STREQ(MStdIcon::Names[MStdIcon::RotateRight], "rotate-right");
    EXPECT_STREQ(MStdIcon::Names[MStdIcon::CheckBoxGrayed], "checkboxgrayed");
    EXPECT_STREQ(MStdIcon::Names[MStdIcon::Eq], "eq");
    EXPECT_STREQ(MStyleMetrics::Names[MStyleMetrics::MaxStdIconSizeX], "MaxStdIconSizeX");
}
} // namespace MStyleEnumsTest
