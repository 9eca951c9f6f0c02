#include "utility/MRatioPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RatioTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRatioPluginTestFile
{

using namespace RatioTest;

namespace
{

#include "MRatioFixtures.inc"

constexpr int Block = 128;
// 20 log10(2): the gain that doubles.
constexpr double PlusDouble = 6.020599913279624;

using Ratio = Module<MRatioPlugin>;

MAudioPlugin& MakeBasic()
{
    return MRatioPluginBasicInterface(GridParams());
}

void SetMode(MRatioPlugin& p, int mode)
{
    p.mode.SetIndex(mode);
}

// One block that shows both weights: channel 0 has the main input 1 and a
// silent side chain, so it carries b; channel 1 the reverse, so it carries a.
struct Weights
{
    std::vector<float> side;
    std::vector<float> main;
};

Weights Render(MRatioPlugin& p, int samples, bool voice = false)
{
    Buses in(2, samples);
    Buses out(2, samples);
    in.Fill(0, 0, 1.0f);
    in.Fill(1, 1, 1.0f);
    if (voice)
    {
        MVoiceInfo info;
        p.ProcessVoicesBefore(samples);
        EXPECT_EQ(p.ProcessVoice(info, nullptr, in.Get(), out.Get(), samples, 1), 0);
    }
    else
        p.ProcessBasicPlugin(in.Get(), out.Get(), samples);
    return {out.At(0, 1), out.At(0, 0)};
}

} // namespace

TEST(RatioModule, IdentityBusesAndCountsAreTheModulesOwn)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    EXPECT_NE(dynamic_cast<MRatioPluginBasic*>(&p), nullptr);
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(Text(p.GetPluginID()), "MRatio");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Tools");
    EXPECT_EQ(Text(p.GetName()), "Driftchamber");
    EXPECT_EQ(p.inputBusCount, 2);
    EXPECT_EQ(p.inputBusesInUse, 2);
    EXPECT_EQ(p.outputBusCount, 1);
    EXPECT_EQ(p.multiParameterCount, 2);
    EXPECT_EQ(p.lfoCount, 2);
    EXPECT_TRUE(p.inputControls);
    EXPECT_EQ(p.featureFlags & (1u << 3), 0u);
    EXPECT_EQ(p.GetTailSamples(), 0);
    EXPECT_EQ(p.GetLatency(), 0);
    // The Basic variant leaves the modulators to its host.
    EXPECT_EQ(p.lfos.GetCount(), 0);
    EXPECT_EQ(p.multiParameters.GetCount(), 0);
}

