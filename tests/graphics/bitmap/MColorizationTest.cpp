/*
 * Checks recolouring at three levels: the settings object with its identifier and XML form, the
 * single-pixel colour function with its brightness rules, and whole bitmaps, both direct-colour
 * and palettized. Small helpers build enabled settings, one-pixel bitmaps and attribute lists, so
 * a test compares one exact value with another. The pixel tests fix the rounding and clamping, and
 * the bitmap tests then rely on full target alpha, where the expected colours carry no mixing
 * loss. Some tests reuse an object across steps, so the order of their statements matters.
 */
#include "bitmap/MBitmap.h"
#include "bitmap/MColorizationSettings.h"

#include "data/MVariant.h"
#include "kernel/text/MStringTestSupport.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace MColorizationTest
{
// Everything but the switch stays at its default: colour (128, 0, 0, 255), contrast 1 and the
// first brightness rule.
MColorizationSettings Enabled()
{
    MColorizationSettings s;
    s.ColorizeEnable = 1;
    return s;
}

// Keeps the item's own attribute order and does no sorting, so comparing the result also checks
// the order of writing.
std::vector<std::pair<std::string, std::string>> Attributes(MXmlItem const& item)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (MAttribute* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        out.emplace_back(Text(a->GetName().GetString()), Text(a->GetValue().GetString()));
    return out;
}

MBitmap OnePixel(MColor c)
{
    MBitmap bitmap(MVector2DT<int>(1, 1));
    bitmap.PixelAt(0, 0) = c;
    return bitmap;
}

// The value a brightness rule gives for pixel value vp against target value
// vt (a grey target keeps the colour grey, so the result is (v, v, v)).
int Brightness(MColorizationBrightnessAlgorithm::Enum algorithm, std::uint8_t vt, std::uint8_t vp)
{
    // The target alpha of 255 lets the rule's value come through undiluted. Of the two flags, the
    // first (saturation) is off and the second (brightness) is on, as the rule has no say without
    // it.
    MColor p(vp, vp, vp, 255);
    p.Colorize(MColor(vt, vt, vt, 255), 0, 1, algorithm);
    return p.R;
}
} // namespace MColorizationTest

using namespace MColorizationTest;

// The identifier starts with the colour as RGBA hex. Once one adjustment differs from its neutral
// value, all four are printed with four decimals, contrast being neutral at 1 and brightness at 0.
// One settings object is changed step by step, so each expectation builds on the assignments
// before it.
TEST(Colorization, IdentifierNamesOnlyWhatIsSet)
{
    MColorizationSettings s;
    EXPECT_EQ(Text(s.GetID()), "800000FF");
    s.AdjustBrightness = 0.25;
    EXPECT_EQ(Text(s.GetID()), "800000FF"); // not enabled
    s.ColorizeEnable = 1;
    EXPECT_EQ(Text(s.GetID()), "800000FF0.25001.00000.00000.0000");
    s.AdjustBrightness = 0;
    s.ColorizeBrightness = 1;
    s.ColorizeAlgorithm = MColorizationBrightnessAlgorithm::BrightnessOnlySaturated;
    s.Colorize = MColor(1, 2, 3, 4);
    EXPECT_EQ(Text(s.GetID()), "0102030401"
                               "2");
    s.AdjustHue = -0.5e-7; // set (beyond 1e-10) but printed as 0
    EXPECT_EQ(Text(s.GetID()), "010203040.00001.00000.00000.0000012");
}

