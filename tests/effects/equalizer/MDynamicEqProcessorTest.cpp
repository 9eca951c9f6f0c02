// The dynamic equalizer's processor: which filters a rebuild makes from the
// bands (count and kinds, frequency limits, automatic detector times,
// harmonic series), the detectors and rows of current gains beside them,
// the flags the block reads, the memories that follow their filters from
// one list to the next, the side-chain band-pass of each filter on its own,
// the gain targets that move gains without a rebuild, and a band added while
// a sine plays without a discontinuity.

#include "equalizer/MDynamicEqProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "MDynamicEqTestLoop.h"
#include "runtime/MModule.h"
#include "support/threads/MAwait.h"

namespace
{
using Eq = MDynamicEqProcessor;
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Pi = 3.14159265358979323846;

class DynamicEqProcessor : public ::testing::Test
{
protected:
    // A created equalizer set up for the rate, every band disabled.
    void Make(int bands, double rate = 48000.0, int channels = 2)
    {
        eq.Create(module, bands, 0);
        eq.Setup(channels, rate);
        for (int i = 0; i < bands; ++i)
            eq.GetBandPoint(i).Enabled = false;
    }
    MEqualizerBandPoint& Band(int i, int type, double hz, double gain = 0.0, double depth = 0.0)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = type;
        b.X = std::log10(hz);
        b.Y = gain;
        b.dynamics.depth = depth;
        return b;
    }
    const Eq::FilterList& Rebuild()
    {
        eq.TakeProcessingCopies();
        eq.Initialize();
        return *eq.GetLatestList();
    }

    MModule module;
    Eq eq;
};

// One period of the frequency, between 1 ms and 25 ms.
double AutoAttack(double hz)
{
    return 1.0 / std::fmin(std::fmax(hz, 40.0), 1000.0);
}
} // namespace

// ---- what a rebuild builds ------------------------------------------------------

TEST_F(DynamicEqProcessor, FilterCountAndKindsOfABand)
{
    struct
    {
        const char* what;
        int type;
        double gain;
        double depth;
        bool dynamicsEnabled;
        float scale;
        int filters;
        bool dynamic;
    } cases[] = {
        {"flat peak", Type::Peak, 0.0, 0.0, true, 1.0f, 0, false},
        {"flat low-pass", Type::LowPass, 0.0, 0.0, true, 1.0f, 1, false},
        {"flat all-pass", Type::AllPass, 0.0, 0.0, true, 1.0f, 1, false},
        {"boosted peak", Type::Peak, 6.0, 0.0, true, 1.0f, 1, false},
        {"dynamic flat peak", Type::Peak, 0.0, -6.0, true, 1.0f, 1, true},
        {"dynamics switched off", Type::Peak, 0.0, -6.0, false, 1.0f, 0, false},
        {"tiny depth", Type::Peak, 0.0, -5e-5, true, 1.0f, 1, false},
        {"gain scale 0", Type::Peak, 6.0, -6.0, true, 0.0f, 0, false},
        {"half gain scale", Type::HighShelfHO, 6.0, -6.0, true, 0.5f, 1, true},
        {"dynamic low-pass is static", Type::LowPass, 0.0, -6.0, true, 1.0f, 1, false},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(2, 48000.0);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.Enabled = true;
        b.type = c.type;
        b.X = 3.0;
        b.Y = c.gain;
        b.dynamics.depth = c.depth;
        b.dynamics.enabled = c.dynamicsEnabled;
        e.dryWet = c.scale;
        e.TakeProcessingCopies();
        e.Initialize();
        const Eq::FilterList& list = *e.GetLatestList();
        ASSERT_EQ(list.GetCount(), c.filters) << c.what;
        EXPECT_EQ(list.anyDynamic, c.dynamic) << c.what;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            EXPECT_EQ(list.GetFilter(i).dynamic, c.dynamic) << c.what;
            // One detector for every dynamic filter and none for the others.
            EXPECT_EQ(list.GetProcessor(i) != nullptr, c.dynamic) << c.what;
            EXPECT_FALSE(list.GetFilter(i).listen) << c.what;
            EXPECT_NEAR(list.GetFilter(i).gain,
                        MFilterBankType::HasGain(list.GetInfo(i).bankType) ? c.gain * c.scale : 0.01, 1e-12)
                << c.what;
        }
    }
}

