#include "transient/MTransientMBPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "TransientTestSupport.h"
#include "containers/MList.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "kernel/text/MStringTestSupport.h"
#include "midi/MMIDIState.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientMBPluginTestFile
{

using namespace TransientTest;
using DynamicsModuleTest::Channels;
using DynamicsModuleTest::SetValue;

namespace
{

constexpr int Block = 256;
constexpr int Blocks = 8;
constexpr int Samples = Block * Blocks;
using Type = MAudioPluginMB::MCrossoverType;
using Mode = MTransientPlugin::MDetectorMode;

// Stereo drum-like bursts (a decaying tone restarting every 700 samples,
// the channels apart) over quiet noise; the side chain has its bursts
// elsewhere.
std::vector<std::vector<float>> Signal(int bus)
{
    std::vector<std::vector<float>> x(2, std::vector<float>(Samples));
    std::uint32_t seed = 91u + 17u * static_cast<std::uint32_t>(bus);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Samples; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            float const noise = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
            int const t = (i + 311 * c + 350 * bus) % 700;
            x[c][i] = static_cast<float>(0.8 * std::exp(-t / 120.0) * std::sin((0.07 + 0.2 * bus) * t)) + 0.02f * noise;
        }
    return x;
}

// Blocks of the main input and the side chain through Full_Process of the
// module (two buses of its channel slots); the two output channels.
std::vector<std::vector<float>> Render(MTransientMBPlugin& plugin)
{
    auto const main = Signal(0);
    auto const side = Signal(1);
    int const slots = plugin.channelSlots;
    Channels in(2 * slots, Block);
    Channels out(2 * slots, Block);
    std::vector<std::vector<float>> y(2);
    for (int k = 0; k < Blocks; ++k)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Block; ++i)
            {
                in[c][i] = main[c][k * Block + i];
                in[slots + c][i] = side[c][k * Block + i];
            }
        plugin.Full_Process(in.Get(), out.Get(), Block, MMIDIState());
        for (int c = 0; c < 2; ++c)
            y[c].insert(y[c].end(), out[c].begin(), out[c].end());
    }
    return y;
}

// The same blocks through a lone band shaper's block routine; in holds the
// main input, then the side chain at the shaper's channel slots.
std::vector<std::vector<float>> Render(MTransientPlugin& shaper, std::vector<std::vector<float>> const& main,
                                       std::vector<std::vector<float>> const& side)
{
    int const slots = shaper.channelSlots;
    Channels in(2 * slots, Block);
    Channels out(2, Block);
    std::vector<std::vector<float>> y(2);
    for (int k = 0; k < Blocks; ++k)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Block; ++i)
            {
                in[c][i] = main[c][k * Block + i];
                in[slots + c][i] = side[c][k * Block + i];
            }
        shaper.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        for (int c = 0; c < 2; ++c)
            y[c].insert(y[c].end(), out[c].begin(), out[c].end());
    }
    return y;
}

// The settings of one band shaper.
struct Shape
{
    double attack, sustain, saturation, resolution;
    int mode;
    bool levelIndependent, sideChain;
};

void Apply(MTransientPlugin& p, Shape const& s)
{
    SetValue(p.attack, s.attack);
    SetValue(p.sustain, s.sustain);
    SetValue(p.saturation, s.saturation);
    SetValue(p.resolution, s.resolution);
    p.detectorMode.SetIndex(s.mode);
    SetSwitch(p.levelIndependent, s.levelIndependent);
    SetSwitch(p.sideChain, s.sideChain);
}

double Energy(std::vector<float> const& x)
{
    double e = 0.0;
    for (float v : x)
        e += static_cast<double>(v) * v;
    return e;
}

} // namespace

TEST(TransientMultiband, IdentityAndTheSettingsOfTheCoreAndTheBase)
{
    Multiband m;
    MTransientMBPlugin& p = m.plugin;
    EXPECT_FALSE(p.basic) << "made by a plain factory";
    EXPECT_EQ(Text(p.GetPluginID()), "MTransientMB");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
    // Two name fields take the long name; the others keep the identifier.
    EXPECT_EQ(Text(p.name2), "MMultiBandTransient");
    EXPECT_EQ(Text(p.name3), "MMultiBandTransient");
    EXPECT_EQ(Text(p.name4), "MTransientMB");
    EXPECT_EQ(Text(p.GetPluginNameVisual()), "MTransientMB");
    EXPECT_EQ(p.inputBusCount, 2) << "the main input and the side chain";
    EXPECT_EQ(p.lfoCount, 4);
    EXPECT_EQ(p.lfos.GetCount(), 4);
    EXPECT_EQ(p.multiParameterCount, 64);
    EXPECT_EQ(p.multiParameters.GetCount(), 64);
    EXPECT_EQ(p.multiParametersOfferedToHost, 16);
    EXPECT_EQ(p.featureFlags & (1u << 3), 0u);
    EXPECT_EQ(p.defaultBandCount, 1);
    EXPECT_EQ(p.activeBandCount, 1);
    EXPECT_NE(p.multibandFlags & MAudioPluginMB::FlagBit12, 0);
    // The base's other option bits stay as it sets them.
    EXPECT_EQ(p.multibandFlags & ~MAudioPluginMB::FlagBit12, 0x4168);
    EXPECT_EQ(p.outputGainTag, 1);
    EXPECT_EQ(p.outputGain.GetHostNumber(), 1);
    EXPECT_EQ(p.crossoverType.GetIndex(), Type::Analog);
}

