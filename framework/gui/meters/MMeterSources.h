#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "containers/MList.h"
#include "meters/MMeters.h"
#include "text/MString.h"

class MXmlStore;

// One measured quantity of a meter source: its current value (kept
// squared), its held peak ("top"), its maximum since the last reset and,
// for the quantities that time graphs show, a ring of one display value per
// pixel.
//
// Threads: the audio thread feeds the values and writes the ring; the GUI
// thread reads them (relaxed atomics, no lock) and is the only one that
// builds, resizes, clears or frees rings. A changed ring is built aside and
// posted; the audio thread adopts it at its next block and hands the old one
// back, which the GUI frees at its next call. Until the audio thread has
// adopted it, the GUI side reads the posted ring, so its view is consistent
// at once; values written to the old ring meanwhile are lost.
class MMeters::MChannel
{
public:
    struct Ring
    {
        explicit Ring(int size);
        int count;
        std::unique_ptr<std::atomic<float>[]> values;
        std::atomic<int> write{0};
    };

    MChannel() = default;
    MChannel(MChannel const&) = delete;
    MChannel& operator=(MChannel const&) = delete;
    virtual ~MChannel();

    // Set-up (no audio running): decay, complement and hold length.
    void SetTiming(double decay, int holdLength);
    // Set-up: drops the ring when its write position is above 0.
    void ReleaseWrittenBuffer();

    // GUI thread. Resizes the ring to count values (nothing when its count is
    // already count). Scrolling: the newest values stay at the end, filling
    // or cutting happens at the oldest end, the write position becomes 0.
    // Static: values keep their positions; the write position becomes 0 when
    // it does not fit.
    void PrepareBuffers(int count, char isStatic, float fill);
    // GUI thread: every value fill, write position 0 (an empty ring stays).
    void ResetBuffer(float fill);
    // GUI thread: rotates the ring so that its write position becomes
    // position, keeping the order; drops it when position does not fit.
    void SyncBuffer(int position);
    // GUI thread: the ring's values and its write position (empty: none).
    void ReadBuffer(std::vector<float>& out, int& write);
    void ReadBuffer(MStaticList<float, 0>& out, int& write);
    int GetBufferCount();

    // Audio thread: adopts a posted ring; the ring to write (may be null).
    Ring* AdoptRing() noexcept;
    // Audio thread: writes one display value at the write position.
    static void WriteRing(Ring* ring, float value) noexcept;

    std::atomic<double> square{0.0};
    double complement = 0.0038986305298824853;
    double decay = 0.9961013694701175;
    std::atomic<double> top{0.0};
    std::atomic<int> holdCounter{0};
    int holdLength = 256;
    std::atomic<double> maximum{0.0};

private:
    // GUI side.
    void FreeRetired();
    Ring* Newest() const;
    void Post(Ring* ring);

    std::atomic<Ring*> active{nullptr};
    std::atomic<Ring*> pending{nullptr};
    std::atomic<Ring*> retired{nullptr};
};

// The abstract base of every meter source: it measures the audio its owner
// feeds it (audio thread) and keeps values for meters and time graphs (GUI
// thread). Feeding allocates nothing and takes no lock: every buffer it
// uses is sized at Initialize for the panel's largest block and samples per
// pixel.
class MMeters::MSource
{
public:
    MSource(int valueCount, float restValue) : valueCount(valueCount), restValue(restValue) {}
    MSource(MSource const&) = delete;
    MSource& operator=(MSource const&) = delete;
    virtual ~MSource() = default;

    virtual bool NeedsStore() { return false; }
    virtual void Store(MXmlStore&) {}
    virtual void Initialize(int channels, double sampleRate) = 0;
    virtual void Reset() = 0;
    virtual void ResetTimeGraph() = 0;
    virtual void SyncTimeGraphCounter(int position) = 0;
    virtual void ProcessSamples(int channel, float* data, int count) = 0;
    virtual void ProcessChannels(float** data, int count, int channels) = 0;
    virtual MStringT<60> GetString(double value, char withUnit);
    virtual void PrepareTimeGraphs(int width) = 0;
    virtual double ConvertMeterValue(double value) { return value; }
    virtual double ConvertTimeGraphValue(double value) { return value; }
    virtual double GetValue() = 0;
    virtual double GetTopValue() = 0;
    virtual double GetTextValue() { return GetTopValue(); }
    virtual bool IsMaxValueAvailable() { return true; }
    virtual double GetMaxValue() = 0;
    virtual void GetTimeBuffer(MStaticList<float, 0>& out, int& start) = 0;
    virtual double GetChannelValue(int) { return -1.0; }
    virtual double GetChannelTopValue(int) { return -1.0; }
    virtual double GetChannelTextValue(int channel) { return GetChannelTopValue(channel); }
    virtual double GetChannelMaxValue(int) { return -1.0; }
    virtual void GetChannelTimeBuffer(int, MStaticList<float, 0>&, int&) {}

    MMeters* panel = nullptr;
    int valueCount;
    float restValue;
    int channelCount = 0;
    double sampleRate = 0.0;
};

// One summary value per block, with the pixel splitter that feeds the time
// graph: with a time buffer, samples are measured in pixels of the panel's
// samples per pixel, a pixel spanning calls being gathered in the pixel
// buffers; without one, each call is one block.
class MMeters::MSourceSingleValue : public MSource
{
public:
    using MSource::MSource;

    void Initialize(int channels, double sampleRate) override;
    void Reset() override;
    void ResetTimeGraph() override;
    void SyncTimeGraphCounter(int position) override;
    void ProcessSamples(int channel, float* data, int count) override;
    void ProcessChannels(float** data, int count, int channels) override;
    void PrepareTimeGraphs(int width) override;
    double GetValue() override { return std::sqrt(summary.square.load(std::memory_order_relaxed)); }
    double GetTopValue() override { return summary.top.load(std::memory_order_relaxed); }
    double GetMaxValue() override { return summary.maximum.load(std::memory_order_relaxed); }
    void GetTimeBuffer(MStaticList<float, 0>& out, int& start) override;

