#pragma once

// The pixel rules of the 26 colour operations and their operand types.
//
// A rule acts on one destination pixel d with an operand colour s and the
// weight k of color/MColorOp.h: Apply(d, s, k). Below, d and s also name one
// channel of each; mix(x) is MColorOp::Mix(d, x, k) on each of R, G, B; all
// arithmetic is on ints, shifts and divisions truncate (toward zero for the
// signed ones). Unless a rule says otherwise it writes R, G, B and keeps the
// destination's A. Only Copy, and Overlay and Average on a destination of
// A 0, change a pixel at k = 0.
//
// Each operand type MColorOp::XOp (MColorOp::Operand<X>) carries one colour
// and applies its rule in two forms, with no bounds check (callers clip):
// - ProcessPixel: a blit. The operand's Color is opaque white whose A is the
//   opacity; the source pixel's R, G, B are s and
//   k = ((source A + 1) * opacity) >> 8.
// - ProcessShapePixel: a colour primitive. Color is the drawing colour, its
//   R, G, B are s and k = ((Color A + 1) * coverage) >> 8.
// The drawing families are templates over the operand type, instantiated
// once per operation in their own .cpp files, so a rule is inlined into each
// family's pixel loop. Combine, Screen, ModulateScreen, ScreenModulate,
// Color, ColorWithSaturation, ColorMulSaturation and IncContrast are called
// out of line (MColorOpRules.cpp); their results are the same.

#include "bitmap/MBitmap.h"
#include "color/MColorOp.h"

#include <cstdint>

// The arithmetic the rules share.
namespace MColorOpMath
{
constexpr std::uint8_t Byte(int v)
{
    return static_cast<std::uint8_t>(v);
}
constexpr int Min(int a, int b)
{
    return a < b ? a : b;
}
constexpr int Max(int a, int b)
{
    return a > b ? a : b;
}
constexpr int Clamp(int v, int low, int high)
{
    return v < low ? low : v > high ? high : v;
}
// The largest channel of R, G, B: the HSV value.
constexpr int Value(MColor c)
{
    return Max(c.R, Max(c.G, c.B));
}
// The Modulate and Screen results of one channel.
constexpr int Mul(int d, int s)
{
    return ((d + 1) * s) >> 8;
}
constexpr int Scr(int d, int s)
{
    return 255 - (((256 - d) * (255 - s)) >> 8);
}
// Each of R, G, B becomes mix(x(d, s)); nothing happens at k = 0.
template <class Result>
constexpr void MixChannels(MColor& d, MColor s, int k, Result x)
{
    if (k == 0)
        return;
    d.R = Byte(MColorOp::Mix(d.R, x(d.R, s.R), k));
    d.G = Byte(MColorOp::Mix(d.G, x(d.G, s.G), k));
    d.B = Byte(MColorOp::Mix(d.B, x(d.B, s.B), k));
}
// Each of R, G, B becomes x(d, s, k), unmixed.
template <class Result>
constexpr void SetChannels(MColor& d, MColor s, int k, Result x)
{
    d.R = Byte(x(d.R, s.R, k));
    d.G = Byte(x(d.G, s.G, k));
    d.B = Byte(x(d.B, s.B, k));
}
// Lighten and Darken: R, G, B scaled by one factor so that their largest
// becomes t; a black pixel becomes grey t.
constexpr void ScaleValue(MColor& d, int vd, int t)
{
    if (vd == 0)
    {
        d.R = d.G = d.B = Byte(t);
        return;
    }
    d.R = Byte(d.R * t / vd);
    d.G = Byte(d.G * t / vd);
    d.B = Byte(d.B * t / vd);
}
// The byte HSV of a colour, for the HSV operations, which rebuild their
// result x through MColor::SetHSV from components of the operand's and the
// destination's HSV and then mix it in.
struct HSV
{
    std::uint8_t h, s, v;
    explicit HSV(MColor c) { c.GetHSV(h, s, v); }
};
} // namespace MColorOpMath

