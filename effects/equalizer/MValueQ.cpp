#include "equalizer/MValueQ.h"

#include <cmath>

#include "equalizer/MEqualizerBandPoint.h"
#include "text/MLocale.h"
#include "text/MStringFormatter.h"

MValueQ::MValueQ(Storage const& storage, double minimum, double maximum) : MValueNumber(storage, minimum, maximum) {}

MStringT<60> MValueQ::RatioToQText(double ratio)
{
    const double q = 20.0 - 19.95 * std::pow(ratio, 0.25);
    return MStringFormatter("{0;.2}").arg(q).GetString();
}

bool MValueQ::ShowsPercent() const
{
    if (band == nullptr)
        return false;
    // The type table answers for any type, also one outside its names.
    return band->GetTypes().isQPercentual(MRelaxedLoad(band->type));
}

MStringT<60> MValueQ::GetRatioText(double ratio) const
{
    if (ShowsPercent())
        return Locale.PercentsToString(ratio);
    return RatioToQText(ratio);
}

MStringT<60> MValueQ::GetText_() const
{
    return GetRatioText(ValueToRatio(MRelaxedLoad(*variable)));
}

double MValueQ::ParseRatioText(MStringT<60> const& text) const
{
    const double v = text.GetDouble();
    if (ShowsPercent())
    {
        const double ratio = v * 0.01;
        // A number that is not one gives the narrowest end.
        return ratio > 1.0 ? 1.0 : (ratio >= 0.0 ? ratio : 0.0);
    }
    // The Q limited to 0.05..20, then ((Q - 20) / 19.95)^4: the fourth power
    // of a negative number, so a Q above 20 is the top of the range, not a
    // mirror image below it.
    return MEqualizerBandPoint::QToWidth(std::isnan(v) ? 0.0 : v);
}

bool MValueQ::SetText_(MStringT<60> const& text)
{
    // The ratio is inside 0..1, so the value inside the range. The bound
    // width may be written by automation meanwhile: atomically.
    const double before = MRelaxedLoad(*variable);
    const double after = RatioToValue(ParseRatioText(text));
    MRelaxedStore(*variable, after);
    return std::fabs(after - before) >= 1e-10;
}
