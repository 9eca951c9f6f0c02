#pragma once

#include <array>
#include <atomic>

#include "containers/MList.h"
#include "meters/MMeterSources.h"
#include "meters/MMeters.h"
#include "text/MString.h"

// The source of a gain-reduction meter: per-channel gain factors (1 = no
// reduction, smaller = reduction) in, the deepest reduction over the
// channels out. It keeps inverse gains (1 or more) so that its maximum
// logic tracks the deepest reduction: per channel the current value
// (squared inverse gain, falling back by the release factor per sample),
// the top value (held for the hold length), the hold counter and the
// all-time maximum; for the whole source the current value and its
// maximum. Gains above 0.99999 count as 1, a gain of 0 as 1e-5 (100 dB),
// and the current value never shows more than 40 dB. A channel without data
// reads as 1 (no reduction). The getters turn the inverse back into gains.
//
// It belongs to the meter-source family (MMeters::MSource), without a time
// buffer of its own: its time graph shows the display value. The values
// reach the meters' drawing through an atomic (the whole-source gain),
// which any thread reads. The updates run on the thread that feeds
// the meter (the audio thread, when the core's meter reports run); they
// allocate nothing.
class MMeters::MSourceGainReduction : public MMeters::MSource
{
public:
    static constexpr int MaxChannels = 32;
    // The display's fall-back and hold times, seconds.
    static constexpr double ReleaseTime = 0.25;
    static constexpr double HoldTime = 2.0;

    // Two values (summary and channels) that rest at 1 (no reduction).
    MSourceGainReduction() : MSource(2, 1.0f) {}
    ~MSourceGainReduction() override = default;

    // Sized and timed for a channel count and a sample rate; values back to
    // no reduction. Set-up.
    void Initialize(int channels, double sampleRate) override;
    // Back to no reduction.
    void Reset() override;
    // No history of its own: these do nothing, and the time buffer is empty.
    void ResetTimeGraph() override {}
    void SyncTimeGraphCounter(int) override {}
    void PrepareTimeGraphs(int) override {}
    void GetTimeBuffer(MStaticList<float, 0>& out, int& start) override;
    // The family's feeding: one channel (ProcessChannel) or a whole block.
    void ProcessSamples(int channel, float* gains, int count) override { ProcessChannel(channel, gains, count); }
    void ProcessChannels(float** gains, int count, int channelTotal) override
    {
        ProcessBlock(gains, count, channelTotal);
    }

    // One block of channels (a null channel has no data): each channel is
    // updated with its block's minimum, the whole source with the minimum
    // over the channels.
    void ProcessBlock(float** channels, int count, int channelTotal);
    // One block of one channel; the whole source follows the deepest current
    // reduction over the channels.
    virtual void ProcessChannel(int channel, float const* gains, int count);

    // The block's minimum, 1 without data.
    static double GetBlockValue(float const* gains, int count);
    void UpdateChannelValue(int channel, double gain, int count);
    void UpdateValue(double gain, int count);

    double GetValue() override;
    double GetTopValue() override;
    double GetMaxValue() override;
    double GetChannelValue(int channel) override;
    double GetChannelTopValue(int channel) override;
    double GetChannelMaxValue(int channel) override;
    // The whole-source gain as the drawing reads it. Any thread.
    double GetDisplayValue() const noexcept { return display.load(std::memory_order_relaxed); }
    int GetChannelCount() const noexcept { return channels; }

    // Display conversions of a gain: the meter's log10(g) + 1 (0 dB of
    // reduction 1, 20 dB 0), and the time graph's (R - 20 log10 g) / R for
    // the panel's range of R dB (negative, -40 by default), within 0 .. 1 (no
    // reduction at the top, -R dB of reduction and more at the bottom).
    double ConvertMeterValue(double gain) override { return MeterValueOf(gain); }
    double ConvertTimeGraphValue(double gain) override;
    static double MeterValueOf(double gain);
    static double ConvertTimeGraphValue(double gain, int range);

private:
    struct Channel
    {
        double current = 1.0; // squared inverse gain
        double release = 1.0; // per sample
        double top = 1.0;     // inverse gain
        int holdCounter = 0;
        int holdLength = 0;
        double maximum = 1.0; // inverse gain
        bool hasData = false;
    };
    static double Inverse(double gain);
    static double GainOf(double inverse);

    std::array<Channel, MaxChannels> records{};
    int channels = 0;
    double current = 1.0;
    double maximum = 1.0;
    std::atomic<double> display{1.0};
};

// The gain-reduction view of the meters panel: one source, one meter whose
// bar hangs from the top, and one time graph. It does nothing until its
// objects were created and added to a panel, and nothing after Clear(); it
// passes samples only while the meter or the time graph is visible. Constant
// gains go through a fixed 64-sample buffer, so that nothing allocates.
//
// The drawing of the meter and the time graph comes with the meters' GUI;
// until then the view keeps the values that drawing reads (the source's
// display value and its two conversions).
class MMeters::MViewGainReduction
{
public:
    static constexpr int ConstantChunk = 64;

    MViewGainReduction() = default;
    MViewGainReduction(MViewGainReduction const&) = delete;
    MViewGainReduction& operator=(MViewGainReduction const&) = delete;

    // Creates the source (or takes the given one, which the caller keeps)
    // and names the meter and the time graph.
    void CreateObjects(MStringT<60> meterName, MStringT<60> timeGraphName, MSourceGainReduction* source = nullptr);
    // Joins the panel (its channel count and time-graph range) and marks the
    // view added; the source is sized for the panel.
    void AddObjects(MMeters& panel);
    // Forgets the objects: every call does nothing from then on.
    void Clear();

    void SetVisible(char visible);
    void SetAvailable(char available);
    void SetTimeGraphVisible(char visible);

    void ProcessSamples(int channel, float* gains, int count);
    void ProcessSamplesConst(int channel, float gain, int count);
    void ProcessChannels(float** gains, int count, int channels);

    bool IsAdded() const noexcept { return added; }
    bool IsActive() const noexcept;
    MSourceGainReduction* GetSource() const noexcept { return source; }
    MStringT<60> const& GetMeterName() const { return meterName; }
    MStringT<60> const& GetTimeGraphName() const { return timeGraphName; }
    // What the meter and the time graph would draw now (1: no reduction,
    // the top of the time graph).
    double GetMeterPosition() const;
    double GetTimeGraphPosition() const;

private:
    MSourceGainReduction ownSource;
    MSourceGainReduction* source = nullptr;
    MMeters* panel = nullptr;
    MStringT<60> meterName;
    MStringT<60> timeGraphName;
    bool added = false;
    bool meterVisible = true;
    bool timeGraphVisible = true;
    bool available = true;
};
