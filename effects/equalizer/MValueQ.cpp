#include "equalizer/MValueQ.h"

#include <cmath>

#include "text/MStringFormatter.h"

MStringT<60> MValueQ::RatioToQText(double ratio)
{
    const double q = 20.0 - 19.95 * std::pow(ratio, 0.25);
    return MStringFormatter("{0;.2}").arg(q).GetString();
}

MStringT<60> MValueQ::GetRatioText(double ratio) const
{
    return RatioToQText(ratio);
}

double MValueQ::ParseRatioText(const MStringT<60>& text) const
{
    const double v = text.GetDouble();
    // (20 - Q) / 19.95 is the fourth root of the ratio, which is never
    // negative: a Q above 20 is the top of the range, not a mirror image
    // below it.
    double c = 1.0025062656641606 - v * 0.050125313283208024;
    c = c < 0.0 ? 0.0 : c;
    const double ratio = c * c * c * c;
    return ratio > 1.0 ? 1.0 : ratio;
}
