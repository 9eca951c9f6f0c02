// The 26 colour operations in both forms, and the byte and float HSV
// conversions, against the bytes that tests/graphics/reference/colorops.py
// computes from the formulas (the build writes them into the build tree; the
// script's docstring gives the layout), and the cases worked out by hand.
#include "raster/MColorOpRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace
{
struct Reference
{
    std::vector<unsigned char> bytes;
    std::uint32_t operations = 0, weights = 0, pairs = 0, samples = 0, hsvSamples = 0;
    unsigned char const* k = nullptr;
    unsigned char const* grid = nullptr;
    unsigned char const* sampleInputs = nullptr;
    unsigned char const* sampleResults = nullptr;
    unsigned char const* getInputs = nullptr;
    unsigned char const* getResults = nullptr;
    unsigned char const* setInputs = nullptr;
    unsigned char const* setResults = nullptr;
    unsigned char const* floatInputs = nullptr;
    unsigned char const* floatResults = nullptr;
};

Reference ReadReference()
{
    Reference r;
    r.bytes = GraphicsReference::ReadFile(DRIFT_COLOROPS_REFERENCE);
    if (r.bytes.size() < 28 || std::memcmp(r.bytes.data(), "DCCOLOP1", 8) != 0)
        return Reference();
    std::uint32_t counts[5];
    std::memcpy(counts, r.bytes.data() + 8, sizeof counts);
    r.operations = counts[0];
    r.weights = counts[1];
    r.pairs = counts[2];
    r.samples = counts[3];
    r.hsvSamples = counts[4];
    std::size_t const n = r.samples, h = r.hsvSamples;
    std::size_t const size = 28 + r.weights + std::size_t(r.operations) * r.weights * r.pairs * 4 + n * 9 +
                             std::size_t(r.operations) * n * 4 + h * 6 + h * 6 + h * 15;
    if (r.bytes.size() != size)
        return Reference();
    unsigned char const* p = r.bytes.data() + 28;
    auto take = [&p](std::size_t count)
    {
        unsigned char const* at = p;
        p += count;
        return at;
    };
    r.k = take(r.weights);
    r.grid = take(std::size_t(r.operations) * r.weights * r.pairs * 4);
    r.sampleInputs = take(n * 9);
    r.sampleResults = take(std::size_t(r.operations) * n * 4);
    r.getInputs = take(h * 3);
    r.getResults = take(h * 3);
    r.setInputs = take(h * 3);
    r.setResults = take(h * 3);
    r.floatInputs = take(h * 12);
    r.floatResults = take(h * 3);
    return r;
}

Reference const& TheReference()
{
    static Reference const reference = ReadReference();
    return reference;
}

std::string HexBytes(unsigned char const* p, int count)
{
    std::ostringstream out;
    out << "(";
    for (int i = 0; i < count; ++i)
        out << (i ? ", " : "") << int(p[i]);
    out << ")";
    return out.str();
}

// Compares count pixels; reports the first few that differ with what made
// them. Returns the number of differing pixels.
template <class Describe>
int ComparePixels(unsigned char const* got, unsigned char const* expected, std::size_t count, Describe describe)
{
    if (std::memcmp(got, expected, count * 4) == 0)
        return 0;
    int differing = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (std::memcmp(got + 4 * i, expected + 4 * i, 4) != 0 && ++differing <= 3)
            ADD_FAILURE() << describe(i) << ": got " << HexBytes(got + 4 * i, 4) << ", expected "
                          << HexBytes(expected + 4 * i, 4);
    return differing;
}

// The grid's destination and operand for the pair (d, s).
MColor GridTarget(int d, int s)
{
    return MColor(std::uint8_t(d), std::uint8_t(s), std::uint8_t(255 - d), std::uint8_t((d + 3 * s) & 255));
}
MColor GridOperand(int d, int s, int alpha)
{
    return MColor(std::uint8_t(s), std::uint8_t(d), std::uint8_t(255 - s), std::uint8_t(alpha));
}

// The grid's destinations and opaque operands in pixel order (d * 256 + s),
// formed once for the passes of every operation.
struct GridPixels
{
    std::vector<MColor> targets, operands;
};
GridPixels const& TheGrid()
{
    static GridPixels const grid = []
    {
        GridPixels g;
        for (int d = 0; d < 256; ++d)
            for (int s = 0; s < 256; ++s)
            {
                g.targets.push_back(GridTarget(d, s));
                g.operands.push_back(GridOperand(d, s, 255));
            }
        return g;
    }();
    return grid;
}

// Every (d, s) pair at every listed weight, in both forms: the blit from a
// source pixel of alpha 255 at opacity k, the shape in a colour of alpha
// 255 at coverage k.
template <MColorOp::Enum Op>
void CheckGrid(Reference const& r)
{
    MBitmap target(MVector2DT<int>(256, 256));
    MBitmap const unused;
    GridPixels const& grid = TheGrid();
    for (std::uint32_t w = 0; w < r.weights; ++w)
    {
        int const k = r.k[w];
        unsigned char const* expected = r.grid + ((std::size_t(Op) - 1) * r.weights + w) * r.pairs * 4;
        for (int form = 0; form < 2; ++form)
        {
            std::copy(grid.targets.begin(), grid.targets.end(), &target.PixelAt(0, 0));
            MColorOp::Operand<Op> const opacity{MColor(255, 255, 255, std::uint8_t(k))};
            for (int d = 0; d < 256; ++d)
                for (int s = 0; s < 256; ++s)
                {
                    MColor const& operand = grid.operands[std::size_t(d) * 256 + std::size_t(s)];
                    if (form == 0)
                        opacity.ProcessPixel(target, s, d, operand, unused, float(s), float(d));
                    else
                        MColorOp::Operand<Op>{operand}.ProcessShapePixel(target, s, d, std::uint8_t(k), 0);
                }
            ComparePixels(target.Pixels, expected, r.pairs,
                          [&](std::size_t i)
                          {
                              std::ostringstream out;
                              out << MColorOp::Names[Op] << (form == 0 ? " blit" : " shape") << " d " << i / 256
                                  << " s " << i % 256 << " k " << k;
                              return out.str();
                          });
        }
    }
}

// The seeded sample: destination, operand colour, alpha a and coverage c.
// The blit takes a source pixel of alpha a at opacity c, the shape a colour
// of alpha a at coverage c: the same weight ((a + 1) * c) >> 8.
template <MColorOp::Enum Op>
void CheckSample(Reference const& r)
{
    int const n = int(r.samples);
    MBitmap target(MVector2DT<int>(n, 1));
    MBitmap const unused;
    unsigned char const* expected = r.sampleResults + (std::size_t(Op) - 1) * r.samples * 4;
    for (int form = 0; form < 2; ++form)
    {
        for (int i = 0; i < n; ++i)
        {
            unsigned char const* in = r.sampleInputs + 9 * std::size_t(i);
            target.PixelAt(i, 0) = MColor(in[0], in[1], in[2], in[3]);
            MColor const colour(in[4], in[5], in[6], in[7]);
            if (form == 0)
                MColorOp::Operand<Op>{MColor(255, 255, 255, in[8])}.ProcessPixel(target, i, 0, colour, unused, 0.0f,
                                                                                 0.0f);
            else
                MColorOp::Operand<Op>{colour}.ProcessShapePixel(target, i, 0, in[8], 0);
        }
        ComparePixels(target.Pixels, expected, r.samples,
                      [&](std::size_t i)
                      {
                          std::ostringstream out;
                          out << MColorOp::Names[Op] << (form == 0 ? " blit" : " shape") << " of "
                              << HexBytes(r.sampleInputs + 9 * i + 4, 3) << " a " << int(r.sampleInputs[9 * i + 7])
                              << " c " << int(r.sampleInputs[9 * i + 8]) << " over "
                              << HexBytes(r.sampleInputs + 9 * i, 4);
                          return out.str();
                      });
    }
}

template <int... I>
void CheckEveryOperation(Reference const& r, std::integer_sequence<int, I...>)
{
    (CheckGrid<MColorOp::Enum(I + 1)>(r), ...);
    (CheckSample<MColorOp::Enum(I + 1)>(r), ...);
}

// One hand-worked case: the blit (source pixel, opacity in the operand's A)
// or the shape (colour, coverage) over one destination pixel.
struct Case
{
    MColorOp::Enum op;
    bool blit;
    MColor target;
    MColor color;  // the operand's colour: the drawing colour, or white with the opacity
    MColor source; // the blit's source pixel
    int coverage;  // the shape's coverage
    MColor expected;
};

template <MColorOp::Enum Op>
void RunCase(MBitmap& target, Case const& c)
{
    MColorOp::Operand<Op> const op{c.color};
    if (c.blit)
        op.ProcessPixel(target, 0, 0, c.source, target, 0.0f, 0.0f);
    else
        op.ProcessShapePixel(target, 0, 0, std::uint8_t(c.coverage), 0);
}

template <int... I>
void RunCase(MBitmap& target, Case const& c, std::integer_sequence<int, I...>)
{
    using Run = void (*)(MBitmap&, Case const&);
    static constexpr Run runs[] = {&RunCase<MColorOp::Enum(I + 1)>...};
    runs[c.op - 1](target, c);
}

MColor Opacity(int o)
{
    return MColor(255, 255, 255, std::uint8_t(o));
}

std::string Text(MColor c)
{
    unsigned char const bytes[4] = {c.R, c.G, c.B, c.A};
    return HexBytes(bytes, 4);
}
} // namespace

