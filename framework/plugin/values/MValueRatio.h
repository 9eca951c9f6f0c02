#pragma once

#include "values/MValueDouble_TextViaRatio.h"

// A compression ratio: a value v from 1 up stands for v : 1 ("4.00 : 1"),
// below 1 for the expansion ratio 1 : (2 - v) ("1 : 1.50" for 0.5); the value
// Infinite reads "Infinity". Typed either way: "1 : 1.5" (the "1", the colon
// and blanks around it as shown) gives 0.5, anything else its leading number
// ("4 : 1" and "4" give 4, "Infinity" the top of the range). A text whose
// number is not a number leaves the value where it is. The display text is
// the ratio text of the current value. One thread at a time.
template <int Infinite>
class MValueRatioT : public MValueDouble_TextViaRatio
{
public:
    static constexpr double DefaultMinimum = 1.0;
    static constexpr double DefaultMaximum = static_cast<double>(Infinite);

    MValueRatioT(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;
    // SetRatio(ParseRatioText(text)); false without a change for "nan".
    bool SetText_(MStringT<60> const& text) override;

private:
    // The value a text stands for (NaN for "nan").
    static double ReadValue(MStringT<60> const& text);
};

extern template class MValueRatioT<20>;
