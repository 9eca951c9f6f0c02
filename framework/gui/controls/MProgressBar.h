#pragma once

#include "core/MControl.h"

// A bar showing how far something has got: a value within a range. So far
// as much as the style paints: the range, the value and its ratio. Main
// thread.
class MProgressBar : public MControl
{
public:
    MProgressBar(MControl& parent, MStringT<60> const& id);
    ~MProgressBar() override;

    // (value - Minimum) / (Maximum - Minimum); 1 for an empty range.
    double GetRatio(double value) const;

    double Minimum = 0.0;
    double Maximum = 1.0;
    double Value = 0.0;
};
