#pragma once

#include "values/MValueNumber.h"

// A stereo position: -1 full left, 0 centre, 1 full right; shown as "25%
// left", "center", "50% right" (from the value narrowed to single precision)
// and typed as a signed percentage ("-30" is 30 % left). Drawn from the
// middle of its range. One thread at a time.
class MValuePanorama : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = -1.0;
    static constexpr double DefaultMaximum = 1.0;

    MValuePanorama(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: the centre of
    // -1..1.
    MValuePanorama() : MValuePanorama(Storage(0.0), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};
