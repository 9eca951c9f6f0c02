// The reverb module's block processing: the input stage, the early and late
// generators with their mixing, the balance, the reverb stage, the global
// output stage, the stereo tools, the dry/wet and the output stage. Audio
// thread; allocates nothing (the scratch is the module's, sized at set-up).

#include "reverb/MVastcavePlugin.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "kernels/MArrayKernels.h"
#include "reverb/MVastcaveRound.h"

namespace
{
constexpr float HalfPi = 1.57079637f;

// Clamps a late network's output into [-100, 100]; a sample that is not
// finite becomes 0. True when there was one. The test reads the bits: a
// magnitude's bits plus the lowest exponent step carry into the sign bit
// exactly when the exponent is all ones (an infinity or a NaN), so one
// integer sum and or per sample, which the compiler runs in vector
// registers; the clamp is the limit-to-finite kernel, the same clamp and
// the same +0 on the widest vectors.
bool ContainNetworkOutput(float* samples, int count)
{
    std::uint32_t carried = 0;
    for (int i = 0; i < count; ++i)
        carried |= (std::bit_cast<std::uint32_t>(samples[i]) & 0x7FFFFFFFu) + 0x00800000u;
    MArray_LimitFinite_FloatPtr(samples, samples, count, -100.0f, 100.0f);
    return (carried & 0x80000000u) != 0;
}

// The same for a stereo pair (two distinct blocks) in one call of the
// pair's limit, as the two one after the other.
bool ContainNetworkOutputPair(float* left, float* right, int count)
{
    std::uint32_t carried = 0;
    for (int i = 0; i < count; ++i)
        carried |= ((std::bit_cast<std::uint32_t>(left[i]) & 0x7FFFFFFFu) + 0x00800000u) |
                   ((std::bit_cast<std::uint32_t>(right[i]) & 0x7FFFFFFFu) + 0x00800000u);
    MArray_LimitFinitePair_FloatPtr(left, right, count, -100.0f, 100.0f);
    return (carried & 0x80000000u) != 0;
}
} // namespace

void MVastcavePlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    int const channels = dspChannels;
    if (count <= 0 || channels <= 0)
        return;
    if (scratchCapacity <= 0 || scratchChannels != channels)
    {
        // Not set up for this layout: silence rather than unsized scratch.
        for (int c = 0; c < channels; ++c)
            std::fill_n(out[c], count, 0.0f);
        return;
    }
    if (count <= scratchCapacity)
    {
        ProcessBlock(in, out, count);
        return;
    }
    // A block longer than the host announced runs in pieces of the scratch.
    float** pieceIn = piecePointers.GetData();
    float** pieceOut = pieceIn + 2 * channels;
    for (int done = 0; done < count; done += scratchCapacity)
    {
        int const n = std::min(scratchCapacity, count - done);
        for (int c = 0; c < 2 * channels; ++c)
            pieceIn[c] = in[c] + done;
        for (int c = 0; c < channels; ++c)
            pieceOut[c] = out[c] + done;
        ProcessBlock(pieceIn, pieceOut, n);
    }
}

void MVastcavePlugin::MixFactors::Of(float theta, float& earlyFactor, float& lateFactor)
{
    auto const& factors = kept.Of(theta, [](float t) { return std::array<float, 2>{std::cos(t), std::sin(t)}; });
    earlyFactor = factors[0];
    lateFactor = factors[1];
}

