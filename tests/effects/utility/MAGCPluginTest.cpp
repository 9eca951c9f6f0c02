#include "utility/MAGCPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RatioTestSupport.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAGCPluginTestFile
{

using namespace RatioTest;

namespace
{

#include "MMathFixtures.inc"

constexpr double Pi = 3.141592653589793;
constexpr double Rate = 48000.0;
// 10 ms: 480 samples, whole periods of every tone below.
constexpr double Speed = 0.01;
constexpr int Window = 480;

// An automatic gain control as the grid makes it, at 48 kHz with a 10 ms
// window, set up.
struct AGC
{
    explicit AGC(int channels = 2) : module(MAGCPluginBasicInterface(GridParams()), channels), p(module.plugin)
    {
        SetValue(p.speed, Speed);
        p.SetupBasicPlugin();
    }
    Module<MAGCPlugin> module;
    MAGCPlugin& p;
};

// Steady tones: main channel c of amplitude main[c], side chain channel c
// of amplitude side[c], at the given periods in samples.
struct Tones
{
    Tones(int slots, int n) : buses(slots, n) {}
    void Set(int bus, int c, double amplitude, double period, int start)
    {
        std::vector<float>& v = buses.At(bus, c);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<float>(amplitude * std::sin(2.0 * Pi * (static_cast<double>(start) + i) / period));
    }
    Buses buses;
};

// Runs blocks of the tones until the windows are full, then returns the
// ratio of output to main input over one more block (at samples where the
// input is not small) and checks that it holds over the block.
double SettledGain(MAGCPlugin& p, std::vector<double> const& main, std::vector<double> const& side,
                   double mainPeriod = 48.0, double sidePeriod = 48.0, int blocks = 4)
{
    int const channels = p.dspChannels;
    int const slots = p.channelSlots;
    Tones in(slots, Window);
    Buses out(slots, Window);
    double gain = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        for (int c = 0; c < channels; ++c)
        {
            in.Set(0, c, main[c], mainPeriod, block * Window);
            in.Set(1, c, side[c], sidePeriod, block * Window);
        }
        p.ProcessBasicPlugin(in.buses.Get(), out.Get(), Window);
    }
    int c = 0;
    while (c + 1 < channels && main[c] == 0.0)
        ++c;
    bool first = true;
    for (int i = 0; i < Window; ++i)
    {
        double const x = in.buses.At(0, c)[i];
        if (std::fabs(x) < 0.05 * std::fabs(main[c]) || main[c] == 0.0)
            continue;
        double const g = out.At(0, c)[i] / x;
        if (first)
            gain = g;
        first = false;
        EXPECT_NEAR(g, gain, 1e-4 * gain) << "the gain holds at sample " << i;
    }
    return first ? p.GetFirstGain() : gain;
}

} // namespace

TEST(AGCModule, IdentityBusesAndReports)
{
    AGC m;
    MAGCPlugin& p = m.p;
    EXPECT_NE(dynamic_cast<MAGCPluginBasic*>(&p), nullptr);
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(Text(p.GetPluginID()), "MAGC");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
    EXPECT_EQ(p.inputBusCount, 2);
    EXPECT_EQ(p.inputBusesInUse, 2);
    EXPECT_EQ(p.multiParameterCount, 0);
    EXPECT_TRUE(p.reportsGainReduction);
    EXPECT_EQ(p.featureFlags & ((1u << 13) | (1u << 21)), 0u);
    EXPECT_EQ(p.GetTailSamples(), 0);
}

