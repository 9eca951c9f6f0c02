#pragma once

#include "color/MColor.h"

// The 27 ways in which a drawing primitive combines its source (a bitmap's
// pixels or a drawing colour) with the destination pixels. Every drawer
// primitive takes an Enum, stored and passed as a signed 32-bit value; None
// and any value outside 1..26 draw nothing. Each operation other than None
// has an operand type, MColorOp::AlphaBlendOp ... MColorOp::DarkenByContrastOp,
// which carries the one colour of a call and holds the operation's pixel
// rule (raster/MColorOpRules.h); every drawing family is a template over the
// operand type, so a drawer switches on the operation once per call and the
// rule sits inside the pixel loop.
//
// The weight k (0..255) with which a rule acts on a pixel comes from a
// source alpha a and a coverage or opacity c: k = ((a + 1) * c) >> 8. For
// blits a is the source pixel's A and c the blit's opacity; for colour
// primitives a is the colour's A and c the shape's coverage of the pixel
// (255 inside solid shapes, so a solid shape gets k = a). The mixing rules
// move each of R, G, B from d toward their result x as
// (d * (255 - k) + x * k) >> 8, with the exact ends: d at k = 0, x at 255.
struct MColorOp
{
    enum Enum : int
    {
        None = 0,
        AlphaBlend = 1,
        Combine = 2,
        Modulate = 3,
        Screen = 4,
        ModulateScreen = 5,
        ScreenModulate = 6,
        Color = 7,
        ColorWithSaturation = 8,
        ColorMulSaturation = 9,
        CopyS = 10,
        CopyV = 11,
        Copy = 12,
        Overlay = 13,
        Invert = 14,
        Add = 15,
        Subtract = 16,
        Average = 17,
        Min = 18,
        Max = 19,
        Lighten = 20,
        Darken = 21,
        Difference = 22,
        IncContrast = 23,
        DecContrast = 24,
        LightenByContrast = 25,
        DarkenByContrast = 26,
        Count = 27
    };

    // The names in value order, ended by a null entry (the keyword table
    // form); styles and definitions store operations by these names.
    static constexpr char const* Names[Count + 1] = {"None",
                                                     "AlphaBlend",
                                                     "Combine",
                                                     "Modulate",
                                                     "Screen",
                                                     "ModulateScreen",
                                                     "ScreenModulate",
                                                     "Color",
                                                     "ColorWithSaturation",
                                                     "ColorMulSaturation",
                                                     "CopyS",
                                                     "CopyV",
                                                     "Copy",
                                                     "Overlay",
                                                     "Invert",
                                                     "Add",
                                                     "Subtract",
                                                     "Average",
                                                     "Min",
                                                     "Max",
                                                     "Lighten",
                                                     "Darken",
                                                     "Difference",
                                                     "IncContrast",
                                                     "DecContrast",
                                                     "LightenByContrast",
                                                     "DarkenByContrast",
                                                     nullptr};

    // The operation of a name, compared without regard to case; an empty
    // or unknown text gives AlphaBlend. Any thread.
    static Enum ParseString(MStringT<60> const& text);

    // The operand of operation Op (1..26): one colour, Color, and the two
    // forms of the operation's rule, ProcessPixel (a blit: source pixel,
    // opacity in Color.A) and ProcessShapePixel (a colour primitive: drawing
    // colour, per-pixel coverage). Defined in raster/MColorOpRules.h.
    template <Enum Op>
    struct Operand;

    using AlphaBlendOp = Operand<AlphaBlend>;
    using CombineOp = Operand<Combine>;
    using ModulateOp = Operand<Modulate>;
    using ScreenOp = Operand<Screen>;
    using ModulateScreenOp = Operand<ModulateScreen>;
    using ScreenModulateOp = Operand<ScreenModulate>;
    using ColorOp = Operand<Color>;
    using ColorWithSaturationOp = Operand<ColorWithSaturation>;
    using ColorMulSaturationOp = Operand<ColorMulSaturation>;
    using CopySOp = Operand<CopyS>;
    using CopyVOp = Operand<CopyV>;
    using CopyOp = Operand<Copy>;
    using OverlayOp = Operand<Overlay>;
    using InvertOp = Operand<Invert>;
    using AddOp = Operand<Add>;
    using SubtractOp = Operand<Subtract>;
    using AverageOp = Operand<Average>;
    using MinOp = Operand<Min>;
    using MaxOp = Operand<Max>;
    using LightenOp = Operand<Lighten>;
    using DarkenOp = Operand<Darken>;
    using DifferenceOp = Operand<Difference>;
    using IncContrastOp = Operand<IncContrast>;
    using DecContrastOp = Operand<DecContrast>;
    using LightenByContrastOp = Operand<LightenByContrast>;
    using DarkenByContrastOp = Operand<DarkenByContrast>;

    // The weight of a blit pixel: source alpha and the blit's opacity.
    static constexpr int BlitWeight(int sourceAlpha, int opacity) { return ((sourceAlpha + 1) * opacity) >> 8; }
    // The weight of a shape pixel: the colour's alpha and the coverage.
    static constexpr int ShapeWeight(int colorAlpha, int coverage) { return ((colorAlpha + 1) * coverage) >> 8; }

    // One channel d moved toward x with weight k (0..255), exact at both
    // ends (the shift alone would fall one short of x at 255).
    static constexpr int Mix(int d, int x, int k) { return k == 0 ? d : k == 255 ? x : (d * (255 - k) + x * k) >> 8; }
    // R, G and B of pixel moved toward those of x; A untouched.
    static constexpr void MixRGB(MColor& pixel, MColor x, int k)
    {
        pixel.R = static_cast<std::uint8_t>(Mix(pixel.R, x.R, k));
        pixel.G = static_cast<std::uint8_t>(Mix(pixel.G, x.G, k));
        pixel.B = static_cast<std::uint8_t>(Mix(pixel.B, x.B, k));
    }
};