TEST(RatioModule, FiveParametersInOrderWithTheirRangesDefaultsHelpAndFlags)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    struct Row
    {
        MParameterDoubleBase* parameter;
        char const* name;
        char const* storedAs;
        double minimum, maximum, defaultValue;
        char const* help;
    } const rows[] = {
        {&p.ratio, "Ratio", "#Ratio", 0.0, 1.0, 0.5,
         "<name>Ratio</name> defines ratio between the 2 inputs, the main one and side-chain."},
        {&p.gain, "Gain", "#Gain", -24.0, 24.0, 0.0,
         "<name>Input gain</name> defines the input gain applied to the input only, not the side-chain."},
        {&p.volume, "Volume", "#Volume", 0.0, 1.0, 1.0,
         "<name>Volume</name> defines the input volume adjustment applied to the input only, not the side-chain."},
        {&p.panorama, "Panorama", "#panorama", -1.0, 1.0, 0.0,
         "<name>Panorama</name> defines the panorama applied to the input."},
    };
    ASSERT_EQ(p.GetParameterListCount(), 5);
    for (int i = 0; i < 4; ++i)
    {
        Row const& row = rows[i];
        MParameterDoubleBase& parameter = *row.parameter;
        ASSERT_EQ(&p.GetParameterListItem(i), &parameter) << row.name;
        EXPECT_EQ(Text(parameter.GetName()), row.name);
        EXPECT_EQ(Text(parameter.GetStorageIdentifier(1, 0)), row.storedAs) << row.name;
        auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*parameter.GetValue());
        EXPECT_EQ(value.GetMinimum(), row.minimum) << row.name;
        EXPECT_EQ(value.GetMaximum(), row.maximum) << row.name;
        EXPECT_EQ(value.GetDefault(), row.defaultValue) << row.name;
        EXPECT_EQ(Text(parameter.GetHelpText()), row.help) << row.name;
        EXPECT_FALSE(parameter.HasFlag(MParameter::FlagMarksUpdate)) << row.name << " asks for a change notification";
        EXPECT_TRUE(parameter.IsStored()) << row.name;
    }
    EXPECT_EQ(p.ratio.GetProcessingValue(), 0.5);
    EXPECT_EQ(Text(p.gain.GetAlternativeName()), "Input");

    ASSERT_EQ(&p.GetParameterListItem(4), &p.mode);
    EXPECT_EQ(Text(p.mode.GetName()), "Mode");
    EXPECT_EQ(Text(p.mode.GetStorageIdentifier(1, 0)), "#Mode");
    EXPECT_EQ(Text(p.mode.GetHelpText()), "<name>Mode</name> defines how the 2 signals are merged. You can see the "
                                          "profile in the bottom of the plugin.");
    EXPECT_TRUE(p.mode.HasFlag(MParameter::FlagMarksUpdate));
    EXPECT_EQ(p.mode.GetIndex(), MRatioMode::ConstantPower);
    std::vector<std::string> names;
    for (int k = 0; k < p.mode.GetParameterValueCount(); ++k)
        names.push_back(Text(p.mode.GetParameterValueTextFrom01(k / 7.0)));
    EXPECT_EQ(names, (std::vector<std::string>{"Squared", "Linear", "Constant power", "Transition", "Fade",
                                               "Fade smooth", "Cut", "Cut smooth"}));
}

// Both weights of every law at the ratios 0, 0.25, 0.5, 0.75 and 1, as the
// block and the voice path render them and as GetRatioValue gives them,
// against the laws' definitions evaluated by make_ratio_fixtures.py.
TEST(RatioModule, EveryLawGivesTheReferenceWeightsInBlocksAndVoices)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    for (RatioLawPoint const& point : RatioLawPoints)
    {
        SCOPED_TRACE(testing::Message() << "mode " << point.mode << ", ratio " << point.x);
        SetMode(p, point.mode);
        SetValue(p.ratio, point.x);
        for (bool voice : {false, true})
        {
            Weights const w = Render(p, Block, voice);
            for (int i = 0; i < Block; ++i)
            {
                ASSERT_NEAR(w.side[i], point.side, 1e-6) << i << (voice ? " voice" : " block");
                ASSERT_NEAR(w.main[i], point.main, 1e-6) << i << (voice ? " voice" : " block");
            }
        }
        float a = -1.0f;
        float b = -1.0f;
        p.GetRatioValue(point.x, a, b);
        EXPECT_NEAR(a, point.side, 1e-7);
        EXPECT_NEAR(b, point.main, 1e-7);
        // The two ends hold exactly for every law but the rounding of
        // cos(pi/2) in single precision.
        if (point.x == 0.0)
        {
            EXPECT_EQ(a, 0.0f);
        }
        if (point.x == 0.0)
        {
            EXPECT_EQ(b, 1.0f);
        }
        if (point.x == 1.0)
        {
            EXPECT_EQ(a, 1.0f);
        }
    }
}

