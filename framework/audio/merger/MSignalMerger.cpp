/*
 * Merges a modulator into a signal channel by channel and mixes the result back into the signal's
 * own buffer. Process hands modes without a merge of their own to ProcessDryWet; for the others it
 * cuts the block into chunks, lets MergeChannel fill a stack buffer and blends that in with
 * MixInto. Initialize has to come first, since it sets up the per-channel state that MergeChannel
 * indexes and carries from chunk to chunk. The vibrato rings hold the signal in the frequency
 * modulation modes but the modulator in Sync.
 */
#include "merger/MSignalMerger.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "MAccelerate.h"
#include "interpolation/MInterpolation.h"
#include "kernels/MFilterRunners.h"
#include "text/MKeywordResolver.h"

// One entry per Enum value, in enum order, so a new mode needs its name at the matching index.
const char* const MSignalMergerMode::Names[MSignalMergerMode::Count] = {"Mix",
                                                                        "Frequency modulation",
                                                                        "Frequency modulation (abs)",
                                                                        "Ring modulation",
                                                                        "Frequency shift",
                                                                        "Maximization",
                                                                        "Convolution",
                                                                        "Sync",
                                                                        "Matching",
                                                                        "Matching (no boost)",
                                                                        "Ducking"};
MKEYWORD_PARSESTRING(MSignalMergerMode, 11, MSignalMergerMode::Mix)

namespace
{

using VibratoLine = MSignalMerger::VibratoLine;
using ConvolutionLine = MSignalMerger::ConvolutionLine;

constexpr int SincHalf = 18; // 37 taps: the centre and 18 on each side

// Stands in for MDelayInterpolated<float>::Get: the 4-point Catmull-Rom read
// at the read base plus x, relative to the write index.
float ReadCubic(const VibratoLine& line, double x)
{
    // With 5 taps and a ring of 1024, readBase is 1021, so x = 0 lands on write - 3 modulo the
    // length. The newest sample sits at write - 1 and becomes p3, the furthest point the cubic
    // needs.
    const double a = x + line.readBase;
    const int k = static_cast<int>(std::floor(a));
    const float t = static_cast<float>(a - k);
    const int j = line.write + line.mask + 1 + k;
    const float p0 = line.ring[size_t((j - 1) & line.mask)];
    const float p1 = line.ring[size_t(j & line.mask)];
    const float p2 = line.ring[size_t((j + 1) & line.mask)];
    const float p3 = line.ring[size_t((j + 2) & line.mask)];
    const float c1 = 0.5f * (p2 - p0);
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    // t = 0 returns p1 and t = 1 would return p2, so the output stays continuous as the read
    // crosses from one sample to the next.
    return ((c3 * t + c2) * t + c1) * t + p1;
}

// Stands in for MDelayInterpolated<float>::GetSinc: the same read with the
// 37-tap windowed sinc.
float ReadSinc(const VibratoLine& line, double x)
{
    const double a = x + line.readBase;
    const int k = static_cast<int>(std::floor(a));
    const double t = a - k;
    const int j = line.write + line.mask + 1 + k;
    double sum = 0.0;
    // The kernel reaches 18 samples past the read point. With 39 taps the base read is at write -
    // 20, so the last tap is write - 2 and never wraps onto the oldest samples.
    for (int i = -SincHalf; i <= SincHalf; ++i)
        sum += line.ring[size_t((j + i) & line.mask)] * MInterpolation::Sinc(std::fabs(i - t));
    return static_cast<float>(sum);
}

void Write(VibratoLine& line, float value)
{
    line.ring[size_t(line.write)] = value;
    // After the step, write points at the oldest sample, which the next call overwrites. The mask
    // wraps correctly only because the ring length is a power of two.
    line.write = (line.write + 1) & line.mask;
}

// Stands in for MDelay<float>::SetCount: a new length keeps the history,
// oldest first, stretched over it.
void SetCount(ConvolutionLine& line, int requested)
{
    const int length = std::max(1, requested);
    if (length == line.length)
        return;
    // position marks the oldest sample, so the rotation puts the history in time order before it
    // is stretched: length 4 with position 1 becomes 1, 2, 3, 0. It must run while line.length is
    // still the old length.
    if (line.length > 0)
        std::rotate(line.ring.begin(), line.ring.begin() + line.position, line.ring.begin() + line.length);
    if (static_cast<int>(line.ring.size()) < length)
        line.ring.resize(size_t(length), 0.0f);
    // The vector never shrinks, so after a shorter length its tail still holds old samples; they
    // are cleared before the line grows over them.
    if (length > line.length)
        std::fill(line.ring.begin() + line.length, line.ring.begin() + length, 0.0f);
    MInterpolation::ResizeBuffer<float>(line.ring.data(), line.length, length);
    line.length = length;
    // The oldest sample is now at index 0 and is the next to be overwritten.
    line.position = 0;
}

// The mix law over one channel.
void MixInto(const float* source, float* destination, int n, double mix, double mixStep, char ramp)
{
    if (ramp != 0)
    {
        for (int i = 0; i < n; ++i)
        {
            // e is computed from the index rather than accumulated, so rounding errors do not
            // build up along the ramp.
            const double e = mix + i * mixStep;
            const float sourceGain = static_cast<float>(std::clamp(e, -1.0, 1.0));
            const float destinationGain = static_cast<float>(std::min(1.0, 2.0 - std::fabs(e)));
            destination[i] = destination[i] * destinationGain + source[i] * sourceGain;
        }
        return;
    }
    if (std::fabs(mix) < 1e-10)
        return;
    if (std::fabs(mix - 1.0) < 1e-10)
    {
        for (int i = 0; i < n; ++i)
            destination[i] += source[i];
        return;
    }
    if (std::fabs(mix - 2.0) < 1e-10)
    {
        std::copy(source, source + n, destination);
        return;
    }
    // Examples: mix 0.5 gives gains 0.5 and 1, mix 1.5 gives 1 and 0.5, and mix -2 leaves only the
    // inverted source.
    const float sourceGain = static_cast<float>(std::clamp(mix, -1.0, 1.0));
    const float destinationGain = static_cast<float>(std::min(1.0, 2.0 - std::fabs(mix)));
    if (std::fabs(destinationGain - 1.0f) >= 1e-10f)
        for (int i = 0; i < n; ++i)
            destination[i] *= destinationGain;
    // MArray_MultiplyAdd_Float
    for (int i = 0; i < n; ++i)
        destination[i] += source[i] * sourceGain;
}

bool MixesOnly(int mode)
{
    // mode is a plain int, so values outside the enum are caught here too and fall back to mixing.
    return mode == MSignalMergerMode::Mix || mode < 0 || mode > MSignalMergerMode::Sync;
}

} // namespace