TEST(TransientMultiband, SixBandShapersOfTheBasicVariantWithTheBandDefaults)
{
    Multiband m;
    ASSERT_EQ(m.plugin.GetBandPluginCount(), 6);
    std::set<MAudioPlugin*> bands;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        MAudioPlugin& band = m.plugin.GetBandPlugin(i);
        bands.insert(&band);
        ASSERT_NE(dynamic_cast<MTransientPluginBasic*>(&band), nullptr);
        auto& p = static_cast<MTransientPlugin&>(band);
        EXPECT_TRUE(p.basic);
        EXPECT_TRUE(p.IsSubPlugin());
        EXPECT_EQ(p.parent, &m.plugin);
        EXPECT_EQ(Text(p.GetPluginID()), "MTransient");
        EXPECT_TRUE(p.IsMultibandBand);
        // A Basic band keeps no modulation of its own.
        EXPECT_EQ(p.multiParameters.GetCount(), 0);
        EXPECT_EQ(p.lfos.GetCount(), 0);
        EXPECT_EQ(p.detectorMode.GetIndex(), Mode::Approximated);
        EXPECT_FALSE(p.levelIndependent.IsOn());
        EXPECT_EQ(p.linkChannels.GetProcessingValue(), 0.0);
        ASSERT_EQ(p.GetParameterListCount(), 14);
        EXPECT_EQ(&p.GetParameterListItem(12), &p.sampleRateIndependent);
        EXPECT_FALSE(p.sampleRateIndependent.IsOn());
        // Prepared with the module: its rate and channels, its derived values.
        EXPECT_EQ(p.sampleRate, 48000.0);
        EXPECT_EQ(p.GetChannelCount(), 2);
        EXPECT_EQ(p.LevelStageLength, 0.02 * 48000.0);
        EXPECT_NE(p.SettingsCount, 0u);
    }
    EXPECT_EQ(bands.size(), 6u);
}

// The module and its bands are listed once each, and the module destroys
// them with itself (a second destruction would fail under the sanitizers,
// where this suite also runs).
TEST(TransientMultiband, TheBandsAreOwnedOnceAndGoWithTheModule)
{
    for (int bands : {1, 6})
    {
        Multiband m(bands);
        MPointerList<MAudioPlugin, 0> list;
        m.plugin.GetAudioPluginList(list);
        std::multiset<MAudioPlugin*> listed;
        for (int i = 0; i < list.GetCount(); ++i)
            listed.insert(list[i]);
        EXPECT_EQ(listed.size(), 7u) << bands;
        EXPECT_EQ(listed.count(&m.plugin), 1u);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(listed.count(&m.plugin.GetBandPlugin(i)), 1u) << i;
        auto const y = Render(m.plugin);
        EXPECT_GT(Energy(y[0]), 1.0);
    }
}

// With one band in use the "Analog" crossover passes the input through, no
// band is delayed for alignment, and the module plays what a lone band
// shaper with the same settings plays on the same signal, the side chain
// included.
TEST(TransientMultiband, OneBandPlaysWhatALoneBandShaperPlays)
{
    Shape const cases[] = {
        {0.0, 0.0, 0.0, 0.02, Mode::Approximated, false, false},  // the band defaults
        {9.0, -6.0, 0.0, 0.02, Mode::Approximated, false, false}, // difference law
        {-6.0, 4.0, 0.4, 0.005, Mode::Accurate, true, false},     // ratio law, saturated
        {12.0, -12.0, 0.0, 0.05, Mode::Hybrid, true, true},       // following the side chain
        {6.0, 0.0, 0.0, 0.0, Mode::Approximated, false, true},    // resolution 0
    };
    auto const main = Signal(0);
    auto const side = Signal(1);
    int k = 0;
    for (Shape const& s : cases)
    {
        SCOPED_TRACE("case " + std::to_string(k++));
        Multiband m(1, Type::Analog, Block);
        ASSERT_EQ(m.plugin.activeBandCount, 1);
        Apply(m.Band(0), s);
        m.plugin.Setup();
        ASSERT_EQ(m.plugin.GetLatency(), 0);
        auto const y = Render(m.plugin);

        Module lone(Module::Kind::Band, 48000.0, 2);
        Apply(lone.plugin, s);
        lone.plugin.AnyChangeNotify();
        lone.plugin.TakeUpdateNeeded();
        auto const expected = Render(lone.plugin, main, side);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_GT(Energy(expected[c]), 1.0);
            for (int i = 0; i < Samples; ++i)
                ASSERT_NEAR(y[c][i], expected[c][i], 1e-6) << c << ", " << i;
        }
    }
}

