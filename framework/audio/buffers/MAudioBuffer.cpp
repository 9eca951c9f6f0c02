/*
 * Holds one float array per channel, either allocated here or borrowed through Attach, and decodes
 * interleaved little-endian integer or float data into them. channelStarts points at the first
 * usable sample and channelBlocks at the address to free, while the attached flag decides whether
 * Clear frees the arrays. New storage is taken only after Clear, so old samples do not survive a
 * change of shape. Convert either sizes the buffer to its data or writes into existing storage at
 * an offset.
 */
#include "buffers/MAudioBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "files/MWAVCustomChunks.h"
#include "kernels/MArrayKernels.h"
#include "runtime/MException.h"

namespace
{
// Unsigned 8-bit PCM is centred on 128: 128 is silence.
constexpr float Scale8 = 0.007874016f;
// The integer scales are 1/127, 1/32767 and 1/8388607: the largest positive code gives 1.0 and the
// most negative lands slightly below -1, as -32768 becomes about -1.00003.
constexpr float Scale16 = 3.0518509e-05f;
constexpr float Scale24 = 1.1920930e-07f;

inline float Sample(unsigned char const* p, int bytes, bool isFloat)
{
    switch (bytes)
    {
    case 1:
        return float(int(p[0]) - 128) * Scale8;
    case 2:
        return float(std::int16_t(std::uint16_t(p[0] | p[1] << 8))) * Scale16;
    case 3:
    {
        // The three bytes go into the top of the word so that the shift back by 8 extends the
        // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
        std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
        return float(v >> 8) * Scale24;
    }
    case 4:
    {
        std::uint32_t u =
            std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        if (isFloat)
        {
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        }
        // Scaled in double, because a float can hold neither 2147483647 nor every 32-bit code
        // exactly.
        return float(double(std::int32_t(u)) * (1.0 / 2147483647.0));
    }
    default:
    {
        std::uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = u << 8 | p[i];
        if (isFloat)
        {
            double d;
            std::memcpy(&d, &u, 8);
            return float(d);
        }
        return float(double(std::int64_t(u)) * 0x1p-63);
    }
    }
}
} // namespace

MAudioBuffer::MAudioBuffer() = default;

MAudioBuffer::~MAudioBuffer()
{
    Clear();
}

// Drops the samples and the custom chunks, which are owned even when the samples are borrowed. The
// channel count, sample rate and name stay as they were.
void MAudioBuffer::Clear()
{
    if (!attached)
    {
        for (int i = 0; i < channelStarts.GetCount(); ++i)
        {
            // Memory from AllocateChannel must be freed by its block address, because the channel
            // start lies one float inside it.
            float* block = i < channelBlocks.GetCount() ? channelBlocks[i] : nullptr;
            std::free(block ? block : channelStarts[i]);
        }
    }
    channelStarts.Clear();
    channelBlocks.Clear();
    length = 0;
    attached = false;
    delete customChunks;
    customChunks = nullptr;
}

// The attached flag travels with the pointers, so each buffer still knows whether it may free what
// it now holds. No samples are copied.
void MAudioBuffer::Swap(MAudioBuffer& other) noexcept
{
    std::swap(channelStarts, other.channelStarts);
    std::swap(channelBlocks, other.channelBlocks);
    std::swap(length, other.length);
    std::swap(sampleRate, other.sampleRate);
    std::swap(channels, other.channels);
    std::swap(customChunks, other.customChunks);
    std::swap(sourceBitDepth, other.sourceBitDepth);
    std::swap(attached, other.attached);
    std::swap(name, other.name);
}