    virtual void UpdateValue(double value, int count);
    virtual void ProcessBlock(float** data, int count, int channels) = 0;
    virtual void UpdateBlock();

    // The samples gathered for the current pixel (audio thread).
    int GetPixelCounter() const { return pixelCounter; }

protected:
    static void ReadRing(MChannel& channel, MStaticList<float, 0>& out, int& start, MMeters* panel);
    // The decay for a sample rate: a tenth of a second on the square.
    static double DecayFor(double sampleRate);
    static int HoldFor(double sampleRate);

    MChannel summary;
    MChannel::Ring* summaryRing = nullptr; // audio thread's adopted ring
    std::vector<float*> inputPointers;
    std::vector<float> sampleCopies; // channels x copy capacity
    int copyCapacity = 0;
    std::vector<float*> pixelPointers;
    std::vector<float> pixelBuffers; // channels x pixel capacity
    int pixelCapacity = 0;
    std::vector<float*> blockPointers;
    int pixelCounter = 0;
    std::atomic<bool> clearPixelCounter{false};
};

// One MChannel per audio channel; the summary is the highest channel.
class MMeters::MSourceSingleValueMultiChannel : public MSourceSingleValue
{
public:
    using MSourceSingleValue::MSourceSingleValue;

    void Initialize(int channels, double sampleRate) override;
    void Reset() override;
    double GetTopValue() override;
    double GetChannelValue(int channel) override;
    double GetChannelTopValue(int channel) override;
    double GetChannelMaxValue(int channel) override;
    void ProcessBlock(float** data, int count, int channels) override;

    virtual double GetBlockValue(int channel, float* data, int count);
    virtual void UpdateChannelValue(int channel, double value, int count);

protected:
    std::vector<std::unique_ptr<MChannel>> channelList;
};

// Channel values are decaying peaks (a tenth of a second on the square)
// with a two-second top hold.
class MMeters::MSourceSingleValueMultiChannelMaximize : public MSourceSingleValueMultiChannel
{
public:
    MSourceSingleValueMultiChannelMaximize() : MSourceSingleValueMultiChannel(2, 0.0f) {}
    MSourceSingleValueMultiChannelMaximize(int valueCount, float restValue)
        : MSourceSingleValueMultiChannel(valueCount, restValue)
    {
    }

    void UpdateChannelValue(int channel, double value, int count) override;
};

// A lower and an upper value per block (an interval); the upper value's
// ring is the interval's upper curve.
class MMeters::MSourceSingleValueInterval : public MSourceSingleValue
{
public:
    using MSourceSingleValue::MSourceSingleValue;

    void Initialize(int channels, double sampleRate) override;
    void Reset() override;
    void ResetTimeGraph() override;
    void SyncTimeGraphCounter(int position) override;
    void PrepareTimeGraphs(int width) override;
    double GetTopValue() override { return std::sqrt(upper.square.load(std::memory_order_relaxed)); }
    void GetChannelTimeBuffer(int index, MStaticList<float, 0>& out, int& start) override;
    void UpdateValue(double value, int count) override;
    void UpdateBlock() override;

    virtual void UpdateTopValue(double value, int count);
    virtual void UpdateMaxValue(double value, int count);

protected:
    MChannel upper;
    MChannel::Ring* upperRing = nullptr; // audio thread's adopted ring
};

// The block's interval from the smallest and largest sample of all channels.
class MMeters::MSourceWaveform : public MSourceSingleValueInterval
{
public:
    using MSourceSingleValueInterval::MSourceSingleValueInterval;

    void ProcessBlock(float** data, int count, int channels) override;
    virtual void ProcessWaveformLimits(float minimum, float maximum, int count) = 0;
};

// The interval of the absolute sample values of the block.
class MMeters::MSourceWaveformAbs : public MSourceWaveform
{
public:
    MSourceWaveformAbs() : MSourceWaveform(0, 0.0f) {}
    MSourceWaveformAbs(int valueCount, float restValue) : MSourceWaveform(valueCount, restValue) {}

    void ProcessWaveformLimits(float minimum, float maximum, int count) override;
};

// Meter scale in dB: 1 + dB / 80 (0 dB shows as 1, -80 dB as 0).
template <class Base>
class MMeters::MSourceTransformMLog1 : public Base
{
public:
    using Base::Base;
    double ConvertMeterValue(double value) override
    {
        return 1.0 + std::log(std::max(value, 1e-20)) * 0.10857362047581297;
    }
};

// Time-graph scale in dB: (R - dB) / R with R the panel's (negative) range,
// so that 0 dB is the top (1) and R dB the bottom (0).
template <class Base>
class MMeters::MSourceTransformTLogByMeter : public Base
{
public:
    using Base::Base;
    double ConvertTimeGraphValue(double value) override
    {
        int const range = this->panel != nullptr ? this->panel->GetTimeGraphRange() : MMeters::DefaultTimeGraphRange;
        if (range == 0) // no range: everything at the bottom
            return 0.0;
        double const dB = std::log(std::max(value, 1e-20)) * 8.685889638065037;
        return (range - dB) / range;
    }
};

template <class Base>
class MMeters::MSourceTransformLog1 : public MMeters::MSourceTransformTLogByMeter<MMeters::MSourceTransformMLog1<Base>>
{
public:
    using MMeters::MSourceTransformTLogByMeter<MMeters::MSourceTransformMLog1<Base>>::MSourceTransformTLogByMeter;
};
