// The crossover module's block: the input split by the splitter in force
// into the output buses, then the mute flags and the band gains. Audio
// thread; nothing allocates, no lock is taken.

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "core/MAudioPluginInterface.h"
#include "utility/MCrossoverPlugin.h"
#include "utility/MCrossoverSplitter.h"

namespace
{

using Type = MCrossoverPlugin::MCrossoverType;

constexpr int MaxSlots = MAudioPluginInterface::MaxPointerSlots;
// ln 10 / 20: a gain in dB times this is the natural logarithm of its factor.
constexpr double CrossoverDecibelToLog = 0.11512925464970228;
// The floor of a squared control level: -80 dB.
constexpr double ControlLevelFloor = 1e-4;
// The control levels of a ramp are formed in chunks of this many samples on
// the stack.
constexpr int LevelChunk = 256;

void Zero(float* channel, int n)
{
    if (channel != nullptr && n > 0)
        vDSP_vclr(channel, 1, static_cast<vDSP_Length>(n));
}

void CopyOrClear(float const* from, float* to, int n)
{
    if (to == nullptr || n <= 0)
        return;
    if (from == nullptr)
        Zero(to, n);
    else if (from != to)
        std::copy(from, from + n, to);
}

void ScaleChannel(float const* from, float* to, int n, float factor)
{
    if (from != nullptr && to != nullptr && n > 0)
        vDSP_vsmul(from, 1, &factor, to, 1, static_cast<vDSP_Length>(n));
}

// A control level v (0..1, its square the level) in dB, at least -80 dB.
double LevelDb(double v)
{
    return 20.0 * std::log10(std::max(v * v, ControlLevelFloor));
}

} // namespace

void MCrossoverPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    BeginBlock();
    if (out == nullptr || count <= 0)
        return;
    int const bands = bandCount;
    int const channels = dspChannels;
    int const stride = channelSlots;
    if (bands < 2)
    {
        if (in != nullptr)
            CopySourceToDestination(in, out, count);
        else
            ZeroDestination(out, count);
        return;
    }
    int const slots = bands * stride;
    if (in == nullptr || channels < 1 || channels > stride || slots > MaxSlots)
    {
        // Nothing to split (or a layout the block cannot hold): the input
        // on the first band, silence on the others.
        for (int b = 0; b < bands && b * stride < MaxSlots; ++b)
            for (int c = 0; c < channels && c < stride; ++c)
                CopyOrClear(b == 0 && in != nullptr ? in[c] : nullptr, out[b * stride + c], count);
        return;
    }

    // The control level of "Level": a change ramps over this block.
    int const mode = GetModeInForce();
    double const v = levelValue.GetProcessingValue();
    double levelStart = v;
    bool levelRamps = false;
    if (mode == Type::Level && std::fabs(v - previousLevel) >= 1e-10)
    {
        levelRamps = true;
        levelStart = previousLevel;
        previousLevel = v;
    }

    // The splitters read their input across the bands: an input that is
    // also an output is copied first.
    bool shared = false;
    for (int c = 0; c < channels && !shared; ++c)
        for (int i = 0; i < slots && !shared; ++i)
            shared = in[c] == out[i];
    if (shared && inputScratch.GetCount() < channels * chunkCapacity)
    {
        for (int b = 0; b < bands; ++b)
            for (int c = 0; c < channels; ++c)
                if (b > 0)
                    Zero(out[b * stride + c], count);
        return;
    }

    float* chunkIn[MaxSlots];
    float* chunkOut[MaxSlots];
    for (int done = 0; done < count; done += chunkCapacity)
    {
        int const n = std::min(chunkCapacity, count - done);
        for (int c = 0; c < channels; ++c)
        {
            if (shared)
            {
                float* const copy = inputScratch.GetData() + static_cast<std::size_t>(c) * chunkCapacity;
                std::copy(in[c] + done, in[c] + done + n, copy);
                chunkIn[c] = copy;
            }
            else
                chunkIn[c] = in[c] + done;
        }
        for (int i = 0; i < slots; ++i)
            chunkOut[i] = out[i] != nullptr ? out[i] + done : nullptr;
        ProcessChunk(chunkIn, chunkOut, n, done, count, levelStart, v, levelRamps);
    }
}