TEST_F(DynamicEqProcessor, DisabledMutedAndSoloedBands)
{
    Make(5);
    Band(1, Type::Peak, 200.0, 3.0);
    Band(3, Type::Peak, 2000.0, -3.0).mute = true;
    Band(4, Type::Peak, 8000.0, 0.0); // flat, but heard when soloed
    EXPECT_EQ(Rebuild().GetCount(), 1);
    // Auto-listen on band 7 of 5: only the last band, as what it changes.
    eq.autoListenEnabled = 1;
    eq.autoListenBand = 7;
    const Eq::FilterList& solo = Rebuild();
    ASSERT_EQ(solo.GetCount(), 1);
    EXPECT_TRUE(solo.GetFilter(0).listen);
    EXPECT_EQ(solo.GetInfo(0).band, 4);
    EXPECT_EQ(solo.GetInfo(0).key, Eq::ListenKeyBase + 4);
    EXPECT_EQ(solo.GetFirstFilterOfBand(4), 0);
    // A band held in the editor solos it too; a soloed band that is off
    // builds nothing.
    eq.autoListenEnabled = 0;
    eq.autoListenHeld = 1;
    eq.autoListenBand = 0;
    EXPECT_EQ(Rebuild().GetCount(), 0);
    eq.autoListenBand = 1;
    EXPECT_EQ(Rebuild().GetCount(), 1);
    eq.autoListenHeld = 0;
    eq.autoListenBand = -1;
    EXPECT_EQ(Rebuild().GetCount(), 1);
}

TEST_F(DynamicEqProcessor, AnAuditionIsOneBandPassWithoutDynamics)
{
    Make(3);
    Band(0, Type::Peak, 200.0, 3.0, -6.0);
    eq.listening = 1;
    eq.listenFrequency = 30000.0;
    eq.listenWidth = 0.5;
    const Eq::FilterList& list = Rebuild();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.GetFilter(0).listen);
    EXPECT_FALSE(list.GetFilter(0).dynamic);
    EXPECT_FALSE(list.anyDynamic);
    EXPECT_FALSE(list.separateChannels);
    EXPECT_EQ(list.GetInfo(0).key, Eq::AuditionKey);
    EXPECT_EQ(list.GetFilter(0).banks[0].type, MFilterBankType::BandPass);
    EXPECT_NEAR(list.GetInfo(0).frequency, 0.499 * 48000.0, 1e-9);
    EXPECT_NEAR(list.GetInfo(0).q, 20.0 - 19.95 * std::pow(0.5, 0.25), 1e-12);
}

TEST_F(DynamicEqProcessor, BandFrequenciesStayBetween20HzAndHalfTheRateLessOneHertz)
{
    struct
    {
        double hz;
        double rate;
        double expected;
    } cases[] = {
        {10.0, 48000.0, 20.0},
        {30000.0, 48000.0, 23999.0},
        {1000.0, 48000.0, 1000.0},
        {25000.0, 44100.0, 22049.0},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(1, c.rate);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.type = Type::Peak;
        b.Y = 3.0;
        b.X = std::log10(c.hz); // beyond the band range, as a frequency multiplier may take it
        b.TakeProcessingCopies();
        e.Initialize();
        ASSERT_EQ(e.GetLatestList()->GetCount(), 1) << c.hz;
        EXPECT_NEAR(e.GetLatestList()->GetInfo(0).frequency, c.expected, 1e-9 * c.expected) << c.hz;
    }
    // The multiplier moves every band.
    Make(1);
    Band(0, Type::Peak, 1000.0, 3.0);
    eq.frequencyFactor = 1.5;
    EXPECT_NEAR(Rebuild().GetInfo(0).frequency, 1500.0, 1e-9);
}

