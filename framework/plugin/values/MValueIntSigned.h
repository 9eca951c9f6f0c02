#pragma once

#include "values/MValueNumber.h"

// An integer shown with its sign ("+3", "0", "-2"; format "{+0}"). Built
// with own storage 0 on 0..1; the owner then sets its range and calls
// OnRangeChanged. One thread at a time.
class MValueIntSigned : public MValueNumber<int, int, 1, 0>
{
public:
    MValueIntSigned();
};

// A zero-based index shown and typed one-based: the stored 0 shows "1",
// typing "4" stores 3. Through the format when one is set. One thread at a
// time.
class MValuePlus1 : public MValueNumber<int, int, 1, 0>
{
public:
    static constexpr int DefaultMinimum = 0;
    static constexpr int DefaultMaximum = 1;

    MValuePlus1(Storage const& storage, int minimum, int maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};

// An exponent k shown as the power of two 2^k (the stored 10 shows "1024";
// the exponent is taken modulo 32); a typed n stores the number of times n
// can be halved while above 1 ("1000" stores 9, "1" and "0" store 0).
// Through the format when one is set. One thread at a time.
class MValuePow2 : public MValueNumber<int, int, 1, 0>
{
public:
    MValuePow2(Storage const& storage, int minimum, int maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};
