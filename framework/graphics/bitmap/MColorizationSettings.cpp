/*
 * Recolours bitmaps and handles the settings that drive it: their storage as XML attributes, their
 * identifying text and the test for having any effect. MBitmap::Colorize asks HasEffect first,
 * then blends each pixel or palette entry toward the target colour, and last runs the contrast,
 * brightness and HSV adjustments over the result. GetID builds its text from the same fields, so a
 * field that changes the picture has to be reflected there as well as in Store.
 */
#include "bitmap/MColorizationSettings.h"

#include "bitmap/MBitmap.h"
#include "text/MStringCompare.h"
#include "xml/MXmlStore.h"

#include <cmath>

namespace
{
// The tolerance absorbs tiny differences from a round trip through text. A NaN value counts as not
// set, since its comparison is false.
bool IsSet(double value, double defaultValue)
{
    return std::fabs(value - defaultValue) >= 1e-10;
}

MStringT<60> Fixed4(double value)
{
    MStringT<60> text;
    text.InitializeFloat(value, 4);
    return text;
}
} // namespace

bool MColorizationSettings::HasAdjustments() const
{
    // Contrast is compared with 1, its neutral factor, while the other three are neutral at 0.
    return IsSet(AdjustBrightness, 0) || IsSet(AdjustContrast, 1) || IsSet(AdjustSaturation, 0) || IsSet(AdjustHue, 0);
}

bool MColorizationSettings::HasEffect() const
{
    // A colour with alpha 0 recolours nothing, yet adjustments alone still count as an effect, so
    // ColorizeEnable with AdjustHue 0.1 passes even then.
    return ColorizeEnable != 0 && (Colorize.A != 0 || HasAdjustments());
}

void MColorizationSettings::Store(MXmlStore& store)
{
    store.Store("ColorizeEnable", ColorizeEnable, char(0));
    MStringT<60> colour = Colorize.GetString();
    // The default is the text form of MColor(128, 0, 0, 255) and must change together with the
    // member initialiser in the header.
    store.Store("Colorize", colour, MStringT<60>("800000FF"));
    // The colour travels as text in both directions, so only loading has to turn it back into
    // bytes.
    if (store.IsLoading())
        Colorize.ParseString(colour);
    store.Store("ColorizeSaturation", ColorizeSaturation, char(0));
    store.Store("ColorizeBrightness", ColorizeBrightness, char(0));
    store.Store("AdjustBrightness", AdjustBrightness, 0.0);
    store.Store("AdjustContrast", AdjustContrast, 1.0);
    store.Store("AdjustSaturation", AdjustSaturation, 0.0);
    store.Store("AdjustHue", AdjustHue, 0.0);
    int const algorithm = int(ColorizeAlgorithm);
    // The range test guards the index into Names. Value 0 is written as the empty text, which
    // equals the default given to Store.
    MStringT<60> name = algorithm > 0 && algorithm < MColorizationBrightnessAlgorithm::Count
                            ? MStringT<60>(MColorizationBrightnessAlgorithm::Names[algorithm])
                            : MStringT<60>("");
    store.Store("ColorizeAlgorithm", name, MStringT<60>(""));
    if (store.IsLoading())
    {
        // Unknown and empty names are the first rule.
        ColorizeAlgorithm = MColorizationBrightnessAlgorithm::FullBrightness;
        // Starts at 1 because rule 0 is already set above; a name that matches nothing keeps it.
        for (int i = 1; i < MColorizationBrightnessAlgorithm::Count; ++i)
            if (name == MColorizationBrightnessAlgorithm::Names[i])
                ColorizeAlgorithm = MColorizationBrightnessAlgorithm::Enum(i);
    }
}

MStringT<60> MColorizationSettings::GetID() const
{
    MStringT<60> id = Colorize.GetString();
    // While recolouring is disabled the other fields have no influence on the picture, so they are
    // left out and the identifier is the colour alone.
    if (!ColorizeEnable)
        return id;
    // The four values go in together or not at all, so setting just one of them also writes the
    // neutral values of the others, in this fixed order.
    if (HasAdjustments())
    {
        id << Fixed4(AdjustBrightness);
        id << Fixed4(AdjustContrast);
        id << Fixed4(AdjustSaturation);
        id << Fixed4(AdjustHue);
    }
    // Both flags are written as soon as one is set, which tells saturation only (1 then 0) from
    // brightness only (0 then 1). Going through unsigned char keeps a char of -1 from appearing as
    // a negative number; it becomes 255.
    if (ColorizeSaturation || ColorizeBrightness)
    {
        id << MStringT<24>(static_cast<long long>(static_cast<unsigned char>(ColorizeSaturation)));
        id << MStringT<24>(static_cast<long long>(static_cast<unsigned char>(ColorizeBrightness)));
    }
    if (ColorizeAlgorithm != 0)
        id << MStringT<24>(static_cast<long long>(ColorizeAlgorithm));
    return id;
}

void MBitmap::Colorize(MColorizationSettings const& settings)
{
    if (!settings.HasEffect() || Pixels == nullptr)
        return;
    MColor const target = settings.Colorize;
    std::uint8_t ht, st, vt;
    target.GetHSV(ht, st, vt);
    int const a = target.A;
    auto recolour = [&](MColor& p)
    {
        // With brightness enabled the whole computation, including the mix by alpha, is done by
        // MColor::Colorize.
        if (settings.ColorizeBrightness)
        {
            p.Colorize(target, settings.ColorizeSaturation, 1, settings.ColorizeAlgorithm);
            return;
        }
        std::uint8_t hp, sp, vp;
        p.GetHSV(hp, sp, vp);
        MColor c = p;
        // The pixel keeps its own value and, unless the target's saturation is taken, its own
        // saturation unscaled. For pixel saturation 200 and target saturation 100 this uses 200,
        // where MColor::Colorize would use (201 * 100) >> 8 = 78.
        c.SetHSV(ht, settings.ColorizeSaturation ? st : sp, vp);
        if (a == 0)
            return;
        // Full strength is copied directly because the shift below divides by 256 and would turn a
        // channel of 200 into 199.
        if (a == 255)
        {
            p.R = c.R;
            p.G = c.G;
            p.B = c.B;
            return;
        }
        p.R = std::uint8_t((p.R * (255 - a) + c.R * a) >> 8);
        p.G = std::uint8_t((p.G * (255 - a) + c.G * a) >> 8);
        p.B = std::uint8_t((p.B * (255 - a) + c.B * a) >> 8);
    };
    // Pixels of a palletized bitmap are indices, so recolouring each palette entry once changes
    // all pixels that use it.
    if (Palletized)
        for (MColor& c : GetPalette().Colors)
            recolour(c);
    else
    {
        // Widened before multiplying, so that a large bitmap does not overflow int.
        std::size_t const count = std::size_t(Width) * std::size_t(Height);
        for (std::size_t i = 0; i < count; ++i)
            recolour(Colors()[i]);
    }
    // Works on the recoloured channels, so it has to follow the loop. It is also reached with a
    // target alpha of 0, where the loop changed nothing.
    AdjustContrastBrightness(settings.AdjustContrast, settings.AdjustBrightness);
    AdjustHSV(settings.AdjustHue, settings.AdjustSaturation, 0);
    SetModified();
}