TEST_F(DynamicEqProcessor, AutomaticDetectorTimes)
{
    struct
    {
        int type;
        double hz;
        double attack; // 0: automatic
        double release;
        double expectedAttack;
        double expectedRelease;
        bool opto;
    } cases[] = {
        {Type::Peak, 100.0, 0.0, 0.0, 0.010, 0.050, true},
        {Type::LowShelfHO, 100.0, 0.0, 0.0, 0.020, 0.100, true},
        {Type::LowShelf, 100.0, 0.0, 0.0, 0.020, 0.100, true},
        {Type::HighShelfHO, 100.0, 0.0, 0.0, 0.010, 0.050, true},
        {Type::Peak, 10000.0, 0.0, 0.0, 0.001, 0.005, true},
        {Type::Peak, 20.0, 0.0, 0.0, 0.025, 0.125, true},
        {Type::Peak, 100.0, 0.004, 0.0, 0.004, 0.020, true},
        {Type::Peak, 100.0, 0.0002, 0.0, 0.0002, 0.005, true}, // the release never below 5 ms
        {Type::Peak, 100.0, 0.004, 0.3, 0.004, 0.3, false},
        {Type::Peak, 100.0, 0.0, 0.3, 0.010, 0.3, false},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(2, 48000.0);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.type = c.type;
        b.X = std::log10(c.hz);
        b.dynamics.depth = -6.0;
        b.dynamics.attack = c.attack;
        b.dynamics.release = c.release;
        b.TakeProcessingCopies();
        e.Initialize();
        const Eq::FilterList& list = *e.GetLatestList();
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_NEAR(list.GetInfo(0).attack, c.expectedAttack, 1e-12) << c.hz;
        EXPECT_NEAR(list.GetInfo(0).release, c.expectedRelease, 1e-12) << c.hz;
        EXPECT_EQ(list.GetInfo(0).releaseTimeMode == MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Opto,
                  c.opto);
        // The detector runs with that attack: exp(-1 / (T fs)).
        ASSERT_NE(list.GetProcessor(0), nullptr);
        EXPECT_NEAR(list.GetProcessor(0)->attackCoefficient, std::exp(-1.0 / (c.expectedAttack * 48000.0)), 1e-12);
        EXPECT_EQ(list.GetProcessor(0)->releaseTimeMode, list.GetInfo(0).releaseTimeMode);
    }
    EXPECT_NEAR(AutoAttack(100.0), 0.01, 1e-15);
}

TEST_F(DynamicEqProcessor, HarmonicSeries)
{
    struct
    {
        const char* what;
        double hz;
        double depth;
        int maxCount;
        bool linear;
        double semitones;
        int off; // a harmonic switched off (0: none)
        std::vector<double> expected;
    } cases[] = {
        {"depth 0: the fundamental only", 1000.0, 0.0, 16, true, 12.0, 0, {1000.0}},
        {"linear to 17 kHz",
         1000.0,
         1.0,
         16,
         true,
         12.0,
         0,
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000, 13000, 14000, 15000, 16000,
          17000}},
        {"linear from 2 kHz stops after 22 kHz",
         2000.0,
         1.0,
         16,
         true,
         12.0,
         0,
         {2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000, 22000}},
        {"octaves", 1000.0, 1.0, 16, false, 12.0, 0, {1000, 2000, 4000, 8000, 16000}},
        {"fifths",
         1000.0,
         1.0,
         3,
         false,
         7.0,
         0,
         {1000, 1000 * std::pow(2.0, 7 / 12.0), 1000 * std::pow(2.0, 14 / 12.0), 1000 * std::pow(2.0, 21 / 12.0)}},
        {"linear, not octaves: (h + 1)^(2^(s / 12) / 2)", 1000.0, 1.0, 2, true, 24.0, 0, {1000, 4000, 9000}},
        {"a switch off skips its harmonic", 1000.0, 1.0, 4, true, 12.0, 2, {1000, 2000, 4000, 5000}},
        {"count 0", 1000.0, 1.0, 0, true, 12.0, 0, {1000}},
        {"count -1 builds nothing", 1000.0, 1.0, -1, true, 12.0, 0, {}},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(2, 48000.0);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.type = Type::Peak;
        b.X = std::log10(c.hz);
        b.Y = 6.0;
        b.harmonicsDepth = c.depth;
        b.harmonicsMaxCount = c.maxCount;
        b.harmonicsLinear = c.linear;
        b.harmonicsSemitones = c.semitones;
        if (c.off > 0)
            b.harmonicsEnabled[c.off - 1] = 0;
        b.TakeProcessingCopies();
        e.Initialize();
        const Eq::FilterList& list = *e.GetLatestList();
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.expected.size())) << c.what;
        double q = MEqualizerBandPoint::WidthToQ(MEqualizerBandPoint::DefaultWidth);
        double width = MEqualizerBandPoint::DefaultWidth;
        int h = 0;
        for (int i = 0; i < list.GetCount(); ++i, ++h)
        {
            if (c.off > 0 && h == c.off)
            {
                // The switched-off harmonic still moves the series on.
                if (c.linear)
                {
                    const double next = 0.9 * q + 2.0;
                    width *= q / next;
                    q = next;
                }
                ++h;
            }
            EXPECT_NEAR(list.GetInfo(i).frequency, c.expected[i], 1e-9 * c.expected[i]) << c.what << " " << i;
            EXPECT_EQ(list.GetInfo(i).harmonic, h) << c.what;
            EXPECT_EQ(list.GetInfo(i).key, h) << c.what;
            EXPECT_NEAR(list.GetFilter(i).gain, 6.0 * std::pow(c.depth, h), 1e-12) << c.what;
            EXPECT_NEAR(list.GetInfo(i).q, q, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(list.GetInfo(i).widthRatio, width, 1e-12) << c.what << " " << i;
            if (c.linear)
            {
                const double next = 0.9 * q + 2.0;
                width *= q / next;
                q = next;
            }
        }
    }
}

