/*
 * Checks that check box state names and values convert both ways, and that a text which is no full
 * name, such as "of", reads as Off.
 */
#include "controls/MCheckBoxState.h"

#include "support/text/KeywordTableChecks.h"

#include <gtest/gtest.h>

namespace MCheckBoxStateTest
{
TEST(MCheckBoxState, StatesReadTheirNamesInAnyCaseElseOff)
{
    KeywordTableChecks::ExpectKeywordTable<MCheckBoxState>(3, MCheckBoxState::Off);
    EXPECT_STREQ(MCheckBoxState::Names[MCheckBoxState::Grayed], "grayed");
    EXPECT_EQ(MCheckBoxState::ParseString(MStringT<60>("ON")), MCheckBoxState::On);
    EXPECT_EQ(MCheckBoxState::ParseString(MStringT<60>("of")), MCheckBoxState::Off);
}
} // namespace MCheckBoxStateTest
