/*
 * Pushes the power of each block into one of two moving windows and scales the output block by the
 * root of their ratio. ProcessIn and ProcessOut share Measure; for a block ProcessIn comes first,
 * because ProcessOut reads the input window as it stands at that moment. Initialize must run
 * before either, as it sizes the states, the delay lines and the channel count that Measure goes
 * by. The gain a block ends on is kept in previousGain and starts the next block's ramp.
 */
#include "dynamics/MAutoGainControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "MAccelerate.h"
#include "kernels/MFilterRunners.h"
#include "memory/MTemp.h"

namespace
{
// Stands for the kernel MArray_MultiplyIncreasing_Float: dst[i] = src[i] *
// (start + i * step), the gain formed in double.
void MultiplyByRamp(float* dst, const float* src, int count, double start, double step)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] * static_cast<float>(start + static_cast<double>(i) * step);
}

// Brings the list to exactly count entries. Entries that stay keep their old contents, which is
// why Initialize resets every state after calling this.
template <class List, class Element>
void Resize(List& list, int count, const Element& fresh)
{
    if (list.GetCount() > count)
        list.DeleteAllFrom(count);
    while (list.GetCount() < count)
        list.Add(fresh);
}
} // namespace

MAutoGainControl::MAutoGainControl()
{
    inputLevel.Clear();
    inputLevel.SetWindowSize(1.0);
    outputLevel.Clear();
    outputLevel.SetWindowSize(1.0);
    weighting.count = 2;
}

void MAutoGainControl::InitializeWeighting(MMultiFilter<2>& weighting, double rate)
{
    weighting.sections[0].Initialize(MFilterType::HighShelf, 4.0, 1501.5, rate, 0.7072);
    MFilter& highPass = weighting.sections[1];
    highPass.Initialize(MFilterType::HighPass, 0.0, 38.05, rate, 0.5);
    // Scaling the three b coefficients alone changes the section's level and leaves its poles
    // where the design put them.
    constexpr double Trim = 1.0049859725991726; // +0.0432 dB
    highPass.b0 *= Trim;
    highPass.b1 *= Trim;
    highPass.b2 *= Trim;
    weighting.count = 2;
}

void MAutoGainControl::Initialize(int channels, double rate)
{
    sampleRate = rate;
    channelCount = std::max(channels, 0);
    // A rate that is infinite, not a number, zero or negative counts as 0 for the windows and the
    // start-up counter. At 48000 Hz the window is 0.4 * 48000 = 19200 samples and the counter
    // starts at 96000.
    const double usable = std::isfinite(rate) && rate > 0.0 ? rate : 0.0;

    inputLevel.SetWindowSize(windowLength * usable);
    inputLevel.Reset();
    outputLevel.SetWindowSize(windowLength * usable);
    outputLevel.Reset();

    if (weightingOn)
    {
        InitializeWeighting(weighting, rate);
        Resize(inputStates, channelCount, MMultiFilter<2>::State());
        Resize(outputStates, channelCount, MMultiFilter<2>::State());
        for (MMultiFilter<2>::State& s : inputStates)
            s.Reset();
        for (MMultiFilter<2>::State& s : outputStates)
            s.Reset();
    }

    // With no delay the lines stay as they are; Measure tests the same value and then does not
    // read them.
    if (measurementDelay > 0)
    {
        if (delays.GetCount() > channelCount)
            delays.DeleteAllFrom(channelCount);
        while (delays.GetCount() < channelCount)
            delays.Add(MDelay<float>());
        for (MDelay<float>& line : delays)
        {
            line.SetCount(measurementDelay);
            vDSP_vclr(line.GetSamples().GetData(), 1, static_cast<vDSP_Length>(line.GetSamples().GetCount()));
        }
    }

    previousGain = 0.0;
    // Converting a double beyond the range of int is undefined, so very high rates are capped at
    // INT_MAX first.
    startupCounter = 2.0 * usable >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(2.0 * usable);
}