TEST_F(DynamicEqProcessor, HarmonicGainsAndRangesFallByTheDepth)
{
    Make(1);
    MEqualizerBandPoint& b = Band(0, Type::Peak, 100.0, 5.0, -8.0);
    b.harmonicsDepth = 0.1;
    const Eq::FilterList& list = Rebuild();
    // 5, 0.5, 0.05, 0.005 dB (and -8, -0.8, ...); the next, 0.0005 and
    // -0.0008, stops it.
    ASSERT_EQ(list.GetCount(), 4);
    for (int h = 0; h < 4; ++h)
    {
        EXPECT_NEAR(list.GetFilter(h).gain, 5.0 * std::pow(0.1, h), 1e-12);
        EXPECT_NEAR(list.GetFilter(h).rawRange, -8.0 * std::pow(0.1, h), 1e-12);
    }
    // Dynamic where the range is at least 1e-4, each with its detector.
    EXPECT_TRUE(list.GetFilter(3).dynamic);
    EXPECT_NE(list.GetProcessor(3), nullptr);
}

TEST_F(DynamicEqProcessor, MeasurementOfHarmonicsByTheirFundamental)
{
    Make(1);
    MEqualizerBandPoint& b = Band(0, Type::Peak, 1000.0, 0.0, -6.0);
    b.harmonicsDepth = 1.0;
    b.harmonicsMaxCount = 2;
    b.harmonicsLinear = true;
    b.dynamics.mode = MDynamicBandEqMode::Filtered;
    for (bool byFundamental : {false, true})
    {
        b.dynamics.harmonicsByFundamental = byFundamental;
        const Eq::FilterList& list = Rebuild();
        ASSERT_EQ(list.GetCount(), 3);
        for (int h = 0; h < 3; ++h)
        {
            const MFilterBank& measurement = list.GetFilter(h).measurementBank;
            ASSERT_GT(measurement.GetCount(), 0);
            EXPECT_NEAR(measurement.filters[0].frequency, byFundamental ? 1000.0 : 1000.0 * (h + 1), 1e-6) << h;
        }
    }
}