void MAudioBuffer::Allocate(int newChannels, int newLength)
{
    // The storage is kept only when it is there: after Clear the channel
    // count stays while the channels are gone, and a reader that finds no
    // whole frame asks for that count and length 0.
    if (newChannels == channels && newLength == length && channelStarts.GetCount() == newChannels)
        return;
    // The old storage goes before the new size is checked, so a rejected request also leaves the
    // buffer empty.
    Clear();
    if (newChannels < 0 || newLength < 0)
        throw MException("Out of memory.");
    try
    {
        channelStarts.SetCountZeroIfChanged(newChannels);
        channelBlocks.SetCountZeroIfChanged(newChannels);
    }
    catch (std::bad_alloc const&)
    {
        Clear();
        throw MException("Out of memory.");
    }
    length = newLength;
    channels = newChannels;
    for (int i = 0; i < newChannels; ++i)
        AllocateChannel(i, newLength);
}

void MAudioBuffer::AllocateChannel(int channel, int channelLength)
{
    // One guard sample precedes the data and three follow it. A length of 100 takes 104 floats:
    // the samples are block[1] to block[100], and the zeros sit at 0, 101, 102 and 103. The
    // samples themselves are left uninitialised.
    const std::size_t count = std::size_t(channelLength < 0 ? 0 : channelLength) + 4;
    float* block = static_cast<float*>(std::malloc(count * sizeof(float)));
    if (!block)
        throw MException("Out of memory.");
    block[0] = 0;
    block[count - 3] = block[count - 2] = block[count - 1] = 0;
    channelBlocks[channel] = block;
    channelStarts[channel] = block + 1;
}

// Borrows the arrays without copying: they must outlive the attachment, hold offset + newLength
// samples each, and not belong to this buffer, whose own storage is freed first.
void MAudioBuffer::Attach(float** arrays, int newChannels, int newLength, int offset)
{
    Clear();
    length = newLength;
    attached = true;
    channelStarts.SetCountZeroIfChanged(newChannels);
    channelBlocks.SetCountZeroIfChanged(newChannels);
    for (int i = 0; i < newChannels; ++i)
    {
        channelBlocks[i] = arrays[i];
        channelStarts[i] = arrays[i] + offset;
    }
    channels = newChannels;
}

void MAudioBuffer::Attach(MAudioBuffer& other, int maxLength, int offset)
{
    Clear();
    channels = other.channels;
    sampleRate = other.sampleRate;
    length = other.length < maxLength ? other.length : maxLength;
    name = other.name;
    attached = true;
    const int n = other.channelStarts.GetCount();
    channelStarts.SetCountZeroIfChanged(n);
    channelBlocks.SetCountZeroIfChanged(n);
    for (int i = 0; i < n; ++i)
    {
        // The view is built on the other buffer's channel starts, so it works whether that buffer
        // owns or borrows its samples. It goes stale as soon as the other buffer reallocates.
        channelStarts[i] = other.channelStarts[i] + offset;
        channelBlocks[i] = other.channelStarts[i] + offset;
    }
}

// Forgets the sample pointers without freeing them, so another owner must still hold that memory.
void MAudioBuffer::Detach()
{
    channelStarts.Clear();
    channelBlocks.Clear();
    length = 0;
    attached = false;
}

void MAudioBuffer::Create(int newChannels, double newRate, int newLength, char zero)
{
    // A different sample rate alone also replaces the storage. When all three match, the old
    // samples remain unless zero is set.
    if (newChannels != channels || newLength != length || std::fabs(newRate - sampleRate) >= 1e-10)
    {
        Clear();
        sampleRate = newRate;
        Allocate(newChannels, newLength);
    }
    if (zero)
        for (int i = 0; i < channelStarts.GetCount(); ++i)
            std::memset(channelStarts[i], 0, std::size_t(newLength) * sizeof(float));
}

void MAudioBuffer::Gain(float gain, int from, int to)
{
    if (length == 0 || channels == 0 || std::fabs(gain - 1.0f) < 1e-10)
        return;
    // Both ends are inclusive and clamped to the buffer: with length 100, from 90 and to 200 scale
    // samples 90 to 99. At least one sample is scaled, even when to lies before from.
    int first = from >= length ? length - 1 : from;
    if (first < 0)
        first = 0;
    const int last = to >= length ? length - 1 : to;
    int count = last - first + 1;
    if (count < 1)
        count = 1;
    for (int c = 0; c < channelStarts.GetCount(); ++c)
    {
        float* p = channelStarts[c] + first;
        for (int i = 0; i < count; ++i)
            p[i] *= gain;
    }
}

