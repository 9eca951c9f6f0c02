#include "dynamics/MDynamicsMBPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "DynamicsPluginTestSupport.h"
#include "core/MAudioPluginInterface.h"
#include "dynamics/MDynamicsPlugin.h"
#include "events/MTryLocker.h"
#include "kernel/text/MStringTestSupport.h"

namespace MDynamicsMBPluginTest
{
using namespace DynamicsPluginTest;

// The multiband dynamics module as the registry makes it, bound to an
// adapter (which owns it from then on) and set up for 48 kHz stereo.
struct Multiband : Configured
{
    Multiband() : plugin(static_cast<MDynamicsMBPlugin&>(MDynamicsMBPluginInterface(ParamsWithModule())))
    {
        adapter.Adopt(plugin, 256);
    }
    MDynamicsPlugin& Band(int i) { return dynamic_cast<MDynamicsPlugin&>(plugin.GetBandPlugin(i)); }

    // Sets a band's first section and ratio.
    void Compress(int band, bool on, double ratio)
    {
        SetSection(Band(band).processor1Group, on);
        SetValue(Band(band).ratio1, ratio);
    }

    // Stereo blocks of 256 samples through the adapter, the side chain
    // silent; the left output.
    std::vector<float> Render(std::vector<float> const& x) { return adapter.RenderLeft(x, 4); }

    MDynamicsMBPlugin& plugin;
    QuietAdapter adapter;
};

TEST(DynamicsMultiband, IdentityFeaturesAndOptions)
{
    Multiband m;
    MDynamicsMBPlugin& p = m.plugin;
    EXPECT_EQ(Text(p.GetPluginID()), "MDynamicsMB");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
    EXPECT_EQ(Text(p.name2), "MMultiBandDynamics");
    EXPECT_FALSE(p.basic);
    EXPECT_EQ(p.lfoCount, 4);
    EXPECT_EQ(p.multiParameterCount, 64);
    EXPECT_EQ(p.lfos.GetCount(), 4);
    // The base's defaults plus the temporary gain, the band latency
    // compensation and the further option.
    EXPECT_EQ(p.multibandFlags, 0x4168 | MAudioPluginMB::FlagTempGain | MAudioPluginMB::FlagLatencyCompensation |
                                    MAudioPluginMB::FlagBit12);
    // A main and a side-chain input, as its bands have (the blocks here
    // give both, of two channels each).
    EXPECT_EQ(p.inputBusCount, 2);
    EXPECT_EQ(p.channelSlots, 2);
}

TEST(DynamicsMultiband, SixBasicDynamicsBandsHostedByTheModule)
{
    Multiband m;
    ASSERT_EQ(m.plugin.GetBandPluginCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        MDynamicsPlugin& band = m.Band(i);
        EXPECT_NE(dynamic_cast<MDynamicsPluginBasic*>(&band), nullptr);
        EXPECT_TRUE(band.basic);
        EXPECT_TRUE(band.IsSubPlugin());
        EXPECT_EQ(band.parent, &m.plugin);
        EXPECT_EQ(Text(band.GetPluginID()), "MDynamics");
        EXPECT_EQ(band.inputBusCount, 2);
        // A band takes the wide gain range of the full plug-in it is part of.
        EXPECT_EQ(band.inputGain.value.GetMaximum(), 48.0);
    }
}

// The factor by which the output removes the temporary gain, before every
// block.
TEST(DynamicsMultiband, TheTemporaryGainIsCompensatedByTheMeanFirstRatio)
{
    Multiband m;
    MDynamicsMBPlugin& p = m.plugin;
    p.activeBandCount = 3;
    SetValue(p.tempGain, 12.0);
    m.Compress(0, true, 2.0);
    m.Compress(1, true, 6.0);
    m.Compress(2, false, 20.0);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 0.25);
    // The output falls by 3 dB of the 12.
    EXPECT_DOUBLE_EQ(12.0 * p.tempGainOutputFactor, 3.0);

    // Bands not in use do not count.
    m.Compress(3, true, 20.0);
    m.Compress(4, true, 0.5);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 0.25);

    // Ratios below 1 lower the mean; the factor stays at most 1.
    m.Compress(0, true, 0.5);
    m.Compress(1, true, 1.0);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 1.0);
    m.Compress(1, true, 3.5);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 0.5);

    // With no band compressing the gain is removed in full.
    m.Compress(0, false, 2.0);
    m.Compress(1, false, 6.0);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 1.0);

    // And so it is with a negative temporary gain.
    m.Compress(0, true, 4.0);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 0.25);
    SetValue(p.tempGain, -6.0);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 1.0);
    SetValue(p.tempGain, 0.0);
    p.PreProcessAudioInitial(256);
    EXPECT_DOUBLE_EQ(p.tempGainOutputFactor, 0.25) << "zero is not negative";
}

// A band's look-ahead gives the module its latency, and the other bands
// are delayed to match: a steady tone next to the 2 kHz crossover, through
// bands that leave it alone, comes out at its level (misaligned by the 240
// samples, the two bands' parts would cancel by some 20 dB).
TEST(DynamicsMultiband, TheBandsLookAheadIsAlignedAndReported)
{
    Multiband m;
    MDynamicsMBPlugin& p = m.plugin;
    ASSERT_EQ(p.activeBandCount, 3);
    MDynamicsPlugin& band = m.Band(1);
    SetValue(band.lookAhead, 0.005);
    band.AnyChangeNotify();
    std::vector<float> x(48000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1900.0 * static_cast<double>(i) / 48000.0));
    std::vector<float> const y = m.Render(x);
    EXPECT_EQ(band.GetLatency(), 240);
    EXPECT_EQ(p.GetLatency(), 240);
    double peak = 0.0;
    for (std::size_t i = 24000; i < y.size(); ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(y[i])));
    EXPECT_NEAR(20.0 * std::log10(peak), 20.0 * std::log10(0.5), 0.05);
}

// A band's blocks run under the multiband module's processing lock, not the
// band's own: a change on the main thread while the module's block runs
// leaves the record to the band's next block, and takes the one in flight
// itself only once the module's blocks are idle.
TEST(DynamicsMultiband, ABandTakesItsRecordOutsideBlocksOnlyWhileTheModuleIsIdle)
{
    Multiband m;
    MDynamicsPlugin& band = m.Band(0);
    int const before = band.GetRecordsTaken();
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread audio(
        [&]
        {
            MTryLocker block(m.plugin.GetProcessingLock());
            holding = block.IsHolding();
            while (!release)
                std::this_thread::yield();
        });
    while (!holding)
        std::this_thread::yield();
    SetValue(band.ratio1, 3.0);
    band.AnyChangeNotify();
    EXPECT_EQ(band.GetRecordsTaken(), before);
    SetValue(band.ratio1, 4.0);
    band.AnyChangeNotify();
    EXPECT_EQ(band.GetRecordsTaken(), before) << "the record in flight stays with the block";
    release = true;
    audio.join();

    band.AnyChangeNotify();
    EXPECT_EQ(band.GetRecordsTaken(), before + 1) << "taken while the module was idle";
    m.Render(std::vector<float>(256, 0.0f));
    EXPECT_EQ(band.GetRecordsTaken(), before + 2);
}

} // namespace MDynamicsMBPluginTest
