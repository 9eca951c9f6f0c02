#pragma once

#include "parameters/MParameterDouble.h"

#include <cmath>

// f moved by at most a few representable steps to a frequency whose
// base-10 logarithm is s exactly, when there is one (the logarithm is
// flatter than the frequency's spacing, so there nearly always is); f
// itself otherwise. The power of a stored logarithm is rarely such a
// frequency, and without this every save and load would move the stored
// number by a rounding step.
inline double MatchDecimalLogarithm(double f, double s)
{
    if (!(f > 0.0) || !std::isfinite(f))
        return f;
    double const at = std::log10(f);
    if (at == s)
        return f;
    bool const up = at < s;
    double const toward = up ? HUGE_VAL : 0.0;
    double g = f;
    for (int step = 0; step < 16; ++step)
    {
        g = std::nextafter(g, toward);
        double const l = std::log10(g);
        if (l == s)
            return g;
        if (up ? l > s : l < s)
            break;
    }
    return f;
}

// A logarithmic-scale frequency parameter (its value in Hz) that keeps the
// base-10 logarithm of the frequency in the settings. Loading takes the
// frequency whose logarithm is the stored number (so a state saves back to
// the same bytes) and snaps a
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
        double const f = MatchDecimalLogarithm(std::exp(s * 2.302585092994046), s);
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