void MCrossoverPlugin::ProcessChunk(float* const* in, float* const* out, int n, int offset, int total,
                                    double levelStart, double levelEnd, bool levelRamps)
{
    int const bands = bandCount;
    int const channels = dspChannels;
    int const stride = channelSlots;
    int const mode = GetModeInForce();
    // The input on the first band and silence on the others: the split
    // adds up to the input while no splitter can run.
    auto passOnFirstBand = [&]
    {
        for (int b = 0; b < bands; ++b)
            for (int c = 0; c < channels; ++c)
                CopyOrClear(b == 0 ? in[c] : nullptr, out[b * stride + c], n);
    };

    switch (mode)
    {
    case Type::Panorama:
    case Type::MidSide:
    {
        if (channels < 2)
        {
            passOnFirstBand();
            return;
        }
        float const share = 1.0f / static_cast<float>(bands);
        for (int b = 0; b < bands; ++b)
        {
            if (IsBandMuted(b))
                continue;
            float* const* o = out + b * stride;
            panorama.Process<float>(b, in[0], in[1], o[0], o[1], n);
            for (int c = 2; c < channels; ++c)
                ScaleChannel(in[c], o[c], n, share);
        }
        break;
    }
    case Type::Level:
    {
        if (!levelRamps)
        {
            double const l = LevelDb(levelEnd);
            for (int b = 0; b < bands; ++b)
                if (!IsBandMuted(b))
                {
                    float const g = static_cast<float>(level.GetGain(b, l));
                    for (int c = 0; c < channels; ++c)
                        ScaleChannel(in[c], out[b * stride + c], n, g);
                }
            break;
        }
        // prev + j (v - prev) / total for the block's samples j.
        double const step = (levelEnd - levelStart) / total;
        float levels[LevelChunk];
        for (int done = 0; done < n; done += LevelChunk)
        {
            int const k = std::min(LevelChunk, n - done);
            for (int j = 0; j < k; ++j)
                levels[j] = static_cast<float>(LevelDb(levelStart + (offset + done + j) * step));
            for (int b = 0; b < bands; ++b)
                if (!IsBandMuted(b))
                    for (int c = 0; c < channels; ++c)
                        if (float* const o = out[b * stride + c])
                            level.Process<float>(b, in[c] + done, o + done, k, levels);
        }
        break;
    }
    case Type::Spectrum:
    case Type::TonalTransient:
    {
        if (current == nullptr || current->spectral == nullptr || current->request.channels != channels ||
            current->request.bands != bands)
        {
            passOnFirstBand();
            return;
        }
        // Band 0 analyses the block for every band, so it runs even muted.
        for (int b = 0; b < bands; ++b)
            if (b == 0 || !IsBandMuted(b))
                current->spectral->Process(b, in, out + b * stride, n);
        break;
    }
    case Type::Analog:
    {
        if (current == nullptr || static_cast<int>(current->iirStates.size()) < channels ||
            current->request.bands != bands)
        {
            passOnFirstBand();
            return;
        }
        // Every band in order, also a muted one: the bands share the
        // chains' first stages.
        for (int c = 0; c < channels; ++c)
            for (int b = 0; b < bands; ++b)
                if (float* const o = out[b * stride + c])
                    current->iir.ProcessOptimized<float>(current->iirStates[static_cast<std::size_t>(c)], b, in[c], o,
                                                         n);
        break;
    }
    default:
    {
        if (current == nullptr || current->fir == nullptr || static_cast<int>(current->firStates.size()) < channels ||
            current->request.bands != bands)
        {
            passOnFirstBand();
            return;
        }
        for (int c = 0; c < channels; ++c)
            for (int b = 0; b < bands; ++b)
                if (float* const o = out[b * stride + c])
                    current->fir->ProcessSamplesFFT(*current->firStates[static_cast<std::size_t>(c)], b, in[c], o, n);
        break;
    }
    }
    FinishBands(out, n);
}

void MCrossoverPlugin::FinishBands(float* const* out, int n) noexcept
{
    int const channels = dspChannels;
    int const stride = channelSlots;
    for (int b = 0; b < bandCount; ++b)
    {
        float* const* o = out + b * stride;
        if (IsBandMuted(b))
        {
            for (int c = 0; c < channels; ++c)
                Zero(o[c], n);
            continue;
        }
        if (b >= static_cast<int>(bandGains.size()))
            continue;
        double const g = bandGains[static_cast<std::size_t>(b)]->GetProcessingValue();
        // A gain of 0 dB costs nothing.
        if (std::fabs(g) < 1e-10)
            continue;
        float const factor = static_cast<float>(std::exp(g * CrossoverDecibelToLog));
        for (int c = 0; c < channels; ++c)
            ScaleChannel(o[c], o[c], n, factor);
    }
}