// A steady block takes the weights of the law in use at the block's ratio
// however both got there: a law changed at a held ratio, a ratio moved and
// then held under one law, a ratio and a law gone back to earlier ones,
// every block to the bit of GetRatioValue.
TEST(RatioModule, SteadyBlocksFollowEveryChangeOfTheLawAndTheRatio)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    struct Step
    {
        int mode;
        double x;
    };
    Step const steps[] = {{MRatioMode::ConstantPower, 0.3}, {MRatioMode::Fade, 0.3},          {MRatioMode::Fade, 0.6},
                          {MRatioMode::ConstantPower, 0.6}, {MRatioMode::ConstantPower, 0.3}, {MRatioMode::Linear, 0.3},
                          {MRatioMode::Linear, 0.3},        {MRatioMode::ConstantPower, 0.3}};
    for (Step const& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "mode " << step.mode << ", ratio " << step.x);
        SetMode(p, step.mode);
        SetValue(p.ratio, step.x);
        // A moved ratio ramps over this block; the next two hold it.
        Render(p, Block);
        float a = -1.0f;
        float b = -1.0f;
        p.GetRatioValue(p.ratio.GetProcessingValue(), a, b);
        for (int block = 0; block < 2; ++block)
        {
            Weights const w = Render(p, Block);
            for (int i = 0; i < Block; ++i)
            {
                ASSERT_EQ(w.side[i], a) << i;
                ASSERT_EQ(w.main[i], b) << i;
            }
        }
    }
}

// A moved ratio ramps linearly from the last processed value: sample i of
// the block takes prev + i (cur - prev) / n (so the last one
// prev + (n - 1)/n (cur - prev)), and the next block holds cur exactly.
TEST(RatioModule, AMovedRatioRampsFromTheLastValueAndTheNextBlockHoldsTheNewOne)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    for (int mode = 0; mode < MRatioMode::Count; ++mode)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        SetMode(p, mode);
        SetValue(p.ratio, RatioRampFrom);
        MoveValue(p.ratio, RatioRampTo);
        Weights const ramp = Render(p, RatioRampLength);
        for (int k = 0; k < RatioRampSamples; ++k)
        {
            int const i = RatioRampIndices[k];
            EXPECT_NEAR(ramp.side[i], RatioRampSide[mode][k], 1e-6) << i;
            EXPECT_NEAR(ramp.main[i], RatioRampMain[mode][k], 1e-6) << i;
        }
        EXPECT_EQ(p.ratio.GetPreviousValue(), RatioRampTo);

        Weights const held = Render(p, Block);
        float a = 0.0f;
        float b = 0.0f;
        p.GetRatioValue(RatioRampTo, a, b);
        for (int i = 0; i < Block; ++i)
        {
            ASSERT_EQ(held.side[i], a) << i;
            ASSERT_EQ(held.main[i], b) << i;
        }
    }
    // The same ramp in the vector form, the same law over given ratios, and
    // a descending ramp's last sample.
    SetMode(p, MRatioMode::Linear);
    std::vector<float> a(10), b(10), x(10);
    p.GetRatioValues(0.9, -0.05, 10, a.data(), b.data());
    for (int i = 0; i < 10; ++i)
    {
        x[i] = static_cast<float>(0.9 - 0.05 * i);
        EXPECT_FLOAT_EQ(a[i], x[i]);
        EXPECT_FLOAT_EQ(b[i], 1.0f - x[i]);
    }
    SetMode(p, MRatioMode::Squared);
    p.GetRatioValues(x.data(), 10, a.data(), b.data());
    for (int i = 0; i < 10; ++i)
    {
        double const r = 0.9 - 0.05 * i;
        EXPECT_NEAR(a[i], r * r, 1e-6);
        EXPECT_NEAR(b[i], (1 - r) * (1 - r), 1e-6);
    }
    SetMode(p, MRatioMode::Linear);
    SetValue(p.ratio, 0.8);
    MoveValue(p.ratio, 0.3);
    Weights const down = Render(p, 100);
    EXPECT_NEAR(down.side[99], 0.8 + 99.0 / 100.0 * (0.3 - 0.8), 1e-7);
    EXPECT_NEAR(down.side[0], 0.8, 1e-7);
}

TEST(RatioModule, AChangeBelowTheToleranceIsNoChange)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    SetMode(p, MRatioMode::Linear);
    SetValue(p.ratio, 0.4);
    MoveValue(p.ratio, 0.4 + 5e-11);
    Weights const w = Render(p, Block);
    EXPECT_EQ(p.ratio.GetPreviousValue(), 0.4) << "the last value stays";
    for (int i = 0; i < Block; ++i)
        ASSERT_EQ(w.side[i], static_cast<float>(0.4 + 5e-11)) << i;
    MoveValue(p.ratio, 0.4 + 2e-10);
    (void)Render(p, Block);
    EXPECT_EQ(p.ratio.GetPreviousValue(), 0.4 + 2e-10) << "a change of 1e-10 or more ramps";
}

