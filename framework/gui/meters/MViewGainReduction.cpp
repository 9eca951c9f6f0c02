/*
 * Turns blocks of gain factors into gain-reduction readings for a meter and a time graph. The view
 * checks that it is added and visible, then hands samples to its source, which reduces a block to
 * its smallest gain, inverts that and updates per-channel and whole-source state. The feeding side
 * publishes the result in the atomic display value, and the position getters convert that value
 * for drawing. CreateObjects must come before AddObjects, which sizes the source for the panel;
 * until both have run the view passes no samples on.
 */
#include "meters/MViewGainReduction.h"

#include <algorithm>
#include <cmath>

namespace
{
// A gain this close to 1 is no reduction.
constexpr double NoReduction = 0.99999;
// The deepest reduction kept (100 dB) and the deepest shown (40 dB).
constexpr double SmallestGain = 1e-5;
constexpr double DeepestShown = 100.0;
constexpr double LargestInverse = 1e10;
} // namespace

// ---------------------------------------------------------------------------
// the source

void MMeters::MSourceGainReduction::Initialize(int channelTotal, double rateHz)
{
    channels = std::clamp(channelTotal, 0, MaxChannels);
    channelCount = channels;
    sampleRate = rateHz;
    double const rate = rateHz > 0.0 ? rateHz : 0.0;
    // The per-sample factor of an exponential fall with ReleaseTime as its time constant: at 48000
    // Hz it is exp(-1/12000), and the hold below is 96000 samples. A rate of 0 or less gives
    // release 0 and hold 0, so the values follow the input without falling back slowly.
    double const release = rate > 0.0 ? std::exp(-1.0 / (ReleaseTime * rate)) : 0.0;
    int const hold = static_cast<int>(std::lround(HoldTime * rate));
    for (Channel& record : records)
    {
        record.release = release;
        record.holdLength = hold;
    }
    Reset();
}

void MMeters::MSourceGainReduction::Reset()
{
    for (Channel& record : records)
    {
        record.current = 1.0;
        record.top = 1.0;
        record.holdCounter = 0;
        record.maximum = 1.0;
        record.hasData = false;
    }
    current = 1.0;
    maximum = 1.0;
    display.store(1.0, std::memory_order_relaxed);
}

double MMeters::MSourceGainReduction::GetBlockValue(float const* gains, int count)
{
    if (gains == nullptr || count <= 0)
        return 1.0;
    float low = gains[0];
    for (int i = 1; i < count; ++i)
        low = std::min(low, gains[i]);
    return low;
}

double MMeters::MSourceGainReduction::Inverse(double gain)
{
    // For example, 0.5 gives 2, 0.999995 gives 1, and 0 or a negative gain gives 1e5.
    if (!(gain <= NoReduction)) // also a NaN
        gain = 1.0;
    return 1.0 / std::max(std::min(gain, 1.0), SmallestGain);
}

double MMeters::MSourceGainReduction::GainOf(double inverse)
{
    // Inverse yields at most 1e5, so the upper bound leaves room; the lower bound of 1 keeps the
    // returned gain at 1 or less.
    return 1.0 / std::clamp(inverse, 1.0, LargestInverse);
}

void MMeters::MSourceGainReduction::UpdateChannelValue(int channel, double gain, int count)
{
    if (channel < 0 || channel >= channels)
        return;
    Channel& record = records[static_cast<std::size_t>(channel)];
    double const v = Inverse(gain);
    double const shown = std::min(v, DeepestShown);
    // The old value decays by release to the power of count, one step per sample, and the new one
    // takes over if it is larger. A gain of 0.5 after rest gives v = 2 and current = 4; as v is at
    // least 1, the decay stops at 1.
    record.current = std::max(record.current * std::pow(record.release, std::max(count, 0)), shown * shown);
    record.holdCounter += std::max(count, 0);
    // A deeper peak replaces the held one at once; a shallower one has to wait until holdLength
    // samples have been counted, and then becomes the new top whatever its size.
    if (v > record.top || record.holdCounter >= record.holdLength)
    {
        record.top = v;
        record.holdCounter = 0;
    }
    record.maximum = std::max(record.maximum, v);
    record.hasData = true;
}

void MMeters::MSourceGainReduction::UpdateValue(double gain, int)
{
    double const v = Inverse(gain);
    current = v * v;
    maximum = std::max(maximum, v);
    display.store(GetValue(), std::memory_order_relaxed);
}

void MMeters::MSourceGainReduction::ProcessBlock(float** block, int count, int channelTotal)
{
    int const n = std::min(channelTotal, channels);
    double lowest = 1.0;
    for (int c = 0; c < n; ++c)
    {
        // A null block or channel yields gain 1, which lets the channel's current value decay
        // rather than freeze.
        double const b = GetBlockValue(block != nullptr ? block[c] : nullptr, count);
        UpdateChannelValue(c, b, count);
        lowest = std::min(lowest, b);
    }
    UpdateValue(lowest, count);
}

void MMeters::MSourceGainReduction::ProcessChannel(int channel, float const* gains, int count)
{
    UpdateChannelValue(channel, GetBlockValue(gains, count), count);
    // The whole source shows the deepest reduction the channels show now.
    double deepest = 1.0;
    // Feeding one channel must not hide reduction in the others, so the whole value is taken
    // afresh from the records. The records' current is squared and maximum is not, hence the
    // square root below.
    for (int c = 0; c < channels; ++c)
        deepest = std::max(deepest, records[static_cast<std::size_t>(c)].current);
    current = deepest;
    maximum = std::max(maximum, std::sqrt(deepest));
    display.store(GetValue(), std::memory_order_relaxed);
}