// The rule of operation Op: static void Apply(MColor& d, MColor s, int k).
template <MColorOp::Enum Op>
struct MColorOpRule;

// 1: mix(s).
template <>
struct MColorOpRule<MColorOp::AlphaBlend>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int, int sc) { return sc; });
    }
};

// 2: mix(2 * mul) below 128, else mix(255 - (((255 - s) * (512 - 2d)) >> 8)).
template <>
struct MColorOpRule<MColorOp::Combine>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k,
                                  [](int dc, int sc) {
                                      return dc < 128 ? 2 * MColorOpMath::Mul(dc, sc)
                                                      : 255 - (((255 - sc) * (512 - 2 * dc)) >> 8);
                                  });
    }
};

// 3: mix(mul).
template <>
struct MColorOpRule<MColorOp::Modulate>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return MColorOpMath::Mul(dc, sc); });
    }
};

// 4: mix(scr).
template <>
struct MColorOpRule<MColorOp::Screen>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return MColorOpMath::Scr(dc, sc); });
    }
};

// 5: mix of mul at d = 0, scr at d = 255, else (mul * (255 - d) + scr * d) >> 8.
template <>
struct MColorOpRule<MColorOp::ModulateScreen>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k,
                                  [](int dc, int sc)
                                  {
                                      int const m = MColorOpMath::Mul(dc, sc), c = MColorOpMath::Scr(dc, sc);
                                      return dc == 0 ? m : dc == 255 ? c : (m * (255 - dc) + c * dc) >> 8;
                                  });
    }
};

// 6: mix of scr at d = 0, mul at d = 255, else (mul * d + scr * (255 - d)) >> 8.
template <>
struct MColorOpRule<MColorOp::ScreenModulate>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k,
                                  [](int dc, int sc)
                                  {
                                      int const m = MColorOpMath::Mul(dc, sc), c = MColorOpMath::Scr(dc, sc);
                                      return dc == 0 ? c : dc == 255 ? m : (m * dc + c * (255 - dc)) >> 8;
                                  });
    }
};

// 7: mix of the colour of the operand's hue and the destination's
// saturation and value (grey stays grey).
template <>
struct MColorOpRule<MColorOp::Color>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        if (k == 0)
            return;
        MColorOpMath::HSV const dh(d), sh(s);
        s.SetHSV(sh.h, dh.s, dh.v);
        MColorOp::MixRGB(d, s, k);
    }
};

// 8: the operand's hue and saturation, the destination's value.
template <>
struct MColorOpRule<MColorOp::ColorWithSaturation>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        if (k == 0)
            return;
        MColorOpMath::HSV const dh(d), sh(s);
        s.SetHSV(sh.h, sh.s, dh.v);
        MColorOp::MixRGB(d, s, k);
    }
};

// 9: the operand's hue, saturation ((ss + 1) * sd) >> 8, the destination's
// value.
template <>
struct MColorOpRule<MColorOp::ColorMulSaturation>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        if (k == 0)
            return;
        MColorOpMath::HSV const dh(d), sh(s);
        s.SetHSV(sh.h, MColorOpMath::Byte(((sh.s + 1) * dh.s) >> 8), dh.v);
        MColorOp::MixRGB(d, s, k);
    }
};

// 10: the destination's hue and value, the operand's saturation
// (MColor::CopyS, which takes k as the operand's alpha).
template <>
struct MColorOpRule<MColorOp::CopyS>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        s.A = MColorOpMath::Byte(k);
        d.CopyS(s);
    }
};

// 11: the destination's hue and saturation, the operand's value
// (MColor::CopyV).
template <>
struct MColorOpRule<MColorOp::CopyV>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        s.A = MColorOpMath::Byte(k);
        d.CopyV(s);
    }
};

// 12: the pixel becomes (s, k), alpha included, whatever k is.
template <>
struct MColorOpRule<MColorOp::Copy>
{
    static void Apply(MColor& d, MColor s, int k) { d = MColor(s.R, s.G, s.B, MColorOpMath::Byte(k)); }
};