int MSignalMerger::GetDefaultMaxVibratoSize(double rate)
{
    // Rounds up, so a rate of 22050 gives 221 samples rather than 220.
    return static_cast<int>(std::ceil(rate * 0.01));
}

void MSignalMerger::InitializeVibrato()
{
    taps = highQuality ? 39 : 5;
    // The read offset spans 0 down to -2 * maxVibrato at depth 1, and the interpolator needs its
    // taps on top. For example, 480 with the cubic read needs 965 samples, which becomes a ring of
    // 1024.
    int length = std::max(1, 2 * maxVibrato) + taps;
    if (length >= 3)
    {
        int p = 1;
        while (p < length)
            p <<= 1;
        length = p;
    }
    vibrato.assign(size_t(channelCount), VibratoLine{});
    for (VibratoLine& line : vibrato)
    {
        line.ring.assign(size_t(length), 0.0f);
        line.mask = length - 1;
        line.write = 0;
        line.taps = taps;
        line.usable = length - taps;
        line.readBase = (length - taps) + taps / 2;
    }
    if (highQuality)
        MInterpolation::SincCoefficients(); // built here, not on the audio thread
}

void MSignalMerger::Initialize(int channels, double rate, MSignalMergerMode::Enum newMode, int newMaxVibrato,
                               char newHighQuality)
{
    channelCount = std::max(0, channels);
    sampleRate = rate;
    mode = newMode;
    maxVibrato = std::max(0, newMaxVibrato);
    highQuality = newHighQuality != 0;
    highQualityRequested = highQuality;
    // Set for every mode, so GetVibratoBaseDelay follows the quality setting even where no vibrato
    // ring is built.
    taps = highQuality ? 39 : 5;
    switch (newMode)
    {
    case MSignalMergerMode::FrequencyModulation:
    case MSignalMergerMode::FrequencyModulationAbs:
        InitializeVibrato();
        break;
    case MSignalMergerMode::FrequencyShift:
        phaseShifter.Initialize(MPhaseShifterCharacter::Wide);
        signalShifterStates.assign(size_t(channelCount), PhaseShifterState{});
        modulatorShifterStates.assign(size_t(channelCount), PhaseShifterState{});
        break;
    case MSignalMergerMode::Convolution:
    {
        // Room for the lines of depths up to 1, so that moving the depth
        // does not allocate on the audio thread.
        const int longest = static_cast<int>(rate * 0.0045351473922902496) + 1;
        modulatorLines.assign(size_t(channelCount), ConvolutionLine{});
        signalLines.assign(size_t(channelCount), ConvolutionLine{});
        for (int c = 0; c < channelCount; ++c)
        {
            // Only capacity is reserved; length stays 0 until the first SetCount zero-fills the
            // line.
            modulatorLines[size_t(c)].ring.reserve(size_t(std::max(1, longest)));
            signalLines[size_t(c)].ring.reserve(size_t(std::max(1, longest)));
        }
        break;
    }
    case MSignalMergerMode::Sync:
        syncPreviousSignal.assign(size_t(channelCount), 0.0f);
        syncPreviousModulator.assign(size_t(channelCount), 0.0f);
        syncReadOffset.assign(size_t(channelCount), 0.0);
        syncCounter.assign(size_t(channelCount), 0.0);
        InitializeVibrato();
        break;
    default:
        break;
    }
}