TEST_F(DynamicEqProcessor, RowsOfCurrentGainsAndFlagsOfTheList)
{
    Make(4, 48000.0, 3);
    Band(0, Type::Peak, 100.0, -4.0, -6.0);
    Band(1, Type::Peak, 1000.0, 5.0).dynamics.inputMeasurement = true;
    const Eq::FilterList& list = Rebuild();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetGainColumns(), 3);
    // Rows start at the filters' static gains.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(list.GetCurrentGain(0, c), -4.0);
        EXPECT_EQ(list.GetCurrentGain(1, c), 5.0);
    }
    EXPECT_TRUE(list.anyInputMeasurement);
    EXPECT_TRUE(list.anyDynamic);
    EXPECT_FALSE(list.separateChannels);
    EXPECT_FALSE(list.IsProcessed());

    struct
    {
        const char* what;
        bool left;
        bool right;
        double link;
        bool grid;
        double depth;
        int channels;
        bool separate;
    } cases[] = {
        {"linked", true, true, 1.0, false, -6.0, 2, false},
        {"left only", true, false, 1.0, false, 0.0, 2, true},
        {"right only", false, true, 1.0, false, 0.0, 2, true},
        {"half linked", true, true, 0.5, false, -6.0, 2, true},
        {"half linked without dynamics", true, true, 0.5, false, 0.0, 2, false},
        {"grid", true, true, 1.0, true, -6.0, 2, true},
        {"mono", true, false, 0.0, true, -6.0, 1, false},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(c.channels, 48000.0);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.Y = 3.0;
        b.left = c.left;
        b.right = c.right;
        b.dynamics.linkChannels = c.link;
        b.dynamics.linkGridEnabled = c.grid;
        b.dynamics.depth = c.depth;
        b.TakeProcessingCopies();
        e.Initialize();
        EXPECT_EQ(e.GetLatestList()->separateChannels, c.separate) << c.what;
        EXPECT_EQ(e.ChannelsDiffer(), c.separate) << c.what;
    }
}

TEST_F(DynamicEqProcessor, ListenedAndDisplayedBandsRecordTheirFirstFilter)
{
    Make(4);
    Band(0, Type::Peak, 100.0, 3.0);
    Band(1, Type::Peak, 500.0, 0.0); // flat: no filter
    MEqualizerBandPoint& b = Band(2, Type::Peak, 1000.0, 3.0);
    b.harmonicsDepth = 0.5;
    b.harmonicsMaxCount = 1;
    Band(3, Type::Peak, 5000.0, 3.0);
    eq.listenBand = 2;
    eq.displayBand = 3;
    const Eq::FilterList& list = Rebuild();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.listenFilterIndex, 1);
    EXPECT_EQ(list.displayFilterIndex, 3);
    EXPECT_EQ(list.GetFirstFilterOfBand(2), 1);
    EXPECT_EQ(list.GetFilterCountOfBand(2), 2);
    // A band that builds nothing records no filter (not the next band's).
    eq.listenBand = 1;
    eq.displayBand = -1;
    const Eq::FilterList& flat = Rebuild();
    EXPECT_EQ(flat.listenFilterIndex, -1);
    EXPECT_EQ(flat.displayFilterIndex, -1);
}

// ---- memories and current gains across rebuilds ---------------------------------

namespace
{
// A stereo sine through the loop; returns the last block's left channel.
struct Player
{
    Player(Eq& eq, int block, double hz = 1000.0, double amplitude = 0.5)
        : loop(eq, 2, block), block(block), hz(hz), amplitude(amplitude), data(2, std::vector<float>(block))
    {
    }
    void Play(int blocks, std::vector<float>* record = nullptr)
    {
        for (int k = 0; k < blocks; ++k)
        {
            float* io[2] = {data[0].data(), data[1].data()};
            for (int i = 0; i < block; ++i)
            {
                const double v = amplitude * std::sin(2.0 * Pi * hz * static_cast<double>(position + i) / 48000.0);
                data[0][i] = data[1][i] = static_cast<float>(v);
            }
            loop.Process(io, block);
            position += block;
            if (record != nullptr)
                record->insert(record->end(), data[0].begin(), data[0].end());
        }
    }
    MDynamicEqTestLoop loop;
    int block;
    double hz;
    double amplitude;
    long long position = 0;
    std::vector<std::vector<float>> data;
};
} // namespace

TEST_F(DynamicEqProcessor, CurrentGainsCarryOverAndNewRowsStartAtTheirStaticGain)
{
    Make(4);
    Band(2, Type::Peak, 1000.0, 2.0, -12.0).dynamics.attack = 0.001;
    Rebuild();
    Player player(eq, 256);
    player.Play(40);
    const Eq::FilterList* running = eq.GetRunningList();
    ASSERT_TRUE(running->IsProcessed());
    const double settled = running->GetCurrentGain(0, 0);
    EXPECT_LT(settled, 2.0 - 3.0); // the sine pulls the band down
    // A band added in front of it: the old filter keeps its row, the new
    // one starts at its static gain.
    Band(0, Type::LowShelfHO, 100.0, -5.0, -3.0);
    const Eq::FilterList& list = Rebuild();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetInfo(1).band, 2);
    EXPECT_EQ(list.GetCurrentGain(1, 0), settled);
    EXPECT_EQ(list.GetCurrentGain(1, 1), running->GetCurrentGain(0, 1));
    EXPECT_EQ(list.GetCurrentGain(0, 0), -5.0);
    EXPECT_EQ(list.GetCurrentGain(0, 1), -5.0);
    // Processing starts again: nothing carries over.
    eq.ResetState(player.loop.state);
    EXPECT_FALSE(eq.GetRunningList()->IsProcessed());
}