// The side chain is absent when its first channel is the main input's, when
// it is missing, or when the plug-in was given one input bus: the output is
// the processed main input and the last processed ratio stays.
TEST(RatioModule, WithoutASeparateSideChainTheProcessedMainInputPasses)
{
    for (int variant = 0; variant < 3; ++variant)
    {
        SCOPED_TRACE(variant);
        Ratio m(MakeBasic());
        MRatioPlugin& p = m.plugin;
        SetValue(p.gain, PlusDouble);
        SetValue(p.ratio, 0.3);
        MoveValue(p.ratio, 0.8);
        Buses in(2, Block);
        Buses out(2, Block);
        in.Fill(0, 0, 0.25f);
        in.Fill(0, 1, -0.5f);
        if (variant == 0)
        {
            in.channels.pointers[2] = in.channels.pointers[0];
            in.channels.pointers[3] = in.channels.pointers[1];
        }
        else if (variant == 1)
            in.channels.pointers[2] = in.channels.pointers[3] = nullptr;
        else
        {
            p.inputBusCount = 1;
            in.channels.pointers.resize(2);
        }
        p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        for (int i = 0; i < Block; ++i)
        {
            ASSERT_NEAR(out.At(0, 0)[i], 0.5, 1e-6) << i;
            ASSERT_NEAR(out.At(0, 1)[i], -1.0, 1e-6) << i;
        }
        EXPECT_EQ(p.ratio.GetPreviousValue(), 0.3);
        MVoiceInfo voice;
        EXPECT_EQ(p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), Block, 1), 0);
        EXPECT_NEAR(out.At(0, 0)[Block - 1], 0.5, 1e-6);
    }
}

// The input controls' usual blocks (Volume at unity with a centred pan, and
// Gain at unity: a copy; Gain off unity: twice the input, exactly, at
// +6.02 dB) are kept only while none of the three is written: after each
// kind of write the next block ramps away from what was kept, as a module
// asking every block does. One input bus: the output is the processed main
// input.
TEST(RatioModule, TheInputControlsAreAskedAgainAfterAnyWriteOfTheirValues)
{
    struct Case
    {
        char const* what;
        void (*write)(MRatioPlugin&);
    } const cases[] = {
        {"Gain moved",
         [](MRatioPlugin& p)
         {
             MoveValue(p.gain, -PlusDouble);
         }},
        {"Volume moved",
         [](MRatioPlugin& p)
         {
             MoveValue(p.volume, 0.5);
         }},
        {"Volume set",
         [](MRatioPlugin& p)
         {
             SetValue(p.volume, 0.5);
         }},
        {"Panorama moved",
         [](MRatioPlugin& p)
         {
             MoveValue(p.panorama, 0.5);
         }},
        // The previous value alone: the processing value stays, and the
        // block ramps from the copied edited value back to it.
        {"Volume edited, then copied to the previous values",
         [](MRatioPlugin& p)
         {
             p.volume.value.SetValue(0.5);
             p.CopyValuesToPrevious();
         }},
    };
    for (Case const& c : cases)
        for (double const gain : {0.0, PlusDouble})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(gain);
            Ratio m(MakeBasic());
            MRatioPlugin& p = m.plugin;
            p.inputBusCount = 1;
            SetValue(p.gain, gain);
            float const factor = gain == 0.0 ? 1.0f : 2.0f;
            Buses in(2, Block);
            Buses out(2, Block);
            in.Fill(0, 0, 0.25f);
            in.Fill(0, 1, -0.5f);
            in.channels.pointers.resize(2);
            auto kept = [&]
            {
                p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
                for (int i = 0; i < Block; ++i)
                    if (out.At(0, 0)[i] != 0.25f * factor || out.At(0, 1)[i] != -0.5f * factor)
                        return false;
                return true;
            };
            EXPECT_TRUE(kept()) << "steady";
            EXPECT_TRUE(kept()) << "steady again";
            c.write(p);
            EXPECT_FALSE(kept()) << "the block after the write";
        }
}

