#pragma once

#include "parameters/MParameterDouble.h"

#include <cmath>

// A logarithmic-scale frequency parameter (its value in Hz) that keeps the
// base-10 logarithm of the frequency in the settings. Loading snaps a
// frequency within 0.0001 Hz of a range end to that end, so an end comes back
// exactly despite the rounding of the logarithm. P is the
// MParameterDoubleT over a logarithmic frequency value. Same threads as P.
template <class P>
class MParameterFrequency_StoreLogT : public P
{
public:
    double TransformToStore(double v) override { return std::log10(v); }

    double TransformFromStore(double s) override
    {
        double const f = std::exp(s * 2.302585092994046);
        double const minimum = this->value.GetMinimum();
        double const maximum = this->value.GetMaximum();
        if (f < minimum + 0.0001)
            return minimum;
        if (f > maximum - 0.0001)
            return maximum;
        return f;
    }
};

// Marks a parameter over MValueFrequencyLog (the base-10 logarithm of a
// frequency in Hz) as a frequency; its users take 10 to the power of the
// processing value. Changes nothing of P.
template <class P>
class MParameterFrequency_GetSetLogT : public P
{
};

// Marks a parameter over a linear frequency value (in Hz) as a frequency.
// Changes nothing of P.
template <class P>
class MParameterFrequency_GetSetT : public P
{
};
