#pragma once

#include <cmath>

// x rounded to the nearest whole number, halves away from zero: what
// std::llround gives, in line. The module rounds its delays to whole
// samples several times a block, and the library call cost more than the
// rest of a delay's set-up. Below 2^52 in magnitude the truncation is exact
// and so is what it leaves (x minus it, of the same sign and smaller than
// 1), whatever the rounding mode; anything else (larger, infinite, not a
// number) goes to the library.
inline long long MVastcaveRound(double x) noexcept
{
    if (!(std::fabs(x) < 0x1p52))
        return std::llround(x);
    long long const whole = static_cast<long long>(x);
    double const rest = x - static_cast<double>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}
