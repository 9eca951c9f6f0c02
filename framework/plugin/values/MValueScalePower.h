#pragma once

#include "values/MValueCurve.h"

// Curve adaptors: each derives from a value kind V (a numeric value, a unit
// kind or another adaptor) and replaces only the curve between the linear
// position and the ratio, with the wheel step that moves 1/4000 of the ratio
// whatever the curve. Storage, range, texts and parsing stay V's. The
// conversions are const and lock-free; the array forms run on the audio
// thread in place and allocate nothing.

// The power curve: ratio = position^(1/N), position = ratio^N (the program
// uses N = 2 and 4).
template <class V, int N>
class MValueScalePowerT : public V
{
public:
    using V::V;

    bool Increase(int amount) override { return this->IncreaseAlongRatio(amount); }
    double ConvertRatio(double fraction) const override { return MValueCurve::Root(fraction, N); }
    double ConvertRatioBack(double ratio) const override { return MValueCurve::Power(ratio, N); }
    void ConvertRatioBackArray(float* ratios, int count) const override { MValueCurve::PowerArray(ratios, count, N); }
    void ConvertRatioBackArray(double* ratios, int count) const override { MValueCurve::PowerArray(ratios, count, N); }
};

// A power curve on each side of the middle of the range: ratio 0.5 is always
// the middle value, fine near it and coarse near the ends.
template <class V, int N>
class MValueScalePower11T : public V
{
public:
    using V::V;

    bool Increase(int amount) override { return this->IncreaseAlongRatio(amount); }
    double ConvertRatio(double fraction) const override { return MValueCurve::BipolarRoot(fraction, N); }
    double ConvertRatioBack(double ratio) const override { return MValueCurve::BipolarPower(ratio, N); }
    void ConvertRatioBackArray(float* ratios, int count) const override
    {
        MValueCurve::BipolarPowerArray(ratios, count, N);
    }
    void ConvertRatioBackArray(double* ratios, int count) const override
    {
        MValueCurve::BipolarPowerArray(ratios, count, N);
    }
};

// The square curve: ratio = sqrt(position) (a negative position counting as
// 0), position = ratio * ratio.
template <class V>
class MValueScaleSqrT : public V
{
public:
    using V::V;

    bool Increase(int amount) override { return this->IncreaseAlongRatio(amount); }
    double ConvertRatio(double fraction) const override
    {
        return fraction > 0.0 ? MValueCurve::Root(fraction, 2) : 0.0;
    }
    double ConvertRatioBack(double ratio) const override { return ratio * ratio; }
    void ConvertRatioBackArray(float* ratios, int count) const override { MValueCurve::PowerArray(ratios, count, 2); }
    void ConvertRatioBackArray(double* ratios, int count) const override { MValueCurve::PowerArray(ratios, count, 2); }
};
