#include "values/MValuePitch.h"

#include <cmath>

MValuePitch::MValuePitch(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    SetFormat("{0;+.02}");
    SetOriginPosition(0.5);
}

MStringT<60> MValuePitch::GetText_() const
{
    double const value = GetValue();
    return std::fabs(value) < 1e-10 ? MStringT<60>("0") : FormatValue(value);
}

MStringT<60> MValuePitch::GetRatioText(double ratio) const
{
    double const value = RatioToValue(ratio);
    return std::fabs(value) < 1e-10 ? MStringT<60>("0") : FormatValue(value);
}