TEST(Colorization, StoreWritesChangedFieldsInOrderAndLoadingResetsMissingOnes)
{
    MColorizationSettings s = Enabled();
    s.Colorize = MColor(255, 0, 16, 255);
    s.AdjustContrast = 2;
    s.ColorizeBrightness = 1;
    s.ColorizeAlgorithm = MColorizationBrightnessAlgorithm::LinearBrightness;
    MXmlItem item(MStringT<60>("Skin"));
    {
        // Store works in both directions: true here writes the fields to the item, false further
        // down reads them back. The inner scope ends the store before the item is inspected.
        MXmlStore store(item, true);
        s.Store(store);
    }
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Contrast was assigned before the brightness flag but comes after it here, so the order is
    // that of Store, not of assignment. Fields still at their default are absent, and the rule is
    // saved by name rather than by number.
    EXPECT_EQ(Attributes(item), (Pairs{{"ColorizeEnable", "1"},
                                       {"Colorize", "FF0010FF"},
                                       {"ColorizeBrightness", "1"},
                                       {"AdjustContrast", "2"},
                                       {"ColorizeAlgorithm", "Linear brightness"}}));
    MColorizationSettings loaded;
    {
        MXmlStore store(item, false);
        loaded.Store(store);
    }
    // Both objects are enabled, so the identifiers include the colour, contrast, flag and rule,
    // and one comparison covers them.
    EXPECT_EQ(Text(loaded.GetID()), Text(s.GetID()));

    // A definition without these attributes resets them; an unknown rule
    // name is the first rule.
    MXmlItem other(MStringT<60>("Skin"));
    other.SetAttribute(MStringAndHashT<24>("ColorizeAlgorithm"), MVariant(MStringT<60>("Sparkle")));
    {
        MXmlStore store(other, false);
        // Reuses the object filled by the previous load. A fresh one would already hold the
        // defaults and could not show that missing attributes are reset.
        loaded.Store(store);
    }
    EXPECT_EQ(loaded.AdjustContrast, 1);
    EXPECT_EQ(loaded.ColorizeEnable, 0);
    EXPECT_EQ(loaded.ColorizeAlgorithm, MColorizationBrightnessAlgorithm::FullBrightness);
    EXPECT_EQ(loaded.Colorize, MColor(128, 0, 0, 255));
}

TEST(Colorization, BrightnessRulesFollowTheirFormulas)
{
    using A = MColorizationBrightnessAlgorithm;
    struct Case
    {
        A::Enum algorithm;
        int vt, vp, expected;
    };
    // A target of 128 is neutral for full brightness. Target 255 lifts by 254, so 0 gives 254 and
    // 100 is clamped to 255; target 0 lowers by 254, so 255 gives 1 and 254 gives 0. The linear
    // rule moves half as far: 100 + 127 = 227, while 200 + 127 is clamped to 255.
    for (Case c : {Case{A::FullBrightness, 128, 128, 128}, Case{A::FullBrightness, 128, 0, 0},
                   Case{A::FullBrightness, 128, 255, 255}, Case{A::FullBrightness, 0, 255, 1},
                   Case{A::FullBrightness, 0, 254, 0}, Case{A::FullBrightness, 255, 100, 255},
                   Case{A::FullBrightness, 255, 0, 254}, Case{A::LinearBrightness, 255, 100, 227},
                   Case{A::LinearBrightness, 255, 200, 255}, Case{A::LinearBrightness, 0, 100, 0},
                   // Grey pixels (saturation 0) keep their value.
                   Case{A::BrightnessOnlySaturated, 255, 100, 100}, Case{A::BrightnessOnlySaturated, 0, 100, 100}})
    {
        // Names the rule and both inputs in a failure message, since the cases share one
        // assertion.
        SCOPED_TRACE(std::to_string(c.algorithm) + " " + std::to_string(c.vt) + " " + std::to_string(c.vp));
        EXPECT_EQ(Brightness(c.algorithm, std::uint8_t(c.vt), std::uint8_t(c.vp)), c.expected);
    }
    // A saturated pixel moves: (200, 0, 0) has s 255, v 200; target value
    // 255 adds trunc(127 * 255 * 255 / 32768) = 252, clamped at 255.
    MColor p(200, 0, 0, 255);
    p.Colorize(MColor(255, 0, 0, 255), 1, 1, A::BrightnessOnlySaturated);
    EXPECT_EQ(p, MColor(255, 0, 0, 255));
}

TEST(Colorization, ColourMixesByTheTargetAlphaAndKeepsAlpha)
{
    // A = 128 mixes halfway with the >> 8 rounding: P 0 and C 255 give 127,
    // P 255 and C 0 give 126. Green recoloured to red: C = (255, 0, 0).
    MColor p(0, 255, 0, 77);
    p.Colorize(MColor(255, 0, 0, 128), 1, 0, MColorizationBrightnessAlgorithm::LinearBrightness);
    EXPECT_EQ(p, MColor(127, 126, 0, 77));
    MColor q(10, 20, 30, 40);
    // A target alpha of 0 gives the target no weight, so even full brightness with a target value
    // of 255 leaves the pixel as it was.
    q.Colorize(MColor(255, 0, 0, 0), 1, 1, MColorizationBrightnessAlgorithm::FullBrightness);
    EXPECT_EQ(q, MColor(10, 20, 30, 40));
}

