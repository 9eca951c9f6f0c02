/*
 * Measures audio for meters and time graphs and passes the results from the audio thread to the
 * GUI thread without a lock. Samples enter through ProcessSamples or ProcessChannels, are cut into
 * pixel-sized blocks while a time graph ring exists, and go to the virtual ProcessBlock, which
 * stores values in channels; UpdateBlock then appends one converted value to the ring. Rings move
 * through three slots: the GUI posts to pending, the audio thread swaps pending into active, and
 * the old ring returns through retired to be freed. Initialize must run before feeding, with no
 * audio running, because it resizes the buffers and frees rings that feeding uses.
 */
#include "meters/MMeterSources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernels/MArrayKernels.h"
#include "text/MLocale.h"

// ---------------------------------------------------------------------------
// MChannel and its ring

MMeters::MChannel::Ring::Ring(int size) : count(std::max(size, 0)), values(new std::atomic<float>[std::size_t(count)])
{
}

// Each ring sits in just one slot, so deleting all three frees every ring once. Nothing here waits
// for the audio thread, so feeding must have ended before.
MMeters::MChannel::~MChannel()
{
    delete active.load(std::memory_order_acquire);
    delete pending.load(std::memory_order_acquire);
    delete retired.load(std::memory_order_acquire);
}

// These are plain fields, not atomics, and the audio thread reads them while feeding, hence the
// need to call this before audio runs.
void MMeters::MChannel::SetTiming(double newDecay, int newHoldLength)
{
    decay = newDecay;
    complement = 1.0 - newDecay;
    holdLength = newHoldLength;
}

// This frees the active ring directly instead of handing it over through the retired slot, so a
// raw pointer obtained earlier from AdoptRing may dangle afterwards and must be fetched again, as
// Initialize does. A ring still at position 0 is kept, even if it has just wrapped round to it.
void MMeters::MChannel::ReleaseWrittenBuffer()
{
    FreeRetired();
    Ring* const ring = Newest();
    if (ring != nullptr && ring->write.load(std::memory_order_relaxed) > 0)
    {
        delete pending.exchange(nullptr, std::memory_order_acq_rel);
        delete active.exchange(nullptr, std::memory_order_acq_rel);
    }
}