TEST_F(DynamicEqProcessor, MemoriesFollowTheirFilterWhenABandIsAddedInFront)
{
    Make(4);
    Band(3, Type::Peak, 3000.0, 4.0);
    Rebuild();
    Player player(eq, 128);
    player.Play(4);
    MDynamicEqProcessor::State& state = player.loop.state;
    ASSERT_EQ(state.GetCount(), 1);
    MDynamicEqProcessor::FilterState* kept = &state[0];
    const MFilterState memory = kept->banks[0].filters[0];
    EXPECT_NE(memory.y1, 0.0);
    Band(1, Type::Peak, 300.0, -4.0);
    Rebuild();
    eq.BeginBlock();
    eq.InitializeState(state);
    ASSERT_EQ(state.GetCount(), 2);
    EXPECT_EQ(&state[1], kept);
    EXPECT_EQ(state[1].banks[0].filters[0].y1, memory.y1);
    // The new filter starts from silence.
    EXPECT_EQ(state[0].banks[0].count, -1);
    // A band removed and added again starts from silence too.
    eq.GetBandPoint(3).Enabled = false;
    Rebuild();
    player.Play(1);
    eq.GetBandPoint(3).Enabled = true;
    Rebuild();
    eq.BeginBlock();
    eq.InitializeState(state);
    ASSERT_EQ(state.GetCount(), 2);
    EXPECT_EQ(state[1].banks[0].count, -1);
}

TEST_F(DynamicEqProcessor, EachFilterHasItsOwnSideChainBandPassState)
{
    Make(2, 48000.0, 1);
    for (int i = 0; i < 2; ++i)
    {
        MEqualizerBandPoint& b = Band(i, Type::Peak, i == 0 ? 500.0 : 4000.0, 0.0, -6.0);
        b.dynamics.bandPassEnabled = true;
        b.dynamics.highPass = std::log10(i == 0 ? 200.0 : 2000.0);
        b.dynamics.lowPass = std::log10(i == 0 ? 1000.0 : 8000.0);
    }
    Rebuild();
    Eq::State state;
    eq.AttachState(state);
    eq.ReserveBlockSize(64);
    eq.BeginBlock();
    eq.InitializeState(state);
    Eq::FilterList& list = *eq.GetRunningList();
    ASSERT_EQ(list.GetCount(), 2);
    ASSERT_TRUE(list.GetFilter(0).highPassActive && list.GetFilter(0).lowPassActive);
    // Both filters' side chains, interleaved over three blocks, against a
    // run of each alone: neither state reaches the other filter.
    std::vector<float> inputs[2] = {std::vector<float>(64), std::vector<float>(64)};
    for (int i = 0; i < 64; ++i)
    {
        inputs[0][i] = static_cast<float>(std::sin(0.3 * i));
        inputs[1][i] = static_cast<float>(std::cos(0.05 * i));
    }
    std::vector<float> got[2];
    for (int round = 0; round < 3; ++round)
        for (int f = 0; f < 2; ++f)
        {
            const float* o = eq.PreProcessChannelForMeasurement(list.GetFilter(f), state[f], 0, inputs[f].data(), 64);
            got[f].assign(o, o + 64);
        }
    for (int f = 0; f < 2; ++f)
    {
        MFilter high = list.GetFilter(f).highPass;
        MFilter low = list.GetFilter(f).lowPass;
        MFilterState hs, ls;
        std::vector<float> reference(64);
        for (int round = 0; round < 3; ++round)
        {
            MFilterProcessSamplesFloatPtr(high, hs, inputs[f].data(), reference.data(), 64);
            MFilterProcessSamplesFloatPtr(low, ls, reference.data(), reference.data(), 64);
        }
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(got[f][i], reference[i]) << f << " " << i;
    }
    std::vector<float>& x = inputs[0];
    // Without a band-pass the input itself comes back.
    eq.GetBandPoint(0).dynamics.bandPassEnabled = false;
    Rebuild();
    eq.BeginBlock();
    eq.InitializeState(state);
    EXPECT_EQ(eq.PreProcessChannelForMeasurement(eq.GetRunningList()->GetFilter(0), state[0], 0, x.data(), 64),
              x.data());
}

