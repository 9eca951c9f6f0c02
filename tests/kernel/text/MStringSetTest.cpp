#include "text/MStringSet.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using S = MStringT<60>;
} // namespace

TEST(StringSet, StableCopiesInBlocks)
{
    MStringSet set;
    const char* literal = "Literal";
    EXPECT_EQ(set.Add(S(literal)), literal);
    EXPECT_EQ(set.GetBlockCount(), 0);

    const char* cafe = set.Add(Wide(u"Caf\u00E9"));
    EXPECT_STREQ(cafe, "Cafe");
    EXPECT_EQ(set.GetBlockCount(), 1);

    std::u16string big(4100, u'x');
    const char* first = set.Add(Wide(big));
    const char* second = set.Add(Wide(big));
    EXPECT_EQ(set.GetBlockCount(), 2); // 5 + 4101 fit, the next 4101 does not
    EXPECT_EQ(std::strlen(first), 4100u);
    EXPECT_EQ(std::strlen(second), 4100u);
    EXPECT_STREQ(cafe, "Cafe");

    EXPECT_EQ(std::strlen(set.Add(Wide(std::u16string(8191, u'y')))), 8191u);
    EXPECT_EQ(set.GetBlockCount(), 3);
    try
    {
        set.Add(Wide(std::u16string(8192, u'z')));
        ADD_FAILURE();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "MStringSet failure");
    }
    EXPECT_EQ(set.GetBlockCount(), 3);
    EXPECT_STREQ(cafe, "Cafe");
}