double MMeters::MSourceGainReduction::GetValue()
{
    return GainOf(std::sqrt(current));
}

double MMeters::MSourceGainReduction::GetTopValue()
{
    double top = 1.0;
    for (int c = 0; c < channels; ++c)
        top = std::max(top, records[static_cast<std::size_t>(c)].top);
    return GainOf(top);
}

double MMeters::MSourceGainReduction::GetMaxValue()
{
    return GainOf(maximum);
}

double MMeters::MSourceGainReduction::GetChannelValue(int channel)
{
    if (channel < 0 || channel >= channels)
        return 1.0;
    return GainOf(std::sqrt(records[static_cast<std::size_t>(channel)].current));
}

double MMeters::MSourceGainReduction::GetChannelTopValue(int channel)
{
    if (channel < 0 || channel >= channels)
        return 1.0;
    return GainOf(records[static_cast<std::size_t>(channel)].top);
}

double MMeters::MSourceGainReduction::GetChannelMaxValue(int channel)
{
    if (channel < 0 || channel >= channels)
        return 1.0;
    return GainOf(records[static_cast<std::size_t>(channel)].maximum);
}

double MMeters::MSourceGainReduction::MeterValueOf(double gain)
{
    // The floor keeps the logarithm finite: a gain of 0 gives -19.
    return std::log10(std::max(gain, 1e-20)) + 1.0;
}

double MMeters::MSourceGainReduction::ConvertTimeGraphValue(double gain)
{
    return ConvertTimeGraphValue(gain, panel != nullptr ? panel->GetTimeGraphRange() : MMeters::DefaultTimeGraphRange);
}

void MMeters::MSourceGainReduction::GetTimeBuffer(MStaticList<float, 0>& out, int& start)
{
    out.SetCountZeroIfChanged(0);
    start = 0;
}

double MMeters::MSourceGainReduction::ConvertTimeGraphValue(double gain, int range)
{
    // Guards the division, as a range of 0 or above has no bottom. With a range of -40, a gain of
    // 0.1 gives (-40 + 20) / -40 = 0.5.
    if (!(range < 0))
        return 1.0;
    // A reduction moves the curve down from the top: 20 log10 g is negative
    // under reduction, and the range is the (negative) dB of the bottom.
    double const position = (range - 20.0 * std::log10(std::max(gain, 1e-20))) / range;
    return std::clamp(position, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// the view

void MMeters::MViewGainReduction::CreateObjects(MStringT<60> meter, MStringT<60> timeGraph, MSourceGainReduction* given)
{
    source = given != nullptr ? given : &ownSource;
    meterName = meter;
    timeGraphName = timeGraph;
    added = false;
}

void MMeters::MViewGainReduction::AddObjects(MMeters& meters)
{
    if (source == nullptr)
        return;
    panel = &meters;
    source->panel = &meters;
    // Channel count and rate are read at this moment, and earlier readings of the source are
    // reset.
    source->Initialize(meters.GetChannelCount(), meters.GetSampleRate());
    added = true;
}

void MMeters::MViewGainReduction::Clear()
{
    source = nullptr;
    panel = nullptr;
    added = false;
}

void MMeters::MViewGainReduction::SetVisible(char visible)
{
    meterVisible = visible != 0;
    timeGraphVisible = visible != 0;
}

void MMeters::MViewGainReduction::SetAvailable(char on)
{
    available = on != 0;
}

void MMeters::MViewGainReduction::SetTimeGraphVisible(char visible)
{
    timeGraphVisible = visible != 0;
}

bool MMeters::MViewGainReduction::IsActive() const noexcept
{
    // AddObjects sets added together with panel, and Clear drops both; that is why ProcessChannels
    // may use panel after this check.
    return added && source != nullptr && (meterVisible || (panel != nullptr && timeGraphVisible));
}

void MMeters::MViewGainReduction::ProcessSamples(int channel, float* gains, int count)
{
    // Requests are applied even while the view is hidden, ahead of the visibility test.
    if (panel != nullptr)
        panel->ApplyRequests();
    if (IsActive())
        source->ProcessChannel(channel, gains, count);
}

void MMeters::MViewGainReduction::ProcessSamplesConst(int channel, float gain, int count)
{
    if (panel != nullptr)
        panel->ApplyRequests();
    if (!IsActive())
        return;
    float buffer[ConstantChunk];
    std::fill_n(buffer, ConstantChunk, gain);
    // One filled buffer serves the whole run: 150 samples go out as 64, 64 and 22. A count of 0 or
    // less sends nothing.
    for (int done = 0; done < count; done += ConstantChunk)
        source->ProcessChannel(channel, buffer, std::min(ConstantChunk, count - done));
}

void MMeters::MViewGainReduction::ProcessChannels(float** gains, int count, int channels)
{
    if (panel != nullptr)
        panel->ApplyRequests();
    if (!IsActive())
        return;
    source->ProcessBlock(gains, count, std::min(channels, panel->GetChannelCount()));
}

double MMeters::MViewGainReduction::GetMeterPosition() const
{
    if (source == nullptr)
        return 1.0;
    return MSourceGainReduction::MeterValueOf(source->GetDisplayValue());
}

double MMeters::MViewGainReduction::GetTimeGraphPosition() const
{
    if (source == nullptr)
        return 1.0;
    int const range = panel != nullptr ? panel->GetTimeGraphRange() : MMeters::DefaultTimeGraphRange;
    return MSourceGainReduction::ConvertTimeGraphValue(source->GetDisplayValue(), range);
}
