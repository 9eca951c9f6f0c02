#pragma once

#include "values/MValueNumber.h"

// A pitch shift in semitones, shown and read through the format "{0;+.02}"
// ("+1.50", "-12.00"), and "0" within 1e-10 of no shift. Drawn from the
// middle of its range. One thread at a time.
class MValuePitch : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = -12.0;
    static constexpr double DefaultMaximum = 12.0;

    MValuePitch(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: no shift on
    // -12..12.
    MValuePitch() : MValuePitch(Storage(0.0), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
};
