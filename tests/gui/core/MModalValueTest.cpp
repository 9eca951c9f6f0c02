/*
 * Pins the modal results to the values 0 to 4 in the order none, ok, cancel, yes, no, with None
 * answering unknown text.
 */
#include "core/MModalValue.h"

#include "support/text/KeywordTableChecks.h"

#include <gtest/gtest.h>

namespace MModalValueTest
{
TEST(MModalValue, ModalResultsReadTheirNamesInAnyCaseElseNone)
{
    KeywordTableChecks::ExpectKeywordTable<MModalValue>(5, MModalValue::None);
    char const* const names[] = {"none", "ok", "cancel", "yes", "no"};
    for (int v = 0; v < MModalValue::Count; ++v)
        EXPECT_STREQ(MModalValue::Names[v], names[v]);
}
} // namespace MModalValueTest