// 13: on A = 0 the pixel becomes (s, k); otherwise mix(s) and A becomes
// min(255, A + k).
template <>
struct MColorOpRule<MColorOp::Overlay>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        if (d.A == 0)
        {
            d = MColor(s.R, s.G, s.B, MColorOpMath::Byte(k));
            return;
        }
        MColorOp::MixRGB(d, s, k);
        d.A = MColorOpMath::Byte(MColorOpMath::Min(255, d.A + k));
    }
};

// 14: mix(255 - d); the operand's colour plays no part.
template <>
struct MColorOpRule<MColorOp::Invert>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int) { return 255 - dc; });
    }
};

// 15: min(255, d + ((k * (s + 1)) >> 8)), unmixed.
template <>
struct MColorOpRule<MColorOp::Add>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::SetChannels(
            d, s, k, [](int dc, int sc, int w) { return MColorOpMath::Min(255, dc + ((w * (sc + 1)) >> 8)); });
    }
};

// 16: max(0, d - ((k * (s + 1)) >> 8)), unmixed.
template <>
struct MColorOpRule<MColorOp::Subtract>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::SetChannels(
            d, s, k, [](int dc, int sc, int w) { return MColorOpMath::Max(0, dc - ((w * (sc + 1)) >> 8)); });
    }
};

// 17: on A = 0 the pixel becomes (s, k); otherwise mix((d + s) >> 1).
template <>
struct MColorOpRule<MColorOp::Average>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        if (d.A == 0)
        {
            d = MColor(s.R, s.G, s.B, MColorOpMath::Byte(k));
            return;
        }
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return (dc + sc) >> 1; });
    }
};

// 18: mix(min(d, s)).
template <>
struct MColorOpRule<MColorOp::Min>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return MColorOpMath::Min(dc, sc); });
    }
};

// 19: mix(max(d, s)).
template <>
struct MColorOpRule<MColorOp::Max>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return MColorOpMath::Max(dc, sc); });
    }
};

// 20: the destination's value vd raised to min(255, vd + ((k * (vs + 1)) >> 8)),
// vs the operand's value; unmixed.
template <>
struct MColorOpRule<MColorOp::Lighten>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        int const vd = MColorOpMath::Value(d);
        MColorOpMath::ScaleValue(d, vd, MColorOpMath::Min(255, vd + ((k * (MColorOpMath::Value(s) + 1)) >> 8)));
    }
};

// 21: vd lowered to max(0, vd - ((k * (256 - vs)) >> 8)); unmixed.
template <>
struct MColorOpRule<MColorOp::Darken>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        int const vd = MColorOpMath::Value(d);
        MColorOpMath::ScaleValue(d, vd, MColorOpMath::Max(0, vd - ((k * (256 - MColorOpMath::Value(s))) >> 8)));
    }
};

// 22: mix(max(0, s - d)): one-sided, where s is below d the pixel goes
// toward 0.
template <>
struct MColorOpRule<MColorOp::Difference>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return MColorOpMath::Max(0, sc - dc); });
    }
};

// 23: mix(127 + clamp((4335 - 16 s) * (d - 127) / 255, -127, 128)): the
// distance from 127 times a gain from 17 (s = 0) down to 1 (s = 255).
template <>
struct MColorOpRule<MColorOp::IncContrast>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(
            d, s, k,
            [](int dc, int sc) { return 127 + MColorOpMath::Clamp((4335 - 16 * sc) * (dc - 127) / 255, -127, 128); });
    }
};

// 24: mix(127 + (d - 127) * s / 255): s = 255 keeps d, s = 0 gives 127.
template <>
struct MColorOpRule<MColorOp::DecContrast>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::MixChannels(d, s, k, [](int dc, int sc) { return 127 + (dc - 127) * sc / 255; });
    }
};

