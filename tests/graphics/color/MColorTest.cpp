/*
 * Checks a colour through its public face: the order of its bytes, its hexadecimal text and its
 * HSV conversions. Most tests run a table of inputs against expected bytes, with small helpers
 * that turn the out-parameters and in-place parsing of the class into values that can be compared.
 * The expected numbers fix rounding and truncation exactly, so a change of arithmetic that shifts
 * a channel by one fails here. The setters are run on colours with known channels, so that what
 * they must leave alone is checked as well.
 */
#include "color/MColor.h"

#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
MColor Parsed(MStringT<60> const& text)
{
    // Starting from 9 in every channel shows a channel that parsing failed to write, which would
    // pass unnoticed if it started at 0 or 255.
    MColor color(9, 9, 9, 9);
    color.ParseString(text);
    return color;
}

struct HSV
{
    int h, s, v;
    friend bool operator==(HSV const&, HSV const&) = default;
};

HSV GetHSV(MColor c)
{
    // GetHSV writes through three byte references; returning them widens to int, so the tables can
    // hold plain numbers.
    std::uint8_t h, s, v;
    c.GetHSV(h, s, v);
    return {h, s, v};
}
} // namespace

// Memory order R, G, B, A, which a little-endian word reads with A on top:
// white at opacity o is (o << 24) | 0xFFFFFF, and only opaque colours lie
// above 0xFEFFFFFF.
TEST(Color, BytesAreRGBAAndTheWordHasAlphaOnTop)
{
    MColor const c(1, 2, 3, 4);
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(c.GetWord(), 0x04030201u);
    EXPECT_EQ(MColor::FromWord((0x80u << 24) | 0xFFFFFFu), MColor(255, 255, 255, 128));
    EXPECT_EQ(MColor::FromWord(c.GetWord()), c);
    // The two sides of the limit: opaque black is 0xFF000000, just above it, and white at alpha
    // 254 is exactly 0xFEFFFFFF.
    EXPECT_GT(MColor(0, 0, 0, 255).GetWord(), 0xFEFFFFFFu);
    EXPECT_LE(MColor(255, 255, 255, 254).GetWord(), 0xFEFFFFFFu);
}

TEST(Color, GetStringWritesEightUpperCaseDigits)
{
    struct
    {
        MColor color;
        char const* text;
    } const cases[] = {{{255, 0, 0, 255}, "FF0000FF"},
                       {{1, 2, 3, 4}, "01020304"},
                       {{0xAB, 0xCD, 0xEF, 0x10}, "ABCDEF10"},
                       {{0, 0, 0, 0}, "00000000"}};
    for (auto const& c : cases)
        EXPECT_EQ(Text(c.color.GetString()), c.text);
}

