/*
 * Runs a feedback delay network with a matrix drawn at random. Initialize sets lengths and gains
 * for one channel at a time, and channel 0 also builds the matrix the others share. Processing
 * goes in blocks: TapLines reads all lines, forms the output and applies the loop gains, then each
 * line's new input is mixed, passed through its child and written back. Reading everything before
 * writing works only because a block is no longer than the shortest line.
 */
#include "reverb_network/nodes/MRSFDN.h"

#include <algorithm>
#include <cmath>

#include "kernels/MArrayKernels.h"
#include "memory/MTemp.h"
#include "reverb_network/MPrimeTable.h"
#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
// The smallest prime at least n from the table (n itself beyond it).
int PrimeAtLeast(int n)
{
    int const* first = MPrimeTable::Values;
    int const* last = first + MPrimeTable::Count;
    int const* found = std::lower_bound(first, last, n);
    return found == last ? n : *found;
}

// A prime step that moves a position modulo the prime p: a step that is a
// multiple of p would never move, putting every rotation into one row (a
// rank-one matrix), so such entries give way to the next one of the table.
int RotationStep(std::uint32_t x, int p)
{
    int index = static_cast<int>(x % MPrimeTable::Count);
    while (MPrimeTable::Values[index] % p == 0)
        index = (index + 1) % MPrimeTable::Count;
    return MPrimeTable::Values[index];
}

// p advanced by step modulo the prime until it lands below n.
int Advance(int position, int step, int prime, int n)
{
    // The step is no multiple of the prime, so the walk meets each value below n exactly once per
    // round. With position 1, step 3, prime 5 and n = 4 it reaches 4, which is too large, then 7 %
    // 5 = 2.
    do
        position = static_cast<int>((static_cast<long long>(position) + step) % prime);
    while (position >= n);
    return position;
}
} // namespace

template <int K>
FDNT<K>::~FDNT() = default;

template <int K>
void FDNT<K>::LoadParameters(MStringT<60> parameters)
{
    // An optional "-" at the very start, then digits up to the first other
    // character; nothing is skipped before the number.
    int const length = parameters.GetLength();
    int i = 0;
    bool negative = false;
    if (length > 0 && parameters[0] == u'-')
    {
        negative = true;
        i = 1;
    }
    // Digits stop counting once the value passes 256, which rules out overflow for long text.
    // "12x" gives 12, "9999" stops at 999 and is clamped to 256, and "-5" or text without digits
    // gives 1.
    long long value = 0;
    for (; i < length && parameters[i] >= u'0' && parameters[i] <= u'9'; ++i)
        if (value <= MaximumLines)
            value = value * 10 + (parameters[i] - u'0');
    if (negative)
        value = -value;
    lineCount = static_cast<int>(std::clamp<long long>(value, 1, MaximumLines));
    lineCountFixed = true;
}

template <int K>
void FDNT<K>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    MultiProcessor::UpdateRequirements(generator, requirements);
    // The matrix construction holds at most 256 lines; no line leaves
    // nothing to process.
    if (!lineCountFixed)
        lineCount = std::clamp(generator.complexity, 1, MaximumLines);
    requirements.inputCount += lineCount;
    requirements.outputCount += lineCount;
    requirements.delayCount += lineCount;
    requirements.fixedFloats += static_cast<long long>(lineCount) * ChunkLimit;
}

template <int K>
void FDNT<K>::Reset()
{
    for (Processor* child : processors)
        child->Reset();
    for (Lines& channelLines : lines)
        for (MDelaySeparateRead<float>* line : channelLines)
            line->Clear();
}

template <int K>
int FDNT<K>::GetDelay(int channel)
{
    if (channel < 0 || channel >= lines.GetCount() || lines[channel].GetCount() == 0)
        return 0;
    // The mean line length, rounded down: 100 and 201 samples give 150. Delay inside the children
    // is not counted.
    long long sum = 0;
    for (MDelaySeparateRead<float>* line : lines[channel])
        sum += line->GetLength();
    return static_cast<int>(sum / lines[channel].GetCount());
}