// 25: a colour dodge of strength e = (k * (s + 1)) >> 8: 255 at e = 255,
// else min(255, d * 255 / (255 - e)); unmixed.
template <>
struct MColorOpRule<MColorOp::LightenByContrast>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::SetChannels(d, s, k,
                                  [](int dc, int sc, int w)
                                  {
                                      int const e = (w * (sc + 1)) >> 8;
                                      return e == 255 ? 255 : MColorOpMath::Min(255, dc * 255 / (255 - e));
                                  });
    }
};

// 26: a colour burn of strength e = (k * (256 - s)) >> 8: 0 at e = 255,
// else clamp((d - e) * 255 / (255 - e), 0, 255); unmixed.
template <>
struct MColorOpRule<MColorOp::DarkenByContrast>
{
    static void Apply(MColor& d, MColor s, int k)
    {
        MColorOpMath::SetChannels(d, s, k,
                                  [](int dc, int sc, int w)
                                  {
                                      int const e = (w * (256 - sc)) >> 8;
                                      return e == 255 ? 0 : MColorOpMath::Clamp((dc - e) * 255 / (255 - e), 0, 255);
                                  });
    }
};

template <MColorOp::Enum Op>
struct MColorOp::Operand
{
    static_assert(Op >= AlphaBlend && Op <= DarkenByContrast, "None has no operand");
    static constexpr Enum Operation = Op;
    // The eight operations whose two forms are calls (below): the drawing
    // families call ProcessPixel or ProcessShapePixel for them and the rule
    // itself, inlined, for the others.
    static constexpr bool OutOfLine = Op == MColorOp::Combine || Op == MColorOp::Screen ||
                                      Op == MColorOp::ModulateScreen || Op == MColorOp::ScreenModulate ||
                                      Op == MColorOp::Color || Op == MColorOp::ColorWithSaturation ||
                                      Op == MColorOp::ColorMulSaturation || Op == MColorOp::IncContrast;

    // The drawing colour (shapes) or opaque white carrying the opacity in A
    // (blits).
    MColor Color;

    // The rule itself, for loops that have the weight already.
    static void Apply(MColor& pixel, MColor operand, int k) { MColorOpRule<Op>::Apply(pixel, operand, k); }

    // The blit form at (x, y) of target; the source bitmap and the source
    // position are passed along for the families' sake and read by no rule.
    void ProcessPixel(MBitmap& target, int x, int y, MColor source, MBitmap const&, float, float) const
    {
        MColorOpRule<Op>::Apply(target.PixelAt(x, y), source, BlitWeight(source.A, Color.A));
    }
    // The shape form at (x, y) of target with the coverage; the last
    // argument is read by no rule (callers pass 0).
    void ProcessShapePixel(MBitmap& target, int x, int y, unsigned char coverage, int) const
    {
        MColorOpRule<Op>::Apply(target.PixelAt(x, y), Color, ShapeWeight(Color.A, coverage));
    }
};

// The eight operations whose two forms are calls (MColorOpRules.cpp).
#define MCOLOROP_OUT_OF_LINE(Op)                                                                                       \
    template <>                                                                                                        \
    void MColorOp::Operand<MColorOp::Op>::ProcessPixel(MBitmap&, int, int, MColor, MBitmap const&, float, float)       \
        const;                                                                                                         \
    template <>                                                                                                        \
    void MColorOp::Operand<MColorOp::Op>::ProcessShapePixel(MBitmap&, int, int, unsigned char, int) const;
MCOLOROP_OUT_OF_LINE(Combine)
MCOLOROP_OUT_OF_LINE(Screen)
MCOLOROP_OUT_OF_LINE(ModulateScreen)
MCOLOROP_OUT_OF_LINE(ScreenModulate)
MCOLOROP_OUT_OF_LINE(Color)
MCOLOROP_OUT_OF_LINE(ColorWithSaturation)
MCOLOROP_OUT_OF_LINE(ColorMulSaturation)
MCOLOROP_OUT_OF_LINE(IncContrast)
#undef MCOLOROP_OUT_OF_LINE