// ---- gain targets ------------------------------------------------------------------

TEST_F(DynamicEqProcessor, GainTargetsMoveTheExistingFiltersWithoutARebuild)
{
    Make(3);
    MEqualizerBandPoint& b = Band(1, Type::Peak, 1000.0, 6.0);
    b.harmonicsDepth = 0.5;
    b.harmonicsMaxCount = 1;
    Band(2, Type::Peak, 4000.0, 2.0, -6.0); // dynamic
    eq.dryWet = 0.5f;
    Rebuild();
    Eq::FilterList* running = eq.BeginBlock();
    ASSERT_EQ(running->GetCount(), 3);
    const int builds = eq.GetBuildCount();
    eq.SetBandGainTarget(1, -8.0);
    eq.SetBandGainTarget(2, 10.0);
    EXPECT_EQ(eq.BeginBlock(), running);
    EXPECT_EQ(eq.GetBuildCount(), builds);
    // Static filters are designed again at the new gain (scaled, and by the
    // harmonic depth); a dynamic one takes it as its static gain.
    EXPECT_NEAR(running->GetFilter(0).gain, -4.0, 1e-12);
    EXPECT_NEAR(running->GetFilter(1).gain, -2.0, 1e-12);
    EXPECT_NEAR(running->GetFilter(0).banks[0].filters[0].gain, -4.0, 1e-12);
    EXPECT_NEAR(running->GetFilter(1).banks[0].filters[0].gain, -2.0, 1e-12);
    EXPECT_NEAR(running->GetFilter(2).gain, 5.0, 1e-12);
    MFilterBank expected;
    expected.Initialize(MFilterBankType::Peak, -4.0, 1000.0, 48000.0, running->GetInfo(0).q,
                        running->GetInfo(0).widthRatio, 5.0);
    EXPECT_EQ(running->GetFilter(0).banks[0].filters[0].b0, expected.filters[0].b0);
    // A target set after a rebuild took its copy of the bands, but before
    // the audio thread took the list, still reaches the new list.
    eq.GetBandPoint(1).Y = -8.0;
    Rebuild();
    eq.SetBandGainTarget(1, 3.0);
    Eq::FilterList* rebuilt = eq.BeginBlock();
    ASSERT_NE(rebuilt, running);
    EXPECT_NEAR(rebuilt->GetFilter(0).gain, 1.5, 1e-12);
}

TEST_F(DynamicEqProcessor, AGainTargetThatNeedsOtherFiltersAsksForARebuild)
{
    Make(3);
    Band(1, Type::Peak, 1000.0, 0.0); // flat: no filter
    Rebuild();
    eq.BeginBlock();
    const int builds = eq.GetBuildCount();
    eq.SetBandGainTarget(1, 4.0);
    eq.BeginBlock();
    // The rebuild asked for runs on the thread pool, which may have taken the
    // changed flag already: the count of rebuilds is what tells.
    MAwait([&] { return eq.GetBuildCount() != builds; });
    EXPECT_GT(eq.GetBuildCount(), builds);
}

