#pragma once

// Lengths that come from definitions a user may edit (sizes, positions,
// borders, spaces, margins) are held within MaxDefinitionLength of 0 where
// they are read, and the layouts compute in 64 bits and keep their results
// within MaxLayoutLength of 0. So the control tree's own sums of a few
// such lengths per level, over the deepest nesting a definition may make,
// stay within the int range.
namespace MLayoutArithmetic
{
constexpr long long MaxDefinitionLength = 1 << 20;
constexpr long long MaxLayoutLength = 1 << 24;

inline int Saturate(long long value)
{
    return value > MaxLayoutLength    ? int(MaxLayoutLength)
           : value < -MaxLayoutLength ? int(-MaxLayoutLength)
                                      : int(value);
}

inline int DefinitionLength(int value)
{
    return value > MaxDefinitionLength    ? int(MaxDefinitionLength)
           : value < -MaxDefinitionLength ? int(-MaxDefinitionLength)
                                          : value;
}
} // namespace MLayoutArithmetic
