#include "values/MValuePanorama.h"

#include "text/MLocale.h"

namespace
{

MStringT<60> PanText(double position)
{
    return MPANTOSTRING(static_cast<double>(static_cast<float>(position)));
}

} // namespace

MValuePanorama::MValuePanorama(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    SetOriginPosition(0.5);
}

MStringT<60> MValuePanorama::GetText_() const
{
    return PanText(GetValue());
}

MStringT<60> MValuePanorama::GetRatioText(double ratio) const
{
    return PanText(RatioToValue(ratio));
}

bool MValuePanorama::SetText_(MStringT<60> const& text)
{
    return Assign(text.GetDouble() * 0.01);
}

double MValuePanorama::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(text.GetDouble() * 0.01);
}