void MVastcavePlugin::ProcessBlock(float** in, float** out, int count)
{
    int const channels = dspChannels;
    // The side-chain channels follow the main input channels.
    float** const sideChain = in + channels;

    // A host that processes in place hands the input as the output: keep a
    // copy, the dry signal of the last steps.
    for (int c = 0; c < channels; ++c)
    {
        if (in[c] == out[c])
        {
            for (int k = 0; k < channels; ++k)
                std::copy_n(in[k], count, dryCopy[k]);
            in = dryCopy;
            break;
        }
    }

    // Networks the late generators' worker finished start at this boundary,
    // and so does the longer storage of predelay lines.
    for (LateGenerator& generator : late)
        generator.BeginBlock();
    predelayGrower.Adopt();

    // Clear the output; the per-call values. The first early generator,
    // when on, writes every sample of the output before anything reads it
    // (its cross-feed takes the output as silence without reading it, and
    // its gain stage sets rather than adds), so the output then needs no
    // clear. The generators' output starts the block as silence too, but
    // the first generator that runs clears it (see its run), and with none
    // running nothing reads it.
    bool const firstEarlyOn = EarlyCount > 0 && MVastcaveIsOn(early[0].group);
    if (!firstEarlyOn)
        ZeroDestination(out, count);
    generatorOutputSilent = true;
    float const theta = static_cast<float>(earlyLate.GetProcessingValue()) * HalfPi;
    float earlyFactor = 0.0f;
    float lateFactor = 0.0f;
    mixFactors.Of(theta, earlyFactor, lateFactor);
    bool const parallelMode = parallel.IsOn();
    bool const compensation = gainCompensation.IsOn();
    int const location[2] = {eq[0].location.GetIndex(), eq[1].location.GetIndex()};
    bool const pre = dynamics.pre.IsOn();
    bool const dynamicsOn = dynamics.enabled;

    // The input stage; the first stage that runs copies the input.
    float** processed = in;
    auto inputSlot = [&](int slot)
    {
        if (processed == in)
        {
            CopySourceToDestination(in, processedInput, count);
            processed = processedInput;
        }
        ProcessEQ(slot, processedInput, sideChain, count);
    };
    if (!pre)
    {
        for (int slot = 0; slot < 2; ++slot)
            if (location[slot] == EQLocation::Input || location[slot] == EQLocation::InputAfterDynamics)
                inputSlot(slot);
    }
    else
    {
        for (int slot = 0; slot < 2; ++slot)
            if (location[slot] == EQLocation::Input ||
                (location[slot] == EQLocation::InputAfterDynamics && !dynamicsOn))
                inputSlot(slot);
        if (dynamicsOn)
        {
            ProcessDynamics(in, processed, sideChain, processedInput, count);
            processed = processedInput;
            for (int slot = 0; slot < 2; ++slot)
                if (location[slot] == EQLocation::InputAfterDynamics)
                    inputSlot(slot);
        }
    }
    bool const dynamicsAtInput = pre;

    // The early, then the late generators.
    double parallelCount = 0.0;
    bool earlyScaled = false;
    for (int g = 0; g < EarlyCount; ++g)
        if (g == 0 ? firstEarlyOn : MVastcaveIsOn(early[g].group))
            RunEarlyGenerator(g, processed, out, count, earlyFactor, parallelMode, compensation, parallelCount);
    for (int g = 0; g < LateCount; ++g)
        if (late[g].active != 0 && MVastcaveIsOn(late[g].group))
            RunLateGenerator(g, processed, out, count, earlyFactor, lateFactor, parallelMode, compensation,
                             parallelCount, earlyScaled);

    // Balance: parallel generators with gain compensation scaled by one
    // over the root of their count; otherwise the early factor, unless a
    // generator applied it already.
    if (parallelMode)
    {
        if (compensation && parallelCount > 1e-10)
            MultiplyDestination(out, count, static_cast<float>(std::sqrt(1.0 / parallelCount)));
    }
    else if (!earlyScaled)
        MultiplyDestination(out, count, earlyFactor);

    // The reverb stage: the equalizer slots and the dynamics placed there.
    for (int slot = 0; slot < 2; ++slot)
        if (location[slot] == EQLocation::Reverb)
            ProcessEQ(slot, out, sideChain, count);
    if (!dynamicsAtInput && dynamicsOn)
        ProcessDynamics(in, out, sideChain, out, count);
    for (int slot = 0; slot < 2; ++slot)
        if (location[slot] == EQLocation::ReverbAfterDynamics)
            ProcessEQ(slot, out, sideChain, count);

    // The global output stage: post-processing, gain and volume.
    PerformPostprocessing(panorama, widening, predelay, invert, predelayLines, out, count);
    ProcessGain(gain, out, count, 1.0);
    ProcessGain(volume, out, count, 1.0);

    // Stereo tools: the right channel's delay, the swap of left and right,
    // and mid or side on both.
    if (channels >= 2)
    {
        long long d = MVastcaveRound(rightDelay.GetProcessingValue() * sampleRate);
        d = std::clamp<long long>(d, -rightDelayCapacity, rightDelayCapacity);
        if (d != 0)
        {
            int const sign = d > 0 ? 1 : -1;
            // One line serves both directions: after a change of direction
            // its history belongs to the other channel, so start silent.
            if (rightDelaySign != 0 && sign != rightDelaySign)
                std::fill_n(rightDelayLine.GetSamples().GetData(), rightDelayLine.GetSamples().GetCount(), 0.0f);
            rightDelaySign = sign;
            rightDelayLine.SetCount(static_cast<int>(d > 0 ? d : -d));
            rightDelayLine.ProcessSamples(out[d > 0 ? 1 : 0], count);
        }
        if (swapLR.IsOn())
            std::swap_ranges(out[0], out[0] + count, out[1]);
        bool const midOn = mid.IsOn();
        if (midOn || side.IsOn())
        {
            float* l = out[0];
            float* r = out[1];
            for (int i = 0; i < count; ++i)
            {
                float const m = midOn ? (l[i] + r[i]) * 0.5f : (l[i] - r[i]) * 0.5f;
                l[i] = m;
                r[i] = m;
            }
            for (int c = 2; c < channels; ++c)
                std::fill_n(out[c], count, 0.0f);
        }
    }

    // Dry/wet with the unprocessed input.
    ProcessDryWet(dryWet, in, out, count, 1);

    // The output stage: the equalizer slots placed at the output.
    for (int slot = 0; slot < 2; ++slot)
        if (location[slot] == EQLocation::Output)
            ProcessEQ(slot, out, sideChain, count);
}