TEST(AGCModule, SevenParametersInOrderWithRangesStampsAndChangeRequests)
{
    AGC m;
    MAGCPlugin& p = m.p;
    struct Row
    {
        MParameterWithGUI* parameter;
        char const* name;
        char const* storedAs;
        double minimum, maximum, defaultValue; // NAN for the switches
        bool marksUpdate;
        int number;
        char const* help;
    } const rows[] = {
        {&p.gainIn, "Input - Gain In", "#GainIn", -24.0, 24.0, 0.0, false, 0,
         "<name>Input gain</name> defines the input gain, power modification applied to the input signal, but not "
         "the side-chain."},
        {&p.gainOut, "Output - Gain Out", "#GainOut", -24.0, 24.0, 0.0, false, 0,
         "<name>Output gain</name> defines the power modification applied to the output signal."},
        {&p.range, "Range", "#Range", 0.0, 60.0, 40.0, false, 0,
         "<name>Range</name> controls the maximum gain the plugin can perform."},
        {&p.speed, "Speed", "#Speed", 0.001, 10.0, 0.3, true, 0,
         "<name>Speed</name> defines the time response of the plugin."},
        {&p.prefiltering, "Psycho-acoustic prefiltering", "#PsychoAcousticPrefiltering", NAN, NAN, NAN, false, 0,
         nullptr},
        {&p.setOutputGain, "Set output gain", "#Set", NAN, NAN, NAN, false, 141500,
         "<name>Set output gain</name> when enabled takes the current level compensation and sets it as output "
         "gain. It also stops processing, so while Set is enabled, the level is kept stable."},
        {&p.sideChainListen, "Side-chain listen", "#SideChainListen", NAN, NAN, NAN, false, 150000,
         "<name>Side-chain listen</name> replaces the output with the side-chain signal. It is useful to monitor if "
         "the signal driving the processor is the correct one."},
    };
    ASSERT_EQ(p.GetParameterListCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        Row const& row = rows[i];
        SCOPED_TRACE(row.storedAs);
        ASSERT_EQ(&p.GetParameterListItem(i), row.parameter);
        EXPECT_EQ(Text(row.parameter->GetName()), row.name);
        EXPECT_EQ(Text(row.parameter->GetStorageIdentifier(1, 0)), row.storedAs);
        EXPECT_EQ(row.parameter->HasFlag(MParameter::FlagMarksUpdate), row.marksUpdate);
        EXPECT_EQ(row.parameter->GetHostNumber(), row.number);
        if (row.help != nullptr)
        {
            EXPECT_EQ(Text(row.parameter->GetHelpText()), row.help);
        }
        if (!std::isnan(row.minimum))
        {
            auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*row.parameter->GetValue());
            EXPECT_EQ(value.GetMinimum(), row.minimum);
            EXPECT_EQ(value.GetMaximum(), row.maximum);
            EXPECT_EQ(value.GetDefault(), row.defaultValue);
        }
    }
    EXPECT_EQ(Text(p.gainIn.GetShortName()), "Gain In");
}

// Steady sines of known levels: the gain is sqrt(F / M) of the mean squares
// (over the channels, then over the window), held within +-Range dB, with
// the floor of 1e-10 for a silent side.
TEST(AGCModule, TheGainFollowsTheSideChainsLevelWithinTheRange)
{
    struct Case
    {
        char const* what;
        int channels;
        std::vector<double> main, side;
        double range, gainInDb, expected;
    } const cases[] = {
        {"mono: the plain square", 1, {0.5}, {0.1}, 40.0, 0.0, 0.2},
        {"stereo: the mean of the squares", 2, {1.0, 0.0}, {0.5, 0.5}, 40.0, 0.0, std::sqrt(0.5)},
        {"stereo, even channels", 2, {0.8, 0.8}, {0.2, 0.2}, 40.0, 0.0, 0.25},
        {"louder side", 2, {0.1, 0.1}, {0.3, 0.3}, 40.0, 0.0, 3.0},
        {"held at +Range", 2, {0.01, 0.01}, {1.0, 1.0}, 20.0, 0.0, 10.0},
        {"held at -Range", 2, {1.0, 1.0}, {0.001, 0.001}, 40.0, 0.0, 0.01},
        {"Range 0 is exactly 1", 2, {0.5, 0.5}, {0.1, 0.1}, 0.0, 0.0, 1.0},
        {"a silent side chain: the floor, then -Range", 2, {1.0, 1.0}, {0.0, 0.0}, 40.0, 0.0, 0.01},
        {"the gain in is measured", 2, {0.25, 0.25}, {0.1, 0.1}, 40.0, 6.020599913279624, 0.4},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        AGC m(c.channels);
        SetValue(m.p.range, c.range);
        SetValue(m.p.gainIn, c.gainInDb);
        double const g = SettledGain(m.p, c.main, c.side);
        if (c.range == 0.0)
            EXPECT_EQ(g, 1.0);
        else
            EXPECT_NEAR(g, c.expected, 1e-4 * c.expected);
    }
}