template <int K>
void FDNT<K>::Initialize(int channel, Settings& settings)
{
    for (Processor* child : processors)
        child->Initialize(channel, settings);
    int const n = lineCountFixed ? lineCount : std::clamp(settings.complexity, 1, MaximumLines);
    lineCount = n;
    EnsureEntry(blockLengths, channel);
    while (lines.GetCount() <= channel)
        lines.Add(Lines());
    lines[channel].SetCount(n, true);
    EnsureObject(inputGains, channel, MStaticList<float, 0>());
    EnsureObject(outputGains, channel, MStaticList<float, 0>());
    EnsureObject(feedbackGains, channel, MStaticList<float, 0>());
    MStaticList<float, 0>& a = inputGains[channel];
    MStaticList<float, 0>& o = outputGains[channel];
    MStaticList<float, 0>& g = feedbackGains[channel];
    a.SetCountZeroIfChanged(n);
    o.SetCountZeroIfChanged(n);
    g.SetCountZeroIfChanged(n);
    // One work buffer per channel that may run at once, sized here rather
    // than at the first block.
    int const buffers = std::max({1, settings.channels, channel + 1});
    while (workBuffers.GetCount() < buffers)
        workBuffers.Add(MStaticList<float, 0>());
    for (MStaticList<float, 0>& work : workBuffers)
        work.SetCountZeroIfChanged(n * ChunkLimit);
    matrix.SetCountZeroIfChanged(n * n);
    // Shrinks to the shortest line, so lengths of 37 and 500 allow at most 37. A longer block
    // would ask that line for samples whose inputs are not written yet.
    int block = ChunkLimit;
    double sumA = 0, sumB = 0;
    for (int i = 0; i < n; ++i)
    {
        int const length = TakeDelay(settings);
        block = std::min(block, length);
        float const gain = DecayGain(length, settings.decayPerSample);
        g[i] = gain;
        lines[channel][i]->SetCount(length);
        float const in = TakeInput(settings);
        a[i] = in;
        float const b = TakeOutput(settings);
        sumA += in * in;
        sumB += b * b;
        double const gd = gain;
        // Offsets the level that builds up in a loop of gain g. For g = 0.6, K = 0 gives b /
        // sqrt(1.5625) = 0.8 b and K = 1 gives 0.4 b. The 0.01 floor keeps the root real if g
        // exceeds 1.
        if constexpr (K == 0)
            o[i] = static_cast<float>(b / std::sqrt(std::max(1.0 / (1.0 - gd * gd), 0.01)));
        else
            o[i] = static_cast<float>(b * (1.0 - gd));
    }
    // A delay below one sample would give blocks that never finish.
    blockLengths[channel] = std::max(block, 1);
    // Scales the input gains to a square sum of 1 and the raw output values to one of n. As sumB
    // holds the values before the decay weight, that weight survives in o. Four raw values of 0.5
    // give sumB = 1 and ko = 2. The 1e-10 floors prevent a division by zero.
    float const ka = static_cast<float>(1.0 / std::sqrt(std::max(sumA, 1e-10)));
    float const ko = static_cast<float>(std::sqrt(n / std::max(sumB, 1e-10)));
    for (int i = 0; i < n; ++i)
    {
        a[i] = a[i] * ka;
        o[i] = o[i] * ko;
    }
    // The matrix is filled here alone, so channel 0 has to be initialised before any channel is
    // processed.
    if (channel == 0)
        BuildMatrix(settings);
    // The last channel takes the minimum over all of them, which needs the earlier ones
    // initialised first. Zero tells ProcessMultiChannel to work the length out itself.
    if (channel == settings.channels - 1)
    {
        commonBlockLength = blockLengths[0];
        for (int ch = 1; ch <= channel; ++ch)
            commonBlockLength = std::min(commonBlockLength, blockLengths[ch]);
    }
    else
        commonBlockLength = 0;
    tables.Reserve(buffers, 1);
}

