/*
 * Maps log10 frequencies to the line's 0..1 coordinate and back, clamping both ways.
 */
#include "graphs/MLineGraphVerticalLogFrequency.h"

#include <algorithm>
#include <cmath>

#include "text/MLocale.h"

double MLineGraphVerticalLogFrequency::PutValueInto01(double value)
{
    // For 200 Hz the value 2.30103 gives 0.76701 - 0.43368, about 0.3333.
    return std::clamp(value * 0.3333333333333333 - 0.4336766652213271, 0.0, 1.0);
}

double MLineGraphVerticalLogFrequency::GetValueFrom01(double coordinate)
{
    return std::clamp(3.0 * coordinate + 1.3010299956639813, 1.3010299956639813, 4.301029995663981);
}

MStringT<60> MLineGraphVerticalLogFrequency::GetValueText(MGraphEditor&, double value)
{
    // The factor is ln 10, so a value of 3 gives 1000.
    return MFREQUENCYTOSTRING(std::exp(value * 2.302585092994046));
}