// The scratch is two blocks of n floats: x takes the delayed and weighted signal, power the sum of
// squares. Filters write to x and never to channels[c], so the caller's audio stays untouched.
void MAutoGainControl::Measure(float** channels, int n, int count, bool input, MRMS& level)
{
    float stack[2 * StackBlock];
    std::optional<MTemp> pooled;
    float* work = stack;
    if (n > StackBlock)
    {
        pooled.emplace(2 * n * static_cast<int>(sizeof(float)));
        work = pooled->Take<float>(2 * n);
    }
    float* x = work;
    float* power = work + n;

    MStaticListC<MMultiFilter<2>::State, 2>& states = input ? inputStates : outputStates;
    const bool weighted = weightingOn && weighting.count > 0;
    int measured = std::min(count, channelCount);
    // The states list is filled only when weighting was on during Initialize, so its length limits
    // the channels as well.
    if (weighted)
        measured = std::min(measured, states.GetCount());
    if (measured <= 0)
    {
        // Zeros still go into the window, so that it moves on by n samples and older power runs
        // out of it.
        vDSP_vclr(power, 1, static_cast<vDSP_Length>(n));
        level.WriteSamplesLinear(power, n);
        return;
    }

    for (int c = 0; c < measured; ++c)
    {
        const float* source = channels[c];
        if (input && measurementDelay > 0 && c < delays.GetCount())
        {
            delays[c].ProcessSamples(source, x, n);
            source = x;
        }
        if (weighted)
        {
            MFilterMultiProcessSamplesPtr(weighting.sections, states[c].states, weighting.count, source, x, n, 1);
            source = x;
        }
        // The first channel overwrites power, which starts uninitialised; later channels add to
        // it.
        if (c == 0)
            vDSP_vsq(source, 1, power, 1, static_cast<vDSP_Length>(n));
        else
            for (int i = 0; i < n; ++i)
                power[i] += source[i] * source[i];
    }
    const float factor = static_cast<float>(1.0 / measured);
    vDSP_vsmul(power, 1, &factor, power, 1, static_cast<vDSP_Length>(n));
    level.WriteSamplesLinear(power, n);
}

void MAutoGainControl::ProcessIn(float** input, int n, int channels)
{
    if (n <= 0 || channels <= 0 || input == nullptr)
        return;
    Measure(input, n, channels, true, inputLevel);
}

void MAutoGainControl::ProcessOut(float** output, int n, int channels)
{
    if (n <= 0 || channels <= 0 || output == nullptr)
        return;
    // The block is measured before its gain is applied. Measured afterwards, the gain would feed
    // back into its own calculation.
    Measure(output, n, channels, false, outputLevel);

    const double in = inputLevel.sum * inputLevel.scale;
    const double out = std::max(0.0, outputLevel.sum * outputLevel.scale);
    // The windows hold powers, so the root turns their ratio into an amplitude gain: 0.04 in and
    // 0.01 out give sqrt(4) = 2. An output below 1e-10 gives 1 instead of a huge ratio.
    double g = out >= 1e-10 ? std::sqrt(std::max(0.0, in) / out) : 1.0;
    if (std::isnan(g))
        g = 1.0; // a window that saw not-a-number values steers nothing
    g = std::clamp(g, 0.01, 100.0);
    if (startupCounter > 0)
    {
        g = std::min(g, 1.0);
        startupCounter -= n;
    }

    const float start = static_cast<float>(previousGain);
    // Sample i gets start + i * step, so g itself falls on the first sample of the next block and
    // the ramps join without a jump. From 1.0 to 1.5 over 500 samples the step is 0.001.
    const float step = static_cast<float>((g - previousGain) / n);
    for (int c = 0; c < channels; ++c)
    {
        float* samples = output[c];
        // A moving gain needs the ramp, a steady one a single factor, and a steady gain of 1
        // leaves the samples alone.
        if (std::fabs(step) >= 1e-10f)
            MultiplyByRamp(samples, samples, n, start, step);
        else if (std::fabs(start - 1.0f) >= 1e-10f)
            vDSP_vsmul(samples, 1, &start, samples, 1, static_cast<vDSP_Length>(n));
    }
    previousGain = g;
}
