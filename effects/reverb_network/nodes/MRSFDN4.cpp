/*
 * Runs a feedback delay network of four lines per channel with fixed sign matrices. For each block
 * ProcessFDN reads the lines, forms the output and turns the four buffers into the next line
 * inputs, which ProcessFeedbackSamples then writes back. ProcessLinesInPieces does the first half
 * straight from the rings, with the gains packed by UpdateStepGains. FDN4DenseT brings its own
 * matrix and scale.
 */
#include "reverb_network/nodes/MRSFDN4.h"

#include <algorithm>
#include <cmath>

#include "kernels/MDelayLineKernels.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

template <int K>
FDN4T<K>::~FDN4T() = default;

template <int K>
void FDN4T<K>::UpdateRequirements(GeneratorSettings const&, Requirements& requirements)
{
    requirements.inputCount += 4;
    requirements.outputCount += 4;
    requirements.delayCount += 4;
}

template <int K>
void FDN4T<K>::Reset()
{
    for (Lines& four : lines)
        for (MDelaySeparateRead<float>& line : four)
            line.Clear();
}

template <int K>
int FDN4T<K>::GetDelay(int channel)
{
    if (channel < 0 || channel >= lines.GetCount())
        return 0;
    int sum = 0;
    for (MDelaySeparateRead<float> const& line : lines[channel])
        sum += line.GetLength();
    // The mean line length, rounded down: 100, 200, 300 and 401 give 250.
    return sum / 4;
}

template <int K>
void FDN4T<K>::InitializeFDN(int channel, Settings& settings, float matrixScale)
{
    EnsureObject(lines, channel, Lines());
    EnsureEntry(blockLengths, channel);
    EnsureEntry(inputGains, channel);
    EnsureEntry(outputGains, channel);
    EnsureEntry(feedbackGains, channel);
    int block = ChunkLimit;
    float sumA = 0.0f, sumO = 0.0f;
    Gains& a = inputGains[channel];
    Gains& o = outputGains[channel];
    for (int j = 0; j < 4; ++j)
    {
        int const length = TakeDelay(settings);
        block = std::min(block, length);
        float const g = DecayGain(length, settings.decayPerSample);
        // Folding the matrix scale in here spares the sample loops a multiplication. The output
        // weights below use the plain g, because matrix and scale together keep the energy.
        feedbackGains[channel][j] = g * matrixScale;
        MDelaySeparateRead<float>& line = lines[channel][j];
        // A long line takes its room only within the storage it has.
        int const ring = std::max(length, 1);
        if (spareRoom > 0 && line.GetBuffer().GetCount() == 0 && ring < MDelaySeparateRead<float>::KeepStorageBelow)
            line.Reserve(ring + spareRoom);
        line.SetCount(length);
        float const in = TakeInput(settings);
        a[j] = in;
        float const out = TakeOutput(settings);
        double const gd = g;
        // Offsets the level a loop of gain g builds up: for g = 0.8, K = 0 gives 0.6 * out and K =
        // 1 gives 0.2 * out.
        if constexpr (K == 0)
            o[j] = static_cast<float>(out / std::sqrt(std::max(0.01, 1.0 / (1.0 - gd * gd))));
        else
            o[j] = static_cast<float>(out * (1.0 - gd));
        sumA += in * in;
        sumO += out * out;
    }
    // A delay below one sample would give steps that never finish a block.
    blockLengths[channel] = std::max(block, 1);
    // Brings the input gains to a square sum of 1. If they are all close to zero they stay as they
    // are, which avoids dividing by almost nothing.
    if (static_cast<double>(sumA) > 1e-5)
    {
        float const k = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sumA)));
        for (int j = 0; j < 4; ++j)
            a[j] = a[j] * k;
    }
    if (static_cast<double>(sumO) > 1e-5)
    {
        // Gives the raw output values a square sum of 4, one per line, and leaves the decay
        // weights in place.
        float const k = static_cast<float>(2.0 / std::sqrt(static_cast<double>(sumO)));
        for (int j = 0; j < 4; ++j)
            o[j] = o[j] * k;
    }
    UpdateStepGains(channel);
}

