#pragma once

#include "values/MValueNumber.h"

// A plain number shown with two decimals (format "{0.2}"). One thread at a
// time.
class MValueDouble2 : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    // Own storage 0 on the range 0..1.
    MValueDouble2();
    MValueDouble2(Storage const& storage, double minimum, double maximum);
};

// A plain number shown with four decimals (format "{0.4}").
class MValueDouble4 : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueDouble4(Storage const& storage, double minimum, double maximum);
};
