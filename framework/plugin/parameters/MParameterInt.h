#pragma once

#include "parameters/MParameter.h"
#include "values/MValueIntSigned.h"
#include "values/MValueNumber.h"

#include <cmath>
#include <concepts>

// A parameter whose value is a whole number in a range (V an integer value
// kind). The edited value is the processing value. This is the least form
// the modular grid needs (declaration, range, value, ratio); the stepped
// parameter kinds replace it with the full one. Main thread; host
// automation may set it on the audio thread.
template <class V>
class MParameterIntT : public MParameterWithGUI
{
public:
    MParameterIntT() requires(!std::default_initializable<V>) : value(typename V::Storage(0), 0, 1)
    {
        SetFlag(FlagStepped, true);
    }

    // Declares the parameter and makes defaultValue its default and value.
    void SetI(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
              int defaultValue)
    {
        Initialize(plugin, name_, id, MStringT<60>(help_));
        SetFlag(FlagStepped, true);
        value.SetDefaultValue(defaultValue);
        *value.GetVariable() = defaultValue;
        value.EnsureRange();
    }
    // The range minimum..maximum, then the value limited to it.
    void SetRange(int minimum, int maximum)
    {
        value.SetMinimum(minimum);
        value.SetMaximum(maximum);
        value.OnRangeChanged();
    }

    int GetParameterType() override { return TypeInteger; }
    MValue* GetValue() override { return &value; }
    double GetParameterEdited() override { return RatioOf(GetInt()); }
    double GetParameterProcessing() override { return GetParameterEdited(); }
    double GetParameterDefaultValue() override { return RatioOf(value.GetDefault()); }
    // The nearest whole number of the ratio in the range; false when it
    // stays.
    bool SetParameterEdited(double ratio) override
    {
        if (std::isnan(ratio))
            return false;
        ratio = ratio < 0.0 ? 0.0 : (ratio > 1.0 ? 1.0 : ratio);
        int const minimum = value.GetMinimum();
        int const maximum = value.GetMaximum();
        int const next = static_cast<int>(std::nearbyint(minimum + (maximum - minimum) * ratio));
        if (next == GetInt())
            return false;
        *value.GetVariable() = next;
        QueueChange();
        return true;
    }

    int GetInt() const { return value.GetValue(); }

    V value;

private:
    double RatioOf(int v) const
    {
        int const minimum = value.GetMinimum();
        int const maximum = value.GetMaximum();
        if (maximum == minimum)
            return 0.0;
        double const r = static_cast<double>(v - minimum) / (maximum - minimum);
        return r < 0.0 ? 0.0 : (r > 1.0 ? 1.0 : r);
    }
};