// Before the first set-up there is no rate to build for: a band change only
// raises the changed flag (no pool rebuild takes it meanwhile), and the
// set-up builds once from the bands as they are then.
TEST_F(DynamicEqProcessor, BandChangesBeforeTheFirstSetUpWaitForIt)
{
    eq.Create(module, 2, 0);
    eq.GetBandPoint(1).Enabled = false;
    Band(0, Type::Peak, 1000.0, 6.0);
    for (int i = 0; i < 100; ++i)
        eq.BandParameterChanged();
    EXPECT_FALSE(eq.HasSampleRate());
    EXPECT_TRUE(eq.IsChanged());
    EXPECT_EQ(eq.GetBuildCount(), 0);
    eq.Setup(2, 48000.0);
    EXPECT_TRUE(eq.HasSampleRate());
    EXPECT_FALSE(eq.IsChanged());
    EXPECT_EQ(eq.GetBuildCount(), 1);
    ASSERT_NE(eq.GetLatestList(), nullptr);
    ASSERT_EQ(eq.GetLatestList()->GetCount(), 1);
    EXPECT_NEAR(eq.GetLatestList()->GetFilter(0).gain, 6.0, 1e-12);
    eq.Setup(2, 0.0);
    EXPECT_FALSE(eq.HasSampleRate());
}

// Held requests raise the changed flag and wait for the last release, which
// asks the pool once for them all.
TEST_F(DynamicEqProcessor, HeldRebuildRequestsWaitForTheLastRelease)
{
    Make(2);
    Band(0, Type::Peak, 1000.0, 6.0);
    Rebuild();
    int const builds = eq.GetBuildCount();
    eq.HoldRebuilds();
    eq.HoldRebuilds();
    for (int i = 0; i < 100; ++i)
        eq.BandParameterChanged();
    eq.ReleaseRebuilds();
    EXPECT_TRUE(eq.IsChanged());
    EXPECT_EQ(eq.GetBuildCount(), builds);
    eq.ReleaseRebuilds();
    MAwait([&] { return eq.GetBuildCount() != builds; });
    EXPECT_GT(eq.GetBuildCount(), builds);
}

// ---- a band added while a sine plays ---------------------------------------------

TEST_F(DynamicEqProcessor, ABandAddedWhileASinePlaysLeavesNoDiscontinuity)
{
    constexpr int Block = 128;
    constexpr double Hz = 1000.0;
    constexpr double Amplitude = 0.5;
    // Two dynamic bands pull the sine down; a third, added in front of them
    // while it plays, moves every filter's place in the list.
    auto render = [&](bool add, std::vector<float>& out)
    {
        MModule m;
        Eq e;
        e.Create(m, 4, 0);
        e.Setup(2, 48000.0);
        for (int i = 0; i < 4; ++i)
            e.GetBandPoint(i).Enabled = false;
        auto band = [&](int i, int type, double hz, double gain, double depth)
        {
            MEqualizerBandPoint& b = e.GetBandPoint(i);
            b.Enabled = true;
            b.type = type;
            b.X = std::log10(hz);
            b.Y = gain;
            b.dynamics.depth = depth;
            b.dynamics.attack = 0.025;
            b.dynamics.release = 0.2;
            b.TakeProcessingCopies();
        };
        band(2, Type::Peak, 1000.0, -2.0, -9.0);
        band(3, Type::HighShelfHO, 3000.0, 3.0, -6.0);
        e.Initialize();
        Player player(e, Block, Hz, Amplitude);
        player.Play(150, &out);
        if (add)
        {
            band(0, Type::Peak, 200.0, 0.0, -6.0);
            e.Initialize();
        }
        player.Play(50, &out);
    };
    std::vector<float> plain, added;
    render(false, plain);
    render(true, added);
    ASSERT_EQ(plain.size(), added.size());
    // A sine satisfies y[n] - 2 cos(w) y[n-1] + y[n-2] = 0; what a change of
    // the band list adds to that residue against the plain render is its
    // discontinuity.
    const double c = 2.0 * std::cos(2.0 * Pi * Hz / 48000.0);
    auto residue = [c](const std::vector<float>& y, size_t n)
    {
        return static_cast<double>(y[n]) - c * static_cast<double>(y[n - 1]) + static_cast<double>(y[n - 2]);
    };
    double worst = 0.0;
    for (size_t n = 150 * Block - 4 * Block; n < added.size(); ++n)
        worst = std::max(worst, std::fabs(residue(added, n) - residue(plain, n)));
    EXPECT_LT(worst, Amplitude * 1e-3); // -60 dB
    // And the band was heard: the outputs part.
    double apart = 0.0;
    for (size_t n = 160 * Block; n < added.size(); ++n)
        apart = std::max(apart, std::fabs(static_cast<double>(added[n]) - plain[n]));
    EXPECT_GT(apart, 1e-4);
}
