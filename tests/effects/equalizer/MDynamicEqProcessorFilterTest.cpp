// The dynamic equalizer's band filters: which bands are dynamic and with
// what range, how many banks they keep, the measurement bank, the detector's
// threshold, side-chain band-pass, delay, level gain, transient emphasis and
// gain shape, and the static and auto-listen set-ups.

#include "equalizer/MDynamicEqProcessorFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "envelopes/MEnvelopeComputer.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqProcessorFilterTestFile
{

namespace
{
using Filter = MDynamicEqProcessorFilters::Filter;
using Type = MDynamicEqProcessorFilters::FilterType;
using Settings = MEqualizerBandPointDynamicSettings;
constexpr double Rate = 48000.0;
constexpr double Width = 0.8746168546108438;
const bool Both[2] = {true, true};

// A band at 1 kHz with the given type and range, measured at measurementFrequency
// with measurementQ; two channels; the band's gain 3 dB, its gain now 1 dB.
void Build(Filter& filter, Settings& settings, int type, double range, double measurementFrequency = 1000.0,
           double measurementQ = 0.7071, int channels = 2, const double* currentGains = nullptr, double order = 5.0)
{
    filter.Initialize(settings, type, 3.0, range, 1.0, currentGains, 1000.0, channels, Rate, 0.7071, Width, order, Both,
                      measurementFrequency, measurementQ, Width);
}
} // namespace

// Which bands move with the level, and the range they apply after the
// compensation for the width that the measurement sees.
TEST(DynamicEqBandFilter, DynamicBandsAndTheirCompensatedRange)
{
    struct Case
    {
        int type;
        double range;
        int mode;
        double measurementFrequency, measurementQ;
        bool dynamic;
        double expectedRange, expectedRaw;
    };
    const Case cases[] = {
        // Pass, notch and all-pass bands carry no gain: never dynamic, no range.
        {Type::BandPass, 6.0, 0, 1000.0, 1.0, false, 0.0, 0.0},
        {Type::Notch, 6.0, 0, 1000.0, 1.0, false, 0.0, 0.0},
        {Type::LowPass, 6.0, 0, 1000.0, 1.0, false, 0.0, 0.0},
        {Type::HighPass, -6.0, 0, 1000.0, 1.0, false, 0.0, 0.0},
        {Type::AllPass, 6.0, 0, 1000.0, 1.0, false, 0.0, 0.0},
        // Below 1e-4 dB a range does nothing.
        {Type::Peak, 0.00005, 0, 1000.0, 1.0, false, 0.00005, 0.00005},
        {Type::Peak, 0.0001, 0, 1000.0, 1.0, true, 0.0002, 0.0001},
        // A peak's range follows 2 sqrt(Q), Q raised to 0.25.
        {Type::Peak, 6.0, 0, 1000.0, 0.1, true, 6.0, 6.0},
        {Type::Peak, 6.0, 0, 1000.0, 1.0, true, 12.0, 6.0},
        {Type::PeakAnalog, -6.0, 0, 1000.0, 4.0, true, -24.0, -6.0},
        // Shelves and slopes follow the measurement frequency.
        {Type::LowShelf, 6.0, 0, 100.0, 1.0, true, 6.0 * 1.690308998699194, 6.0},
        {Type::LowShelfHO, 6.0, 0, 100.0, 1.0, true, 6.0 * 1.690308998699194, 6.0},
        {Type::LowSlope, 6.0, 0, 1000.0, 1.0, true, 6.0 * 1.390308998699194, 6.0},
        {Type::HighShelf, 6.0, 0, 10000.0, 1.0, true, 6.0 * 2.2145365019512084, 6.0},
        {Type::HighSlope, 6.0, 0, 100.0, 1.0, true, 6.0 * 1.3145365019512084, 6.0},
        {Type::HighShelfHO, 6.0, 0, 20.0, 1.0, true, 6.0, 6.0},
        {Type::BandShelfHO, 6.0, 0, 100.0, 4.0, true, 6.0, 6.0},
        {Type::BandShelfOrderHO, 6.0, 0, 100.0, 4.0, true, 6.0, 6.0},
        // Only mode 0 compensates.
        {Type::Peak, 6.0, 1, 1000.0, 1.0, true, 6.0, 6.0},
        {Type::LowShelf, 6.0, 2, 100.0, 1.0, true, 6.0, 6.0},
    };
    for (const Case& c : cases)
    {
        Filter filter;
        Settings settings;
        settings.mode = c.mode;
        Build(filter, settings, c.type, c.range, c.measurementFrequency, c.measurementQ);
        const auto where = testing::Message() << Type::Names[c.type] << " range " << c.range << " mode " << c.mode;
        EXPECT_EQ(c.dynamic, filter.dynamic) << where;
        EXPECT_NEAR(c.expectedRange, filter.range, 1e-12) << where;
        EXPECT_NEAR(c.expectedRaw, filter.rawRange, 1e-12) << where;
        // A dynamic band starts from its gain now, a static one from its gain.
        if (c.type == Type::Peak)
        {
            EXPECT_NEAR(c.dynamic ? 1.0 : 3.0, filter.banks[0].filters[0].gain, 1e-12) << where;
        }
        EXPECT_EQ(3.0, filter.gain) << where;
        // The measurement bank is built in modes 0 and 1 of dynamic bands.
        EXPECT_EQ(c.dynamic && c.mode != 2, filter.measurementBank.GetCount() > 0) << where;
    }
}

// One bank for a fully linked band without a grid, else one per channel;
// a dynamic band with per-channel gains builds every bank at its own gain.
TEST(DynamicEqBandFilter, ChannelLinkDecidesTheBanks)
{
    struct Case
    {
        double link;
        bool grid;
        int channels;
        int banks;
    };
    const Case cases[] = {{1.0, false, 2, 1}, {0.999, false, 2, 2}, {1.0, true, 2, 2},
                          {0.5, false, 6, 6}, {0.0, false, 1, 1},   {1.0 + 1e-11, false, 2, 1}};
    for (const Case& c : cases)
    {
        Filter filter;
        Settings settings;
        settings.linkChannels = c.link;
        settings.linkGridEnabled = c.grid;
        if (c.grid)
        {
            settings.linkGrid.SetCount(2, 2);
            settings.linkGrid[0][1] = 0.25f;
        }
        Build(filter, settings, Type::Peak, 6.0, 1000.0, 1.0, c.channels);
        EXPECT_EQ(c.banks, filter.banks.GetCount()) << c.link << " " << c.grid;
        EXPECT_EQ(std::fabs(c.link - 1.0) >= 1e-10 || c.grid, filter.perChannelBanks);
        EXPECT_EQ(c.grid, filter.linkGridActive);
        if (c.grid)
        {
            EXPECT_EQ(0.25f, filter.linkGrid[0][1]);
        }
    }

    Filter filter;
    Settings settings;
    settings.linkChannels = 0.0;
    const double gains[3] = {-2.0, 4.0, -5.0};
    Build(filter, settings, Type::Peak, 6.0, 1000.0, 1.0, 3, gains);
    ASSERT_EQ(3, filter.banks.GetCount());
    EXPECT_NEAR(1.0, filter.banks[0].filters[0].gain, 1e-12);
    EXPECT_NEAR(4.0, filter.banks[1].filters[0].gain, 1e-12);
    EXPECT_NEAR(-5.0, filter.banks[2].filters[0].gain, 1e-12);

    // Without per-channel gains, and for a static band, the banks are copies.
    Build(filter, settings, Type::Peak, 6.0, 1000.0, 1.0, 3, nullptr);
    EXPECT_NEAR(1.0, filter.banks[2].filters[0].gain, 1e-12);
    Build(filter, settings, Type::Peak, 0.0, 1000.0, 1.0, 2, gains);
    EXPECT_NEAR(3.0, filter.banks[1].filters[0].gain, 1e-12);
    EXPECT_EQ(filter.banks[0].filters[0].b1, filter.banks[1].filters[0].b1);
    // Back to one shared bank.
    settings.linkChannels = 1.0;
    Build(filter, settings, Type::Peak, 6.0);
    EXPECT_EQ(1, filter.banks.GetCount());
}

// The measurement bank is the band's difference filter at 0 dB, at the
// measurement frequency and Q; mode 2 measures the entire spectrum.
TEST(DynamicEqBandFilter, MeasurementBankIsTheBandsDifferenceFilter)
{
    Filter filter;
    Settings settings;
    filter.Initialize(settings, Type::Peak, 3.0, 6.0, 1.0, nullptr, 1000.0, 2, Rate, 0.7071, Width, 5.0, Both, 2000.0,
                      2.5, Width);
    MFilterBank expected;
    expected.InitializeDifference(MFilterBankType::Peak, 0.0, 2000.0, Rate, 2.5, Width, 5.0, false);
    ASSERT_EQ(1, filter.measurementBank.GetCount());
    EXPECT_EQ(expected.filters[0].b0, filter.measurementBank.filters[0].b0);
    EXPECT_EQ(expected.filters[0].b2, filter.measurementBank.filters[0].b2);
    EXPECT_NEAR(2000.0, filter.measurementBank.filters[0].frequency, 1e-9);

    Filter whole;
    settings.mode = MDynamicBandEqMode::EntireSpectrum;
    Build(whole, settings, Type::Peak, 6.0);
    EXPECT_TRUE(whole.dynamic);
    EXPECT_EQ(0, whole.measurementBank.GetCount());
}

// The detector's band-pass: an edge at the end of the range is off; an edge
// inside it is a pass section at its frequency and Q, and widens the range.
TEST(DynamicEqBandFilter, SideChainBandPassEdges)
{
    struct Case
    {
        bool enabled;
        double highPass, lowPass;
        bool highActive, lowActive;
        double factor;
    };
    const Case cases[] = {
        {true, std::log10(20.0), std::log10(20000.0), false, false, 1.0},
        {true, 2.0, std::log10(20000.0), true, false, 0.4145365019512084 + 0.9},
        {true, std::log10(20.0), 3.0, false, true, 2.290308998699194 - 0.9},
        {true, 2.0, 3.0, true, true, (0.4145365019512084 + 0.9) * (2.290308998699194 - 0.9)},
        {false, 2.0, 3.0, false, false, 1.0},
    };
    for (const Case& c : cases)
    {
        Filter filter;
        Settings settings;
        settings.mode = MDynamicBandEqMode::Filtered;
        settings.bandPassEnabled = c.enabled;
        settings.highPass = c.highPass;
        settings.lowPass = c.lowPass;
        settings.highPassQ = 1.0;
        settings.lowPassQ = 0.0;
        Build(filter, settings, Type::Peak, 6.0);
        const auto where = testing::Message() << c.enabled << " " << c.highPass << " " << c.lowPass;
        EXPECT_EQ(c.highActive, filter.highPassActive) << where;
        EXPECT_EQ(c.lowActive, filter.lowPassActive) << where;
        EXPECT_NEAR(6.0 * c.factor, filter.range, 1e-12) << where;
        if (c.highActive)
        {
            EXPECT_EQ(MFilterType::HighPass, filter.highPass.type);
            EXPECT_NEAR(100.0, filter.highPass.frequency, 1e-9);
            EXPECT_NEAR(0.05, filter.highPass.q, 1e-12);
        }
        if (c.lowActive)
        {
            EXPECT_EQ(MFilterType::LowPass, filter.lowPass.type);
            EXPECT_NEAR(1000.0, filter.lowPass.frequency, 1e-9);
            EXPECT_NEAR(20.0, filter.lowPass.q, 1e-12);
        }
    }
}

// The threshold in the domain the detector compares in.
TEST(DynamicEqBandFilter, ThresholdInTheDetectorsDomain)
{
    struct Case
    {
        double threshold;
        int shape;
        float expected;
    };
    const Case cases[] = {
        {0.5, MDynamicBandEqShape::Linear, 0.25f},
        {0.5, MDynamicBandEqShape::Squared, 0.5f},
        {0.5, MDynamicBandEqShape::Logarithmic, std::log(0.25f)},
        {0.0, MDynamicBandEqShape::Logarithmic, std::log(1e-10f)},
        {2.0, MDynamicBandEqShape::Logarithmic, std::log(0.99999f)},
    };
    for (const Case& c : cases)
    {
        Filter filter;
        Settings settings;
        settings.threshold = c.threshold;
        settings.shape = c.shape;
        Build(filter, settings, Type::Peak, 6.0);
        EXPECT_FLOAT_EQ(c.expected, filter.threshold) << c.threshold << " " << c.shape;
        EXPECT_EQ(c.shape, filter.detectorShape);
    }
}

TEST(DynamicEqBandFilter, DelayLevelGainTransientAndCopiedSwitches)
{
    Filter filter;
    Settings settings;
    settings.detectorDelay = 0.01;
    settings.levelGain = 6.0;
    settings.transient = 0.5;
    settings.sideChain = true;
    settings.inputMeasurement = true;
    const bool rightOnly[2] = {false, true};
    filter.Initialize(settings, Type::Peak, 3.0, 6.0, 1.0, nullptr, 1000.0, 2, Rate, 0.7071, Width, 5.0, rightOnly,
                      1000.0, 0.7071, Width);
    EXPECT_EQ(480, filter.detectorDelay);
    EXPECT_TRUE(filter.levelGainActive);
    EXPECT_FLOAT_EQ(1.9952623f, filter.levelGain);
    EXPECT_TRUE(filter.transientActive);
    EXPECT_FLOAT_EQ(0.5f, filter.transientAmount);
    EXPECT_EQ(Rate, filter.transient.rate);
    EXPECT_EQ(480, filter.transient.powerWindow.GetWindowLength());
    EXPECT_EQ(480, filter.transient.rmsWindow.GetWindowLength());
    EXPECT_NEAR(Rate / 44100.0, filter.transient.scale, 1e-12);
    EXPECT_TRUE(filter.sideChain);
    EXPECT_TRUE(filter.inputMeasurement);
    EXPECT_FALSE(filter.listen);
    EXPECT_FALSE(filter.channelEnables[0]);
    EXPECT_TRUE(filter.channelEnables[1]);

    // Off values, and delays that cannot be run.
    for (double delay : {-1.0, std::numeric_limits<double>::quiet_NaN(), 1e-9})
    {
        Filter quiet;
        Settings plain;
        plain.detectorDelay = delay;
        Build(quiet, plain, Type::Peak, 6.0);
        EXPECT_EQ(0, quiet.detectorDelay) << delay;
        EXPECT_FALSE(quiet.levelGainActive);
        EXPECT_FLOAT_EQ(1.0f, quiet.levelGain);
        EXPECT_FALSE(quiet.transientActive);
    }
}

// The gain-shape curve: the band's own, or a copy moved up by the shift and
// scaled; compiling advances the band curve's change counter.
TEST(DynamicEqBandFilter, GainShapeIsShiftedThenScaled)
{
    Filter filter;
    Settings settings;
    settings.gainShapeEnabled = true;
    const int counter = settings.gainShape.changeCounter;
    Build(filter, settings, Type::Peak, 6.0);
    ASSERT_TRUE(filter.gainShapeActive);
    ASSERT_NE(nullptr, filter.gainShape);
    EXPECT_NEAR(0.3, filter.gainShape->Get(0.3), 1e-12);
    EXPECT_NE(counter, settings.gainShape.changeCounter);

    settings.gainShapeShift = 0.1;
    settings.gainShapeScale = 0.5;
    Build(filter, settings, Type::Peak, 6.0);
    EXPECT_NEAR((0.3 + 0.1) * 0.5, filter.gainShape->Get(0.3), 1e-12);
    EXPECT_NEAR((1.0 + 0.1) * 0.5, filter.gainShape->Get(1.0), 1e-12);
    // The band's own curve is left as it was.
    EXPECT_NEAR(0.0, settings.gainShape.items.Point(0).y, 1e-15);

    // A shift back to none compiles the band's curve again.
    settings.gainShapeShift = 0.0;
    settings.gainShapeScale = 1.0;
    Build(filter, settings, Type::Peak, 6.0);
    EXPECT_NEAR(0.3, filter.gainShape->Get(0.3), 1e-12);

    settings.gainShapeEnabled = false;
    Build(filter, settings, Type::Peak, 6.0);
    EXPECT_FALSE(filter.gainShapeActive);
}

// Orders past the Butterworth table reach the banks kept inside it.
TEST(DynamicEqBandFilter, BandOrdersBeyondTheTableStayInside)
{
    Filter filter;
    Settings settings;
    Build(filter, settings, Type::LowPass, 0.0, 1000.0, 0.7071, 2, nullptr, 16.0);
    EXPECT_EQ(10, filter.banks[0].GetCount());
    Build(filter, settings, Type::BandShelfOrderHO, 6.0, 1000.0, 0.7071, 2, nullptr, 16.0);
    EXPECT_EQ(20, filter.banks[0].GetCount());
}

TEST(DynamicEqBandFilter, StaticSetUpIsOneBankWithItsCopyForMeasurement)
{
    Filter filter;
    Settings settings;
    settings.linkChannels = 0.0;
    Build(filter, settings, Type::Peak, 6.0, 1000.0, 1.0, 4);
    ASSERT_EQ(4, filter.banks.GetCount());

    filter.InitializeNormal(true, MFilterBankType::LowShelfHO, -4.0, 250.0, Rate, 0.7071, 0.5, 5.0);
    EXPECT_EQ(1, filter.banks.GetCount());
    EXPECT_FALSE(filter.perChannelBanks);
    EXPECT_FALSE(filter.dynamic);
    EXPECT_FALSE(filter.listen);
    EXPECT_TRUE(filter.sideChain);
    EXPECT_EQ(1.0, filter.channelLink);
    EXPECT_TRUE(filter.channelEnables[0] && filter.channelEnables[1]);
    EXPECT_EQ(0.0, filter.range);
    EXPECT_EQ(-4.0, filter.gain);
    ASSERT_EQ(5, filter.banks[0].GetCount()); // order 2.5
    ASSERT_EQ(5, filter.measurementBank.GetCount());
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(filter.banks[0].filters[k].b0, filter.measurementBank.filters[k].b0);
}

// Auto-listen plays what the band changes: a low-pass band through the
// matching high pass, a peak as H - 1.
TEST(DynamicEqBandFilter, AutoListenBuildsTheComplementDifference)
{
    Filter filter;
    Settings settings;
    settings.sideChain = true;
    filter.InitializeAutoListen(settings, Type::LowPass, 0.0, 1000.0, Rate, 1.0, Width, 1.0);
    EXPECT_TRUE(filter.listen);
    EXPECT_TRUE(filter.sideChain);
    EXPECT_FALSE(filter.dynamic);
    ASSERT_EQ(2, filter.banks[0].GetCount());
    EXPECT_EQ(MFilterType::HighPass, filter.banks[0].filters[0].type);
    EXPECT_EQ(filter.banks[0].filters[1].b1, filter.measurementBank.filters[1].b1);

    filter.InitializeAutoListen(settings, Type::Peak, 6.0, 1000.0, Rate, 1.0, Width, 5.0);
    MFilterBank expected;
    expected.InitializeDifference(MFilterBankType::Peak, 6.0, 1000.0, Rate, 1.0, Width, 5.0, true);
    ASSERT_EQ(1, filter.banks[0].GetCount());
    EXPECT_EQ(expected.filters[0].b0, filter.banks[0].filters[0].b0);
    EXPECT_EQ(expected.filters[0].b1, filter.banks[0].filters[0].b1);
}

TEST(DynamicEqBandFilter, UnknownTypeIsAStaticBandWithoutSections)
{
    Filter filter;
    Settings settings;
    Build(filter, settings, 99, 6.0);
    EXPECT_FALSE(filter.dynamic);
    EXPECT_EQ(0.0, filter.range);
    EXPECT_EQ(0, filter.banks[0].GetCount());
    EXPECT_EQ(-1, Filter::BankTypeOf(-1));
    EXPECT_EQ(MFilterBankType::LowSlope, Filter::BankTypeOf(Type::LowSlope));
}

} // namespace MDynamicEqProcessorFilterTestFile
