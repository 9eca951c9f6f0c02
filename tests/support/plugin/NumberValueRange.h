// The range a number value declares, read through whichever of the double
// value kinds it is (plain or ratio-scaled), for tests that compare a
// parameter's declared range with a table.
#pragma once

#include <gtest/gtest.h>

#include <typeinfo>

#include "values/MValueNumber.h"

struct NumberValueRange
{
    double minimum = 0.0;
    double maximum = 0.0;
    double defaultValue = 0.0;
    double value = 0.0;
};

template <int ByRatio>
bool ReadNumberValueRange(MValue const& value, NumberValueRange& range)
{
    auto const* number = dynamic_cast<MValueNumber<double, double, 0, ByRatio> const*>(&value);
    if (number == nullptr)
        return false;
    range = {number->GetMinimum(), number->GetMaximum(), number->GetDefault(), number->GetValue()};
    return true;
}

inline NumberValueRange RangeOfNumberValue(MValue const& value)
{
    NumberValueRange range;
    if (!ReadNumberValueRange<0>(value, range) && !ReadNumberValueRange<1>(value, range))
        ADD_FAILURE() << "not a double number value: " << typeid(value).name();
    return range;
}
