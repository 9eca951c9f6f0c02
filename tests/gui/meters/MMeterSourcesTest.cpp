/*
 * Feeds known sample blocks to meter sources and compares the levels, held tops, maxima and time
 * graph buffers they report with values worked out by hand. A source is attached to a panel and
 * initialised from it, then fed either with all channels at once or one channel at a time. Time
 * graphs are recorded once PrepareTimeGraphs has given them a width, and the panel's samples per
 * pixel then decide how the input is cut into blocks. The ring tests work on a channel directly to
 * pin down resizing and realignment. The last test runs feeding and resizing on two threads at
 * once.
 */
#include "meters/MMeterSources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "support/realtime/MAllocationTrap.h"

namespace MMeterSourcesTest
{

using Level = MMeters::MSourceSingleValueMultiChannelMaximize;
using LogLevel = MMeters::MSourceTransformLog1<MMeters::MSourceSingleValueMultiChannelMaximize>;

// A level source that records the block lengths of its channel updates and
// its pixel values.
class RecordingLevel : public Level
{
public:
    // Keeps the base behaviour, so the levels stay testable, and notes the length on channel 0
    // alone. A block thus counts once, however many channels it has.
    void UpdateChannelValue(int channel, double value, int count) override
    {
        if (channel == 0)
            counts.push_back(count);
        Level::UpdateChannelValue(channel, value, count);
    }
    std::vector<int> counts;
};

// Copies the list into a vector, which can be compared with an expected vector in one check.
std::vector<float> Values(MStaticList<float, 0> const& list)
{
    return std::vector<float>(list.begin(), list.end());
}

// A panel at rate with the given samples per pixel (as seconds per pixel).
struct Panel
{
    // The pixel length is set before Initialize. For example, 200 samples at 48 kHz are stored as
    // 200 / 48000 seconds per pixel.
    Panel(int channels, double rate, int samplesPerPixel)
    {
        panel.secondsPerPixel = samplesPerPixel / rate;
        panel.Initialize(channels, rate);
    }
    // Attaches the panel before initialising, and takes channel count and rate from it so that
    // both sides agree.
    template <class Source>
    void Add(Source& source)
    {
        source.panel = &panel;
        source.Initialize(panel.GetChannelCount(), panel.GetSampleRate());
    }
    // Sources keep a pointer to this member, so the tests declare the Panel before the source and
    // it outlives them.
    MMeters panel;
};

// PrepareTimeGraphs is not called, so the 512 samples stay one block although a pixel is 200
// samples long.
TEST(MeterSources, WithoutATimeBufferACallIsOneBlock)
{
    Panel p(2, 48000.0, 200);
    RecordingLevel source;
    p.Add(source);
    std::vector<float> left(512, 0.25f), right(512, -0.5f);
    float* channels[] = {left.data(), right.data()};
    source.ProcessChannels(channels, 512, 2);
    EXPECT_EQ(source.counts, std::vector<int>{512});
    // The summary is the largest magnitude of the two channels: 0.5 from the -0.5 on the right.
    EXPECT_DOUBLE_EQ(source.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(source.GetChannelValue(0), 0.25);
    EXPECT_DOUBLE_EQ(source.GetChannelTopValue(1), 0.5);
}

TEST(MeterSources, PixelsSpanCalls)
{
    Panel p(1, 48000.0, 200);
    p.panel.timeGraphsStatic = 0;
    RecordingLevel source;
    p.Add(source);
    source.PrepareTimeGraphs(8);
    std::vector<float> block(64, 0.5f);
    float* channels[] = {block.data()};
    struct Step
    {
        int blocks;
        int counter;
    };
    // Each step adds 64 samples. The fourth call reaches 256, which completes one pixel of 200 and
    // leaves 56 in the counter.
    Step const steps[] = {{0, 64}, {0, 128}, {0, 192}, {1, 56}, {1, 120}};
    for (Step const& step : steps)
    {
        source.ProcessChannels(channels, 64, 1);
        EXPECT_EQ(int(source.counts.size()), step.blocks);
        EXPECT_EQ(source.GetPixelCounter(), step.counter);
    }
    // The recorded block has the pixel's length and not the call's: three whole calls plus 8
    // samples of the fourth.
    EXPECT_EQ(source.counts, std::vector<int>{200});
    MStaticList<float, 0> buffer;
    int start = -1;
    source.GetTimeBuffer(buffer, start);
    ASSERT_EQ(buffer.GetCount(), 8);
    // One pixel has been written at index 0, so the next write position is 1.
    EXPECT_EQ(start, 1);
    EXPECT_FLOAT_EQ(buffer[0], 0.5f);
}

TEST(MeterSources, OneChannelAtATimeIsMeasuredAtTheLastChannel)
{
    Panel p(2, 48000.0, 200);
    RecordingLevel source;
    p.Add(source);
    std::vector<float> left(100, 0.75f);
    std::vector<float> right(100, 0.125f);
    source.ProcessSamples(0, left.data(), 100);
    left.assign(100, 0.0f); // the source measures its own copy
    EXPECT_TRUE(source.counts.empty());
    // Channel 1 is the last of the panel's two, so its arrival triggers the measurement of both.
    source.ProcessSamples(1, right.data(), 100);
    EXPECT_EQ(source.counts, std::vector<int>{100});
    EXPECT_DOUBLE_EQ(source.GetChannelValue(0), 0.75);
    EXPECT_DOUBLE_EQ(source.GetValue(), 0.75);
}

// A full-scale block, then silence: the square decays by exp(-10 / rate) per
// sample (43.43 dB per second), the top is held for trunc(2 x rate) samples,
// the maximum stays until Reset.
TEST(MeterSources, LevelsDecayAndHold)
{
    for (double rate : {44100.0, 48000.0})
    {
        Panel p(1, rate, 200);
        Level source;
        p.Add(source);
        int const n = 64;
        std::vector<float> loud(n, 1.0f), silent(n, 0.0f);
        float* channels[] = {loud.data()};
        source.ProcessChannels(channels, n, 1);
        channels[0] = silent.data();
        // The hold lasts 88200 samples at 44.1 kHz and 96000 at 48 kHz.
        int const hold = int(std::trunc(2.0 * rate));
        long fed = 0;
        // Stops one block short of the hold's end: at 88192 samples for 44.1 kHz and at 95936 for
        // 48 kHz. The next block then reaches or passes the limit at either rate.
        while (fed + n < hold)
        {
            source.ProcessChannels(channels, n, 1);
            fed += n;
            // True once, at the last whole block within the first second: 689 blocks or 44096
            // samples at 44.1 kHz, 750 blocks or 48000 at 48 kHz.
            if (fed == long(rate) / n * n)
            {
                double const dB = 20.0 * std::log10(source.GetChannelValue(0));
                // The square falls by exp(-10 / rate) per sample, and 20 log10 of a level equals
                // 10 log10 of its square, hence the factor 10 / ln 10.
                EXPECT_NEAR(dB, -10.0 / rate * double(fed) * 10.0 / std::log(10.0), 1e-9) << rate;
                EXPECT_NEAR(dB / (double(fed) / rate), -43.429448190325182, 1e-9) << rate;
            }
        }
        EXPECT_DOUBLE_EQ(source.GetChannelTopValue(0), 1.0) << rate;
        source.ProcessChannels(channels, n, 1);
        // When the hold ends, the top drops straight to the silent block's 0 and does not follow
        // the decaying level.
        EXPECT_DOUBLE_EQ(source.GetChannelTopValue(0), 0.0) << rate;
        EXPECT_DOUBLE_EQ(source.GetChannelMaxValue(0), 1.0) << rate;
        EXPECT_DOUBLE_EQ(source.GetMaxValue(), 1.0) << rate;
        EXPECT_DOUBLE_EQ(source.GetValue(), 0.0) << rate; // the summary does not decay
        source.Reset();
        EXPECT_DOUBLE_EQ(source.GetChannelMaxValue(0), 0.0) << rate;
        EXPECT_DOUBLE_EQ(source.GetMaxValue(), 0.0) << rate;
    }
}

TEST(MeterSources, AbsoluteWaveformIntervals)
{
    struct Case
    {
        float low, high, lower, upper;
    };
    // The interval covers the magnitudes between low and high. From -0.5 to 0.25 it crosses zero,
    // so it starts at 0 and ends at 0.5; from -0.5 to -0.25 it flips to 0.25 to 0.5.
    Case const cases[] = {{-0.5f, 0.25f, 0.0f, 0.5f}, {-0.5f, -0.25f, 0.25f, 0.5f}, {0.1f, 0.3f, 0.1f, 0.3f}};
    for (Case const& c : cases)
    {
        Panel p(2, 48000.0, 200);
        MMeters::MSourceWaveformAbs source;
        p.Add(source);
        // The extremes are spread over both channels and the midpoint lies between them, so the
        // result is right only if the channels are combined.
        std::vector<float> a{c.low, (c.low + c.high) / 2}, b{c.high, c.low};
        float* channels[] = {a.data(), b.data()};
        source.ProcessChannels(channels, 2, 2);
        EXPECT_FLOAT_EQ(float(source.GetValue()), c.lower) << c.low << " " << c.high;
        EXPECT_FLOAT_EQ(float(source.GetTopValue()), c.upper) << c.low << " " << c.high;
        // The interval is reported by the summary pair; the per-channel value reads -1 for this
        // source even after a block.
        EXPECT_DOUBLE_EQ(source.GetChannelValue(0), -1.0);
    }
}

TEST(MeterSources, LogTransforms)
{
    LogLevel source;
    EXPECT_DOUBLE_EQ(source.ConvertTimeGraphValue(1.0), 1.0);
    // Without a panel the graph spans 40 dB: 0.01 is -40 dB and maps to 0, 0.1 is -20 dB and maps
    // to 0.5.
    EXPECT_NEAR(source.ConvertTimeGraphValue(0.01), 0.0, 1e-15);
    EXPECT_NEAR(source.ConvertTimeGraphValue(0.1), 0.5, 1e-15);
    // Zero is raised to 1e-20 before the logarithm, which avoids minus infinity. The meter scale
    // is 1 + log10(x) / 4, so this gives 1 - 20 / 4 = -4, not cut off at 0.
    EXPECT_DOUBLE_EQ(source.ConvertMeterValue(0.0), 1.0 + std::log(1e-20) * 0.10857362047581297);
    EXPECT_NEAR(source.ConvertMeterValue(0.0), -4.0, 1e-12);
    EXPECT_NEAR(source.ConvertMeterValue(0.1), 0.75, 1e-15);
    MMeters panel;
    // The panel's range replaces the 40 dB span, so 0.1, at -20 dB, now lands on the bottom edge.
    panel.timeGraphRange = -20;
    source.panel = &panel;
    EXPECT_NEAR(source.ConvertTimeGraphValue(0.1), 0.0, 1e-15);
    Level plain;
    EXPECT_DOUBLE_EQ(plain.ConvertTimeGraphValue(0.25), 0.25);
}

// A ring holding values written in order from write position 0.
void Write(MMeters::MChannel& channel, std::vector<float> const& values)
{
    // The ring is fetched once for the whole run of values, so PrepareBuffers has to come first.
    MMeters::MChannel::Ring* ring = channel.AdoptRing();
    for (float v : values)
        MMeters::MChannel::WriteRing(ring, v);
}

struct RingCase
{
    char isStatic;
    int count;
    std::vector<float> expected;
    int write;
};

// [a b c d] with write position 2 (1 2 3 4 with 3 the oldest).
TEST(MeterSources, RingsResize)
{
    float const f = 9.0f;
    // A scrolling ring is unrolled with the oldest value first: growing to 6 puts the fill in
    // front, shrinking to 3 drops the oldest, and writing restarts at 0. A static ring keeps each
    // value at its index, adds the fill behind, and wraps the write position to 0 when it no
    // longer fits. An equal size changes nothing.
    RingCase const cases[] = {
        {0, 6, {f, f, 3, 4, 1, 2}, 0}, {0, 3, {4, 1, 2}, 0}, {0, 4, {1, 2, 3, 4}, 2},
        {1, 6, {1, 2, 3, 4, f, f}, 2}, {1, 2, {1, 2}, 0},    {1, 3, {1, 2, 3}, 2},
    };
    for (RingCase const& c : cases)
    {
        MMeters::MChannel channel;
        channel.PrepareBuffers(4, 0, 0.0f);
        // Six values in four slots: 1 and 2 overwrite the leading zeros, which leaves 1 2 3 4 with
        // the write position at 2.
        Write(channel, {0, 0, 3, 4, 1, 2});
        channel.PrepareBuffers(c.count, c.isStatic, f);
        std::vector<float> values;
        int write = -1;
        channel.ReadBuffer(values, write);
        EXPECT_EQ(values, c.expected) << int(c.isStatic) << " " << c.count;
        EXPECT_EQ(write, c.write) << int(c.isStatic) << " " << c.count;
    }
}

TEST(MeterSources, SyncTimeGraphCounterRealigns)
{
    struct Case
    {
        int position;
        std::vector<float> expected;
        int write;
    };
    // [a b c d] with write position 3 (d the oldest).
    Case const cases[] = {
        {1, {3, 4, 1, 2}, 1}, {3, {1, 2, 3, 4}, 3}, {0, {4, 1, 2, 3}, 0}, {4, {}, 0}, {-1, {1, 2, 3, 4}, 3}};
    for (Case const& c : cases)
    {
        MMeters::MChannel channel;
        channel.PrepareBuffers(4, 0, 0.0f);
        Write(channel, {0, 0, 0, 4, 1, 2, 3});
        // Rotates the ring until the oldest value sits at the given position, which becomes the
        // write position: for 1, the 4 moves to index 1. A position equal to the size reads back
        // empty, and a negative one changes nothing.
        channel.SyncBuffer(c.position);
        std::vector<float> values;
        int write = -1;
        channel.ReadBuffer(values, write);
        EXPECT_EQ(values, c.expected) << c.position;
        EXPECT_EQ(write, c.write) << c.position;
    }
}

TEST(MeterSources, StaticGraphsRecordThePositionInThePanel)
{
    Panel p(1, 1000.0, 10);
    Level source;
    p.Add(source);
    source.PrepareTimeGraphs(5);
    std::vector<float> block(30, 1.0f);
    float* channels[] = {block.data()};
    // 30 samples at 10 per pixel fill three of the five pixels.
    source.ProcessChannels(channels, 30, 1);
    MStaticList<float, 0> buffer;
    int start = -1;
    source.GetTimeBuffer(buffer, start);
    EXPECT_EQ(start, 0);
    // The write position is read from the panel, while the buffer's own start stays 0.
    // ResetTimeGraph clears the values and returns this position to 0.
    EXPECT_EQ(p.panel.staticPosition, 3);
    EXPECT_EQ(Values(buffer), (std::vector<float>{1, 1, 1, 0, 0}));
    source.ResetTimeGraph();
    source.GetTimeBuffer(buffer, start);
    EXPECT_EQ(Values(buffer), (std::vector<float>{0, 0, 0, 0, 0}));
    EXPECT_EQ(p.panel.staticPosition, 0);
}

// The audio thread feeds while the GUI thread resizes, clears and reads the
// rings: the feeding thread never allocates.
TEST(MeterSources, FeedingNeverAllocatesWhileTheGuiResizes)
{
    // A pixel of 50 samples is shorter than a 64-sample block, so each block completes at least
    // one pixel and writes to the rings.
    Panel p(2, 48000.0, 50);
    p.panel.timeGraphsStatic = 0;
    MMeters::MSourceTransformLog1<Level> level;
    MMeters::MSourceWaveformAbs waveform;
    p.Add(level);
    p.Add(waveform);
    std::atomic<bool> stop{false};
    std::atomic<long> allocations{0};
    std::thread audio(
        [&]
        {
            std::vector<float> left(64, 0.5f), right(64, -0.25f);
            float* channels[] = {left.data(), right.data()};
            // Created after the vectors, so their allocations are not counted.
            MAllocationTrap trap;
            // Runs at least 4000 passes and goes on until the GUI loop has finished, so that the
            // two overlap. The limit in the body ends the thread even if the stop comes late.
            for (int i = 0; i < 4000 || !stop.load(); ++i)
            {
                level.ProcessChannels(channels, 64, 2);
                waveform.ProcessSamples(0, left.data(), 64);
                // Every other pass sends a null second channel, so the missing-channel path is
                // covered by the allocation count too.
                waveform.ProcessSamples(1, (i & 1) != 0 ? right.data() : nullptr, 64);
                if (i > 100000)
                    break;
            }
            allocations.store(trap.GetCount());
        });
    MStaticList<float, 0> buffer;
    int start = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // The width cycles through 100 to 178 in steps of 13, so consecutive passes always ask for
        // a different size.
        int const width = 100 + (i % 7) * 13;
        level.PrepareTimeGraphs(width);
        waveform.PrepareTimeGraphs(width);
        level.GetTimeBuffer(buffer, start);
        waveform.GetChannelTimeBuffer(1, buffer, start);
        if (i % 5 == 0)
        {
            level.ResetTimeGraph();
            // i % 90 stays below the smallest width of 100, so the position is always inside the
            // ring.
            waveform.SyncTimeGraphCounter(i % 90);
        }
    }
    stop.store(true);
    // Joining first makes the stored count final and lets the level be read without a concurrent
    // writer.
    audio.join();
    // Where the trap cannot count, a zero would prove nothing, so the check is skipped.
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations.load(), 0);
    }
    EXPECT_NEAR(level.GetChannelMaxValue(1), 0.25, 1e-7);
}

} // namespace MMeterSourcesTest
