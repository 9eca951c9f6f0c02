#include "values/MValueSignalGeneratorShape.h"

#include "modulators/MOscillator.h"

#include <cmath>

MValueSignalGeneratorShape::MValueSignalGeneratorShape(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    inc = 0.01;
    maxinc = 0.1;
}

void MValueSignalGeneratorShape::EnsureRange()
{
    double const v = *variable;
    if (!std::isnan(v))
        *variable = std::floor(v * 100.0 + 0.5) * 0.01;
    MValueNumber::EnsureRange();
}

MStringT<60> MValueSignalGeneratorShape::GetText_() const
{
    return MOscillator::GetText(GetValue());
}

MStringT<60> MValueSignalGeneratorShape::GetRatioText(double ratio) const
{
    return MOscillator::GetText(ratio * 15.0);
}