template <int K>
void FDNT<K>::CreateRandomMatrix(float* dst, int n, Settings& settings)
{
    // The lowest bit of the first draw picks the kind: 0 gives a reflection, 1 a permutation of
    // rotations. The reflection's vector has a fixed size, so n may not exceed MaximumLines.
    std::uint32_t const kind = DrawRaw(settings);
    if ((kind & 1u) == 0)
    {
        // I - 2 v v^T with v a random unit vector.
        float v[MaximumLines];
        double sum = 0;
        for (int i = 0; i < n; ++i)
        {
            double const value = Settings::SignedOf(Settings::Draw(settings.seed));
            sum += value * value;
            v[i] = static_cast<float>(value);
        }
        // Without unit length the matrix would not be orthogonal. For v = (0.6, 0.8) the rows
        // become (0.28, -0.96) and (-0.96, -0.28).
        float const k = static_cast<float>(1.0 / std::sqrt(std::max(sum, 1e-10)));
        for (int i = 0; i < n; ++i)
            v[i] = v[i] * k;
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
                dst[i * n + j] = -2.0f * v[i] * v[j];
            dst[i * n + i] += 1.0f;
        }
        return;
    }
    std::fill(dst, dst + static_cast<long long>(n) * n, 0.0f);
    if (n == 1)
    {
        dst[0] = 1.0f;
        return;
    }
    int const prime = n <= 2 ? 2 : PrimeAtLeast(n);
    int row = static_cast<int>(DrawRaw(settings) % static_cast<std::uint32_t>(n));
    int const rowStep = RotationStep(DrawRaw(settings), prime);
    int col = static_cast<int>(DrawRaw(settings) % static_cast<std::uint32_t>(n));
    int const colStep = RotationStep(DrawRaw(settings), prime);
    // The row and column walks visit each index below n once, so no two rotations share a row or
    // column and the whole stays orthogonal. n = 5 gives two rotations, and the last free row and
    // column get a single 1.
    for (int pair = 0; pair < n / 2; ++pair)
    {
        int const r1 = Advance(row, rowStep, prime, n);
        int const r2 = Advance(r1, rowStep, prime, n);
        int const c1 = Advance(col, colStep, prime, n);
        int const c2 = Advance(c1, colStep, prime, n);
        float const theta = static_cast<float>(Settings::Draw(settings.seed) * 1.4629180796077717e-9);
        float const c = std::cos(theta), s = std::sin(theta);
        dst[r1 * n + c1] = c;
        dst[r1 * n + c2] = -s;
        dst[r2 * n + c1] = s;
        dst[r2 * n + c2] = c;
        row = r2;
        col = c2;
    }
    if (n % 2 == 1)
    {
        row = Advance(row, rowStep, prime, n);
        col = Advance(col, colStep, prime, n);
        dst[row * n + col] = 1.0f;
    }
}

template <int K>
void FDNT<K>::BuildMatrix(Settings& settings)
{
    int const n = lineCount;
    float* const result = matrix.GetData();
    // 0, 1 or 2 stands for one, two or three factors. A product of orthogonal matrices is
    // orthogonal, so the mix keeps the energy and leaves the decay to the loop gains.
    std::uint32_t const factors = DrawRaw(settings) % 3u;
    if (factors == 0)
    {
        CreateRandomMatrix(result, n, settings);
        return;
    }
    int const bytes = n * n * static_cast<int>(sizeof(float));
    MTemp first(bytes), second(bytes);
    float* const a = first.Take<float>(n * n);
    float* const b = second.Take<float>(n * n);
    CreateRandomMatrix(a, n, settings);
    CreateRandomMatrix(b, n, settings);
    MArray_MatrixMultiply_FloatPtr(result, a, b, n);
    if (factors == 2)
    {
        // The product so far moves into a, which frees result to receive the next one.
        std::copy(result, result + n * n, a);
        CreateRandomMatrix(b, n, settings);
        MArray_MatrixMultiply_FloatPtr(result, a, b, n);
    }
}

