#include <gtest/gtest.h>

#include "reverb_network/nodes/MRSNodeSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSNodeSupportTestFile
{

// The nodes read a parameter text value by value: each takes the first value
// off before it reads the next, and stops where no ";" follows.
TEST(NodeSupport, DropFirstValueTakesTheTextUpToTheFirstSeparator)
{
    struct Case
    {
        char const* text;
        bool dropped;
        char const* rest;
    } const cases[] = {
        {"0.5;20", true, "20"}, {"0.5;20;c", true, "20;c"}, {"0.5;", true, ""},
        {";7", true, "7"},      {"0.5", false, "0.5"},      {"", false, ""},
        {"c", false, "c"},
    };
    for (Case const& c : cases)
    {
        MStringT<60> text(c.text);
        EXPECT_EQ(MRS::NodeSupport::DropFirstValue(text), c.dropped) << c.text;
        EXPECT_TRUE(text == MStringT<60>(c.rest)) << c.text;
    }
}

} // namespace MRSNodeSupportTestFile
