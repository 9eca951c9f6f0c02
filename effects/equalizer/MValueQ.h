#pragma once

#include "text/MString.h"

// The text form of an equalizer band's Q parameter: the ratio 0..1 of the
// parameter maps to Q = 20 - 19.95 * ratio^(1/4), from Q 20 at ratio 0 down
// to Q 0.05 at ratio 1. Every band type shows Q as a plain number. Stateless
// here; any thread may call.
class MValueQ
{
public:
    // The Q of the ratio with two decimals.
    MStringT<60> GetRatioText(double ratio) const;
    // The ratio of a typed Q. Q values beyond the range take the nearest end:
    // above 20 give ratio 0 (Q 20), below 0.05 ratio 1 (Q 0.05).
    double ParseRatioText(const MStringT<60>& text) const;

    // The equalizer's Q text of a ratio ("{0;.2}" of the Q).
    static MStringT<60> RatioToQText(double ratio);
};
