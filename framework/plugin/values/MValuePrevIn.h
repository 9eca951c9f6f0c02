#pragma once

#include "values/MValuePercents.h"

// The crossfades of a chain of generators, values 0..2 on a linear scale,
// shown as two percentages: min(1, v) and min(1, 2 - v), each rounded to a
// whole number. MValuePrevIn weighs the previous generators' output against
// the dry input that feed a generator ("0% prev, 100% dry" at 0, "100% prev,
// 100% dry" at 1); MValuePrevOut weighs a generator's own output against
// what the earlier generators left in the chain ("100% out, 100% prev" at
// 1). Typed as a percentage of the first share ("150" is 1.5). Otherwise
// MValueDryWet. One thread at a time.
class MValuePrevIn : public MValueDryWet
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 2.0;

    MValuePrevIn(Storage const& storage, double minimum, double maximum);
    ~MValuePrevIn() override;
};

class MValuePrevOut : public MValueDryWet
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 2.0;

    MValuePrevOut(Storage const& storage, double minimum, double maximum);
    ~MValuePrevOut() override;
};
