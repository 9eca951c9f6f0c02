// The generator output stages of the reverb module: cross-feed, vibrato,
// postprocessing (panorama, widening, predelay, polarity) and the output
// filters. All run on the audio thread and allocate nothing.

#include "reverb/MVastcavePlugin.h"

#include <algorithm>
#include <cmath>

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MBlockMath.h"
#include "kernels/MDelayLineKernels.h"
#include "kernels/MFilterRunners.h"
#include "reverb/MVastcaveRound.h"

namespace
{
constexpr float SqrtHalfF = 0.70710677f;
constexpr double TwoPi = 6.2831853071795862;
constexpr double Ln10 = 2.3025850929940459;
// Coefficients of the filter stage are recomputed in pieces of this many
// samples while a value ramps.
constexpr int FilterPiece = 32;

// The cross-feed's channel loops, pairs of channels crossed, a last odd one
// alone. Without a previous signal its term is +0, as +0 x +0 would give,
// without reading a cleared buffer.
template <bool WithPrevious>
void CrossChannels(int channels, float** dry, float** previous, float** destination, int count, float previousWeight,
                   float dryWeight, float direct, float crossed)
{
    int ch = 0;
    for (; ch + 1 < channels; ch += 2)
    {
        float const* dl = dry[ch];
        float const* dr = dry[ch + 1];
        float const* pl = WithPrevious ? previous[ch] : nullptr;
        float const* pr = WithPrevious ? previous[ch + 1] : nullptr;
        float* ol = destination[ch];
        float* orr = destination[ch + 1];
        for (int i = 0; i < count; ++i)
        {
            float const l = dl[i];
            float const r = dr[i];
            float const fromLeft = WithPrevious ? pl[i] * previousWeight : 0.0f;
            float const fromRight = WithPrevious ? pr[i] * previousWeight : 0.0f;
            ol[i] = fromLeft + (l * direct + r * crossed) * dryWeight;
            orr[i] = fromRight + (l * crossed + r * direct) * dryWeight;
        }
    }
    if (ch < channels)
    {
        float const* d = dry[ch];
        float const* p = WithPrevious ? previous[ch] : nullptr;
        float* o = destination[ch];
        for (int i = 0; i < count; ++i)
            o[i] = d[i] * dryWeight + (WithPrevious ? p[i] * previousWeight : 0.0f);
    }
}
} // namespace

bool MVastcavePlugin::PerformCross(MVastcavePrevIn* input, MVastcavePercents& cross, float** dry, float** previous,
                                   float** destination, int count)
{
    int const channels = dspChannels;
    float const a = input != nullptr ? static_cast<float>(input->GetProcessingValue()) : 0.0f;
    float const c = static_cast<float>(cross.GetProcessingValue());
    if (a <= 1e-10f && (channels < 2 || c <= 1e-10f))
        return false;

    float const t = std::fabs(a - 1.0f);
    float const e = SqrtHalfF - SqrtHalfF * t + t;
    float const previousWeight = std::min(a, 1.0f) * e;
    float const dryWeight = std::min(2.0f - a, 1.0f) * e;
    float const h = std::min(2.0f - c, 1.0f);
    float const g = std::min(c, 1.0f);
    float const direct = h / (h + g);
    float const crossed = g / (h + g);

    if (previous == nullptr)
        CrossChannels<false>(channels, dry, nullptr, destination, count, previousWeight, dryWeight, direct, crossed);
    else
        CrossChannels<true>(channels, dry, previous, destination, count, previousWeight, dryWeight, direct, crossed);
    return true;
}

bool MVastcavePlugin::PerformVibrato(GeneratorBase& generator, MVastcavePercents& depth, MVastcaveRate& rate,
                                     float** source, float** destination, double* modulation, int count)
{
    double const d = maximumModulationDepth * depth.GetProcessingValue();
    if (!(d > 1e-10))
    {
        std::fill_n(modulation, count, 0.0);
        return false;
    }
    double const omega = sampleRate > 0.0 ? rate.GetProcessingValue() * TwoPi / sampleRate : 0.0;
    double const phase = generator.lfoPhase;
    double next = phase;
    // The phases phase + j omega, their sines, and d (sine - 1) as
    // (sine + -1) d: the same roundings, on the widest lanes.
    if (std::fabs(omega) >= 1e-10)
    {
        MArray_CopyIncreasing_DoublePtr(modulation, count, phase, omega);
        next = phase + count * omega;
    }
    else
        std::fill_n(modulation, count, phase);
    // A phase within a turn of zero is its own remainder (fmod is exact and
    // keeps the sign): the library call only where it wraps.
    generator.lfoPhase = std::fabs(next) < TwoPi ? next : std::fmod(next, TwoPi);
    MBlockSin(modulation, modulation, count);
    MArray_AddThenMultiply_DoublePtr(modulation, modulation, count, -1.0, d);

    int const channels = std::min(dspChannels, generator.vibratoLines.GetCount());
    for (int c = 0; c < channels; ++c)
    {
        // Get then Put per sample (source and destination may be one buffer).
        MDelayInterpolated<float>& line = generator.vibratoLines[c];
        int const length = line.GetDelayLength();
        int const w = line.GetWriteIndex();
        MDelayLines_CubicVibrato_FloatPtr(destination[c], source[c], line.GetSamples().GetData(), length, w, modulation,
                                          line.GetReadOffset(), count);
        if (count > 0)
            line.SetWriteIndex((w + count) & (length - 1));
    }
    // Channels without a line (no set-up yet) pass unmodulated.
    for (int c = channels; c < dspChannels; ++c)
        if (source[c] != destination[c])
            std::copy_n(source[c], count, destination[c]);
    return true;
}

