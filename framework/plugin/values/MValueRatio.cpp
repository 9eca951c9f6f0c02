#include "values/MValueRatio.h"

#include "text/MStringFormatter.h"

#include <cmath>

template <int Infinite>
MValueRatioT<Infinite>::MValueRatioT(Storage const& storage, double minimum, double maximum)
    : MValueDouble_TextViaRatio(storage, minimum, maximum)
{
}

template <int Infinite>
MStringT<60> MValueRatioT<Infinite>::GetRatioText(double ratio) const
{
    double const v = RatioToValue(ratio);
    if (std::fabs(v - Infinite) < 1e-10)
        return MStringT<60>("Infinity");
    if (v + 1e-10 >= 1.0)
        return MStringFormatter(MStringT<60>("{0.2} : 1")).arg(v).GetString();
    return MStringFormatter(MStringT<60>("1 : {0.2}")).arg(2.0 - v).GetString();
}

template <int Infinite>
double MValueRatioT<Infinite>::ReadValue(MStringT<60> const& text)
{
    double x = 0.0;
    MStringScanner scanner(MStringT<60>("1 : {0}"), text);
    scanner.arg(x);
    if (scanner.GetFieldsReached() == 1)
        return 2.0 - x;
    return text.GetDouble();
}

template <int Infinite>
double MValueRatioT<Infinite>::ParseRatioText(MStringT<60> const& text) const
{
    double const v = ReadValue(text);
    // "nan" reads as a number that is none: keep the current value rather
    // than jump to an end of the range. An infinity keeps its meaning.
    if (std::isnan(v))
        return GetRatio();
    return ValueToRatio(v);
}

template <int Infinite>
bool MValueRatioT<Infinite>::SetText_(MStringT<60> const& text)
{
    if (std::isnan(ReadValue(text)))
        return false;
    return SetRatio(ParseRatioText(text));
}

template class MValueRatioT<20>;
