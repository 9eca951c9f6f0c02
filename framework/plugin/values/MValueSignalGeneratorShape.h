#pragma once

#include "values/MValueStepDouble.h"

// A position among a signal generator's 16 built-in shapes, 0 to 15 in steps
// of 0.01 (large steps 0.1): every value is snapped to the step grid (0.01
// unless a definition gives another "step") and limited to the range, and
// shown as the shape's name (a morph of two neighbours as "75% Sine, 25%
// Harmonics"). One thread at a time.
class MValueSignalGeneratorShape : public MValueStepDouble
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 15.0;

    MValueSignalGeneratorShape(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 5.0 on 0..15.
    MValueSignalGeneratorShape() : MValueSignalGeneratorShape(Storage(5.0), DefaultMinimum, DefaultMaximum) {}
    MStringT<60> GetText_() const override;
    // The text of the position ratio * 15.
    MStringT<60> GetRatioText(double ratio) const override;
};