void MVastcavePlugin::RunEarlyGenerator(int index, float** input, float** out, int count, float earlyFactor,
                                        bool parallelMode, bool compensation, double& parallelCount)
{
    EarlyGenerator& generator = early[index];
    int const channels = dspChannels;
    MVastcavePrevIn* const previousInput = index > 0 && !parallelMode ? &generator.input : nullptr;
    float** source = input;
    // The first generator finds the output unwritten (uncleared): silence.
    if (PerformCross(previousInput, generator.cross, input, index == 0 ? nullptr : out, generatorInput, count))
        source = generatorInput;

    if (MVastcaveIsOn(generator.modulation) &&
        PerformVibrato(generator, generator.modulationDepth, generator.modulationRate, source, generatorInput,
                       modulationScratch.GetData(), count))
        source = generatorInput;

    // The block's first generator finds its output silent: the taps write
    // every sample of a channel they render without reading it first, and
    // leave a channel they do not render untouched, which then gets the
    // silence after them. A test's tap renderer may add: it gets the
    // silence first.
    bool const silent = generatorOutputSilent;
    generatorOutputSilent = false;
    if (silent && generator.tapRenderer != nullptr)
        ZeroDestination(generatorOutput, count);
    double normalisation = 1.7e308;
    for (int c = 0; c < channels; ++c)
        if (!generator.RenderTaps(c, source[c], generatorOutput[c], monoWork, count, normalisation) && silent)
            std::fill_n(generatorOutput[c], count, 0.0f);

    RunOutputStages(generator, generator, count);

    double const norm = normalisation > 10000.0 ? 1.0 : normalisation;
    if (parallelMode)
    {
        ProcessGain(generator.volume, generatorOutput, out, count, norm * earlyFactor, index > 0 ? 1 : 0);
        parallelCount += 1.0;
    }
    else if (index == 0)
        ProcessGain(generator.volume, generatorOutput, out, count, norm, 0);
    else
    {
        ProcessGain(generator.volume, generatorOutput, count, norm);
        ProcessMix(generator.output, generatorOutput, out, count, compensation);
    }
}

