#include "core/MStyleEnums.h"

#include "support/text/KeywordTableChecks.h"

#include <gtest/gtest.h>

namespace MStyleEnumsGuiTest
{
using KeywordTableChecks::ExpectKeywordTable;

TEST(MStyleEnumsGui, CaptionTypesAndControlTypesReadTheirNamesInAnyCaseElseTheirFallback)
{
    ExpectKeywordTable<MCaptionType>(4, MCaptionType::None);
    ExpectKeywordTable<MControlType>(25, MControlType::Window);
    EXPECT_EQ(MCaptionType::ParseString(MStringT<60>("Large")), MCaptionType::Large);
    EXPECT_EQ(MCaptionType::ParseString(MStringT<60>("huge")), MCaptionType::None);
}

// The two drag-and-drop cursors have empty names (not missing ones), so the
// table stays a table of texts; they show the texts "dropallowed" and
// "droprefused", which read back, so that every value's text selects it.
TEST(MStyleEnumsGui, CursorNamesAndTheTextsOfTheTwoUnnamedCursors)
{
    ExpectKeywordTable<MStdCursor>(16, MStdCursor::Arrow);
    EXPECT_STREQ(MStdCursor::Names[MStdCursor::DropAllowed], "");
    EXPECT_STREQ(MStdCursor::Names[MStdCursor::DropRefused], "");
    EXPECT_STREQ(MStdCursor::Names[MStdCursor::Hollow], "hollow");
    EXPECT_EQ(MStdCursor::Texts[MStdCursor::Count], nullptr);
    for (int v = 0; v < MStdCursor::Count; ++v)
    {
        if (v < MStdCursor::DropAllowed)
        {
            EXPECT_STREQ(MStdCursor::Texts[v], MStdCursor::Names[v]);
        }
        EXPECT_EQ(int(MStdCursor::ParseString(MStringT<60>(MStdCursor::Texts[v]))), v) << MStdCursor::Texts[v];
    }
    struct Case
    {
        char const* text;
        int cursor;
    } const cases[] = {
        {"arrow", 0}, {"Arrow", 0}, {"ARROW", 0}, {"ArrowUD", 11},     {"hollow", 13},      {"arrow ", 0},
        {"", 0},      {"ibeam", 3}, {"IBeam", 3}, {"DropAllowed", 14}, {"DROPREFUSED", 15}, {"drop", 0},
        {"no", 5},    {"pen", 6},   {"Size", 10}, {"arrowlr", 12},     {"cursor", 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(int(MStdCursor::ParseString(MStringT<60>(c.text))), c.cursor) << c.text;
}
} // namespace MStyleEnumsGuiTest
