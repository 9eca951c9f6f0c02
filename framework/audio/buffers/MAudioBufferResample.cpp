/*
 * Changes the length and rate of a MAudioBuffer and transfers interpolated stretches of one buffer
 * into another. Resample turns a rate into a length and hands over to ResampleToLength, which
 * fills a temporary buffer by a sinc sum (high quality or shrinking) or by TransferStretch.
 * AdoptChannels then moves the temporary's blocks into this buffer, so the old samples stay
 * readable until the new ones are complete. TransferStretch also works alone and returns the
 * source position from which a following call can go on.
 */
#include "buffers/MAudioBuffer.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "MAccelerate.h"
#include "interpolation/MInterpolation.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MStereoKernels.h"
#include "runtime/MException.h"

namespace
{
// One channel's transfer of a scratch: scaled by gain, replacing or adding.
void Transfer(float* dst, float* src, int count, float gain, char add)
{
    if (add)
        MArray_MultiplyAdd_FloatPtr(dst, src, count, gain);
    else
        vDSP_vsmul(src, 1, &gain, dst, 1, vDSP_Length(count));
}

// The most output samples TransferStretch makes in one pass; it sizes the two stack arrays there.
constexpr int Block = 1024;
} // namespace

void MAudioBuffer::Resample(double rate, char highQuality, char scaleGain)
{
    // An empty buffer leaves here too and keeps its old rate.
    if (std::round(rate) == std::round(sampleRate) || length == 0)
        return;
    // The fraction is dropped: 1000 samples from 44100 to 48000 give 1088.4, so 1088. The negated
    // test below also rejects a NaN length before the cast to int.
    const double newLength = std::trunc(length * rate / sampleRate);
    if (!(newLength >= 0 && newLength <= INT_MAX))
        throw MException("Out of memory.");
    ResampleToLength(int(newLength), highQuality, scaleGain);
    // Set last, because ResampleToLength leaves the rate alone; if it throws, the old rate still
    // belongs to the old samples.
    sampleRate = rate;
}

void MAudioBuffer::ResampleToLength(int newLength, char highQuality, char scaleGain)
{
    if (newLength == length)
        return;
    // Input samples per output sample: 1000 samples made into 2000 give 0.5. With scaleGain the
    // result is also multiplied by this step.
    const double step = double(length) / double(newLength);
    const float g = scaleGain ? float(step) : 1.0f;
    MAudioBuffer working;
    // The new samples are not cleared, so each branch below has to write the full newLength.
    working.Create(channels, sampleRate, newLength, 0);
    // Clear keeps the channel count but frees the arrays, so the count alone does not prove that
    // there are samples to read.
    const bool haveSamples = length > 0 && channelStarts.GetCount() >= channels;
    // Shrinking needs the kernel widened by the step, so that what lies
    // above the new Nyquist frequency is filtered out instead of folding
    // back; the cubic reader cannot do that.
    if (haveSamples && (highQuality || step > 1))
    {
        const double stretch = step > 1 ? step : 1.0;
        for (int c = 0; c < channels; ++c)
        {
            ResampleChannelSinc(channelStarts[c], length, working.channelStarts[c], newLength, step, stretch);
            if (scaleGain && std::fabs(g - 1.0f) >= 1e-10)
                for (int i = 0; i < newLength; ++i)
                    working.channelStarts[c][i] *= g;
        }
    }
    else if (haveSamples)
        working.TransferStretch(0, newLength, *this, 0.0, step, g, 0, 1, nullptr, 0);
    else
        for (int c = 0; c < channels; ++c)
            std::memset(working.channelStarts[c], 0, std::size_t(newLength) * sizeof(float));
    AdoptChannels(working);
}

void MAudioBuffer::AdoptChannels(MAudioBuffer& working)
{
    // Frees the old samples first; working must therefore be another buffer.
    Clear();
    // The blocks are adopted as blocks (not as channel starts), so that
    // freeing them later frees what was allocated.
    const int n = working.channelStarts.GetCount();
    channelStarts.SetCountZeroIfChanged(n);
    channelBlocks.SetCountZeroIfChanged(n);
    for (int i = 0; i < n; ++i)
    {
        channelStarts[i] = working.channelStarts[i];
        channelBlocks[i] = working.channelBlocks[i];
    }
    length = working.length;
    channels = working.channels;
    attached = false;
    // Without this, the destructor of working would free the blocks that this buffer now owns.
    working.Detach();
}

