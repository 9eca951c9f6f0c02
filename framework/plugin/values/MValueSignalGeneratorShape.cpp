#include "values/MValueSignalGeneratorShape.h"

#include "modulators/MOscillator.h"

MValueSignalGeneratorShape::MValueSignalGeneratorShape(Storage const& storage, double minimum, double maximum)
    : MValueStepDouble(storage, minimum, maximum)
{
    inc = 0.01;
    maxinc = 0.1;
}

MStringT<60> MValueSignalGeneratorShape::GetText_() const
{
    return MOscillator::GetText(GetValue());
}

MStringT<60> MValueSignalGeneratorShape::GetRatioText(double ratio) const
{
    return MOscillator::GetText(ratio * 15.0);
}