template <int K>
void FDN4T<K>::UpdateStepGains(int channel)
{
    // A packed copy of the gains for the kernel: output at 0 to 3, input at 4 to 7, feedback at 8
    // to 11. It does not follow later changes, so it must be rebuilt after a gain is set.
    EnsureEntry(stepGains, channel);
    MArray<float, 12>& k = stepGains[channel];
    for (int j = 0; j < 4; ++j)
    {
        k[j] = outputGains[channel][j];
        k[4 + j] = inputGains[channel][j];
        k[8 + j] = feedbackGains[channel][j];
    }
}

template <int K>
void FDN4T<K>::Initialize(int channel, Settings& settings)
{
    // Each matrix row has two entries of +1 or -1, so this scale gives it unit length: 0.5 + 0.5 =
    // 1.
    InitializeFDN(channel, settings, 0.70710677f);
}

template <int K>
void FDN4T<K>::ProcessFDN(int channel, float const* in, float* out, float* d0, float* d1, float* d2, float* d3,
                          int samples, char accumulate)
{
    // samples may not exceed the channel's block length, and in must not be out, because in is
    // read after out has been written. On return d0 to d3 hold the new line inputs, still to be
    // written to the lines.
    Lines& four = lines[channel];
    four[0].Read(d0, samples);
    four[1].Read(d1, samples);
    four[2].Read(d2, samples);
    four[3].Read(d3, samples);
    Gains const& o = outputGains[channel];
    float const o0 = o[0], o1 = o[1], o2 = o[2], o3 = o[3];
    if (accumulate)
        for (int i = 0; i < samples; ++i)
            out[i] += (o0 * d0[i] + o1 * d1[i]) + (o2 * d2[i] + o3 * d3[i]);
    else
        for (int i = 0; i < samples; ++i)
            out[i] = (o0 * d0[i] + o1 * d1[i]) + (o2 * d2[i] + o3 * d3[i]);
    PerformFeedbackMatrix(channel, in, d0, d1, d2, d3, samples);
}

namespace
{
// The four-line step over the four lines in pieces within which no line
// wraps, neither where it is read (run: the samples each line delivers
// before its ring's end) nor where its new inputs go.
template <class Targets>
[[gnu::noinline]] void FourLineStepInPieces(MArray<MDelaySeparateRead<float>, 4> const& four, int const* run,
                                            float const* in, float* out, Targets const& targets, float const* k,
                                            int samples, char dense, char accumulate)
{
    float const* start[4];
    float const* ring[4];
    for (int j = 0; j < 4; ++j)
    {
        start[j] = four[j].ReadPointer();
        ring[j] = four[j].GetBuffer().GetData();
    }
    for (int at = 0; at < samples;)
    {
        int end = samples;
        float const* s[4];
        float* d[4];
        for (int j = 0; j < 4; ++j)
        {
            if (at < run[j])
            {
                end = std::min(end, run[j]);
                s[j] = start[j] + at;
            }
            else
                s[j] = ring[j] + (at - run[j]);
            int const room = targets.run[j];
            if (at < room)
            {
                end = std::min(end, room);
                d[j] = targets.at[j] + at;
            }
            else
                d[j] = targets.wrap[j] + (at - room);
        }
        MDelayLines_FourLineStep_FloatPtr(out + at, d[0], d[1], d[2], d[3], s[0], s[1], s[2], s[3], in + at, k,
                                          end - at, dense, accumulate);
        at = end;
    }
}
} // namespace

template <int K>
template <bool Dense>
void FDN4T<K>::ProcessLinesInPieces(int channel, float const* in, float* out, float* d0, float* d1, float* d2,
                                    float* d3, int samples, char accumulate)
{
    Lines& four = lines[channel];
    float const* const k = stepGains[channel].begin();
    int const run[4] = {four[0].ReadRun(), four[1].ReadRun(), four[2].ReadRun(), four[3].ReadRun()};
    // The targets are plain buffers with room for all samples, so their wrap pointers go unused.
    Targets const targets = {{d0, d1, d2, d3}, {d0, d1, d2, d3}, {samples, samples, samples, samples}};
    FourLineStepInPieces(four, run, in, out, targets, k, samples, Dense, accumulate);
    // The pieces read through raw pointers, so the read positions move only here; otherwise the
    // next block would start at the same samples again.
    for (MDelaySeparateRead<float>& line : four)
        line.SkipRead(samples);
}

