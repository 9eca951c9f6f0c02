/*
 * Replaces the number by specialText wherever the value or a list entry equals specialValue.
 */
#include "values/MValueIntWithSpecialValue0.h"

#include <cmath>

MValueIntWithSpecialValue0::~MValueIntWithSpecialValue0() = default;

MStringT<60> MValueIntWithSpecialValue0::GetText_() const
{
    if (GetValue() == specialValue)
        return specialText;
    return MValueNumber<int, int, 1, 0>::GetText_();
}

MContent MValueIntWithSpecialValue0::GetAvailableValueContent(int index)
{
    int const n = GetAvailableValueCount();
    // Maps the entry to its ratio, with the count guard avoiding division by zero for a single
    // entry.
    double const ratio = n > 1 ? double(index) / double(n - 1) : 0.0;
    if (RatioToValue(ratio) == specialValue)
        return MContent(specialText, MValue::ContentFlags);
    return GetRatioContent(ratio);
}