// Gain, volume and panorama act on the main input only: main (0.6, 0.2)
// doubled, at volume 0.5 (a quarter) and panned hard right gives
// (0, (0.6 + 0.2) 0.5); the side chain (0.1, -0.3) is mixed as it arrives.
TEST(RatioModule, TheInputControlsActOnTheMainInputOnly)
{
    for (bool voice : {false, true})
    {
        SCOPED_TRACE(voice ? "voice" : "block");
        Ratio m(MakeBasic());
        MRatioPlugin& p = m.plugin;
        SetMode(p, MRatioMode::Linear);
        SetValue(p.gain, PlusDouble);
        SetValue(p.volume, 0.5);
        SetValue(p.panorama, 1.0);
        SetValue(p.ratio, 0.5);
        Buses in(2, Block);
        Buses out(2, Block);
        in.Fill(0, 0, 0.6f);
        in.Fill(0, 1, 0.2f);
        in.Fill(1, 0, 0.1f);
        in.Fill(1, 1, -0.3f);
        if (voice)
        {
            MVoiceInfo info;
            p.ProcessVoicesBefore(Block);
            (void)p.ProcessVoice(info, nullptr, in.Get(), out.Get(), Block, 1);
        }
        else
            p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        for (int i = 0; i < Block; ++i)
        {
            ASSERT_NEAR(out.At(0, 0)[i], 0.5 * 0.0 + 0.5 * 0.1, 1e-6) << i;
            ASSERT_NEAR(out.At(0, 1)[i], 0.5 * 0.4 - 0.5 * 0.3, 1e-6) << i;
        }
        EXPECT_EQ(in.At(1, 0)[0], 0.1f) << "the side chain is read, never written";
    }
}

// The voice path takes the ratio's processing value for the whole block
// and leaves the last processed value to the block path.
TEST(RatioModule, TheVoicePathHoldsOneRatioPerBlock)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    SetMode(p, MRatioMode::Linear);
    SetValue(p.ratio, 0.2);
    MoveValue(p.ratio, 0.6);
    Weights const w = Render(p, Block, true);
    for (int i = 0; i < Block; ++i)
    {
        ASSERT_NEAR(w.side[i], 0.6, 1e-7) << i;
        ASSERT_NEAR(w.main[i], 0.4, 1e-7) << i;
    }
    EXPECT_EQ(p.ratio.GetPreviousValue(), 0.2);
}

// Only a Mode change reaches AnyChangeNotify, which asks the core for an
// editor repaint that its next ProcessUpdate serves.
TEST(RatioModule, OnlyAModeChangeRepaintsTheEditor)
{
    struct Counting : MRatioPlugin
    {
        using MRatioPlugin::MRatioPlugin;
        void InvalidateEditor() override { ++invalidated; }
        int invalidated = 0;
    };
    Configure();
    Counting p(GridParams());
    p.InitializePlugin();
    (void)p.TakeUpdateNeeded();
    p.editorInvalidationRequested = false;
    for (MParameter* quiet : {static_cast<MParameter*>(&p.ratio), static_cast<MParameter*>(&p.gain),
                              static_cast<MParameter*>(&p.volume), static_cast<MParameter*>(&p.panorama)})
    {
        quiet->SetParameterEdited(0.75);
        quiet->SetParameterProcessing(0.75);
        EXPECT_FALSE(p.IsUpdateNeeded()) << Text(static_cast<MParameterWithGUI*>(quiet)->GetName());
    }
    p.ProcessVoicesBefore(Block);
    p.ProcessUpdate();
    EXPECT_EQ(p.invalidated, 0);

    // As the host sets a stepped parameter: the edited value, then the
    // processing value.
    ASSERT_TRUE(p.mode.SetParameterEdited(5.0 / 7.0));
    p.mode.SetParameterProcessing(p.mode.GetParameterEdited());
    EXPECT_TRUE(p.IsUpdateNeeded());
    EXPECT_EQ(p.mode.GetIndex(), MRatioMode::FadeSmooth);
    p.ProcessVoicesBefore(Block);
    EXPECT_FALSE(p.IsUpdateNeeded());
    EXPECT_TRUE(p.editorInvalidationRequested.load());
    p.ProcessUpdate();
    p.ProcessUpdate();
    EXPECT_EQ(p.invalidated, 1);
    p.DestroyPlugin();
}

