#pragma once

#include "parameters/MParameterDouble.h"
#include "values/MValueGain.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// The level parameters: continuous parameters that tell the plug-in core,
// once per block, the linear gain they give over the block and whether it
// ramps (ProcessGainParameter, audio thread, two exponentials at most, no
// allocation), and that scale themselves by a linear factor (SetGain). The
// ramp runs linearly in the linear gain from the gain of the previous
// value to that of the processing value and moves previousValue along; a
// change below 1e-10 in the parameter's own unit gives no ramp, and neither
// does a block of no samples. SetGain sets
// the edited and processing values without an event and leaves the previous
// value, so the next block ramps to the scaled gain; a factor that is not a
// number changes nothing and returns false.
//
// MParameterGainT holds decibels, MParameterVolumeT a linear amplitude and
// MParameterVolumeSqrT a number whose square is the linear gain. Owned by
// their module as members.
template <class V>
class MParameterLevelT : public MParameterDoubleT<V, double>
{
public:
    // The gain of a block without a ramp as the plug-in core's gain stage
    // applies it, kept with the bits of the processing value and of the
    // factor it was found for (so that a steady level's block asks only
    // whether those are still the same): the start rounded to single
    // precision and how it is applied, plain or added; nothing kept until
    // the first such block. Audio thread.
    struct SteadyBlockGain
    {
        std::uint64_t valueBits = 0;
        std::uint64_t factorBits = 0;
        float start = 0.0f;
        std::uint8_t kind = 0;
        std::uint8_t addedKind = 0;
        bool kept = false;
    };
    SteadyBlockGain steadyBlockGain;

protected:
    // Both values := x limited to the range (a NaN x changes nothing).
    bool ApplyGain(double x)
    {
        if (std::isnan(x))
            return false;
        x = this->Limit(x, this->value.GetMinimum(), this->value.GetMaximum());
        this->SaveProcessing(x);
        if (this->GetEditedValue() != x)
            this->Save(*this->value.GetVariable(), x);
        return true;
    }

    // The block's gain ramp with gain(x) the linear gain of a value x. A
    // block of no samples (a flush) has nothing to ramp over: it holds the
    // gain of the previous value and leaves that value for the next block.
    template <class Gain>
    bool Ramp(int count, double& start, double& step, double factor, Gain gain)
    {
        double const p = this->GetProcessingValue();
        double const q = this->GetPreviousValue();
        if (count < 1)
        {
            start = gain(q) * factor;
            step = 0.0;
            return false;
        }
        if (std::fabs(p - q) >= 1e-10)
        {
            start = gain(q) * factor;
            double const end = gain(p) * factor;
            step = (end - start) / count;
            this->SetPreviousValue(p);
            return true;
        }
        start = gain(p) * factor;
        step = 0.0;
        return false;
    }
};

template <class V>
class MParameterGainT : public MParameterLevelT<V>
{
public:
    MParameterGainT()
    {
        // The quartic gain with an "Off" end comes on 0..1, drawn from the
        // middle; its owner sets the real range.
        if constexpr (requires(V & v) { v.GetOffText(); })
        {
            this->value.SetMinimum(0.0);
            this->value.SetMaximum(1.0);
            this->value.OnRangeChanged();
            this->value.SetOriginPosition(0.5);
        }
    }

    // x := edited + 20 log10(factor), in dB.
    bool SetGain(double factor) override
    {
        return this->ApplyGain(this->GetEditedValue() + std::log(factor) * 8.685889638065037);
    }

    bool ProcessGainParameter(int count, double& start, double& step, double factor) override
    {
        return this->Ramp(count, start, step, factor, [this](double dB) { return GainOfDecibels(dB); });
    }

private:
    // The linear gain of dB, the exponential of the last value converted
    // taken again while the level holds (equal values, a zero of either
    // sign among them, give the same exponential). Audio thread, with the
    // ramp that moves the previous value.
    double GainOfDecibels(double dB)
    {
        if (dB != convertedDecibels)
        {
            convertedDecibels = dB;
            convertedGain = std::exp(dB * 0.11512925464970228);
        }
        return convertedGain;
    }

    // Not a number until the first conversion, which it never equals.
    double convertedDecibels = std::numeric_limits<double>::quiet_NaN();
    double convertedGain = 0.0;
};

template <class V>
class MParameterVolumeT : public MParameterLevelT<V>
{
public:
    bool SetGain(double factor) override { return this->ApplyGain(factor * this->GetEditedValue()); }

    bool ProcessGainParameter(int count, double& start, double& step, double factor) override
    {
        return this->Ramp(count, start, step, factor, [](double amplitude) { return amplitude; });
    }
};

template <class V>
class MParameterVolumeSqrT : public MParameterLevelT<V>
{
public:
    // The plain square-scale volume starts at full level (1 on 0..1, the
    // increments 2.5e-4 and 0.0025 of that range).
    MParameterVolumeSqrT()
    {
        if constexpr (std::is_same_v<V, MValueVolumeSqr>)
        {
            this->value.SetDefaultValue(1.0);
            this->value.SetValue(1.0);
            this->SetPreviousValue(1.0);
            this->SaveProcessing(1.0);
        }
    }

    bool SetGain(double factor) override
    {
        return this->ApplyGain(std::fabs(this->GetEditedValue()) * std::sqrt(factor));
    }

    bool ProcessGainParameter(int count, double& start, double& step, double factor) override
    {
        return this->Ramp(count, start, step, factor, [](double root) { return root * root; });
    }
};