template <int K>
void FDN4T<K>::ProcessFeedbackSamples(int channel, float const* d0, float const* d1, float const* d2, float const* d3,
                                      int samples)
{
    Lines& four = lines[channel];
    // Takes the same sample count that was read, so that read and write positions keep their
    // distance.
    four[0].Write(d0, samples);
    four[1].Write(d1, samples);
    four[2].Write(d2, samples);
    four[3].Write(d3, samples);
}

template <int K>
void FDN4T<K>::PerformFeedbackMatrix(int channel, float const* in, float* d0, float* d1, float* d2, float* d3,
                                     int samples)
{
    Gains const& a = inputGains[channel];
    Gains const& g = feedbackGains[channel];
    float const a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    float const g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
    for (int i = 0; i < samples; ++i)
    {
        float const x = in[i];
        // All four values are loaded before the first store, since the buffers are overwritten in
        // place. With d0 = 1, all else 0 and gains of 0.7071, the result is 0, -0.7071, 0.7071, 0,
        // which has the same energy.
        float const v0 = d0[i], v1 = d1[i], v2 = d2[i], v3 = d3[i];
        d0[i] = (g2 * v2 + g1 * v1) + a0 * x;
        d1[i] = (-(g3 * v3) - g0 * v0) + a1 * x;
        d2[i] = (-(g3 * v3) + g0 * v0) + a2 * x;
        d3[i] = (g1 * v1 - g2 * v2) + a3 * x;
    }
}

template <int K>
void FDN4T<K>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    int const block = std::min(blockLengths[channel], samples);
    Scratch scratch(5 * block);
    float* const copy = scratch.Get();
    float* const d0 = copy + block;
    float* const d1 = d0 + block;
    float* const d2 = d1 + block;
    float* const d3 = d2 + block;
    for (int done = 0; done < samples;)
    {
        int const k = std::min(block, samples - done);
        float const* input = in + done;
        // Only an exact match is copied, so in and out must be the same buffer or not overlap.
        if (in == out)
        {
            CopyFloats(input, copy, k);
            input = copy;
        }
        ProcessFDN(channel, input, out + done, d0, d1, d2, d3, k, 0);
        ProcessFeedbackSamples(channel, d0, d1, d2, d3, k);
        done += k;
    }
}

template <int K>
void FDN4T<K>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        this->ProcessChannel(ch, in[ch], out[ch], samples);
}

template <int K>
void FDN4DenseT<K>::Initialize(int channel, Settings& settings)
{
    // Here a row has four entries of +1 or -1, so 0.5 gives unit length: 4 * 0.25 = 1.
    this->InitializeFDN(channel, settings, 0.5f);
}

template <int K>
void FDN4DenseT<K>::PerformFeedbackMatrix(int channel, float const* in, float* d0, float* d1, float* d2, float* d3,
                                          int samples)
{
    typename FDN4T<K>::Gains const& a = this->inputGains[channel];
    typename FDN4T<K>::Gains const& g = this->feedbackGains[channel];
    float const a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    float const g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
    for (int i = 0; i < samples; ++i)
    {
        float const x = in[i];
        // Scaled ahead of the stores, as each value enters all four sums. d0 = 1 alone with gains
        // of 0.5 gives -0.5, -0.5, -0.5, 0.5.
        float const t0 = g0 * d0[i], t1 = g1 * d1[i], t2 = g2 * d2[i], t3 = g3 * d3[i];
        d0[i] = (t1 - (t0 + t2 + t3)) + a0 * x;
        d1[i] = (t2 - (t0 + t1 + t3)) + a1 * x;
        d2[i] = (t3 - (t0 + t1 + t2)) + a2 * x;
        d3[i] = (t0 - (t1 + t2 + t3)) + a3 * x;
    }
}

template class FDN4T<0>;
template class FDN4T<1>;
// Instantiating the class does not instantiate its member templates, so both forms for K = 0 are
// listed separately.
template void FDN4T<0>::ProcessLinesInPieces<false>(int, float const*, float*, float*, float*, float*, float*, int,
                                                    char);
template void FDN4T<0>::ProcessLinesInPieces<true>(int, float const*, float*, float*, float*, float*, float*, int,
                                                   char);
template class FDN4DenseT<0>;
template class FDN4DenseT<1>;
} // namespace MRS