TEST(Colorization, BitmapTakesTheTargetHueKeepingSaturationAndValue)
{
    MColorizationSettings s = Enabled();
    s.Colorize = MColor(255, 0, 0, 255);
    // Grey has saturation 0, so a new hue cannot show. The green pixel below has saturation 255
    // and value 100, which in red is (100, 0, 0).
    MBitmap grey = OnePixel(MColor(100, 100, 100, 9));
    grey.Colorize(s);
    EXPECT_EQ(grey.PixelAt(0, 0), MColor(100, 100, 100, 9));
    MBitmap green = OnePixel(MColor(0, 100, 0, 50));
    green.Colorize(s);
    EXPECT_EQ(green.PixelAt(0, 0), MColor(100, 0, 0, 50));

    // Only ColorizeSaturation: the target's hue and saturation, the pixel's value.
    s.Colorize = MColor(0, 0, 200, 255); // hue 170, saturation 255
    s.ColorizeSaturation = 1;
    // The pixel's value is its largest channel, 120, and its saturation is low. Building the
    // expected colour with SetHSV gives it the same integer rounding, and the target's own value
    // of 200 must not appear in it.
    MBitmap pale = OnePixel(MColor(120, 100, 100, 255));
    pale.Colorize(s);
    MColor expected(0, 0, 0, 255);
    expected.SetHSV(std::uint8_t(170), std::uint8_t(255), std::uint8_t(120));
    EXPECT_EQ(pale.PixelAt(0, 0), expected);
}

TEST(Colorization, NothingHappensWithoutAnEffect)
{
    MBitmap bitmap = OnePixel(MColor(0, 100, 0, 255));
    // Clears the flag after the setup, so that a later IsModified reports what Colorize did.
    bitmap.Flags.Exclude(MBaseBitmap::Modified);
    MColorizationSettings off;
    off.Colorize = MColor(255, 0, 0, 255);
    bitmap.Colorize(off);
    EXPECT_EQ(bitmap.PixelAt(0, 0), MColor(0, 100, 0, 255));
    EXPECT_FALSE(bitmap.IsModified());

    // Enabled, but with alpha 0 and neutral adjustments there is still nothing to do, and the
    // bitmap must not be marked as modified.
    MColorizationSettings clear = Enabled();
    clear.Colorize = MColor(255, 0, 0, 0);
    bitmap.Colorize(clear);
    EXPECT_EQ(bitmap.PixelAt(0, 0), MColor(0, 100, 0, 255));
    EXPECT_FALSE(bitmap.IsModified());

    // Alpha 0 with contrast 2: only the contrast step changes the pixel.
    clear.AdjustContrast = 2;
    MBitmap contrasted = OnePixel(MColor(0, 100, 0, 255));
    // Builds the reference with the contrast step alone, at brightness 0. The inequality further
    // down proves that this step really changes the colour, so the equality cannot pass on two
    // untouched pixels.
    contrasted.AdjustContrastBrightness(2, 0);
    bitmap.Colorize(clear);
    EXPECT_EQ(bitmap.PixelAt(0, 0), contrasted.PixelAt(0, 0));
    EXPECT_NE(bitmap.PixelAt(0, 0), MColor(0, 100, 0, 255));
    EXPECT_TRUE(bitmap.IsModified());
}

TEST(Colorization, PaletteBitmapsRecolourTheirPaletteNotTheirIndices)
{
    MPalette palette;
    // Entry i is pure green of value i with alpha 255 - i, so a swapped entry or a lost alpha
    // shows up. In red it becomes (i, 0, 0) with the same alpha.
    for (int i = 0; i < 256; ++i)
        palette.Colors[i] = MColor(0, std::uint8_t(i), 0, std::uint8_t(255 - i));
    MBitmap bitmap;
    bitmap.CreatePalletized(MVector2DT<int>(4, 1), palette);
    // The four pixels use indices 0, 60, 120 and 180, yet the check below covers all 256 entries,
    // so unused ones must be recoloured too.
    for (int i = 0; i < 4; ++i)
        bitmap.IndexPlane()[i] = std::uint8_t(i * 60);
    MColorizationSettings s = Enabled();
    s.Colorize = MColor(255, 0, 0, 255);
    bitmap.Colorize(s);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(bitmap.GetPalette().Colors[i], MColor(std::uint8_t(i), 0, 0, std::uint8_t(255 - i))) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bitmap.IndexPlane()[i], i * 60);
}