template <int K>
void FDNT<K>::TapLines(int channel, float const* in, float* copy, float* out, float* work, int f)
{
    int const n = lineCount;
    Lines& channelLines = lines[channel];
    for (int j = 0; j < n; ++j)
        channelLines[j]->Read(work + j * f, f);
    // The input is saved before out is written, because both may be the same buffer, as they are
    // when a network runs as the child of another.
    CopyFloats(in, copy, f);
    float const* o = outputGains[channel].GetData();
    ScaleFloats(work, out, f, o[0]);
    for (int j = 1; j < n; ++j)
        MultiplyAdd(out, work + j * f, f, o[j]);
    float const* g = feedbackGains[channel].GetData();
    // Applied after the output sum, so the output weights act on the plain line signals and only
    // the feedback carries the loop gain.
    for (int j = 0; j < n; ++j)
        ScaleFloats(work + j * f, work + j * f, f, g[j]);
}

template <int K>
void FDNT<K>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    int const n = lineCount;
    int const block = std::min(blockLengths[channel], samples);
    Scratch scratch(2 * block);
    float* const copy = scratch.Get();
    float* const lineInput = copy + block;
    float* const work = workBuffers[0].GetData();
    float const* a = inputGains[channel].GetData();
    float const* mix = matrix.GetData();
    int const children = processors.GetCount();
    Lines& channelLines = lines[channel];
    for (int done = 0; done < samples;)
    {
        int const f = std::min(block, samples - done);
        TapLines(channel, in + done, copy, out + done, work, f);
        // Line i receives a[i] times the input plus row i of the matrix over all lines. Children
        // with an index of n or more are not run.
        for (int i = 0; i < n; ++i)
        {
            ScaleFloats(copy, lineInput, f, a[i]);
            for (int j = 0; j < n; ++j)
                MultiplyAdd(lineInput, work + j * f, f, mix[i * n + j]);
            if (i < children)
                processors[i]->ProcessChannel(channel, lineInput, lineInput, f);
            channelLines[i]->Write(lineInput, f);
        }
        done += f;
    }
}

template <int K>
void FDNT<K>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0)
        return;
    int const n = lineCount;
    // A channel initialised after the last one leaves no common length;
    // the channels processed now still have theirs.
    int common = commonBlockLength;
    if (common < 1)
    {
        common = ChunkLimit;
        for (int ch = 0; ch < channels; ++ch)
            common = std::min(common, blockLengths[ch]);
    }
    int const block = std::min(common, samples);
    Scratch scratch(2 * block * channels);
    float** const lineInputs = tables.Get(0);
    // Each channel has two neighbouring blocks: with a block of 64, channel 1 keeps its input copy
    // at 128 and its line input at 192.
    for (int ch = 0; ch < channels; ++ch)
        lineInputs[ch] = scratch.Get() + (2 * ch + 1) * block;
    float const* mix = matrix.GetData();
    int const children = processors.GetCount();
    for (int done = 0; done < samples;)
    {
        int const f = std::min(block, samples - done);
        // Every channel needs its own work buffer here, because the contents must last until the
        // final line has been mixed.
        for (int ch = 0; ch < channels; ++ch)
            TapLines(ch, in[ch] + done, scratch.Get() + 2 * ch * block, out[ch] + done, workBuffers[ch].GetData(), f);
        for (int i = 0; i < n; ++i)
        {
            // Line i is mixed for all channels before child i runs, so that the child gets them in
            // one call.
            for (int ch = 0; ch < channels; ++ch)
            {
                float const* work = workBuffers[ch].GetData();
                ScaleFloats(scratch.Get() + 2 * ch * block, lineInputs[ch], f, inputGains[ch][i]);
                for (int j = 0; j < n; ++j)
                    MultiplyAdd(lineInputs[ch], work + j * f, f, mix[i * n + j]);
            }
            if (i < children)
                processors[i]->ProcessMultiChannel(lineInputs, lineInputs, f, channels);
            for (int ch = 0; ch < channels; ++ch)
                lines[ch][i]->Write(lineInputs[ch], f);
        }
        done += f;
    }
}

template class FDNT<0>;
template class FDNT<1>;
} // namespace MRS