// Computes each output sample as a sum of input samples weighted by their distance from its source
// position. Input outside the buffer counts as 0, so both ends fade into silence.
void MAudioBuffer::ResampleChannelSinc(float const* in, int inLength, float* out, int outLength, double step,
                                       double stretch)
{
    auto x = [&](long long i)
    {
        return i >= 0 && i < inLength ? double(in[i]) : 0.0;
    };
    for (int j = 0; j < outLength; ++j)
    {
        // Multiplied afresh for each sample, so rounding errors do not add up over a long channel.
        const double p = j * step;
        const long long t = (long long)std::floor(p);
        const double f = p - double(t);
        double sum = 0;
        // Exact comparison works because the caller passes the literal 1.0 when not shrinking.
        // This case uses 19 samples at or before the position and 18 after it.
        if (stretch == 1.0)
        {
            for (int k = 0; k <= 18; ++k)
                sum += x(t - k) * MInterpolation::Sinc(k + f);
            for (int k = 1; k <= 18; ++k)
                sum += x(t + k) * MInterpolation::Sinc(k - f);
            out[j] = float(sum);
        }
        else
        {
            // The kernel is widened by stretch: at p = 100 and stretch 2 it covers inputs 62 to
            // 138. Distances are divided by stretch, and so is the sum, which makes up for the
            // larger number of samples added.
            const double reach = 19 * stretch;
            long long first = (long long)std::ceil(p - reach), last = (long long)std::floor(p + reach);
            if (first < 0)
                first = 0;
            if (last > inLength - 1)
                last = inLength - 1;
            for (long long i = first; i <= last; ++i)
                sum += double(in[i]) * MInterpolation::Sinc(std::fabs(p - double(i)) / stretch);
            out[j] = float(sum / stretch);
        }
    }
}

double MAudioBuffer::TransferStretch(int start, int count, MAudioBuffer& source, double position, double step,
                                     float gain, float pan, float width, MEnvelopeComputer* envelope, char add)
{
    // Envelope values come from the envelope computer, not in this build.
    (void)envelope;
    // Longer requests are cut into blocks that fit the stack arrays. The recursion goes one level
    // deep, since a count equal to Block does not enter the loop again.
    while (count > Block)
    {
        position = TransferStretch(start, Block, source, position, step, gain, pan, width, envelope, add);
        start += Block;
        count -= Block;
    }
    const int outChannels = channelStarts.GetCount();
    if (position < 0)
    {
        // Output that falls before source sample 0 is silence: position -2.5 with step 1 gives 3
        // such samples and goes on at 0.5. The comparison is made in double, so a huge distance is
        // not cast to int.
        const double before = std::ceil(-position / step);
        const int m = before < count ? int(before) : count;
        if (!add)
            for (int c = 0; c < outChannels; ++c)
                std::memset(channelStarts[c] + start, 0, std::size_t(m) * sizeof(float));
        position += m * step;
        if (m >= count)
            return position;
        start += m;
        count -= m;
        // Rounding can leave the position a hair below zero, which the interpolation must not see.
        if (position < 0)
            position = 0;
    }
    const int sourceChannels = source.channelStarts.GetCount();
    // Counts the outputs whose position stays below the last source sample: length 100, position 0
    // and step 0.5 give 198, the last at 98.5. The whole part of a position is thus at most length
    // - 2, the limit passed on below.
    double available = std::trunc((source.length - 1 - position) / step);
    const int n = available < 0 ? 0 : available > count ? count : int(available);
    const int limit = source.length - 2;
    float left[Block], right[Block];
    if (n > 0 && sourceChannels > 0)
    {
        if (outChannels == 2)
        {
            MArrayStretch_CubicFastPtr(left, n, source.channelStarts[0], limit, position, step);
            // A mono source feeds both outputs; its width is passed as 0 below.
            float* rightSource = left;
            if (sourceChannels >= 2)
            {
                MArrayStretch_CubicFastPtr(right, n, source.channelStarts[1], limit, position, step);
                rightSource = right;
            }
            if (std::fabs(pan) >= 1e-10 || std::fabs(width - 1) >= 1e-10)
                MArray_PanoramaWidening_FloatPtr(channelStarts[0] + start, channelStarts[1] + start, left, rightSource,
                                                 n, gain, pan, sourceChannels == 1 ? 0.0f : width, add, nullptr);
            else
            {
                Transfer(channelStarts[0] + start, left, n, gain, add);
                Transfer(channelStarts[1] + start, rightSource, n, gain, add);
            }
        }
        else
        {
            for (int c = 0; c < outChannels; ++c)
            {
                // Source channels repeat when there are more outputs: four outputs from two
                // channels read 0, 1, 0, 1. Pan and width have no effect outside stereo output.
                MArrayStretch_CubicFastPtr(left, n, source.channelStarts[c % sourceChannels], limit, position, step);
                Transfer(channelStarts[c] + start, left, n, gain, add);
            }
        }
    }
    // Past the end of the source, replacing writes silence while adding leaves the destination as
    // it is.
    if (!add)
        for (int c = 0; c < outChannels; ++c)
            std::memset(channelStarts[c] + start + n, 0, std::size_t(count - n) * sizeof(float));
    return position + n * step;
}