TEST(RatioModule, StoresChangedValuesUnderHashAndIdentifierAndTheModeByName)
{
    Ratio m(MakeBasic());
    MRatioPlugin& p = m.plugin;
    EXPECT_EQ(State(p), "<S #=\"1\" MaxLFOBlockSize=\"32\"/>");
    SetValue(p.ratio, 1.0);
    SetValue(p.gain, -3.0);
    SetValue(p.volume, 0.5);
    SetValue(p.panorama, 0.25);
    SetMode(p, MRatioMode::CutSmooth);
    std::string const stored = State(p);
    EXPECT_EQ(stored, "<S #=\"1\" #Ratio=\"1\" #Gain=\"-3\" #Volume=\"0.5\" #panorama=\"0.25\" #Mode=\"Cut smooth\" "
                      "MaxLFOBlockSize=\"32\"/>");

    Ratio other(MakeBasic());
    MRatioPlugin& q = other.plugin;
    Load(q, stored.substr(3, stored.size() - 5));
    EXPECT_EQ(q.ratio.GetEditedValue(), 1.0);
    EXPECT_EQ(q.gain.GetEditedValue(), -3.0);
    EXPECT_EQ(q.volume.GetEditedValue(), 0.5);
    EXPECT_EQ(q.panorama.GetEditedValue(), 0.25);
    EXPECT_EQ(q.mode.GetIndex(), MRatioMode::CutSmooth);
    // Missing keys load their defaults, values beyond the range its ends.
    Load(q, "#=\"1\" #Ratio=\"3\" #Mode=\"Linear\"");
    EXPECT_EQ(q.ratio.GetEditedValue(), 1.0);
    EXPECT_EQ(q.gain.GetEditedValue(), 0.0);
    EXPECT_EQ(q.volume.GetEditedValue(), 1.0);
    EXPECT_EQ(q.mode.GetIndex(), MRatioMode::Linear);
}

// The module made directly (the full class) and its Basic variant give the
// same parameters and the same output; only the full one owns modulators.
TEST(RatioModule, TheBasicVariantProcessesExactlyAsTheFullModule)
{
    Ratio basic(MakeBasic());
    Ratio full(*new MRatioPlugin(GridParams()));
    EXPECT_FALSE(full.plugin.basic);
    EXPECT_EQ(full.plugin.lfos.GetCount(), 2);
    EXPECT_EQ(basic.plugin.lfos.GetCount(), 0);
    ASSERT_EQ(basic.plugin.GetParameterListCount(), full.plugin.GetParameterListCount());
    std::vector<std::vector<float>> results;
    for (MRatioPlugin* p : {&basic.plugin, &full.plugin})
    {
        SetMode(*p, MRatioMode::FadeSmooth);
        SetValue(p->gain, -2.0);
        SetValue(p->panorama, -0.3);
        SetValue(p->ratio, 0.1);
        MoveValue(p->ratio, 0.7);
        Buses in(2, 300);
        Buses out(2, 300);
        for (int i = 0; i < 300; ++i)
            for (int c = 0; c < 4; ++c)
                in.channels[c][i] = static_cast<float>(std::sin(0.05 * i * (c + 1)));
        p->ProcessBasicPlugin(in.Get(), out.Get(), 300);
        results.push_back(out.At(0, 0));
        results.push_back(out.At(0, 1));
    }
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[3]);
}

} // namespace MRatioPluginTestFile
