#include "color/MColorOp.h"

#include <gtest/gtest.h>

// The names are the values in order, ended by a null entry, and each reads
// back as its value in either case; anything else is AlphaBlend.
TEST(ColorOp, NamesReadBackAsTheirValuesAndUnknownTextIsAlphaBlend)
{
    EXPECT_STREQ(MColorOp::Names[0], "None");
    EXPECT_STREQ(MColorOp::Names[26], "DarkenByContrast");
    EXPECT_EQ(MColorOp::Names[MColorOp::Count], nullptr);
    for (int v = 0; v < MColorOp::Count; ++v)
        EXPECT_EQ(MColorOp::ParseString(MStringT<60>(MColorOp::Names[v])), v) << MColorOp::Names[v];
    struct
    {
        char const* text;
        MColorOp::Enum op;
    } const cases[] = {{"Copy", MColorOp::Copy},        {"DarkenByContrast", MColorOp::DarkenByContrast},
                       {"copys", MColorOp::CopyS},      {"INCCONTRAST", MColorOp::IncContrast},
                       {"Blend", MColorOp::AlphaBlend}, {"", MColorOp::AlphaBlend},
                       {"Copy ", MColorOp::AlphaBlend}};
    for (auto const& c : cases)
        EXPECT_EQ(MColorOp::ParseString(MStringT<60>(c.text)), c.op) << c.text;
}

// k = ((a + 1) * c) >> 8 both for blits and shapes: 255 only with both at
// 255, and a solid shape (c = 255) gets its colour's alpha.
TEST(ColorOp, WeightsAreExactAtTheEnds)
{
    EXPECT_EQ(MColorOp::BlitWeight(255, 255), 255);
    EXPECT_EQ(MColorOp::BlitWeight(0, 255), 0);
    EXPECT_EQ(MColorOp::BlitWeight(255, 128), 128);
    EXPECT_EQ(MColorOp::BlitWeight(128, 255), 128);
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(MColorOp::ShapeWeight(a, 255), a);
    EXPECT_EQ(MColorOp::Mix(10, 200, 255), 200);
    EXPECT_EQ(MColorOp::Mix(10, 200, 0), 10);
    EXPECT_EQ(MColorOp::Mix(0, 255, 254), 253) << "shifted by 8, not divided by 255";
}
