/*
 * Holds levels in three forms: decibels, linear amplitude and the square root of an amplitude. The
 * decibel kinds rely on the number format set in the constructor, while the other two override the
 * text methods and convert at that boundary. Range and ratio therefore refer to the stored form,
 * not to decibels.
 */
#include "values/MValueGain.h"

#include "text/MLocale.h"

#include <cmath>

namespace
{

// 10^(decibels / 20), computed as exp(decibels * ln(10) / 20).
double MDecibelsToAmplitude(double decibels)
{
    return std::exp(decibels * 0.11512925464970228);
}

} // namespace

MValueGain::MValueGain(Storage const& storage, double minimum, double maximum) : MValueNumber(storage, minimum, maximum)
{
    SetFormat("{+0.2} dB");
}

MValueGainCO::MValueGainCO(Storage const& storage, double minimum, double maximum)
    : MValueGain(storage, minimum, maximum)
{
    // On a symmetric range such as -24..24 the middle is 0 dB, so boosts and cuts are drawn in
    // opposite directions.
    SetOriginPosition(0.5);
}

MValueVolume::MValueVolume(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValueVolume::GetText_() const
{
    return MVOLUMETOSTRING(GetValue());
}

MStringT<60> MValueVolume::GetRatioText(double ratio) const
{
    return MVOLUMETOSTRING(RatioToValue(ratio));
}

bool MValueVolume::SetText_(MStringT<60> const& text)
{
    // Typing "-6" stores about 0.501.
    return Assign(MDecibelsToAmplitude(text.GetDouble()));
}

double MValueVolume::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(MDecibelsToAmplitude(text.GetDouble()));
}

MValueVolumeSqr::MValueVolumeSqr(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValueVolumeSqr::GetText_() const
{
    double const root = GetValue();
    // Squaring restores the amplitude before it is formatted; the setters take the square root for
    // the opposite direction.
    return MVOLUMETOSTRING(root * root);
}

MStringT<60> MValueVolumeSqr::GetRatioText(double ratio) const
{
    double const root = RatioToValue(ratio);
    return MVOLUMETOSTRING(root * root);
}

bool MValueVolumeSqr::SetText_(MStringT<60> const& text)
{
    // The root is taken after the decibel conversion: "-12" gives an amplitude of about 0.251 and
    // stores about 0.501.
    return Assign(std::sqrt(MDecibelsToAmplitude(text.GetDouble())));
}

double MValueVolumeSqr::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(std::sqrt(MDecibelsToAmplitude(text.GetDouble())));
}