// The exchange empties the slot, and that is what allows AdoptRing to take the next posted ring.
// If the GUI side stopped calling this, a second change of ring would stay pending.
void MMeters::MChannel::FreeRetired()
{
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

// Pending is looked at before active because a posted ring is the newer one. If the audio thread
// adopts during this call, the result may be the ring just replaced, but it stays valid: replaced
// rings are freed on this side, by a later FreeRetired. Callers must copy what they need before
// they post or free.
MMeters::MChannel::Ring* MMeters::MChannel::Newest() const
{
    Ring* const posted = pending.load(std::memory_order_acquire);
    return posted != nullptr ? posted : active.load(std::memory_order_acquire);
}

void MMeters::MChannel::Post(Ring* ring)
{
    // A ring posted earlier and not yet adopted was never seen by the audio
    // thread (it adopts by exchanging the slot empty), so it is ours to free.
    delete pending.exchange(ring, std::memory_order_acq_rel);
}

MMeters::MChannel::Ring* MMeters::MChannel::AdoptRing() noexcept
{
    // The old ring goes back through the retired slot; while the GUI has not
    // freed the previous one, the posted ring waits for a later block.
    if (pending.load(std::memory_order_relaxed) != nullptr && retired.load(std::memory_order_acquire) == nullptr)
    {
        // The exchange may fetch a newer ring than the one seen by the test above, since the GUI
        // can post again in between; the null check covers a slot that has become empty.
        Ring* const posted = pending.exchange(nullptr, std::memory_order_acq_rel);
        if (posted != nullptr)
        {
            // The new ring becomes active before the old one is put in retired, so the GUI can't
            // free a ring that is still active. On the first adoption old is null, which leaves
            // the retired slot open for the next change.
            Ring* const old = active.exchange(posted, std::memory_order_acq_rel);
            retired.store(old, std::memory_order_release);
        }
    }
    return active.load(std::memory_order_relaxed);
}

// The write position names the slot to fill next, which in a full ring holds the oldest value.
// With count 4 and write 3, the value goes to slot 3 and write becomes 0. A null or zero-length
// ring is ignored, which also keeps the modulo from dividing by zero.
void MMeters::MChannel::WriteRing(Ring* ring, float value) noexcept
{
    if (ring == nullptr || ring->count <= 0)
        return;
    int write = ring->write.load(std::memory_order_relaxed);
    if (write < 0 || write >= ring->count)
        write = 0;
    ring->values[std::size_t(write)].store(value, std::memory_order_relaxed);
    ring->write.store((write + 1) % ring->count, std::memory_order_relaxed);
}

// Values and write position are loaded one by one while the audio thread may be writing, so the
// copy can mix values from before and after a new pixel. No ring gives an empty list and position
// 0.
void MMeters::MChannel::ReadBuffer(std::vector<float>& out, int& write)
{
    FreeRetired();
    Ring* const ring = Newest();
    if (ring == nullptr)
    {
        out.clear();
        write = 0;
        return;
    }
    out.resize(std::size_t(ring->count));
    for (int i = 0; i < ring->count; ++i)
        out[std::size_t(i)] = ring->values[std::size_t(i)].load(std::memory_order_relaxed);
    write = ring->write.load(std::memory_order_relaxed);
}

void MMeters::MChannel::ReadBuffer(MStaticList<float, 0>& out, int& write)
{
    FreeRetired();
    Ring* const ring = Newest();
    int const count = ring != nullptr ? ring->count : 0;
    out.SetCountZeroIfChanged(count);
    for (int i = 0; i < count; ++i)
        out[i] = ring->values[std::size_t(i)].load(std::memory_order_relaxed);
    write = ring != nullptr ? ring->write.load(std::memory_order_relaxed) : 0;
}

int MMeters::MChannel::GetBufferCount()
{
    Ring* const ring = Newest();
    return ring != nullptr ? ring->count : 0;
}

namespace
{
// Relaxed stores are enough while the ring is still private; the exchange in Post is what
// publishes its contents to the audio thread. The caller owns the result until it posts it.
MMeters::MChannel::Ring* MeterRingFrom(std::vector<float> const& values, int write)
{
    auto* ring = new MMeters::MChannel::Ring(int(values.size()));
    for (int i = 0; i < ring->count; ++i)
        ring->values[std::size_t(i)].store(values[std::size_t(i)], std::memory_order_relaxed);
    ring->write.store(write, std::memory_order_relaxed);
    return ring;
}
} // namespace

void MMeters::MChannel::PrepareBuffers(int count, char isStatic, float fill)
{
    count = std::max(count, 0);
    std::vector<float> values;
    int write = 0;
    ReadBuffer(values, write);
    int const oldCount = int(values.size());
    if (oldCount == count)
        return;
    if (isStatic == 0)
    {
        // Puts the oldest value first, so that the steps below can treat the list as running from
        // oldest to newest.
        if (write > 0 && write < oldCount)
            std::rotate(values.begin(), values.begin() + write, values.end());
        write = 0;
        // resize works at the end of a vector, so the list is reversed to bring the oldest values
        // there, then turned back. With values 5 6 3 4 and write 2, the rotation gives 3 4 5 6;
        // growing to 6 gives fill fill 3 4 5 6, and shrinking to 2 gives 5 6.
        std::reverse(values.begin(), values.end());
        values.resize(std::size_t(count), fill);
        std::reverse(values.begin(), values.end());
    }
    else
    {
        if (count <= write)
            write = 0;
        values.resize(std::size_t(count), fill);
    }
    Post(MeterRingFrom(values, write));
}

void MMeters::MChannel::ResetBuffer(float fill)
{
    FreeRetired();
    int const count = GetBufferCount();
    if (count <= 0)
        return;
    Post(MeterRingFrom(std::vector<float>(std::size_t(count), fill), 0));
}

void MMeters::MChannel::SyncBuffer(int position)
{
    if (position < 0)
        return;
    std::vector<float> values;
    int write = 0;
    ReadBuffer(values, write);
    int const count = int(values.size());
    if (count == 0)
        return;
    if (count <= position)
    {
        // An empty ring is posted rather than null, because with null in pending the old active
        // ring would stay in use. Once adopted, the zero count makes ProcessChannels skip pixel
        // splitting, until PrepareBuffers posts a ring with a size.
        Post(new Ring(0));
        return;
    }
    // Rotating left by k moves the value at write to position. With count 8, write 2 and position
    // 5, k is (8 - 5 + 2) % 8 = 5, and the value at slot 2 lands in slot 5.
    int const k = ((count - position + write) % count + count) % count;
    std::rotate(values.begin(), values.begin() + k, values.end());
    Post(MeterRingFrom(values, position));
}

// ---------------------------------------------------------------------------
// MSource

MStringT<60> MMeters::MSource::GetString(double value, char withUnit)
{
    return withUnit != 0 ? MVOLUMETOSTRING(value) : MVOLUMETOSTRING_NODB(value);
}

// ---------------------------------------------------------------------------
// MSourceSingleValue

double MMeters::MSourceSingleValue::DecayFor(double rate)
{
    // This is a factor per sample, applied to the squared value. At 48000 Hz, 4800 samples
    // multiply the square by exp(-1), about 0.37, and so the value itself by about 0.61. A rate
    // close to zero gives 0, so old values vanish at once instead of the division failing.
    return std::fabs(0.1 * rate) >= 1e-10 ? std::exp(-10.0 / rate) : 0.0;
}

// The length is two seconds in samples, 96000 at 48000 Hz. The cap keeps the conversion to int in
// range and leaves about 147 million below the int limit, so adding a block's sample count to a
// running hold counter doesn't overflow.
int MMeters::MSourceSingleValue::HoldFor(double rate)
{
    double const hold = std::trunc(2.0 * rate);
    return hold >= 2e9 ? 2000000000 : (hold <= 0.0 ? 0 : int(hold));
}

void MMeters::MSourceSingleValue::Initialize(int channels, double rate)
{
    channelCount = std::max(channels, 0);
    sampleRate = rate;
    summary.SetTiming(DecayFor(rate), HoldFor(rate));
    summary.ReleaseWrittenBuffer();
    // Fetched after the release above, which may have freed the ring this pointer named.
    summaryRing = summary.AdoptRing();
    pixelCounter = 0;
    clearPixelCounter.store(false, std::memory_order_relaxed);
    // Every buffer that feeding touches is sized here, so that feeding
    // never allocates.
    copyCapacity = std::max(panel != nullptr ? panel->maxBlockSize : MMeters::DefaultMaxBlockSize, 1);
    // ProcessChannels clamps the panel's current setting to this capacity, so a larger number of
    // samples per pixel takes full effect only after another Initialize.
    pixelCapacity = std::max(panel != nullptr ? panel->GetSamplesPerPixel() : 1, 1);
    std::size_t const n = std::size_t(channelCount);
    inputPointers.assign(n, nullptr);
    sampleCopies.assign(n * std::size_t(copyCapacity), 0.0f);
    pixelPointers.assign(n, nullptr);
    pixelBuffers.assign(n * std::size_t(pixelCapacity), 0.0f);
    blockPointers.assign(n, nullptr);
    // The pointers lead into pixelBuffers, so they are set after its assign, which may move the
    // storage. Channel c starts at c times pixelCapacity.
    for (std::size_t c = 0; c < n; ++c)
        pixelPointers[c] = pixelBuffers.data() + c * std::size_t(pixelCapacity);
}

// Only the current values are cleared. The graph's ring and the samples gathered for a pixel stay;
// ResetTimeGraph handles the ring.
void MMeters::MSourceSingleValue::Reset()
{
    summary.maximum.store(restValue, std::memory_order_relaxed);
    summary.square.store(0.0, std::memory_order_relaxed);
    summary.top.store(0.0, std::memory_order_relaxed);
    summary.holdCounter.store(0, std::memory_order_relaxed);
}

void MMeters::MSourceSingleValue::ResetTimeGraph()
{
    summary.ResetBuffer(restValue);
}

void MMeters::MSourceSingleValue::SyncTimeGraphCounter(int position)
{
    // pixelCounter is a plain int that belongs to the audio thread, so the GUI just raises a flag.
    // The next ProcessChannels clears the counter, and the next pixel starts with that call's
    // first sample.
    clearPixelCounter.store(true, std::memory_order_relaxed);
    summary.SyncBuffer(position);
}

void MMeters::MSourceSingleValue::PrepareTimeGraphs(int width)
{
    summary.PrepareBuffers(width, panel != nullptr ? panel->timeGraphsStatic : char(0), restValue);
}

// A static graph is drawn from slot 0 and its write position goes to the panel instead; a
// scrolling graph starts at the write position, where the oldest value lies.
void MMeters::MSourceSingleValue::ReadRing(MChannel& channel, MStaticList<float, 0>& out, int& start, MMeters* panel)
{
    int write = 0;
    channel.ReadBuffer(out, write);
    if (panel != nullptr && panel->timeGraphsStatic != 0)
    {
        panel->staticPosition = write;
        start = 0;
    }
    else
        start = write;
}

void MMeters::MSourceSingleValue::GetTimeBuffer(MStaticList<float, 0>& out, int& start)
{
    ReadRing(summary, out, start, panel);
}

// Channels arrive one per call and are gathered in sampleCopies; the last channel index triggers
// the measuring, so it must come after the others, and its count is used for all of them. Samples
// beyond copyCapacity are dropped.
void MMeters::MSourceSingleValue::ProcessSamples(int channel, float* data, int count)
{
    if (channel < 0 || channel >= channelCount)
        return;
    count = std::clamp(count, 0, copyCapacity);
    float* const copy = sampleCopies.data() + std::size_t(channel) * std::size_t(copyCapacity);
    // Set again on every call, because ProcessChannels moves these pointers forward as it consumes
    // samples.
    inputPointers[std::size_t(channel)] = copy;
    if (data != nullptr)
        std::copy(data, data + count, copy);
    if (channel == channelCount - 1)
        ProcessChannels(data != nullptr ? inputPointers.data() : nullptr, count, channelCount);
}

void MMeters::MSourceSingleValue::ProcessChannels(float** data, int count, int channels)
{
    channels = std::clamp(channels, 0, channelCount);
    if (clearPixelCounter.exchange(false, std::memory_order_relaxed))
        pixelCounter = 0;
    summaryRing = summary.AdoptRing();
    // Without a graph no pixel has to be completed, so the whole call is measured as one block and
    // UpdateBlock isn't run.
    if (summaryRing == nullptr || summaryRing->count <= 0)
    {
        ProcessBlock(data, count, channels);
        return;
    }
    int const perPixel = std::clamp(panel != nullptr ? panel->GetSamplesPerPixel() : 1, 1, pixelCapacity);
    // The setting may have shrunk since the last call. With 60 samples gathered and a new size of
    // 50, the partial pixel is dropped and gathering starts again.
    if (pixelCounter >= perPixel)
        pixelCounter = 0;
    // The loop advances the pointers, so it works on its own array and leaves the caller's
    // untouched. ProcessSamples passes that very array, which then needs no copy.
    if (data != nullptr && data != inputPointers.data())
        std::copy(data, data + channels, inputPointers.begin());
    int remaining = count;
    while (remaining > 0)
    {
        // Each step stops at the end of the current pixel. With 100 samples per pixel, 30 already
        // gathered and 250 arriving, the steps are 70, 100 and 80: two pixels are completed and 80
        // samples wait for the next call.
        int const n = std::max(std::min(remaining, perPixel - pixelCounter), 1);
        float** block = nullptr;
        // n can equal perPixel only when nothing has been gathered, so the whole pixel is measured
        // straight from the input without copying. With null data, block stays null and
        // ProcessBlock has to handle that.
        if (n == perPixel)
        {
            if (data != nullptr)
                block = inputPointers.data();
        }
        else
        {
            for (int c = 0; c < channels; ++c)
            {
                float* const target = pixelPointers[std::size_t(c)] + pixelCounter;
                float const* const input = data != nullptr ? inputPointers[std::size_t(c)] : nullptr;
                if (input != nullptr)
                    std::copy(input, input + n, target);
                else
                    std::fill(target, target + n, restValue);
            }
            block = pixelPointers.data();
        }
        pixelCounter += n;
        if (pixelCounter >= perPixel)
        {
            ProcessBlock(block, perPixel, channels);
            UpdateBlock();
            pixelCounter = 0;
        }
        if (data != nullptr)
            for (int c = 0; c < channels; ++c)
                if (inputPointers[std::size_t(c)] != nullptr)
                    inputPointers[std::size_t(c)] += n;
        remaining -= n;
    }
}

// Storing the square drops the sign: -0.5 is kept as 0.25 and read by GetValue as 0.5. The maximum
// is compared with the signed value, and summary.top isn't touched.
void MMeters::MSourceSingleValue::UpdateValue(double value, int)
{
    summary.square.store(value * value, std::memory_order_relaxed);
    if (value > summary.maximum.load(std::memory_order_relaxed))
        summary.maximum.store(value, std::memory_order_relaxed);
}

// Must follow ProcessBlock, whose result it reads back through GetValue. The value is converted
// before it is stored, so a later change of the graph's range doesn't rescale pixels already in
// the ring.
void MMeters::MSourceSingleValue::UpdateBlock()
{
    MChannel::WriteRing(summaryRing, float(ConvertTimeGraphValue(GetValue())));
}

// ---------------------------------------------------------------------------
// MSourceSingleValueMultiChannel

void MMeters::MSourceSingleValueMultiChannel::Initialize(int channels, double rate)
{
    MSourceSingleValue::Initialize(channels, rate);
    // Uses the clamped count set by the base call. Channels that remain in the list keep their
    // objects, and only new, empty entries get one below.
    channelList.resize(std::size_t(channelCount));
    for (auto& channel : channelList)
    {
        if (channel == nullptr)
            channel = std::make_unique<MChannel>();
        channel->SetTiming(summary.decay, summary.holdLength);
        channel->ReleaseWrittenBuffer();
    }
}

void MMeters::MSourceSingleValueMultiChannel::Reset()
{
    MSourceSingleValue::Reset();
    for (auto& channel : channelList)
    {
        channel->maximum.store(restValue, std::memory_order_relaxed);
        channel->square.store(0.0, std::memory_order_relaxed);
        channel->top.store(0.0, std::memory_order_relaxed);
        channel->holdCounter.store(0, std::memory_order_relaxed);
    }
}

// Taken from the channels, since the summary's own top isn't fed by UpdateValue. The result is
// never below 0, and is 0 with no channels.
double MMeters::MSourceSingleValueMultiChannel::GetTopValue()
{
    double top = 0.0;
    for (auto& channel : channelList)
        top = std::max(top, channel->top.load(std::memory_order_relaxed));
    return top;
}

double MMeters::MSourceSingleValueMultiChannel::GetChannelValue(int channel)
{
    // A valid reading is a square root and can't be negative, so -1 clearly marks a channel that
    // doesn't exist.
    if (channel < 0 || std::size_t(channel) >= channelList.size())
        return -1.0;
    return std::sqrt(channelList[std::size_t(channel)]->square.load(std::memory_order_relaxed));
}

double MMeters::MSourceSingleValueMultiChannel::GetChannelTopValue(int channel)
{
    if (channel < 0 || std::size_t(channel) >= channelList.size())
        return -1.0;
    return channelList[std::size_t(channel)]->top.load(std::memory_order_relaxed);
}

double MMeters::MSourceSingleValueMultiChannel::GetChannelMaxValue(int channel)
{
    if (channel < 0 || std::size_t(channel) >= channelList.size())
        return -1.0;
    return channelList[std::size_t(channel)]->maximum.load(std::memory_order_relaxed);
}

double MMeters::MSourceSingleValueMultiChannel::GetBlockValue(int, float* data, int count)
{
    if (data == nullptr)
        return restValue;
    if (count <= 0)
        return 0.0;
    // Both pointers name the same channel, so no second signal enters the result.
    return MArray_MaxMagnitudePair_FloatPtr(data, data, count);
}

void MMeters::MSourceSingleValueMultiChannel::UpdateChannelValue(int channel, double value, int)
{
    channelList[std::size_t(channel)]->square.store(value * value, std::memory_order_relaxed);
    if (value > summary.maximum.load(std::memory_order_relaxed))
        summary.maximum.store(value, std::memory_order_relaxed);
}

void MMeters::MSourceSingleValueMultiChannel::ProcessBlock(float** data, int count, int channels)
{
    // UpdateChannelValue indexes channelList without a check, so the count is limited here.
    channels = std::min(channels, int(channelList.size()));
    float highest = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        float const v = float(GetBlockValue(c, data != nullptr ? data[c] : nullptr, count));
        UpdateChannelValue(c, v, count);
        // The first channel is taken whatever its value, so that negative results of an overriding
        // GetBlockValue work too: -3 and -5 give -3, not the initial 0.
        if (c == 0 || v > highest)
            highest = v;
    }
    UpdateValue(highest, count);
}

