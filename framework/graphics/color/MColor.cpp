/*
 * Converts a colour to and from hexadecimal text and between RGB and HSV, the latter in integer
 * bytes or in floats. Both SetHSV forms split the hue circle into six sectors; in each, one
 * channel holds the value, one the minimum, and the third rises or falls between them. CopyS and
 * CopyV combine the pieces: split both colours, rebuild one from the mixed parts, then blend it in
 * by the operand's alpha.
 */
#include "color/MColor.h"

#include "color/MColorOp.h"
#include "text/MStringFormatter.h"

#include <cmath>

namespace
{
// A channel of the float HSV conversion as a byte. lrintf rounds to nearest,
// ties to even, under the default rounding mode; an argument out of range
// gives an unspecified value instead of undefined behaviour.
std::uint8_t RoundedByte(float value)
{
    return static_cast<std::uint8_t>(std::lrintf(value * 255.0f));
}
} // namespace

MStringT<60> MColor::GetString() const
{
    return MStringFormatter(MStringT<60>("{0x;02}{1x;02}{2x;02}{3x;02}"))
        .arg(unsigned(R))
        .arg(unsigned(G))
        .arg(unsigned(B))
        .arg(unsigned(A))
        .GetString();
}

void MColor::ParseString(MStringT<60> const& text)
{
    // Sixteen digits fill the accumulator; further ones shift the oldest out.
    std::uint64_t value = 0;
    int const length = text.GetLength();
    for (int i = 0; i < length; ++i)
    {
        int const digit = text[i].GetHexaValue();
        if (digit < 0)
            break;
        value = value * 16 + std::uint64_t(digit);
    }
    // The length of the whole text decides the layout, not the number of digits read. A short text
    // is right-aligned: "12345" gives R 0x01, G 0x23, B 0x45 and alpha 255, and an empty text
    // gives opaque black.
    if (length == 8)
        *this =
            MColor(std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
    else
        *this = MColor(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255);
}

void MColor::GetHSV(std::uint8_t& h, std::uint8_t& s, std::uint8_t& v) const
{
    int const r = R, g = G, b = B;
    int const max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int const min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    int const d = max - min;
    v = std::uint8_t(max);
    if (d == 0)
    {
        h = 0;
        s = 0;
        return;
    }
    // Greys have returned above, so d and max are at least 1 and both can be divisors.
    s = std::uint8_t(d * 255 / max);
    // Signed division truncating toward zero; a negative red-sector hue wraps
    // round the circle of 256.
    int hue;
    // Ties go to the earlier branch: yellow (255, 255, 0) is handled as red and gives 42, where
    // the green branch would give 43. For (255, 0, 10) the result is -2550 / 1530 = -1, stored
    // below as 255.
    if (r == max)
        hue = (g - b) * 255 / (6 * d);
    else if (g == max)
        hue = (b - r) * 255 / (6 * d) + 85;
    else
        hue = (r - g) * 255 / (6 * d) + 170;
    h = std::uint8_t(hue);
}

void MColor::SetHSV(std::uint8_t h, std::uint8_t s, std::uint8_t v)
{
    if (s == 0)
    {
        R = G = B = v;
        return;
    }
    // The hue times 6 has the sector (0 to 5, as 255 * 6 >> 8 is 5) in its high bits and the
    // position within it in the low eight. Hue 85 gives 510: sector 1, position 254.
    unsigned const x = unsigned(h) * 6;
    unsigned const sector = x >> 8;
    unsigned const f = x & 255;
    // Multiplying by v + 1 makes the shift exact at full value: for v 255 the result is 255 - s.
    unsigned const p = ((255 - s) * (v + 1u)) >> 8;
    std::uint8_t r, g, b;
    // In odd sectors the third channel falls as f grows, in even ones it rises.
    if (sector & 1)
    {
        std::uint8_t const q = std::uint8_t(((255 - (((s + 1u) * f) >> 8)) * (v + 1u)) >> 8);
        if (sector == 1)
            r = q, g = v, b = std::uint8_t(p);
        else if (sector == 3)
            r = std::uint8_t(p), g = q, b = v;
        else
            r = v, g = std::uint8_t(p), b = q;
    }
    else
    {
        std::uint8_t const t = std::uint8_t(((255 - (((255 - f) * (s + 1u)) >> 8)) * (v + 1u)) >> 8);
        if (sector == 0)
            r = v, g = t, b = std::uint8_t(p);
        else if (sector == 2)
            r = std::uint8_t(p), g = v, b = t;
        else
            r = t, g = std::uint8_t(p), b = v;
    }
    R = r;
    G = g;
    B = b;
}

void MColor::SetHSV(float h, float s, float v)
{
    // Also false for a NaN hue.
    if (!(h >= 0.0f && h < 1.0f))
        return;
    if (s == 0.0f)
    {
        // Grey truncates where coloured results round: a value of 0.5 gives 127 here, while
        // RoundedByte makes 128 of it.
        R = G = B = static_cast<std::uint8_t>(std::lrintf(std::truncf(v * 255.0f)));
        return;
    }
    float const x = h * 6.0f;
    int const sector = static_cast<int>(x);
    if (sector > 5)
        return;
    float const f = x - static_cast<float>(sector);
    float const p = (1.0f - s) * v;
    float r, g, b;
    if (sector & 1)
    {
        float const q = (1.0f - f * s) * v;
        if (sector == 1)
            r = q, g = v, b = p;
        else if (sector == 3)
            r = p, g = q, b = v;
        else
            r = v, g = p, b = q;
    }
    else
    {
        float const t = (1.0f - (1.0f - f) * s) * v;
        if (sector == 0)
            r = v, g = t, b = p;
        else if (sector == 2)
            r = p, g = v, b = t;
        else
            r = t, g = p, b = v;
    }
    R = RoundedByte(r);
    G = RoundedByte(g);
    B = RoundedByte(b);
}

void MColor::CopyS(MColor operand)
{
    int const k = operand.A;
    if (k == 0)
        return;
    std::uint8_t h, s, v, operandS, ignored;
    GetHSV(h, s, v);
    // GetHSV only writes its outputs, so one variable can take both unwanted ones.
    operand.GetHSV(ignored, operandS, ignored);
    // The operand is a by-value copy, reused here for the result. A grey pixel has hue 0, so it
    // turns red: grey 100 with operand saturation 255 becomes (100, 0, 0) before mixing.
    operand.SetHSV(h, operandS, v);
    MColorOp::MixRGB(*this, operand, k);
}

void MColor::CopyV(MColor operand)
{
    int const k = operand.A;
    if (k == 0)
        return;
    std::uint8_t h, s, v, operandV, ignored;
    GetHSV(h, s, v);
    operand.GetHSV(ignored, ignored, operandV);
    // Hue and saturation are the pixel's own, so a grey pixel stays grey and only its level
    // follows the operand.
    operand.SetHSV(h, s, operandV);
    MColorOp::MixRGB(*this, operand, k);
}
