#include "values/MValuePercents.h"

#include "text/MLocale.h"
#include "text/MStringFormatter.h"
#include "values/MValueCurve.h"

#include <algorithm>
#include <cmath>

namespace
{

// The linear position of the value 0 in minimum..maximum; an empty range
// (which would divide by zero) draws from its start.
double ZeroPosition(double minimum, double maximum)
{
    return minimum != maximum ? minimum / (minimum - maximum) : 0.0;
}

} // namespace

MValuePercents::MValuePercents(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValuePercents::GetText_() const
{
    return Locale.PercentsToString(GetValue());
}

MStringT<60> MValuePercents::GetRatioText(double ratio) const
{
    return Locale.PercentsToString(RatioToValue(ratio));
}

// A typed "nan" leaves the value as it is (see MValueTimeMS).
bool MValuePercents::SetText_(MStringT<60> const& text)
{
    double const percent = text.GetDouble();
    if (std::isnan(percent))
        return false;
    return Assign(percent * 0.01);
}

double MValuePercents::ParseRatioText(MStringT<60> const& text) const
{
    double const percent = text.GetDouble();
    if (std::isnan(percent))
        return GetRatio();
    return ValueToRatio(percent * 0.01);
}

MValuePercentsCO::MValuePercentsCO(Storage const& storage, double minimum, double maximum)
    : MValuePercents(storage, minimum, maximum)
{
    SetOriginPosition(0.5);
}

MValuePercentsWithSign::MValuePercentsWithSign(Storage const& storage, double minimum, double maximum)
    : MValuePercents(storage, minimum, maximum)
{
    SetOriginPosition(ZeroPosition(minimum, maximum));
}

MStringT<60> MValuePercentsWithSign::GetText_() const
{
    return Locale.PercentsToStringPlus(GetValue());
}

MStringT<60> MValuePercentsWithSign::GetRatioText(double ratio) const
{
    return Locale.PercentsToStringPlus(RatioToValue(ratio));
}

MValuePercentsF::MValuePercentsF(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValuePercentsF::GetText_() const
{
    return Locale.PercentsToString(static_cast<double>(GetValue()));
}

MStringT<60> MValuePercentsF::GetRatioText(double ratio) const
{
    return Locale.PercentsToString(static_cast<double>(RatioToValue(ratio)));
}

bool MValuePercentsF::SetText_(MStringT<60> const& text)
{
    return Assign(static_cast<float>(text.GetDouble() * 0.01));
}

double MValuePercentsF::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(text.GetDouble() * 0.01);
}

MValueDryWet::MValueDryWet(Storage const& storage, double minimum, double maximum)
    : MValuePercents(storage, minimum, maximum)
{
    SetFormat("{0}% wet, {1}% dry");
}

MStringT<60> MValueDryWet::MixText(double value) const
{
    long long const wet = MValueCurve::RoundEven(std::min(value, 1.0) * 100);
    long long const dry = MValueCurve::RoundEven(std::min(2.0 - value, 1.0) * 100);
    return MStringFormatter(MStringT<60>(GetFormat())).arg(wet).arg(dry).GetString();
}

MStringT<60> MValueDryWet::GetText_() const
{
    return MixText(GetValue());
}

MStringT<60> MValueDryWet::GetRatioText(double ratio) const
{
    return MixText(RatioToValue(ratio));
}

MValueWidening::MValueWidening(Storage const& storage, double minimum, double maximum)
    : MValueMinOffT<MValuePercents>(storage, minimum, maximum)
{
    offText = "Mono";
    SetOriginPosition(ZeroPosition(minimum, maximum));
}

MValueDegrees01::MValueDegrees01(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    SetOriginPosition(ZeroPosition(minimum, maximum));
}

MStringT<60> MValueDegrees01::GetText_() const
{
    return MPHASETOSTRING(GetValue());
}

MStringT<60> MValueDegrees01::GetRatioText(double ratio) const
{
    return MPHASETOSTRING(RatioToValue(ratio));
}

bool MValueDegrees01::SetText_(MStringT<60> const& text)
{
    return Assign(text.GetDouble() / 360);
}

double MValueDegrees01::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(text.GetDouble() / 360);
}
