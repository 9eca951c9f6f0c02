#pragma once

#include "values/MValueNumber.h"

// A position among a signal generator's 16 built-in shapes, 0 to 15 in steps
// of 0.01 (large steps 0.1): every value is rounded to a multiple of 0.01
// and limited to the range, and shown as the shape's name (a morph of two
// neighbours as "75% Sine, 25% Harmonics"). One thread at a time.
class MValueSignalGeneratorShape : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 15.0;

    MValueSignalGeneratorShape(Storage const& storage, double minimum, double maximum);

    // floor(v * 100 + 0.5) * 0.01, then limited to the range.
    void EnsureRange() override;
    MStringT<60> GetText_() const override;
    // The text of the position ratio * 15.
    MStringT<60> GetRatioText(double ratio) const override;
};
