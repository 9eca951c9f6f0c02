#pragma once

#include <climits>

// The layouts compute in 64 bits and store their results as int: sizes,
// ratios, borders and spacings come from definitions a user may edit, so a
// sum or a product of them may leave the int range. A result outside it is
// held at its nearest end.
namespace MLayoutArithmetic
{
inline int Saturate(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}
} // namespace MLayoutArithmetic