void MVastcavePlugin::PerformPostprocessing(MVastcavePanorama& pan, MVastcaveWidening& width, MVastcaveTime4& delay,
                                            MParameterBool& polarity, MStaticListC<MDelayMod<float>, 2>& lines,
                                            float** channels, int count)
{
    int const c = dspChannels;
    // The usual stage's pan and width are steady and centred: nothing to do.
    if (c >= 2 && !PanAndWideningChangeNothing(pan, width))
    {
        ProcessPan(pan, channels[0], channels[1], channels[0], channels[1], count, 0);
        ProcessWidening(width, channels, count, 1);
    }
    // Within the parameter's range (1 s). A line asked for more than its
    // storage holds plays at the length it holds until the grower's longer
    // storage arrives (offline the block waits for it). No time at or below
    // zero rounds to a sample: the generators' usual predelay of 0 skips the
    // rounding.
    double const seconds = delay.GetProcessingValue();
    long long d = seconds > 0.0 ? MVastcaveRound(seconds * sampleRate) : 0;
    d = std::min<long long>(d, predelayCapacity);
    if (d > 0)
    {
        int const n = std::min(c, lines.GetCount());
        int const slot = PredelaySlot(lines);
        for (int ch = 0; ch < n; ++ch)
        {
            MDelayMod<float>& line = lines[ch];
            int length = static_cast<int>(d);
            if (!predelayGrower.Ask(slot < 0 ? -1 : slot + ch, length))
                length = std::min(length, line.GetHoldableLength());
            if (length <= 0)
                continue;
            line.SetCount(length);
            line.ProcessSamples(channels[ch], count);
        }
    }
    if (polarity.IsOn())
        for (int ch = 0; ch < c; ++ch)
            MArray_NegI_FloatPtr(channels[ch], count);
}

template <class States>
void MVastcavePlugin::PerformBaseFilter(MVastcaveFrequencyLog& frequency, MVastcaveQ& q, MFilterType::Enum type,
                                        float** channels, int count, States& states)
{
    if (count <= 0 || !(sampleRate > 0.0))
        return;
    double f = frequency.GetProcessingValue();
    double const f0 = frequency.GetPreviousValue();
    double fStep = 0.0;
    bool ramp = false;
    if (std::fabs(f - f0) >= 1e-10)
    {
        fStep = (f - f0) * FilterPiece / count;
        frequency.SetPreviousValue(f);
        f = f0;
        ramp = true;
    }
    double r = q.GetProcessingValue();
    double const r0 = q.GetPreviousValue();
    double rStep = 0.0;
    if (std::fabs(r - r0) >= 1e-10)
    {
        rStep = (r - r0) * FilterPiece / count;
        q.SetPreviousValue(r);
        r = r0;
        ramp = true;
    }

    double const fs = sampleRate;
    int const n = std::min(dspChannels, states.GetCount());
    MFilter filter;
    auto design = [&](double v, double resonance)
    {
        double const hz = std::min(std::exp(v * Ln10), 0.499 * fs);
        filter.Initialize(type, 0.0, hz, fs, resonance);
    };
    if (!ramp)
    {
        design(f, r);
        for (int c = 0; c < n; ++c)
            MFilterProcessSamplesFloatPtr(filter, states[c], channels[c], channels[c], count);
        return;
    }
    for (int done = 0; done < count; done += FilterPiece)
    {
        int const piece = std::min(FilterPiece, count - done);
        design(f, r);
        f += fStep;
        r += rStep;
        for (int c = 0; c < n; ++c)
            MFilterProcessSamplesFloatPtr(filter, states[c], channels[c] + done, channels[c] + done, piece);
    }
}

template void MVastcavePlugin::PerformBaseFilter<MStaticList<MFilterState, 2>>(MVastcaveFrequencyLog&, MVastcaveQ&,
                                                                               MFilterType::Enum, float**, int,
                                                                               MStaticList<MFilterState, 2>&);
