#include "color/MColorXml.h"

#include <gtest/gtest.h>

namespace MColorXmlTest
{
struct Case
{
    char const* text; // null: the attribute is absent
    int r, g, b, a;
};

// Eight digits are RRGGBBAA, other texts RRGGBB with alpha 255; an absent
// attribute gives the default back whole.
TEST(ColorAttribute, ReadsPresentTextsAndKeepsTheDefaultOtherwise)
{
    Case const cases[] = {
        {nullptr, 1, 2, 3, 4},
        {"11223344", 0x11, 0x22, 0x33, 0x44},
        {"aabbcc", 0xaa, 0xbb, 0xcc, 255},
        {"000000", 0, 0, 0, 255},
        {"00000000", 0, 0, 0, 0},
        {"", 0, 0, 0, 255},
    };
    MStringAndHashT<24> const name(MStringT<24>("BottomColor"));
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(absent)");
        MXmlItem item(MStringT<60>("plugin"));
        if (c.text != nullptr)
            item.SetAttribute(name, MVariant(c.text));
        MColor const read = item.GetAttributeAsString<MColor>(name, MColor(1, 2, 3, 4));
        EXPECT_EQ(read.R, c.r);
        EXPECT_EQ(read.G, c.g);
        EXPECT_EQ(read.B, c.b);
        EXPECT_EQ(read.A, c.a);
    }
}
} // namespace MColorXmlTest
