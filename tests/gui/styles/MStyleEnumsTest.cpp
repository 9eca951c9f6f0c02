#include "styles/MStyleEnums.h"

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

// The two drag-and-drop cursors have empty names (not missing ones): the
// table stays a table of texts and no text, not even the empty one,
// selects them.
TEST(MStyleEnumsGui, TheLastTwoCursorsHaveEmptyNamesThatNoTextSelects)
{
    ExpectKeywordTable<MStdCursor>(16, MStdCursor::Arrow);
    EXPECT_STREQ(MStdCursor::Names[MStdCursor::DropAllowed], "");
    EXPECT_STREQ(MStdCursor::Names[MStdCursor::DropRefused], "");
    EXPECT_STREQ(MStdCursor::Names[MStdCursor::Hollow], "hollow");
    EXPECT_EQ(MStdCursor::ParseString(MStringT<60>("ArrowUD")), MStdCursor::ArrowUD);
    EXPECT_EQ(MStdCursor::ParseString(MStringT<60>("")), MStdCursor::Arrow);
}
} // namespace MStyleEnumsGuiTest
