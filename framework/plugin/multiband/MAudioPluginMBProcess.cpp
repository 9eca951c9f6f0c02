/*
 * Runs the audio path of the multiband plugin: it splits the input into bands, runs a plugin on
 * each, sums the results and applies the output gain and the master plugin. SizeBlockBuffers must
 * come first, since ProcessBasicPlugin does nothing until blockCapacity is set; it then cuts long
 * blocks into pieces for ProcessBlock. For each band ProcessBlock calls ProcessMultiBand_Crossover
 * and then ProcessMultiBand_Band, which share one state of gain and mix ramps. The latency methods
 * follow the same split: PrepareLatencyCompensation reserves the delay lines, which needs the
 * channel count from SizeBlockBuffers, and InitMultiBandLatencyCompensation sets their lengths
 * before processing.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "MAccelerate.h"
#include "MIpp.h"
#include "events/MTryLocker.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MStereoKernels.h"
#include "multiband/MAudioPluginMB.h"
#include "runtime/MException.h"

namespace
{
// Differences below this count as no change, both when deciding whether to ramp and when deciding
// whether a factor is equal to 1.
constexpr double BandTiny = 1e-10;

// The gain stage of one channel: a ramp, a constant or a copy.
void GainStage(float const* in, float* out, int n, double start, double end)
{
    // The step is spread over n samples: from 1.0 to 2.0 in 100 samples the gain rises by 0.01 per
    // sample, and the next block continues from 2.0. At a steady gain of 1 the samples are copied,
    // or left alone when in and out are the same buffer.
    if (std::fabs(end - start) >= BandTiny)
        MArray_MultiplyIncreasing_FloatPtr(out, in, n, start, (end - start) / n);
    else if (std::fabs(start - 1.0) >= BandTiny)
    {
        float const g = static_cast<float>(start);
        vDSP_vsmul(in, 1, &g, out, 1, static_cast<vDSP_Length>(n));
    }
    else if (in != out)
        std::memcpy(out, in, sizeof(float) * static_cast<std::size_t>(n));
}

void CopyBand(float const* in, float* out, int n)
{
    // Unused slots hold null, and a slot may be its own source when a stage works in place; memcpy
    // allows neither.
    if (in != nullptr && out != nullptr && in != out)
        std::memcpy(out, in, sizeof(float) * static_cast<std::size_t>(n));
}

void ClearChannel(float* out, int n)
{
    if (out != nullptr)
        std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(n));
}
} // namespace

// Turns the parameter's start and step into a start and an end factor for GainStage. The callers
// here run it once per parameter and block, before the loops over channels, so that the channels
// share one ramp.
void MAudioPluginMB::GainRamp(GainParameter& gain, double& start, double& end, int n)
{
    double step = 0.0;
    gain.ProcessGainParameter(n, start, step, 1.0);
    end = start + step * n;
}

// Carves the sample buffers out of a single allocation and points the slot tables into it. It must
// run again when block size, oversampling, buses or channels change, since the audio code trusts
// these sizes.
void MAudioPluginMB::SizeBlockBuffers()
{
    int const stride = std::max(channelSlots, 1);
    int const inBuses = std::max(inputBusCount, 1);
    int const outBuses = std::max(outputBusCount, 1);
    int const capacity = std::max(std::max(maxBlockSize, effectiveMaxBlockSize), 1) * std::max(oversamplingFactor, 1);
    int const channels = std::clamp(dspChannels, 1, stride);
    // Rounds up to a multiple of 8 samples: 100 becomes 104.
    int const padded = (capacity + 7) & ~7;
    // Room for bandSignal per input bus, bandOutput and sumSet per output bus, then the level and
    // dry buffers. With one bus each way, two channels and a capacity of 100 this is 104 * 3 * 2 +
    // 208 + 8 = 840 floats. A new buffer set has to be counted here as well as assigned below.
    blockStorage.SetCountZeroIfChanged(padded * (inBuses + 2 * outBuses) * channels + 2 * padded + 8);
    bandSignal.SetCountZeroIfChanged(inBuses * stride);
    bandOutput.SetCountZeroIfChanged(outBuses * stride);
    sumSet.SetCountZeroIfChanged(outBuses * stride);
    // Holds pointers only and gets no samples of its own; ProcessBlock fills it when a single band
    // runs.
    singleOutput.SetCountZeroIfChanged(outBuses * stride);
    float* next = blockStorage.GetData();
    auto assign = [&](MStaticList<float*, 0>& set, int buses)
    {
        for (int bus = 0; bus < buses; ++bus)
            for (int c = 0; c < stride; ++c)
            {
                float*& slot = set[bus * stride + c];
                // Slots are laid out as bus * stride + channel. Channels beyond the processed ones
                // keep their slot but stay null, which is why the processing code tests for null.
                slot = nullptr;
                if (c < channels)
                {
                    slot = next;
                    next += padded;
                }
            }
    };
    assign(bandSignal, inBuses);
    assign(bandOutput, outBuses);
    assign(sumSet, outBuses);
    levelPointer = next;
    next += padded;
    dryPointer = next;
    blockCapacity = capacity;
    blockChannels = channels;
    int const meterChannels = 2;
    // Two channels of gain factors, preset to 1.0, which stands for no reduction until a band
    // reports.
    gainReport.resize(static_cast<std::size_t>(meterChannels));
    for (auto& buffer : gainReport)
        buffer.assign(static_cast<std::size_t>(capacity), 1.0f);
}

void MAudioPluginMB::ProcessBasicPlugin(float** inputs, float** outputs, int n)
{
    try
    {
        // A capacity of 0 means SizeBlockBuffers has not run, so there are no buffers to work in.
        if (blockCapacity <= 0 || inputs == nullptr || outputs == nullptr)
            return;
        if (n <= blockCapacity)
        {
            ProcessBlock(inputs, outputs, n);
            return;
        }
        // Longer blocks than the buffers were sized for run in pieces, on
        // pointer tables of the pieces.
        constexpr int MaxSlots = 256;
        int const stride = std::max(channelSlots, 1);
        int const inSlots = std::max(inputBusCount, 1) * stride;
        int const outSlots = std::max(outputBusCount, 1) * stride;
        if (inSlots > MaxSlots || outSlots > MaxSlots)
            return;
        // The tables live on the stack, so cutting up a long block allocates nothing. That is why
        // the number of slots has a fixed bound.
        float* in[MaxSlots];
        float* out[MaxSlots];
        for (int done = 0; done < n; done += blockCapacity)
        {
            // With a capacity of 512, a block of 1000 samples runs as 512 and then 488. Ramps are
            // worked out anew for each piece, because ProcessBlock takes the piece for a whole
            // block.
            int const piece = std::min(n - done, blockCapacity);
            for (int i = 0; i < inSlots; ++i)
                in[i] = inputs[i] != nullptr ? inputs[i] + done : nullptr;
            for (int i = 0; i < outSlots; ++i)
                out[i] = outputs[i] != nullptr ? outputs[i] + done : nullptr;
            ProcessBlock(in, out, piece);
        }
    }
    MCATCHALL("MAudioPluginMB::ProcessBasicPlugin")
}

// Picks up a crossover change on the audio thread. It is rebuilt here only if the type stays the
// same, that type can be rebuilt in place and the lock is free at once; otherwise the request is
// queued and the old crossover goes on playing.
void MAudioPluginMB::ConsumePendingCrossover()
{
    if (!crossoverPending.load(std::memory_order_acquire))
        return;
    int const type = requestedType.load(std::memory_order_acquire);
    if (type == crossoverInUse && type == limitTextType && RebuildsInPlace(type))
    {
        MTryLocker lock(GetAutomationLock());
        if (lock.IsHolding())
        {
            // Cleared before the rebuild and not after it, so a change that raises the flag during
            // InitCrossover is kept for the next block.
            crossoverPending.store(false, std::memory_order_release);
            InitCrossover(static_cast<MCrossoverType::Enum>(type), 0);
            return;
        }
    }
    // Designs are made on the main thread.
    rebuildRequest.QueueOnce();
}

// Processes one block of at most blockCapacity samples. Gains and mix amounts are settled once at
// the top, since reading them moves their previous values on; the bands then run in order,
// followed by the output gain, the master plugin and the analyzer.
void MAudioPluginMB::ProcessBlock(float** inputs, float** outputs, int n)
{
    std::uint16_t const f = multibandFlags;
    int const stride = std::max(channelSlots, 1);
    int const channels = blockChannels;
    int const buses = std::max(inputBusCount, 1);
    int const outBuses = std::max(outputBusCount, 1);
    int const bands = activeBandCount;

    // Has to come before crossoverInUse is read below, so that the block runs with one crossover
    // from its first band to its last.
    ConsumePendingCrossover();

    // Decided once for the block, so the input and output taps of the analyzer agree even if the
    // editor opens or closes meanwhile.
    bool const analyzing =
        (f & FlagFixedLayout) == 0 && inputBusCount > 0 && (IsEditorShown() || analyzer.enableWhenHidden);
    if (analyzing)
    {
        // The audio thread only tries the lock. If it is taken, the analyzer misses this block and
        // the sound is not held up.
        MTryLocker lock(analyzer.synchronizer != nullptr ? *analyzer.synchronizer : GetAutomationLock());
        // inputs + stride is the first slot of the second bus; with one bus the main input is
        // passed twice.
        if (lock.IsHolding())
            analyzer.ProcessInput(inputs, inputBusCount >= 2 ? inputs + stride : inputs, n, channels);
    }

    MultiBandProcessingState state;
    state.inputGainStart = state.inputGainEnd = inputFactor;
    state.outputGainStart = state.outputGainEnd = outputFactor;
    if ((f & FlagInputGain) != 0)
    {
        double s = 1.0, e = 1.0;
        GainRamp(inputGain, s, e, n);
        state.inputGainStart *= s;
        state.inputGainEnd *= e;
    }
    double tempOutStart = 1.0, tempOutEnd = 1.0;
    if ((f & FlagTempGain) != 0)
    {
        // Both ends are read before GainRamp runs, so the reversal below rests on the ramp's own
        // start and target whatever that call does to the parameter.
        double const from = tempGain.GetPreviousValue();
        double const to = tempGain.GetProcessingValue();
        double s = 1.0, e = 1.0;
        GainRamp(tempGain, s, e, n);
        state.inputGainStart *= s;
        state.inputGainEnd *= e;
        bool const ramped = std::fabs(to - from) >= BandTiny;
        // The sign is turned round: with tempGainOutputFactor at 1, a gain of +6 dB on the input
        // meets -6 dB here and the two cancel. Without a ramp the start uses the same value as the
        // end, which keeps the output gain steady.
        tempOutStart = std::exp(-tempGainOutputFactor * (ramped ? from : to) * DecibelToFactor);
        tempOutEnd = std::exp(-tempGainOutputFactor * to * DecibelToFactor);
    }
    if ((f & FlagOutputGain) != 0)
    {
        double s = 1.0, e = 1.0;
        GainRamp(outputGain, s, e, n);
        state.outputGainStart *= s;
        state.outputGainEnd *= e;
    }
    state.outputGainStart *= tempOutStart;
    state.outputGainEnd *= tempOutEnd;

    // Yields the start and step of a mix amount. Full takes precedence over off, and neither
    // touches the parameter's previous value. Otherwise a change is spread over the block: from 0
    // to 1 in 100 samples the step is 0.01.
    auto amount = [n](PercentParameter& parameter, bool full, bool off, float& start, float& step, bool& ramp)
    {
        step = 0.0f;
        ramp = false;
        if (full)
            start = 1.0f;
        else if (off)
            start = 0.0f;
        else
        {
            double const v = parameter.GetProcessingValue();
            double const u = parameter.GetPreviousValue();
            if (std::fabs(v - u) >= BandTiny)
            {
                start = static_cast<float>(u);
                step = static_cast<float>((v - u) / n);
                ramp = true;
                parameter.SetPreviousValue(v);
            }
            else
                start = static_cast<float>(v);
        }
    };
    if ((f & FlagDryWet) != 0)
        amount(dryWet, wetForcedFull, wetForcedOff, state.wetStart, state.wetStep, state.wetRamp);
    // The end value is needed where the mix is blended into the input and output gains, as those
    // ramp between two factors.
    state.wetEnd = state.wetStart + static_cast<float>(n) * state.wetStep;
    if ((f & FlagSeparateDry) != 0)
        amount(dryWet2, dryForcedFull, dryForcedOff, state.dryStart, state.dryStep, state.dryRamp);

    // The bands add to these buffers, so leftovers from the previous block would be heard again.
    for (int bus = 0; bus < outBuses; ++bus)
        for (int c = 0; c < channels; ++c)
            ClearChannel(sumSet[bus * stride + c], n);

    float* levels = nullptr;
    int const type = crossoverInUse;
    if (type == MCrossoverType::Level && bands >= 2)
    {
        // The slope and the edges are read fresh at every block, without
        // locks and without touching the limits' texts.
        double thresholds[8] = {};
        ComputeLevelThresholds(thresholds);
        double const w = levelCrossoverSlope.GetProcessingValue();
        // The slope control is cubed for finer steps at its low end: 0 gives 0.1, the default 0.5
        // gives 1.35 and 1 gives 10.1, so the width never reaches zero.
        levelCrossover.Initialize(bands, thresholds, 10.0 * w * w * w + 0.1);
        levels = levelPointer;
        double const v = levelCrossoverValue.GetProcessingValue();
        double const u = levelCrossoverValue.GetPreviousValue();
        if (std::fabs(v - u) >= BandTiny)
        {
            double const step = (v - u) / n;
            for (int i = 0; i < n; ++i)
                levels[i] = static_cast<float>(u + step * i);
            levelCrossoverValue.SetPreviousValue(v);
        }
        else
            std::fill_n(levels, n, static_cast<float>(v));
        for (int i = 0; i < n; ++i)
        {
            float const x = levels[i];
            // Converts the level to decibel-like values: 1 gives 0 and 0.5 about -12. The floor of
            // 0.0001 on the square stops at -80 and keeps the logarithm away from zero.
            levels[i] = std::log(std::max(x * x, 0.0001f)) * 8.685889638065037f;
        }
    }

    float** outputSet = sumSet.GetData();
    if (bands <= 1)
    {
        // With a master plugin the single band writes to sumSet, which the master then reads;
        // without one it writes straight into the outputs and saves a copy.
        float** source = masterPlugin != nullptr ? sumSet.GetData() : outputs;
        for (int i = 0; i < outBuses * stride; ++i)
            singleOutput[i] = source[i];
        // singleOutput repeats the pointers in a table of its own. ProcessMultiBand_Band takes
        // equal out and sum tables for serial mode, so passing sumSet or outputs itself for both
        // would switch off the mute of a single band.
        outputSet = singleOutput.GetData();
        ProcessMultiBand_Crossover(state, 0, inputs, bandSignal.GetData(), n, levels);
        ProcessMultiBand_Band(state, 0, bandSignal.GetData(), outputSet, sumSet.GetData(), n);
    }
    else if (type == MCrossoverType::Serial)
    {
        // The bands work in place on bandSignal, so the input is copied there first and stays
        // untouched.
        for (int bus = 0; bus < buses; ++bus)
            for (int c = 0; c < channels; ++c)
                CopyBand(inputs[bus * stride + c], bandSignal[bus * stride + c], n);
        int const m = std::min(buses, outBuses);
        for (int b = 0; b < bands; ++b)
        {
            ProcessMultiBand_Crossover(state, b, bandSignal.GetData(), bandSignal.GetData(), n, levels);
            // The same table as out and sum marks serial mode: the band leaves its result in
            // outputs and nothing is added up.
            ProcessMultiBand_Band(state, b, bandSignal.GetData(), outputs, outputs, n);
            for (int bus = 0; bus < m; ++bus)
                for (int c = 0; c < channels; ++c)
                    CopyBand(outputs[bus * stride + c], bandSignal[bus * stride + c], n);
        }
        outputSet = outputs;
    }
    else
        for (int b = 0; b < bands; ++b)
        {
            // Here each band starts again from the unchanged input. bandSignal and bandOutput are
            // reused from band to band, and sumSet alone collects the result.
            ProcessMultiBand_Crossover(state, b, inputs, bandSignal.GetData(), n, levels);
            ProcessMultiBand_Band(state, b, bandSignal.GetData(), bandOutput.GetData(), sumSet.GetData(), n);
        }

    // Output stage.
    double gs = state.outputGainStart;
    double ge = state.outputGainEnd;
    if (std::fabs(gs - 1.0) >= BandTiny || std::fabs(ge - 1.0) >= BandTiny)
    {
        if ((f & FlagDryWet) != 0 && mbDryWetAffectsOutputGain)
        {
            // Lets the gain act on the wet share alone: with a mix of 0.5 and a gain of 2 the
            // factor is 0.5 + 2 * 0.5 = 1.5, and fully dry it is 1.
            gs = 1.0 - state.wetStart + gs * state.wetStart;
            ge = 1.0 - state.wetEnd + ge * state.wetEnd;
        }
        for (int bus = 0; bus < outBuses; ++bus)
            for (int c = 0; c < channels; ++c)
                if (float* channel = outputSet[bus * stride + c]; channel != nullptr)
                    GainStage(channel, channel, n, gs, ge);
    }

    // The master writes outputs itself. If it does not run, the signal still has to be copied
    // there, except after a single band or serial bands without a master, which have already
    // written to outputs.
    if (MasterRuns())
        masterPlugin->Full_Process(outputSet, outputs, n, GetTransport());
    else if (masterPlugin != nullptr || (bands >= 2 && type != MCrossoverType::Serial))
    {
        for (int bus = 0; bus < outBuses; ++bus)
            for (int c = 0; c < channels; ++c)
                CopyBand(outputSet[bus * stride + c], outputs[bus * stride + c], n);
    }

    if (analyzing)
    {
        MTryLocker lock(analyzer.synchronizer != nullptr ? *analyzer.synchronizer : GetAutomationLock());
        if (lock.IsHolding())
            analyzer.ProcessOutput(outputs, n, channels);
    }
}

// Produces the input signal of band b: input and band gain, the split itself, the delay that
// aligns the bands, then the panorama. In serial mode in and out are the same table, so the branch
// used there must work in place.
void MAudioPluginMB::ProcessMultiBand_Crossover(MultiBandProcessingState const& state, int b, float** in, float** out,
                                                int n, float const* levels)
{
    std::uint16_t const f = multibandFlags;
    int const stride = std::max(channelSlots, 1);
    int const channels = blockChannels;
    int const buses = std::max(inputBusCount, 1);
    int const bands = activeBandCount;
    int const type = crossoverInUse;
    std::size_t const k = static_cast<std::size_t>(b);

    double as = 1.0, ae = 1.0;
    GainRamp(*bandGains[k], as, ae, n);
    double gs, ge;
    bool const dw = (f & FlagDryWet) != 0 && dryWetAffectsInputGain;
    // Decides how much of the gain follows the mix. With a mix of 0.5, an input gain of 2 and a
    // band gain of 3, blending both gives 0.5 + 0.5 * 6 = 3.5, blending the band gain alone gives
    // 2 * (0.5 + 1.5) = 4, and no blending gives 6.
    if (dw && mbDryWetAffectsInputGain)
    {
        gs = 1.0 - state.wetStart + state.wetStart * (state.inputGainStart * as);
        ge = 1.0 - state.wetEnd + state.wetEnd * (state.inputGainEnd * ae);
    }
    else if (dw)
    {
        gs = state.inputGainStart * (1.0 - state.wetStart + state.wetStart * as);
        ge = state.inputGainEnd * (1.0 - state.wetEnd + state.wetEnd * ae);
    }
    else
    {
        gs = state.inputGainStart * as;
        ge = state.inputGainEnd * ae;
    }
    auto stage = [&](float const* from, float* to)
    {
        if (from != nullptr && to != nullptr)
            GainStage(from, to, n, gs, ge);
    };
    // Unless some plugin uses the second bus, the filter crossovers split the first bus alone and
    // the others receive just the gain, which saves their filtering.
    int const splitBuses = splitSideChain ? buses : 1;

    // Nothing is split in these cases: the band gets the full signal with its gains.
    if (bands <= 1 || type == MCrossoverType::Parallel || type == MCrossoverType::Serial)
    {
        for (int i = 0; i < buses * stride; ++i)
            if ((i % stride) < channels)
                stage(in[i], out[i]);
    }
    else if (type == MCrossoverType::Analog)
    {
        for (int bus = 0; bus < buses; ++bus)
            for (int c = 0; c < channels; ++c)
            {
                int const i = bus * stride + c;
                if (in[i] == nullptr || out[i] == nullptr)
                    continue;
                if (bus < splitBuses && i < static_cast<int>(iirStates.size()))
                {
                    // iirStates has one entry per slot, counted with the stride like in and out.
                    // The gain follows the filter, so a gain ramp does not pass through the
                    // filter's memory.
                    iirCrossover.ProcessOptimized<float>(iirStates[static_cast<std::size_t>(i)], b, in[i], out[i], n);
                    stage(out[i], out[i]);
                }
                else
                    stage(in[i], out[i]);
            }
    }
    else if (type == MCrossoverType::AnalogLP || type == MCrossoverType::LinearPhase || type == MCrossoverType::Hybrid)
    {
        for (int bus = 0; bus < buses; ++bus)
            for (int c = 0; c < channels; ++c)
            {
                int const i = bus * stride + c;
                if (in[i] == nullptr || out[i] == nullptr)
                    continue;
                // The gain goes first here, and the convolution then works in place on out.
                stage(in[i], out[i]);
                if (bus < splitBuses && firCrossover != nullptr && i < static_cast<int>(firStates.size()))
                    firCrossover->ProcessSamplesFFT(*firStates[static_cast<std::size_t>(i)], b, out[i], out[i], n);
            }
    }
    else if (type == MCrossoverType::Level)
    {
        for (int i = 0; i < buses * stride; ++i)
        {
            if ((i % stride) >= channels || in[i] == nullptr || out[i] == nullptr)
                continue;
            stage(in[i], out[i]);
            if (levels == nullptr)
                continue;
            if (n > 1 && levels[0] != levels[1])
                levelCrossover.Process<float>(b, out[i], out[i], n, levels);
            else
            {
                // For a steady level one gain, taken from the first value, serves the whole block.
                float const gdB = static_cast<float>(levelCrossover.GetGainDb(b, levels[0]));
                float const g = std::exp(gdB * static_cast<float>(DecibelToFactor));
                vDSP_vsmul(out[i], 1, &g, out[i], 1, static_cast<vDSP_Length>(n));
            }
        }
    }
    else if (type == MCrossoverType::Panorama || type == MCrossoverType::MidSide)
    {
        for (int bus = 0; bus < buses; ++bus)
        {
            float** o = out + bus * stride;
            for (int c = 0; c < channels; ++c)
                stage(in[bus * stride + c], o[c]);
            if (channels >= 2 && o[0] != nullptr && o[1] != nullptr)
            {
                // The split depends on how the first two channels relate, so it takes them as a
                // pair and writes both back in place.
                panoramaCrossover.Process<float>(b, o[0], o[1], o[0], o[1], n);
                // Further channels have no place in the panorama, so each band gets an equal part:
                // with four bands 0.25 each, which adds up to the original once the bands are
                // summed.
                float const share = 1.0f / static_cast<float>(bands);
                for (int c = 2; c < channels; ++c)
                    if (o[c] != nullptr)
                        vDSP_vsmul(o[c], 1, &share, o[c], 1, static_cast<vDSP_Length>(n));
            }
        }
    }
    else if (type == MCrossoverType::Spectrum || type == MCrossoverType::TonalTransient)
    {
        for (int bus = 0; bus < buses; ++bus)
        {
            // One crossover handles the channels of a bus together. It reads the untouched input,
            // and the gains are applied to its output afterwards.
            if (bus < static_cast<int>(spectralCrossovers.size()))
                spectralCrossovers[static_cast<std::size_t>(bus)]->Process(b, in + bus * stride, out + bus * stride, n);
            for (int c = 0; c < channels; ++c)
                stage(out[bus * stride + c], out[bus * stride + c]);
        }
    }

    // Alignment to the largest band latency.
    if (type != MCrossoverType::Serial && (f & FlagLatencyCompensation) != 0 && alignmentInUse &&
        k < alignmentDelays.size())
    {
        auto& lines = alignmentDelays[k];
        for (int bus = 0; bus < buses; ++bus)
            for (int c = 0; c < channels; ++c)
            {
                std::size_t const line = static_cast<std::size_t>(bus * channels + c);
                if (line < lines.size() && out[bus * stride + c] != nullptr)
                    lines[line].ProcessSamples(out[bus * stride + c], n);
            }
    }

    // Band panorama.
    if (channels == 2)
    {
        PanParameter& pan = *bandPans[k];
        double const v = pan.GetProcessingValue();
        double const u = pan.GetPreviousValue();
        double start = v;
        double step = 0.0;
        if (std::fabs(v - u) >= BandTiny)
        {
            start = u;
            step = (v - u) / n;
            // The previous value moves on before the loop over the buses, while start and step are
            // kept, so both the main and the side-chain bus follow the same ramp.
            pan.SetPreviousValue(v);
        }
        if ((f & FlagDryWet) != 0 && dryWetAffectsInputPan)
        {
            // The panorama shrinks with the mix, so a fully dry setting leaves the band centred.
            start *= state.wetStart;
            step *= state.wetStart;
        }
        if (std::fabs(start) >= BandTiny || std::fabs(step) >= BandTiny)
            for (int bus = 0; bus < buses; ++bus)
            {
                float* l = out[bus * stride];
                float* r = out[bus * stride + 1];
                if (l == nullptr || r == nullptr)
                    continue;
                if (step == 0.0)
                    MArray_Panorama_FloatPtr(l, r, l, r, n, 1.0f, static_cast<float>(start), 0, nullptr);
                else
                    for (int i = 0; i < n; ++i)
                    {
                        // What one side loses goes to the other, so the sum of both stays the
                        // same. For p = 0.25 the left keeps 0.75 of x and the right gains 0.25 of
                        // x; for p = -0.25 the left gains 0.25 of y instead. Both samples are read
                        // first because the buffers are overwritten in place.
                        float const p = static_cast<float>(start + step * i);
                        float const x = l[i];
                        float const y = r[i];
                        if (p >= 0.0f)
                        {
                            l[i] = (1.0f - p) * x;
                            r[i] = y + p * x;
                        }
                        else
                        {
                            l[i] = x - p * y;
                            r[i] = (1.0f + p) * y;
                        }
                    }
            }
    }
}

// Runs the plugin of band b on the split signal, mixes the dry signal back in, and adds the result
// to sum or leaves it in out. The meaning of out and sum depends on the caller: equal tables mean
// serial mode, and with fewer than two bands out is the destination itself.
void MAudioPluginMB::ProcessMultiBand_Band(MultiBandProcessingState const& state, int b, float** in, float** out,
                                           float** sum, int n)
{
    std::uint16_t const f = multibandFlags;
    int const stride = std::max(channelSlots, 1);
    int const channels = blockChannels;
    int const buses = std::max(inputBusCount, 1);
    int const outBuses = std::max(outputBusCount, 1);
    int const m = std::min(buses, outBuses);
    int const bands = activeBandCount;
    std::size_t const k = static_cast<std::size_t>(b);
    bool const serial = out == sum;
    bool const bypassed = bandBypasses[k]->IsOn();
    bool const muted = bandMutes[k]->IsOn();

    // A bypassed band skips its plugin and the mix, and its input is used further down instead. A
    // muted band still runs here, so its plugin keeps its memories up to date for the moment the
    // mute ends.
    if (!bypassed)
    {
        bandPlugins[k]->Full_Process(in, out, n, GetTransport());
        if ((f & FlagDryWet) != 0)
        {
            bool const separate = (f & FlagSeparateDry) != 0;
            // The dry signal has to wait as long as the plugin delays the wet one, or mixing the
            // two would cause cancellations.
            bool const delayed = (f & FlagLatencyCompensation) != 0 && crossoverInUse != MCrossoverType::Serial &&
                                 dryDelaysInUse && k < dryDelays.size();
            for (int bus = 0; bus < m; ++bus)
                for (int c = 0; c < channels; ++c)
                {
                    int const i = bus * stride + c;
                    float* o = out[i];
                    float const* dry = in[i];
                    if (o == nullptr || dry == nullptr)
                        continue;
                    bool mixRamped = state.wetRamp;
                    if (delayed)
                    {
                        std::size_t const line = static_cast<std::size_t>(bus * channels + c);
                        if (line < dryDelays[k].size())
                        {
                            // The line is fed even when the mix is fully wet, so it holds the
                            // right samples once the dry part returns. dryPointer is one buffer
                            // shared by the channels; its content must be mixed before the next
                            // channel overwrites it.
                            dryDelays[k][line].ProcessSamples(dry, dryPointer, n);
                            dry = dryPointer;
                        }
                        // Sends a delayed signal through the combining branch below even when the
                        // amounts are steady.
                        mixRamped = true;
                    }
                    if (mixRamped || (separate && state.dryRamp))
                    {
                        if (separate)
                        {
                            // With separate levels the wet and dry amounts move independently, so
                            // a change in either one calls for the ramped kernel.
                            if (std::fabs(state.wetStep) >= BandTiny || std::fabs(state.dryStep) >= BandTiny)
                                MArray_CombineIncreasing_FloatPtr(o, o, dry, n, state.wetStart, state.wetStep,
                                                                  state.dryStart, state.dryStep);
                            else
                                MArray_CombineI_FloatPtr(o, dry, n, state.wetStart, state.dryStart);
                        }
                        else if (std::fabs(state.wetStep) >= BandTiny)
                            MArray_CombineIncreasing_FloatPtr(o, dry, o, n, 1.0 - state.wetStart, -state.wetStep,
                                                              state.wetStart, state.wetStep);
                        else
                            MArray_Combine_FloatPtr(o, dry, o, n, 1.0f - state.wetStart, state.wetStart);
                    }
                    else if (separate)
                    {
                        // Steady separate levels are done in two steps, and a wet level of 1 or a
                        // dry level of 0 costs nothing.
                        if (std::fabs(state.wetStart - 1.0f) >= BandTiny)
                            vDSP_vsmul(o, 1, &state.wetStart, o, 1, static_cast<vDSP_Length>(n));
                        if (std::fabs(state.dryStart) >= BandTiny)
                            MArray_MultiplyAdd_FloatPtr(o, dry, n, state.dryStart);
                    }
                    else if (std::fabs(state.wetStart - 1.0f) >= BandTiny)
                        MArray_Combine_FloatPtr(o, o, dry, n, state.wetStart, 1.0f - state.wetStart);
                }
        }
    }

    if (serial)
    {
        // A bypassed band hands its input on unchanged; mute has no effect.
        if (bypassed)
            for (int bus = 0; bus < m; ++bus)
                for (int c = 0; c < channels; ++c)
                    CopyBand(in[bus * stride + c], out[bus * stride + c], n);
        return;
    }
    if (bands >= 2)
    {
        if (muted)
            return;
        // A bypassed band adds its input, which exists just for the buses that inputs and outputs
        // have in common; a running plugin fills the output buses itself.
        int const summed = bypassed ? m : outBuses;
        float** source = bypassed ? in : out;
        for (int bus = 0; bus < summed; ++bus)
            for (int c = 0; c < channels; ++c)
            {
                int const i = bus * stride + c;
                if (source[i] != nullptr && sum[i] != nullptr)
                    vDSP_vadd(sum[i], 1, source[i], 1, sum[i], 1, static_cast<vDSP_Length>(n));
            }
        return;
    }
    // A single band is not summed, so leaving it out is not enough: a mute has to clear the
    // destination. Mute is tested first and wins over bypass.
    if (muted)
        for (int bus = 0; bus < m; ++bus)
            for (int c = 0; c < channels; ++c)
                ClearChannel(out[bus * stride + c], n);
    else if (bypassed)
        for (int bus = 0; bus < m; ++bus)
            for (int c = 0; c < channels; ++c)
                CopyBand(in[bus * stride + c], out[bus * stride + c], n);
}

// Passes the bypassed signal through the analog crossover's phase response in place. With another
// crossover type, fewer than two bands or a channel without filter state the samples stay as they
// are.
void MAudioPluginMB::ProcessBypassed(float* samples, int n, int channel)
{
    if (activeBandCount < 2 || crossoverInUse != MCrossoverType::Analog || channel < 0 ||
        channel >= static_cast<int>(iirStates.size()))
        return;
    // Every band gives the same all-pass; channels beyond the band count use
    // band 0's memories.
    int const band = channel < activeBandCount ? channel : 0;
    iirCrossover.ProcessBypassed<float>(iirStates[static_cast<std::size_t>(channel)].state, band, samples, samples, n);
}

// Runs ahead of the block processing and refreshes what can change between blocks: the delay
// lengths, and whether the side chain needs splitting. A second bus is split if a running master
// or one of the active bands takes it.
void MAudioPluginMB::PreProcessAudioInitial(int n)
{
    MAudioPlugin::PreProcessAudioInitial(n);
    InitMultiBandLatencyCompensation();
    bool split = false;
    if (inputBusCount >= 2)
    {
        if (MasterRuns() && masterPlugin->inputBusCount > 1)
            split = true;
        for (int b = 0; b < activeBandCount && b < GetBandPluginCount() && !split; ++b)
            split = bandPlugins[static_cast<std::size_t>(b)]->inputBusCount >= 2;
    }
    splitSideChain = split;
}

// A band that does not exist, or one that reports a negative latency, counts as 0, so the result
// can be used directly as a size.
int MAudioPluginMB::GetBandLatencyCapacity(int band)
{
    if (band < 0 || band >= GetBandPluginCount())
        return 0;
    return std::max(bandPlugins[static_cast<std::size_t>(band)]->GetFull_Latency(), 0);
}

namespace
{
// Zeroes a line's stored samples (its length and storage stay).
void ClearLine(MDelay<float>& line)
{
    auto& samples = line.GetSamples();
    if (samples.GetCount() > 0)
        vDSP_vclr(samples.GetData(), 1, static_cast<vDSP_Length>(samples.GetCount()));
}
} // namespace

// Reserves the delay lines for the longest latency among the band plugins, including bands that
// are not active yet. It relies on blockChannels, so SizeBlockBuffers has to run first.
void MAudioPluginMB::PrepareLatencyCompensation()
{
    latencyRoom = 0;
    // With both flags down, the next InitMultiBandLatencyCompensation treats the lines as newly
    // taken into use and clears them.
    alignmentInUse = false;
    dryDelaysInUse = false;
    if ((multibandFlags & FlagLatencyCompensation) == 0)
    {
        alignmentDelays.clear();
        dryDelays.clear();
        return;
    }
    int capacity = 0;
    for (int b = 0; b < GetBandPluginCount(); ++b)
        capacity = std::max(capacity, GetBandLatencyCapacity(b));
    // A line's ring may need twice its length while it is rotated to a new
    // length.
    latencyRoom = capacity;
    // A longest latency of 100 samples reserves 201 per line.
    int const storage = 2 * capacity + 1;
    std::size_t const bands = static_cast<std::size_t>(std::max(GetBandPluginCount(), 1));
    std::size_t const lines = static_cast<std::size_t>(std::max(inputBusCount, 1) * std::max(blockChannels, 1));
    // Dry signals are delayed only with the dry/wet mix.
    if ((multibandFlags & FlagDryWet) == 0)
        dryDelays.clear();
    for (auto* lists : {&alignmentDelays, &dryDelays})
    {
        if (lists == &dryDelays && (multibandFlags & FlagDryWet) == 0)
            continue;
        lists->assign(bands, std::vector<MDelay<float>>(lines));
        for (auto& band : *lists)
            for (auto& line : band)
            {
                // Growing the line to its full storage and then setting the length to 0 does the
                // allocation here, ahead of the audio thread's later changes of length.
                line.SetCountZeroIfChanged(storage);
                line.SetCount(0);
                ClearLine(line);
            }
    }
}

// Sets the delays for the current latencies, which can change with a bypass or inside a plugin.
// Latencies of 100, 0 and 40 give alignment delays of 0, 100 and 60 samples.
void MAudioPluginMB::InitMultiBandLatencyCompensation()
{
    if ((multibandFlags & FlagLatencyCompensation) == 0)
        return;
    int const bands = std::min(activeBandCount, GetBandPluginCount());
    if (bands < 1)
        return;
    int latencies[8] = {};
    int high = 0;
    int low = 0x7fffffff;
    bool any = false;
    for (int b = 0; b < bands; ++b)
    {
        std::size_t const k = static_cast<std::size_t>(b);
        // The plugin of a bypassed band does not run and so delays nothing; its signal needs the
        // full alignment.
        latencies[b] = bandBypasses[k]->IsOn() ? 0 : bandPlugins[k]->GetFull_Latency();
        high = std::max(high, latencies[b]);
        low = std::min(low, latencies[b]);
        any = any || latencies[b] != 0;
    }
    std::size_t const c = static_cast<std::size_t>(std::max(inputBusCount, 1) * std::max(blockChannels, 1));
    // The lines were made at set-up for the longest latency the bands
    // declared: here only their lengths change, which allocates nothing.
    // Lists that set-up did not shape (or a band beyond what it declared)
    // are made here as a last resort.
    auto shape = [c](std::vector<std::vector<MDelay<float>>>& lists, int count)
    {
        if (lists.size() < static_cast<std::size_t>(count))
            lists.resize(static_cast<std::size_t>(count));
        for (auto& list : lists)
            if (list.size() < c)
                list.resize(c);
    };
    // Lines taken into use again start from silence.
    auto lengths = [](std::vector<std::vector<MDelay<float>>>& lists, int const* values, int count, bool wasInUse)
    {
        for (int b = 0; b < count; ++b)
            for (auto& line : lists[static_cast<std::size_t>(b)])
            {
                line.SetCount(values[b]);
                if (!wasInUse)
                    ClearLine(line);
            }
    };
    bool const dryWetOn = (multibandFlags & FlagDryWet) != 0;
    if (bands >= 2)
    {
        // Bands with equal latencies already line up, so the lines are left out of use however
        // long that latency is.
        if (high != low)
        {
            int offsets[8] = {};
            for (int b = 0; b < bands; ++b)
                offsets[b] = high - latencies[b];
            shape(alignmentDelays, bands);
            lengths(alignmentDelays, offsets, bands, alignmentInUse);
            // Raised after the call to lengths, which needs the old value to tell whether the
            // lines must be cleared.
            alignmentInUse = true;
        }
        else
            alignmentInUse = false;
        if (dryWetOn && any)
        {
            shape(dryDelays, bands);
            // The dry signal is taken behind the alignment delay, so it needs only its own band's
            // latency: 60 + 40 in the example of 100, 0 and 40 brings the third band to 100 as
            // well.
            lengths(dryDelays, latencies, bands, dryDelaysInUse);
            dryDelaysInUse = true;
        }
        else
            dryDelaysInUse = false;
        return;
    }
    alignmentInUse = false;
    // A single band has nothing to align with, so at most its dry signal is delayed.
    if (latencies[0] != 0 && dryWetOn)
    {
        shape(dryDelays, 1);
        lengths(dryDelays, latencies, 1, dryDelaysInUse);
        dryDelaysInUse = true;
    }
    else
        dryDelaysInUse = false;
}

void MAudioPluginMB::ProcessUpdate()
{
    // The periodic update serves the display and is skipped while the editor is hidden.
    if (!IsEditorShown())
        return;
    try
    {
        MAudioPlugin::ProcessUpdate();
    }
    MCATCHALL("MAudioPluginMB::ProcessUpdate")
}

// ---------------------------------------------------------------------------
// meters

float MAudioPluginMB::GetMeterInputGain()
{
    // Uses the edited value, not the ramped processing value, so the meter shows the gain as set.
    // The temporary gain and the band gains are not part of it.
    float g = inputFactor;
    if ((multibandFlags & FlagInputGain) != 0)
        g *= static_cast<float>(std::exp(inputGain.GetEditedValue() * DecibelToFactor));
    return g;
}

float MAudioPluginMB::GetMeterOutputGain()
{
    float g = outputFactor;
    if ((multibandFlags & FlagOutputGain) != 0)
        g *= static_cast<float>(std::exp(outputGain.GetEditedValue() * DecibelToFactor));
    return g;
}

MStringT<60> MAudioPluginMB::GetAdditionalMetersHelpMessage()
{
    return MStringT<60>();
}

// The empty methods from here on add no meters and react to no reports; gain reduction is gathered
// in ProcessGainReport instead.
void MAudioPluginMB::CreateAdditionalMeterItems() {}

void MAudioPluginMB::FinishCreateMeters() {}

void MAudioPluginMB::ProcessMeterGainReduction(int, int) {}

void MAudioPluginMB::ProcessLevelDetectorReport(MAudioPlugin&, float**, int, int) {}

// Merges the gains reported by the bands into one curve that keeps the strongest reduction per
// sample: where one band reports 0.8 and another 0.5, the result is 0.5.
void MAudioPluginMB::ProcessGainReport(MAudioPlugin& band, float** gains, int n, int channels)
{
    if (!gainMeteringEnabled || gains == nullptr)
        return;
    int const b = band.subPluginIndex;
    // Rejects the master, whose index is -1, and bands that are not active.
    if (b < 0 || b >= activeBandCount || b >= GetBandPluginCount())
        return;
    bool const muted = bandMutes[static_cast<std::size_t>(b)]->IsOn();
    int const count = std::min(static_cast<int>(gainReport.size()), channels);
    for (int c = 0; c < count; ++c)
    {
        auto& buffer = gainReport[static_cast<std::size_t>(c)];
        // A report longer than the buffer is dropped and not cut short.
        if (static_cast<int>(buffer.size()) < n || gains[c] == nullptr)
            return;
        // Band 0 starts the curve afresh and later bands lower it, so band 0 has to report before
        // them. When muted it writes 1.0, which lets any reduction from the others through.
        if (b == 0)
        {
            if (muted)
                std::fill_n(buffer.data(), n, 1.0f);
            else
                std::memcpy(buffer.data(), gains[c], sizeof(float) * static_cast<std::size_t>(n));
        }
        else if (!muted)
            ippsMinEvery_32f_I(gains[c], buffer.data(), n);
    }
}