TEST(ColorOpRules, BothFormsOfEveryOperationMatchTheReference)
{
    Reference const& r = TheReference();
    ASSERT_EQ(r.operations, 26u) << "no reference bytes at " << DRIFT_COLOROPS_REFERENCE;
    CheckEveryOperation(r, std::make_integer_sequence<int, 26>());
}

TEST(ColorOpRules, HSVConversionsMatchTheReference)
{
    Reference const& r = TheReference();
    ASSERT_EQ(r.operations, 26u) << "no reference bytes at " << DRIFT_COLOROPS_REFERENCE;
    int differing = 0;
    for (std::size_t i = 0; i < r.hsvSamples; ++i)
    {
        unsigned char const* in = r.getInputs + 3 * i;
        unsigned char got[3];
        MColor(in[0], in[1], in[2], 0).GetHSV(got[0], got[1], got[2]);
        if (std::memcmp(got, r.getResults + 3 * i, 3) != 0 && ++differing <= 3)
            ADD_FAILURE() << "GetHSV of " << HexBytes(in, 3) << ": got " << HexBytes(got, 3) << ", expected "
                          << HexBytes(r.getResults + 3 * i, 3);

        in = r.setInputs + 3 * i;
        MColor color(5, 6, 7, 9);
        color.SetHSV(in[0], in[1], in[2]);
        unsigned char const rgb[3] = {color.R, color.G, color.B};
        if ((std::memcmp(rgb, r.setResults + 3 * i, 3) != 0 || color.A != 9) && ++differing <= 3)
            ADD_FAILURE() << "SetHSV of " << HexBytes(in, 3) << ": got " << Text(color) << ", expected "
                          << HexBytes(r.setResults + 3 * i, 3) << " and alpha 9";

        float hsv[3];
        std::memcpy(hsv, r.floatInputs + 12 * i, 12);
        MColor real(11, 22, 33, 44);
        real.SetHSV(hsv[0], hsv[1], hsv[2]);
        unsigned char const realRGB[3] = {real.R, real.G, real.B};
        if ((std::memcmp(realRGB, r.floatResults + 3 * i, 3) != 0 || real.A != 44) && ++differing <= 3)
            ADD_FAILURE() << "SetHSV of (" << hsv[0] << ", " << hsv[1] << ", " << hsv[2] << "): got " << Text(real)
                          << ", expected " << HexBytes(r.floatResults + 3 * i, 3) << " and alpha 44";
    }
    EXPECT_EQ(differing, 0);
}