// Three bands: each band shaper runs, with its own settings, on its own
// part of the "Analog" crossover (the same design run on its own), and the
// module's output is the sum of the three shaped parts. Changing one band's
// settings changes the output.
TEST(TransientMultiband, EachBandShapesItsOwnPartOfTheCrossover)
{
    Shape const shapes[3] = {
        {10.0, -8.0, 0.0, 0.03, Mode::Approximated, false, false},
        {-8.0, 6.0, 0.0, 0.01, Mode::Accurate, true, false},
        {4.0, 0.0, 0.5, 0.002, Mode::Hybrid, false, false},
    };
    Multiband m(3, Type::Analog, Block);
    ASSERT_EQ(m.plugin.activeBandCount, 3);
    for (int b = 0; b < 3; ++b)
        Apply(m.Band(b), shapes[b]);
    m.plugin.Setup();
    ASSERT_EQ(m.plugin.GetLatency(), 0);
    auto const y = Render(m.plugin);

    // The split at the module's band edges, channel by channel.
    auto const main = Signal(0);
    auto const side = Signal(1);
    double f[2];
    for (int j = 0; j < 2; ++j)
        f[j] = std::pow(10.0, m.plugin.bandLimits[static_cast<std::size_t>(j)]->GetProcessingValue());
    MCrossoverGeneralized crossover;
    crossover.Initialize(3, f, 48000.0,
                         static_cast<MCrossoverGeneralizedType::Enum>(m.plugin.crossoverAnalogMode.GetIndex()));
    std::vector<std::vector<float>> expected(2, std::vector<float>(Samples, 0.0f));
    for (int b = 0; b < 3; ++b)
    {
        std::vector<std::vector<float>> part(2, std::vector<float>(Samples));
        for (int c = 0; c < 2; ++c)
        {
            MCrossoverGeneralized::State state;
            crossover.Reserve(state);
            crossover.Process<float>(state, b, main[c].data(), part[c].data(), Samples);
        }
        Module lone(Module::Kind::Band, 48000.0, 2);
        Apply(lone.plugin, shapes[b]);
        lone.plugin.AnyChangeNotify();
        lone.plugin.TakeUpdateNeeded();
        auto const shaped = Render(lone.plugin, part, side);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Samples; ++i)
                expected[c][i] += shaped[c][i];
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Samples; ++i)
            ASSERT_NEAR(y[c][i], expected[c][i], 2e-5) << c << ", " << i;

    // The middle band's settings reach only through its own band.
    Multiband other(3, Type::Analog, Block);
    for (int b = 0; b < 3; ++b)
        Apply(other.Band(b), shapes[b]);
    SetValue(other.Band(1).attack, 0.0);
    other.plugin.Setup();
    auto const z = Render(other.plugin);
    double difference = 0.0;
    for (int i = 0; i < Samples; ++i)
        difference += std::fabs(z[0][i] - y[0][i]);
    EXPECT_GT(difference, 1.0);
}

// The base stores the band count and every band shaper's settings, the
// band's curve included; a fresh module loads them back.
TEST(TransientMultiband, TheBandsSettingsComeBackWithTheModulesState)
{
    MXmlItem state(MStringT<60>("S"));
    {
        Multiband m(2);
        MTransientPlugin& band = m.Band(1);
        SetValue(band.attack, 7.5);
        band.detectorMode.SetIndex(Mode::Hybrid);
        SetSwitch(band.sampleRateIndependent, true);
        band.TransformationEnabled = true;
        band.Transformation.items.Clear();
        band.Transformation.AddEnvelopePoints(0.0, 0.5);
        MXmlStore store(state, true);
        m.plugin.Store(store);
    }
    Multiband loaded;
    MXmlStore store(state, false);
    loaded.plugin.Store(store);
    EXPECT_EQ(loaded.plugin.activeBandCount, 2);
    MTransientPlugin& band = loaded.Band(1);
    EXPECT_EQ(band.attack.GetProcessingValue(), 7.5);
    EXPECT_EQ(band.detectorMode.GetIndex(), Mode::Hybrid);
    EXPECT_TRUE(band.sampleRateIndependent.IsOn());
    EXPECT_TRUE(band.TransformationEnabled);
    ASSERT_EQ(band.Transformation.items.GetCount(), 2);
    EXPECT_EQ(band.Transformation.items[1]->y, 0.5);
    EXPECT_EQ(loaded.Band(0).attack.GetProcessingValue(), 0.0);
    EXPECT_FALSE(loaded.Band(0).TransformationEnabled);
}

} // namespace MTransientMBPluginTestFile