// With a silent main input the gain reaches +Range; with both silent it is
// 1 (both levels at the floor).
TEST(AGCModule, SilentInputsGiveTheUpperLimitOrUnity)
{
    AGC live;
    (void)SettledGain(live.p, {0.0, 0.0}, {0.5, 0.5});
    EXPECT_FLOAT_EQ(live.p.GetFirstGain(), 100.0f);
    AGC silent;
    (void)SettledGain(silent.p, {0.0, 0.0}, {0.0, 0.0});
    EXPECT_EQ(silent.p.GetFirstGain(), 1.0f);
}

// The pre-filter weights each side by the loudness curve: a 5 kHz main tone
// is brought to a 100 Hz side chain of the same amplitude by the ratio of
// the curve's magnitudes there (numpy, from the cookbook designs).
TEST(AGCModule, PrefilteringWeightsBothSidesByTheLoudnessCurve)
{
    AGC plain;
    EXPECT_NEAR(SettledGain(plain.p, {0.5, 0.5}, {0.5, 0.5}, 9.6, 480.0), 1.0, 1e-3);
    AGC weighted;
    weighted.p.prefiltering.SetParameterEdited(1.0);
    // The filters settle over the first blocks (0.4 s); the window is whole
    // periods of both tones.
    EXPECT_NEAR(SettledGain(weighted.p, {0.5, 0.5}, {0.5, 0.5}, 9.6, 480.0, 40), PrefilterRatio100To5000, 1e-5);
}

// "Set output gain": the correction of the block where it goes on becomes
// "Gain Out" (within +-24 dB) and the input passes through that gain alone
// while it stays on, whatever the levels and "Gain In" do; off again,
// "Gain Out" is 0 dB and the control measures again.
TEST(AGCModule, SetOutputGainFreezesTheCorrectionIntoGainOut)
{
    AGC m;
    MAGCPlugin& p = m.p;
    ASSERT_NEAR(SettledGain(p, {0.5, 0.5}, {0.1, 0.1}), 0.2, 2e-5);
    p.setOutputGain.SetParameterEdited(1.0);
    (void)SettledGain(p, {0.5, 0.5}, {0.1, 0.1});
    double const expectedDb = 20.0 * std::log10(0.2);
    EXPECT_NEAR(p.gainOut.GetEditedValue(), expectedDb, 1e-3);
    EXPECT_EQ(p.gainOut.GetProcessingValue(), p.gainOut.GetEditedValue());
    // Held: another side level and a gain in change nothing.
    SetValue(p.gainIn, 12.0);
    EXPECT_NEAR(SettledGain(p, {0.5, 0.5}, {0.9, 0.9}), std::pow(10.0, p.gainOut.GetEditedValue() / 20.0), 1e-5);
    p.setOutputGain.SetParameterEdited(0.0);
    SetValue(p.gainIn, 0.0);
    (void)SettledGain(p, {0.5, 0.5}, {0.9, 0.9});
    EXPECT_EQ(p.gainOut.GetEditedValue(), 0.0);
    EXPECT_NEAR(SettledGain(p, {0.5, 0.5}, {0.9, 0.9}), 1.8, 2e-4);

    // A correction beyond 24 dB is written as -24 dB.
    AGC deep;
    ASSERT_NEAR(SettledGain(deep.p, {1.0, 1.0}, {0.001, 0.001}), 0.01, 1e-6);
    deep.p.setOutputGain.SetParameterEdited(1.0);
    (void)SettledGain(deep.p, {1.0, 1.0}, {0.001, 0.001});
    EXPECT_EQ(deep.p.gainOut.GetEditedValue(), -24.0);
}

