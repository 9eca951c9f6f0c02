#include "drawer/MDrawerEnums.h"

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "drawer/MStyleEnums.h"
#include "support/text/KeywordTableChecks.h"

#include <gtest/gtest.h>

namespace MDrawerEnumsTest
{
using KeywordTableChecks::ExpectKeywordTable;

// Every keyword table the drawers and the styles read: each name in any
// letter case gives its value, anything else the enumeration's fallback.
TEST(MDrawerEnums, EveryTableReadsItsNamesInAnyCaseElseItsFallback)
{
    ExpectKeywordTable<MBitmapFill>(5, MBitmapFill::Stretch);
    ExpectKeywordTable<MGradientType>(8, MGradientType::VerticalDouble);
    ExpectKeywordTable<MCornerType>(11, MCornerType::Round);
    ExpectKeywordTable<MColorOp>(27, MColorOp::AlphaBlend);
    ExpectKeywordTable<MColorizationBrightnessAlgorithm>(3, MColorizationBrightnessAlgorithm::FullBrightness);
    ExpectKeywordTable<MStdIcon>(138, MStdIcon::Left);
    ExpectKeywordTable<MStdBitmap>(5, MStdBitmap::Yes);
    ExpectKeywordTable<MStdFont>(8, MStdFont::Normal);
    ExpectKeywordTable<MStdColor>(5, MStdColor::Shape);
    ExpectKeywordTable<MStyleMetrics>(50, MStyleMetrics::XSpaceInMContent);
    ExpectKeywordTable<MAlignment>(11, MAlignment::Center);
}

// Blanks and punctuation are part of a keyword: the words of a name run
// together, or with other separators, name nothing.
TEST(MDrawerEnums, BlanksAndPunctuationArePartOfTheKeywords)
{
    struct Case
    {
        char const* text;
        int gradient, corner, fill;
    } const cases[] = {
        {"VERTICAL DOUBLE", 2, 1, 0},
        {"verticaldouble", 2, 1, 0},
        {"Vertical  double", 2, 1, 0},
        {"horizontal double inverted", 7, 1, 0},
        {"Horizontal", 4, 1, 0},
        {"round left & right line", 2, 5, 0},
        {"Round left and right line", 2, 1, 0},
        {"TRIANGLE EXTERIOR", 2, 10, 0},
        {"normal", 2, 0, 0},
        {"disabled", 2, 1, 4},
        {"hpattern", 2, 1, 1},
        {"H Pattern", 2, 1, 0},
    };
    for (Case const& c : cases)
    {
        MStringT<60> const text(c.text);
        EXPECT_EQ(int(MGradientType::ParseString(text)), c.gradient) << c.text;
        EXPECT_EQ(int(MCornerType::ParseString(text)), c.corner) << c.text;
        EXPECT_EQ(int(MBitmapFill::ParseString(text)), c.fill) << c.text;
    }
    EXPECT_STREQ(MGradientType::Names[MGradientType::VerticalDoubleInverted], "Vertical double inverted");
    EXPECT_STREQ(MCornerType::Names[MCornerType::RoundTopAndBottomLine], "Round top & bottom line");
    EXPECT_STREQ(MBitmapFill::Names[MBitmapFill::Disabled], "Disabled");
}
} // namespace MDrawerEnumsTest