void MSignalMerger::ProcessDryWet(float** source, float** destination, int n, int offset, double mix, double mixStep,
                                  char ramp)
{
    if (channelCount < 1 || n < 1)
        return;
    // Each channel starts from the same mix value, so a ramp runs identically on all of them. The
    // offset moves only the destination; the source is read from its start.
    for (int c = 0; c < channelCount; ++c)
        MixInto(source[c], destination[c] + offset, n, mix, mixStep, ramp);
}

void MSignalMerger::Process(float** modulator, float** signal, int n, double mix, double mixStep, char mixRamp,
                            double depth, double depthStep, char depthRamp)
{
    if (MixesOnly(mode))
    {
        ProcessDryWet(modulator, signal, n, 0, mix, mixStep, mixRamp);
        return;
    }
    if (channelCount < 1 || n < 1)
        return;
    float scratch[ChunkSize];
    for (int start = 0; start < n; start += ChunkSize)
    {
        const int count = std::min(ChunkSize, n - start);
        for (int c = 0; c < channelCount; ++c)
        {
            // The merge goes to scratch first because MergeChannel still needs the unmixed signal,
            // which MixInto then overwrites in place.
            MergeChannel(c, modulator[c] + start, signal[c] + start, scratch, count, depth, depthStep, depthRamp);
            MixInto(scratch, signal[c] + start, count, mix, mixStep, mixRamp);
        }
        // Carries the ramps across chunks: a block of 2500 runs as 1024, 1024 and 452 samples, and
        // the second chunk starts at mix + 1024 * mixStep.
        mix += count * mixStep;
        depth += count * depthStep;
    }
}