// A switch already on at set-up passes through from the first block.
TEST(AGCModule, ASwitchOnAtSetUpPassesThroughAtOnce)
{
    AGC m;
    m.p.setOutputGain.SetParameterEdited(1.0);
    m.p.SetupBasicPlugin();
    EXPECT_NEAR(SettledGain(m.p, {0.5, 0.5}, {0.01, 0.01}), 1.0, 1e-6);
    EXPECT_EQ(m.p.gainOut.GetEditedValue(), 0.0);
}

// "Side-chain listen" plays the side chain, also while the gain is set.
TEST(AGCModule, SideChainListenPlaysTheSideChain)
{
    for (bool set : {false, true})
    {
        AGC m;
        m.p.sideChainListen.SetParameterEdited(1.0);
        m.p.setOutputGain.SetParameterEdited(set ? 1.0 : 0.0);
        Tones in(2, Window);
        Buses out(2, Window);
        in.Set(0, 0, 0.5, 48.0, 0);
        in.Set(1, 0, 0.3, 30.0, 0);
        in.Set(1, 1, 0.2, 30.0, 0);
        m.p.ProcessBasicPlugin(in.buses.Get(), out.Get(), Window);
        EXPECT_EQ(out.At(0, 0), in.buses.At(1, 0)) << set;
        EXPECT_EQ(out.At(0, 1), in.buses.At(1, 1)) << set;
    }
}

// "Speed" sets the windows through AnyChangeNotify, keeping their history;
// the gain then settles to the same value over the new window.
TEST(AGCModule, SpeedResizesTheWindows)
{
    AGC m;
    EXPECT_EQ(m.p.GetWindowLength(), Window);
    (void)SettledGain(m.p, {0.5, 0.5}, {0.1, 0.1});
    MoveValue(m.p.speed, 2.0 * Speed);
    ASSERT_TRUE(m.p.TakeUpdateNeeded()) << "Speed asks for the change notification";
    m.p.AnyChangeNotify();
    EXPECT_EQ(m.p.GetWindowLength(), 2 * Window);
    EXPECT_NEAR(SettledGain(m.p, {0.5, 0.5}, {0.1, 0.1}), 0.2, 1e-4);
}

// A block longer than the set-up's largest is measured in pieces: the same
// output as blocks within the size.
TEST(AGCModule, ABlockLongerThanTheLargestIsMeasuredInPieces)
{
    int const n = 3 * 1000;
    AGC whole;
    AGC parts;
    ASSERT_LT(whole.p.maxBlockSize, n);
    Tones in(2, n);
    in.Set(0, 0, 0.5, 48.0, 0);
    in.Set(0, 1, 0.4, 37.0, 0);
    in.Set(1, 0, 0.1, 53.0, 0);
    in.Set(1, 1, 0.2, 48.0, 0);
    Buses a(2, n);
    whole.p.ProcessBasicPlugin(in.buses.Get(), a.Get(), n);
    Buses b(2, n);
    for (int start = 0; start < n; start += 1000)
    {
        float* inPointers[4];
        float* outPointers[4];
        for (int k = 0; k < 4; ++k)
        {
            inPointers[k] = in.buses.Get()[k] + start;
            outPointers[k] = b.Get()[k] + start;
        }
        parts.p.ProcessBasicPlugin(inPointers, outPointers, 1000);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(a.At(0, c)[i], b.At(0, c)[i], 1e-6) << c << " " << i;
}

} // namespace MAGCPluginTestFile