TEST(ColorOpRules, WorkedCasesGiveTheirBytes)
{
    MColor const none;
    Case const cases[] = {
        // Opacity 255 over a half-transparent source: k = 128.
        {MColorOp::AlphaBlend, true, {0, 0, 0, 255}, Opacity(255), {200, 100, 50, 128}, 0, {100, 50, 25, 255}},
        // An opaque source at opacity 255 is written unmixed, alpha kept.
        {MColorOp::AlphaBlend, true, {200, 200, 200, 77}, Opacity(255), {10, 20, 30, 255}, 0, {10, 20, 30, 77}},
        // A transparent source leaves the pixel untouched.
        {MColorOp::AlphaBlend, true, {200, 200, 200, 77}, Opacity(255), {10, 20, 30, 0}, 0, {200, 200, 200, 77}},
        {MColorOp::AlphaBlend, true, {0, 0, 0, 255}, Opacity(128), {255, 255, 255, 255}, 0, {127, 127, 127, 255}},
        // Copy writes the source with alpha k, even k = 0.
        {MColorOp::Copy, true, {1, 2, 3, 4}, Opacity(0), {10, 20, 30, 255}, 0, {10, 20, 30, 0}},
        {MColorOp::Copy, false, {1, 2, 3, 4}, {10, 20, 30, 200}, none, 255, {10, 20, 30, 200}},
        // Overlay and Average over alpha 0 write the colour with alpha k.
        {MColorOp::Overlay, false, {1, 2, 3, 0}, {10, 20, 30, 255}, none, 0, {10, 20, 30, 0}},
        {MColorOp::Average, false, {1, 2, 3, 0}, {10, 20, 30, 255}, none, 0, {10, 20, 30, 0}},
        {MColorOp::Average, false, {1, 2, 3, 1}, {10, 20, 30, 255}, none, 0, {1, 2, 3, 1}},
        {MColorOp::Overlay, true, {0, 0, 0, 200}, Opacity(128), {255, 255, 255, 255}, 0, {127, 127, 127, 255}},
        {MColorOp::Combine, false, {127, 128, 0, 9}, {255, 255, 255, 255}, none, 255, {254, 255, 0, 9}},
        {MColorOp::Difference, false, {200, 100, 50, 255}, {100, 150, 50, 255}, none, 255, {0, 50, 0, 255}},
        // Gain 17 away from 127: 130 to 178, 126 to 110; the ends stay.
        {MColorOp::IncContrast, false, {130, 126, 0, 255}, {0, 0, 0, 255}, none, 255, {178, 110, 0, 255}},
        {MColorOp::IncContrast, false, {127, 255, 1, 255}, {0, 0, 0, 255}, none, 255, {127, 255, 0, 255}},
        {MColorOp::Lighten, false, {100, 50, 0, 255}, {100, 100, 100, 255}, none, 255, {200, 100, 0, 255}},
        {MColorOp::Lighten, false, {0, 0, 0, 255}, {100, 100, 100, 255}, none, 255, {100, 100, 100, 255}},
        {MColorOp::Color, false, {0, 0, 200, 255}, {255, 0, 0, 255}, none, 255, {200, 0, 0, 255}},
        {MColorOp::Color, false, {50, 100, 200, 255}, {255, 0, 0, 255}, none, 255, {200, 50, 50, 255}},
        {MColorOp::Color, true, {50, 100, 200, 255}, Opacity(255), {255, 0, 0, 255}, 0, {200, 50, 50, 255}},
        // CopyS over grey: SetHSV(0, saturation of s, value of d).
        {MColorOp::CopyS, false, {100, 100, 100, 255}, {255, 0, 0, 255}, none, 255, {100, 0, 0, 255}},
        // Coverage 128 of an opaque white adds 128.
        {MColorOp::Add, false, {100, 200, 0, 255}, {255, 255, 255, 255}, none, 128, {228, 255, 128, 255}},
        // Dodge and burn at e = 255; a byte below e burns to 0.
        {MColorOp::LightenByContrast, false, {10, 0, 200, 255}, {255, 255, 255, 255}, none, 255, {255, 255, 255, 255}},
        {MColorOp::DarkenByContrast, false, {10, 0, 200, 255}, {0, 0, 0, 255}, none, 255, {0, 0, 0, 255}},
        {MColorOp::DarkenByContrast, false, {100, 200, 0, 255}, {128, 128, 128, 255}, none, 255, {0, 145, 0, 255}},
    };
    MBitmap target(MVector2DT<int>(1, 1));
    for (Case const& c : cases)
    {
        target.PixelAt(0, 0) = c.target;
        RunCase(target, c, std::make_integer_sequence<int, 26>());
        EXPECT_EQ(target.PixelAt(0, 0), c.expected)
            << MColorOp::Names[c.op] << (c.blit ? " blit" : " shape") << " over " << Text(c.target) << ": got "
            << Text(target.PixelAt(0, 0)) << ", expected " << Text(c.expected);
    }
}