void MSignalMerger::MergeChannel(int c, const float* modulator, const float* signal, float* scratch, int count,
                                 double depth, double depthStep, char depthRamp)
{
    const double g = maxVibrato;
    const double step = depthRamp != 0 ? depthStep : 0.0;
    switch (mode)
    {
    case MSignalMergerMode::FrequencyModulation:
    case MSignalMergerMode::FrequencyModulationAbs:
    {
        // The modulator is held to [-1, 1] in a copy: the caller's buffer is
        // only read.
        float held[ChunkSize];
        for (int i = 0; i < count; ++i)
            held[i] = std::clamp(modulator[i], -1.0f, 1.0f); // MArray_Limit_Float
        VibratoLine& line = vibrato[size_t(c)];
        const bool absolute = mode == MSignalMergerMode::FrequencyModulationAbs;
        double d = depth;
        for (int i = 0; i < count; ++i)
        {
            // The sample is written before the read, because the base delay is counted from the
            // newest sample.
            Write(line, signal[i]);
            // Both forms keep x between -2 * d * g and 0. With d = 0.5 and g = 480, a modulator at
            // 0 reads 240 samples back in the plain mode and 0 in the absolute one, plus the base
            // delay.
            const double x = absolute ? -2.0 * d * g * std::fabs(held[i]) : d * g * (held[i] - 1.0);
            scratch[i] = highQuality ? ReadSinc(line, x) : ReadCubic(line, x);
            d += step;
        }
        break;
    }
    case MSignalMergerMode::RingModulation:
        for (int i = 0; i < count; ++i)
            scratch[i] = signal[i] * modulator[i];
        break;
    case MSignalMergerMode::FrequencyShift:
    {
        // a: the even chain, b: the odd chain of each quadrature pair.
        float ma[ChunkSize], mb[ChunkSize], sa[ChunkSize], sb[ChunkSize];
        // The b output comes before the a output in the argument list. Modulator and signal need
        // separate states, as each filter memory must continue from its own input.
        phaseShifter.Process(modulatorShifterStates[size_t(c)], modulator, mb, ma, count);
        phaseShifter.Process(signalShifterStates[size_t(c)], signal, sb, sa, count);
        for (int i = 0; i < count; ++i)
            scratch[i] = ma[i] * sb[i] + mb[i] * sa[i];
        break;
    }
    case MSignalMergerMode::Maximization:
        for (int i = 0; i < count; ++i)
            scratch[i] = std::max(signal[i], modulator[i]);
        break;
    case MSignalMergerMode::Convolution:
    {
        // The length follows the depth at the start of the chunk and is constant within it. At
        // 48000 Hz and depth 0.5, l is 108, so the lines hold 109 samples and k is 1/10.
        const int l = static_cast<int>(depth * sampleRate * 0.0045351473922902496);
        ConvolutionLine& a = modulatorLines[size_t(c)];
        ConvolutionLine& b = signalLines[size_t(c)];
        SetCount(a, l + 1);
        SetCount(b, l + 1);
        const float k = l < 0 ? 0.0f : static_cast<float>(1.0 / static_cast<int>(std::sqrt(double(l + 1))));
        for (int i = 0; i < count; ++i)
        {
            a.ring[size_t(a.position)] = std::fabs(modulator[i]);
            b.ring[size_t(b.position)] = signal[i];
            a.position = a.position + 1 == a.length ? 0 : a.position + 1;
            // Both lines share length and position, so equal indices hold samples of equal age.
            // The dot product can therefore run straight over the rings without unwrapping them.
            b.position = a.position;
            // A negative length yields silence, but the inputs above are still stored.
            if (l < 0)
            {
                scratch[i] = 0.0f;
                continue;
            }
            float sum = 0.0f;
            vDSP_dotpr(a.ring.data(), 1, b.ring.data(), 1, &sum, static_cast<vDSP_Length>(a.length));
            scratch[i] = k * sum;
        }
        break;
    }
    case MSignalMergerMode::Sync:
    {
        VibratoLine& line = vibrato[size_t(c)];
        float previousSignal = syncPreviousSignal[size_t(c)];
        float previousModulator = syncPreviousModulator[size_t(c)];
        double offset = syncReadOffset[size_t(c)];
        double counter = syncCounter[size_t(c)];
        for (int i = 0; i < count; ++i)
        {
            const float m = modulator[i];
            const float s = signal[i];
            // counter is 0 at an upward zero crossing of the modulator and then falls by one per
            // sample, so it is the offset back to that crossing.
            if (previousModulator < 0.0f && m >= 0.0f)
                counter = 0.0;
            // At the signal's upward crossing the read jumps to the modulator's last one: if that
            // was 4 samples ago, offset becomes -4 and stays there until the signal crosses again.
            // The limit keeps the read within the history the ring was sized for.
            if (previousSignal < 0.0f && s >= 0.0f)
                offset = std::max(counter, -2.0 * g);
            else
                counter -= 1.0;
            Write(line, m);
            scratch[i] = ReadCubic(line, offset);
            previousModulator = m;
            previousSignal = s;
        }
        // Written back so that crossings falling between two chunks or blocks are still detected.
        syncPreviousSignal[size_t(c)] = previousSignal;
        syncPreviousModulator[size_t(c)] = previousModulator;
        syncReadOffset[size_t(c)] = offset;
        syncCounter[size_t(c)] = counter;
        break;
    }
    default:
        std::fill(scratch, scratch + count, 0.0f);
        break;
    }
}