void MAudioBuffer::Convert(void const* data, int byteCount, int bitsPerSample, int frameChannels, char isFloat,
                           int skipChannels, int offset)
{
    int bytes = 0;
    switch (bitsPerSample)
    {
    case 8:
        bytes = 1;
        break;
    case 16:
        bytes = 2;
        break;
    case 24:
        bytes = 3;
        break;
    case 32:
        bytes = 4;
        break;
    case 64:
        bytes = 8;
        break;
    default:
        throw MException("Invalid source bitrate.");
    }
    // A frame without samples has no size; nothing can be read from it.
    if (frameChannels < 1 || skipChannels < 0)
        throw MException("Invalid channel count.");
    // Skipped channels trail the wanted ones in each frame. Two channels plus two skipped at 24
    // bits make 12 bytes, so 100 bytes hold 8 frames and the last 4 bytes are ignored.
    const long long frameBytes = (long long)(frameChannels + (long long)skipChannels) * bytes;
    // The fast paths read frames of exactly the channels written.
    bool whole = skipChannels == 0;
    long long frames = byteCount < 0 ? 0 : byteCount / frameBytes;
    if (offset <= 0)
    {
        offset = 0;
        Allocate(frameChannels, int(frames));
    }
    else
    {
        // Into the existing storage: what does not fit is left out.
        if (frameChannels > channelStarts.GetCount())
        {
            frameChannels = channelStarts.GetCount();
            // The source frames are now wider than what is written, so only the strided loop below
            // can step through them correctly.
            whole = false;
        }
        // With length 1000 and offset 900, 300 frames are cut to 100.
        if (frames > (long long)length - offset)
            frames = length > offset ? length - offset : 0;
    }
    const int n = int(frames);
    // No whole frame: nothing to write, and no channel storage to touch.
    if (n == 0)
        return;
    const bool floating = isFloat != 0;
    unsigned char const* src = static_cast<unsigned char const*>(data);
    if (frameChannels == 1 && whole)
    {
        float* out = channelStarts[0] + offset;
        if (bytes == 4 && floating)
            std::memcpy(out, src, std::size_t(n) * 4);
        else
            for (int k = 0; k < n; ++k)
                out[k] = Sample(src + std::size_t(k) * bytes, bytes, floating);
    }
    else if (frameChannels == 2 && whole && bytes == 4 && floating)
    {
        float* left = channelStarts[0] + offset;
        float* right = channelStarts[1] + offset;
        // The bytes may not be float-aligned: split through an aligned block.
        float block[1024];
        for (int k = 0; k < n; k += 512)
        {
            const int m = n - k < 512 ? n - k : 512;
            std::memcpy(block, src + std::size_t(k) * 8, std::size_t(m) * 8);
            MArray_Split_FloatPtr(left + k, right + k, block, 2 * m);
        }
    }
    else
    {
        // Each channel is read in its own pass, starting at its place in the first frame and
        // advancing by whole frames, which steps over skipped or dropped channels.
        const std::size_t stride = std::size_t(frameBytes);
        for (int c = 0; c < frameChannels; ++c)
        {
            float* out = channelStarts[c] + offset;
            unsigned char const* p = src + std::size_t(c) * bytes;
            for (int k = 0; k < n; ++k, p += stride)
                out[k] = Sample(p, bytes, floating);
        }
    }
    // Only 64-bit float input is limited, and only over the frames just written: 250 becomes 100,
    // while 32-bit floats keep their values.
    if (bytes == 8 && floating)
        for (int c = 0; c < frameChannels; ++c)
            MArray_Limit_FloatPtr(channelStarts[c] + offset, channelStarts[c] + offset, n, -100.0f, 100.0f);
}
