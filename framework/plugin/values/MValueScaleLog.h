#pragma once

#include "values/MValueCurve.h"

#include <cassert>
#include <cmath>
#include <limits>

// The logarithmic curve: ratio = (ln v - ln minimum) / (ln maximum - ln
// minimum) and back, not limited to 0..1 (a value below the minimum gives a
// negative ratio). It derives from a value kind V and keeps the two
// logarithms of the current range: the constructor sets them, and the owner
// calls OnRangeChanged after changing the range. The range a program gives
// the constructor must be positive (a debug build asserts it); a range read
// later, from a GUI definition a user may edit, is taken as it is. A value or
// range at or below 0 never gives an infinite or NaN result: such a ratio is
// 0 and such a value the minimum.
// Conversions are const and lock-free; the array forms run on the audio
// thread in place and allocate nothing.
template <class V>
class MValueScaleLogT : public V
{
public:
    MValueScaleLogT(typename V::Storage const& storage, typename V::RangeType minimum, typename V::RangeType maximum)
        : V(storage, minimum, maximum)
    {
        assert(this->GetMinimum() > 0 && this->GetMaximum() > 0 && "a logarithmic value needs a range above 0");
        this->ClampValue();
        this->ResetIncrements();
        UpdateLogarithms();
    }

    // The start state of a value made from a GUI definition: an own number
    // 0, limited to V's default range (its default stays 0).
    MValueScaleLogT() requires requires
    {
        V::DefaultMinimum + V::DefaultMaximum;
    } : MValueScaleLogT(typename V::Storage(0.0), V::DefaultMinimum, V::DefaultMaximum) {}

    bool Increase(int amount) override { return this->IncreaseAlongRatio(amount); }

    double ValueToRatio(double value) const override
    {
        double const span = logMaximum - logMinimum;
        if (!(value > 0.0) || !std::isfinite(span) || span == 0.0)
            return 0.0;
        double const ratio = (std::log(value) - logMinimum) / span;
        return std::isfinite(ratio) ? ratio : 0.0;
    }

    void OnRangeChanged() override
    {
        V::OnRangeChanged();
        UpdateLogarithms();
    }

    typename V::ValueType RatioToValue(double ratio) const override
    {
        if (!std::isfinite(logMinimum) || !std::isfinite(logMaximum))
            return this->GetMinimum();
        return static_cast<typename V::ValueType>(std::exp(logMinimum + ratio * (logMaximum - logMinimum)));
    }

    void RatioToValueArray(float* ratios, int count) const override
    {
        this->ConvertRatioBackArray(ratios, count);
        MValueCurve::ExponentialArray(ratios, count, logMinimum, logMaximum, static_cast<double>(this->GetMinimum()));
    }

    void RatioToValueArray(double* ratios, int count) const override
    {
        this->ConvertRatioBackArray(ratios, count);
        MValueCurve::ExponentialArray(ratios, count, logMinimum, logMaximum, static_cast<double>(this->GetMinimum()));
    }

private:
    void UpdateLogarithms()
    {
        double constexpr none = std::numeric_limits<double>::quiet_NaN();
        logMinimum = this->GetMinimum() > 0 ? std::log(static_cast<double>(this->GetMinimum())) : none;
        logMaximum = this->GetMaximum() > 0 ? std::log(static_cast<double>(this->GetMaximum())) : none;
    }

    double logMinimum;
    double logMaximum;
};
