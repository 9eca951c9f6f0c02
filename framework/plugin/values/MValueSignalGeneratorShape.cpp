/*
 * Both text methods hand a shape position to MOscillator, which words it.
 */
#include "values/MValueSignalGeneratorShape.h"

#include "modulators/MOscillator.h"

MValueSignalGeneratorShape::MValueSignalGeneratorShape(Storage const& storage, double minimum, double maximum)
    : MValueStepDouble(storage, minimum, maximum)
{
    SetInc(0.01);
    SetMaxInc(0.1);
}

MStringT<60> MValueSignalGeneratorShape::GetText_() const
{
    return MOscillator::GetText(GetValue());
}

MStringT<60> MValueSignalGeneratorShape::GetRatioText(double ratio) const
{
    // The factor is fixed rather than taken from the constructor's bounds: ratio 0.5 is position
    // 7.5.
    return MOscillator::GetText(ratio * 15.0);
}