void MVastcavePlugin::RunLateGenerator(int index, float** input, float** out, int count, float earlyFactor,
                                       float lateFactor, bool parallelMode, bool compensation, double& parallelCount,
                                       bool& earlyScaled)
{
    LateGenerator& generator = late[index];
    int const channels = dspChannels;
    float** source = input;
    if (PerformCross(parallelMode ? nullptr : &generator.input, generator.cross, input, out, generatorInput, count))
        source = generatorInput;
    if (MVastcaveIsOn(generator.modulation) &&
        PerformVibrato(generator, generator.modulationDepth, generator.modulationRate, source, generatorInput,
                       modulationScratch.GetData(), count))
        source = generatorInput;

    // The block's first generator finds its output silent.
    if (generatorOutputSilent)
    {
        ZeroDestination(generatorOutput, count);
        generatorOutputSilent = false;
    }
    // Samples known to be finite need only the clamp.
    bool const finite = generator.ProcessNetwork(source, generatorOutput, count, channels);
    bool failed = false;
    if (finite)
    {
        if (channels == 2)
            MArray_LimitFinitePair_FloatPtr(generatorOutput[0], generatorOutput[1], count, -100.0f, 100.0f);
        else
            for (int c = 0; c < channels; ++c)
                MArray_LimitFinite_FloatPtr(generatorOutput[c], generatorOutput[c], count, -100.0f, 100.0f);
    }
    else if (channels == 2)
        failed = ContainNetworkOutputPair(generatorOutput[0], generatorOutput[1], count);
    else
        for (int c = 0; c < channels; ++c)
            failed = ContainNetworkOutput(generatorOutput[c], count) || failed;
    if (failed)
    {
        // The generator's change path rebuilds the network before the next
        // block.
        generator.ReportNetworkFailure();
        SetUpdateNeeded();
    }

    RunOutputStages(generator, generator, count);

    bool const earlyShare = generator.early.IsOn();
    double const factor = earlyShare ? earlyFactor : lateFactor;
    if (parallelMode)
    {
        ProcessGain(generator.volume, generatorOutput, out, count, factor, 1);
        parallelCount += 1.0;
        return;
    }
    if (!earlyShare && !earlyScaled)
    {
        MultiplyDestination(out, count, earlyFactor);
        earlyScaled = true;
    }
    ProcessGain(generator.volume, generatorOutput, count, factor);
    ProcessMix(generator.output, generatorOutput, out, count, compensation);
}

void MVastcavePlugin::RunOutputStages(GeneratorBase& state, MVastcaveGeneratorParameters& generator, int count)
{
    PerformPostprocessing(generator.panorama, generator.widening, generator.predelay, generator.invert,
                          state.predelayLines, generatorOutput, count);
    if (MVastcaveIsOn(generator.highPass))
        PerformBaseFilter(generator.highPassFrequency, generator.highPassQ, MFilterType::HighPass, generatorOutput,
                          count, state.highPassStates);
    if (MVastcaveIsOn(generator.lowPass))
        PerformBaseFilter(generator.lowPassFrequency, generator.lowPassQ, MFilterType::LowPass, generatorOutput, count,
                          state.lowPassStates);
}

void MVastcavePlugin::ProcessEQ(int slot, float** channels, float** side, int count)
{
    eq[slot].Process(*this, slot, channels, side, count);
}

void MVastcavePlugin::ProcessDynamics(float** key, float** source, float** side, float** destination, int count)
{
    dynamics.Process(*this, key, source, side, destination, count, dspChannels);
}