// ---------------------------------------------------------------------------
// MSourceSingleValueMultiChannelMaximize

void MMeters::MSourceSingleValueMultiChannelMaximize::UpdateChannelValue(int channel, double value, int count)
{
    MChannel& ch = *channelList[std::size_t(channel)];
    if (value > ch.maximum.load(std::memory_order_relaxed))
        ch.maximum.store(value, std::memory_order_relaxed);
    // Raising the factor to the sample count makes the decay independent of how audio is split
    // into blocks. At 48000 Hz a block of 480 samples scales the square by exp(-0.1), about 0.905;
    // a louder block replaces the decayed square at once.
    double const decayed = std::pow(ch.decay, double(count)) * ch.square.load(std::memory_order_relaxed);
    ch.square.store(std::max(decayed, value * value), std::memory_order_relaxed);
    int const hold = ch.holdCounter.load(std::memory_order_relaxed) + count;
    // When the hold runs out, top falls to this block's value, not to 0. At 48000 Hz with blocks
    // of 480, a peak of 0.9 followed by 0.2 is replaced on the 200th block after it. A value equal
    // to top doesn't restart the hold.
    if (value > ch.top.load(std::memory_order_relaxed) || hold >= ch.holdLength)
    {
        ch.top.store(value, std::memory_order_relaxed);
        ch.holdCounter.store(0, std::memory_order_relaxed);
    }
    else
        ch.holdCounter.store(hold, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// MSourceSingleValueInterval

void MMeters::MSourceSingleValueInterval::Initialize(int channels, double rate)
{
    MSourceSingleValue::Initialize(channels, rate);
    upper.SetTiming(summary.decay, summary.holdLength);
    upper.ReleaseWrittenBuffer();
    upperRing = upper.AdoptRing();
}

void MMeters::MSourceSingleValueInterval::Reset()
{
    MSourceSingleValue::Reset();
    upper.maximum.store(restValue, std::memory_order_relaxed);
    upper.square.store(0.0, std::memory_order_relaxed);
    upper.top.store(0.0, std::memory_order_relaxed);
    upper.holdCounter.store(0, std::memory_order_relaxed);
}

void MMeters::MSourceSingleValueInterval::ResetTimeGraph()
{
    MSourceSingleValue::ResetTimeGraph();
    upper.ResetBuffer(restValue);
}

// Both rings get the same position, as they do the same width in PrepareTimeGraphs, so that a
// given slot means the same pixel in the lower and upper curves.
void MMeters::MSourceSingleValueInterval::SyncTimeGraphCounter(int position)
{
    MSourceSingleValue::SyncTimeGraphCounter(position);
    upper.SyncBuffer(position);
}

void MMeters::MSourceSingleValueInterval::PrepareTimeGraphs(int width)
{
    MSourceSingleValue::PrepareTimeGraphs(width);
    upper.PrepareBuffers(width, panel != nullptr ? panel->timeGraphsStatic : char(0), restValue);
}

// Index 0 gives the lower curve; every other index gives the upper one.
void MMeters::MSourceSingleValueInterval::GetChannelTimeBuffer(int index, MStaticList<float, 0>& out, int& start)
{
    ReadRing(index == 0 ? summary : upper, out, start, panel);
}

// Unlike the base version, this leaves the maximum alone; UpdateMaxValue sets it, replacing the
// old value even when the new one is lower.
void MMeters::MSourceSingleValueInterval::UpdateValue(double value, int)
{
    summary.square.store(value * value, std::memory_order_relaxed);
}

void MMeters::MSourceSingleValueInterval::UpdateTopValue(double value, int)
{
    upper.square.store(value * value, std::memory_order_relaxed);
}

void MMeters::MSourceSingleValueInterval::UpdateMaxValue(double value, int)
{
    summary.maximum.store(value, std::memory_order_relaxed);
}

// Both curves gain one value in the same call, which keeps their write positions in step. The
// upper ring is adopted here, at the end of a pixel, while the lower one is adopted at the start
// of ProcessChannels.
void MMeters::MSourceSingleValueInterval::UpdateBlock()
{
    MSourceSingleValue::UpdateBlock();
    upperRing = upper.AdoptRing();
    MChannel::WriteRing(upperRing, float(ConvertTimeGraphValue(GetTopValue())));
}

// ---------------------------------------------------------------------------
// waveform sources

void MMeters::MSourceWaveform::ProcessBlock(float** data, int count, int channels)
{
    float low = 0.0f;
    float high = 0.0f;
    // The count test matters: for an empty range minmax_element returns the end pointer, which
    // must not be read. Null or empty input reports the limits 0 and 0.
    if (data != nullptr && count >= 1)
    {
        bool first = true;
        for (int c = 0; c < channels; ++c)
        {
            float const* const samples = data[c];
            float channelLow = restValue;
            float channelHigh = restValue;
            if (samples != nullptr)
            {
                auto const [lo, hi] = std::minmax_element(samples, samples + count);
                channelLow = *lo;
                channelHigh = *hi;
            }
            // Starting from the first channel instead of 0 keeps limits that don't include zero:
            // samples from 0.2 to 0.6 give a low of 0.2.
            low = first ? channelLow : std::min(low, channelLow);
            high = first ? channelHigh : std::max(high, channelHigh);
            first = false;
        }
    }
    ProcessWaveformLimits(low, high, count);
}

// Expects minimum <= maximum. Limits -0.3 and 0.5 span zero and give 0 to 0.5; 0.2 and 0.6 stay as
// they are; -0.6 and -0.2 are mirrored to 0.2 to 0.6. Neither result is negative, so storing
// squares loses no sign.
void MMeters::MSourceWaveformAbs::ProcessWaveformLimits(float minimum, float maximum, int count)
{
    float lower;
    float higher;
    if (maximum >= 0.0f)
    {
        lower = std::max(0.0f, minimum);
        higher = std::max(-minimum, maximum);
    }
    else
    {
        lower = -maximum;
        higher = -minimum;
    }
    UpdateValue(lower, count);
    UpdateTopValue(higher, count);
}
