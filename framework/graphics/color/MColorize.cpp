/*
 * Recolours one pixel in HSV: hue from the target, saturation taken or scaled, value optionally
 * shifted by one of three named rules, then a mix by the target's alpha.
 */
#include "color/MColor.h"

#include "text/MKeywordResolver.h"

#include <algorithm>

char const* const MColorizationBrightnessAlgorithm::Names[Count + 1] = {"Full brightness", "Linear brightness",
                                                                        "Brightness only saturated", nullptr};

MKEYWORD_PARSESTRING(MColorizationBrightnessAlgorithm, MColorizationBrightnessAlgorithm::Count,
                     MColorizationBrightnessAlgorithm::FullBrightness)

void MColor::Colorize(MColor target, char takeSaturation, char changeBrightness,
                      MColorizationBrightnessAlgorithm::Enum algorithm)
{
    std::uint8_t hp, sp, vp, ht, st, vt;
    GetHSV(hp, sp, vp);
    target.GetHSV(ht, st, vt);
    int v = vp;
    if (changeBrightness)
        switch (algorithm)
        {
        case MColorizationBrightnessAlgorithm::FullBrightness:
            // A target value of 128 is neutral, 0 gives black and 255 white. For vp 100 they yield
            // 255 - ((156 * 255) >> 8) = 100, 101 >> 8 = 0 and 255 - (156 >> 8) = 255.
            v = vt < 128 ? ((vp + 1) * (2 * vt + 1)) >> 8 : 255 - (((256 - vp) * (511 - 2 * vt)) >> 8);
            break;
        case MColorizationBrightnessAlgorithm::LinearBrightness:
            // A plain offset: vp 100 with vt 200 gives 172.
            v = std::clamp(vp + vt - 128, 0, 255);
            break;
        case MColorizationBrightnessAlgorithm::BrightnessOnlySaturated:
            // The offset grows with the square of the pixel's saturation, so greys keep their
            // value. With vp 100 and vt 200, saturation 128 adds 72 * 16384 / 32768 = 36.
            v = std::clamp(vp + (vt - 128) * sp * sp / 32768, 0, 255); // truncating toward zero
            break;
        default:
            break;
        }
    // Scaling leaves grey pixels grey (sp 0 gives 0) and hands fully saturated ones exactly st.
    int const s = takeSaturation ? st : ((sp + 1) * st) >> 8;
    MColor c = target;
    c.SetHSV(ht, std::uint8_t(s), std::uint8_t(v));
    int const a = target.A;
    if (a == 0)
        return;
    if (a == 255)
    {
        R = c.R;
        G = c.G;
        B = c.B;
        return;
    }
    R = std::uint8_t((R * (255 - a) + c.R * a) >> 8);
    G = std::uint8_t((G * (255 - a) + c.G * a) >> 8);
    B = std::uint8_t((B * (255 - a) + c.B * a) >> 8);
}