// The digits run to the first other character; the text's whole length
// decides between RRGGBBAA (exactly 8) and RRGGBB with A 255.
TEST(Color, ParseStringReadsDigitsUpToTheFirstOtherCharacterAndKeysOnLength)
{
    // "FF00GG00" stops at the G with 0xFF00, and its length of 8 makes that 00 00 FF 00, so blue
    // is 255 and alpha 0. Surplus digits push the earliest ones out: "1234567890" keeps 567890 as
    // its colour.
    struct
    {
        char const* text;
        MColor color;
    } const cases[] = {
        {"FF000080", {255, 0, 0, 128}},
        {"ff0000", {255, 0, 0, 255}},
        {"#FF0000", {0, 0, 0, 255}},
        {"00FF", {0, 0, 255, 255}},
        {"FF00GG00", {0, 0, 255, 0}},
        {"aBcDeF12", {0xAB, 0xCD, 0xEF, 0x12}},
        {"", {0, 0, 0, 255}},
        {"GGGGGGGG", {0, 0, 0, 0}},
        {"0x123456", {0, 0, 0, 0}},
        {" 1234567", {0, 0, 0, 0}},
        {"ff0000ff ", {0, 0, 255, 255}},
        {"1234567890", {0x56, 0x78, 0x90, 255}},
        {"0123456789ABCDEF0123", {0xEF, 0x01, 0x23, 255}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Parsed(MStringT<60>(c.text)), c.color) << c.text;
    // A unit that only looks like a digit ends the walk: U+FF11 is no "1".
    EXPECT_EQ(Parsed(Wide(u"12\uFF1134")), MColor(0, 0, 0x12, 255));
    // Channels with a zero in either half of the byte lose their place if the writer drops a
    // leading zero.
    MColor const odd(0x0F, 0xA0, 0x5C, 0x01);
    EXPECT_EQ(Parsed(odd.GetString()), odd);
}

TEST(Color, GetHSVTruncatesAndWrapsTheRedSector)
{
    // A sixth of the circle is 42.5 here. Yellow lies one sixth after red and is cut to 42;
    // magenta lies one sixth before it, and -42.5 cut to -42 wraps in a byte to 214. Greys and
    // black give hue and saturation 0.
    struct
    {
        MColor color;
        HSV hsv;
    } const cases[] = {{{0, 255, 0, 7}, {85, 255, 255}},    {{0, 0, 255, 7}, {170, 255, 255}},
                       {{255, 0, 128, 7}, {235, 255, 255}}, {{128, 64, 32, 7}, {14, 191, 128}},
                       {{77, 77, 77, 7}, {0, 0, 77}},       {{0, 0, 0, 0}, {0, 0, 0}},
                       {{255, 0, 255, 7}, {214, 255, 255}}, {{255, 255, 0, 7}, {42, 255, 255}}};
    for (auto const& c : cases)
        EXPECT_EQ(GetHSV(c.color), c.hsv) << int(c.color.R) << "," << int(c.color.G) << "," << int(c.color.B);
}

TEST(Color, ByteSetHSVFollowsItsSectorsAndKeepsAlpha)
{
    // The expected bytes follow from hue * 6 split at 256: 43 gives 258, which is sector 1 with 2
    // left over, so red is 255 - 2 = 253. Saturation 0 gives grey whatever the hue.
    struct
    {
        int h, s, v;
        MColor color;
    } const cases[] = {{0, 255, 255, {255, 0, 0, 9}},    {85, 255, 255, {1, 255, 0, 9}},
                       {43, 255, 255, {253, 255, 0, 9}}, {128, 128, 200, {99, 200, 200, 9}},
                       {170, 255, 255, {0, 3, 255, 9}},  {3, 0, 77, {77, 77, 77, 9}},
                       {250, 0, 77, {77, 77, 77, 9}}};
    for (auto const& c : cases)
    {
        MColor color(5, 6, 7, 9);
        color.SetHSV(std::uint8_t(c.h), std::uint8_t(c.s), std::uint8_t(c.v));
        EXPECT_EQ(color, c.color) << c.h << "," << c.s << "," << c.v;
    }
}

// Rounded to nearest, except the grey form, which truncates; a hue outside
// [0, 1) (NaN included) leaves the colour as it was.
TEST(Color, FloatSetHSVRoundsTruncatesGreyAndIgnoresHuesOutsideTheCircle)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // 0.999 * 255 is 254.7, which the grey form cuts to 254. The last row shows that the hue is
    // checked before the grey form is chosen: hue 1 changes nothing even at saturation 0.
    struct
    {
        float h, s, v;
        MColor color;
    } const cases[] = {{0.5f, 1.0f, 1.0f, {0, 255, 255, 4}}, {0.3f, 0.0f, 0.999f, {254, 254, 254, 4}},
                       {0.0f, 1.0f, 1.0f, {255, 0, 0, 4}},   {1.0f, 1.0f, 1.0f, {1, 2, 3, 4}},
                       {-0.1f, 1.0f, 1.0f, {1, 2, 3, 4}},    {nan, 1.0f, 1.0f, {1, 2, 3, 4}},
                       {1.0f, 0.0f, 1.0f, {1, 2, 3, 4}}};
    for (auto const& c : cases)
    {
        MColor color(1, 2, 3, 4);
        color.SetHSV(c.h, c.s, c.v);
        EXPECT_EQ(color, c.color) << c.h << "," << c.s << "," << c.v;
    }
}
