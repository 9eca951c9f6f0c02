#include "utility/MMixerPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RatioTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMixerPluginTestFile
{

using namespace RatioTest;

namespace
{

constexpr int Block = 64;

// A mixer of the given input buses without a host (so one panel per bus),
// set up for stereo at 48 kHz.
struct Mixer
{
    explicit Mixer(int buses, int channels = 2) : module(Made(buses), channels), p(module.plugin)
    {
        p.SetupBasicPlugin();
    }
    static MAudioPlugin& Made(int buses)
    {
        MAudioPlugin& made = MMixerPluginBasicInterface(GridParams());
        made.inputBusCount = buses;
        made.inputBusesInUse = buses;
        return made;
    }
    MMixerPlugin::MInputParameters& operator[](int k) { return p.GetPanel(k); }

    Module<MMixerPlugin> module;
    MMixerPlugin& p;
};

// Input buses of two channel slots each: bus b channel c is the constant
// (b + 1) * (c + 1) * 0.1, or a given signal.
struct Inputs
{
    Inputs(int buses, int samples) : channels(2 * buses, samples)
    {
        for (int b = 0; b < buses; ++b)
            for (int c = 0; c < 2; ++c)
                std::fill(channels[2 * b + c].begin(), channels[2 * b + c].end(),
                          static_cast<float>(0.1 * (b + 1) * (c + 1)));
    }
    float Value(int bus, int c, int i) { return channels[2 * bus + c][i]; }
    float** Get() { return channels.Get(); }
    Channels channels;
};

} // namespace

TEST(MixerModule, IdentityAndOnePanelPerBusWithoutAHost)
{
    Mixer m(3);
    MMixerPlugin& p = m.p;
    EXPECT_NE(dynamic_cast<MMixerPluginBasic*>(&p), nullptr);
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(Text(p.GetPluginID()), "MMixer");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Tools");
    EXPECT_EQ(p.GetTailSamples(), 0);
    EXPECT_EQ(p.GetLatency(), 0);
    EXPECT_EQ(p.GetPanelCount(), 3);
    EXPECT_EQ(p.mergers.GetCount(), 3);
    // Without a host bus count the module keeps one panel.
    Mixer lone(0);
    EXPECT_EQ(lone.p.GetPanelCount(), 1);
}

// The panels in declaration order with their names, identifiers, ranges,
// defaults, help texts, layout codes and flags; no parameter asks for the
// change notification.
TEST(MixerModule, PanelsDeclareTheirParametersInOrder)
{
    Mixer m(2);
    MMixerPlugin& p = m.p;
    // Dry/Wet keeps the display flag a new parameter has.
    bool const dryWetFlag7 = MMixerPlugin::DryWet().HasFlag(MParameter::FlagBit7);
    struct Row
    {
        MParameterWithGUI* parameter;
        char const* name;
        char const* storedAs;
        double minimum, maximum, defaultValue; // NAN: not a number parameter
        char const* help;
        int layout;
        bool flag7;
    } const rows[] = {
        {&m[0].panel, "Input 1", "#Input1", NAN, NAN, NAN,
         "<name>Input panel</name> contains settings of a particular input.", 2, false},
        {&m[0].mute, "Mute", "#Mute1", NAN, NAN, NAN, "<name>Mute</name> button mutes this input.", 0, false},
        {&m[0].solo, "Solo", "#Solo1", NAN, NAN, NAN, "", 0, false},
        {&m[0].volume, "Volume", "#Volume1", 0.0, 2.0, 1.0, "<name>Volume</name> defines the volume of the input.", 0,
         false},
        {&m[0].panorama, "Panorama", "#Panorama1", -1.0, 1.0, 0.0,
         "<name>Panorama</name> defines the panorama applied to the input.", 0, false},
        {&m[1].panel, "Input 2", "#Input2", NAN, NAN, NAN,
         "<name>Input panel</name> contains settings of a particular input.", 4, false},
        {&m[1].mute, "Mute", "#Mute2", NAN, NAN, NAN, "<name>Mute</name> button mutes this input.", 0, false},
        {&m[1].solo, "Solo", "#Solo2", NAN, NAN, NAN, "", 0, false},
        {&m[1].volume, "Volume", "#Volume2", 0.0, 2.0, 1.0, "<name>Volume</name> defines the volume of the input.", 0,
         false},
        {&m[1].panorama, "Panorama", "#Panorama2", -1.0, 1.0, 0.0,
         "<name>Panorama</name> defines the panorama applied to the input.", 0, false},
        {&m[1].dryWet, "Dry/Wet", "#DryWet2", -2.0, 2.0, 1.0,
         "<name>Dry/wet</name> defines the mix ratio for this input.", 0, dryWetFlag7},
        {&m[1].depth, "Depth", "#Depth2", 0.0, 1.0, 0.5,
         "<name>Depth</name> controls the amount of modulation. It is used in some modes only.", 0, true},
        {&m[1].mode, "Mode", "#Mode2", NAN, NAN, NAN, nullptr, 1, false},
    };
    ASSERT_EQ(p.GetParameterListCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
    {
        Row const& row = rows[i];
        SCOPED_TRACE(row.storedAs);
        MParameterWithGUI& parameter = *row.parameter;
        ASSERT_EQ(&p.GetParameterListItem(i), &parameter);
        EXPECT_EQ(Text(parameter.GetName()), row.name);
        EXPECT_EQ(Text(parameter.GetStorageIdentifier(1, 0)), row.storedAs);
        if (row.help != nullptr)
        {
            EXPECT_EQ(Text(parameter.GetHelpText()), row.help);
        }
        EXPECT_EQ(parameter.layoutCode, row.layout);
        EXPECT_EQ(parameter.HasFlag(MParameter::FlagBit7), row.flag7);
        EXPECT_FALSE(parameter.HasFlag(MParameter::FlagMarksUpdate));
        if (!std::isnan(row.minimum))
        {
            auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*parameter.GetValue());
            EXPECT_EQ(value.GetMinimum(), row.minimum);
            EXPECT_EQ(value.GetMaximum(), row.maximum);
            EXPECT_EQ(value.GetDefault(), row.defaultValue);
            EXPECT_EQ(value.GetValue(), row.defaultValue);
        }
    }
    EXPECT_EQ(m[0].panorama.displayColor, 0xff7d7f00u);
    EXPECT_EQ(m[0].mute.GetButtonType(), MParameterButtonType::Push);
    EXPECT_EQ(m[0].solo.GetButtonType(), MParameterButtonType::Push);
    // The mode offers "Mix" to "Sync" and begins its help with its own text.
    EXPECT_EQ(m[1].mode.GetParameterValueCount(), 8);
    EXPECT_EQ(m[1].mode.GetIndex(), MSignalMergerMode::Mix);
    EXPECT_EQ(Text(m[1].mode.GetParameterValueTextFrom01(1.0)), "Sync");
    EXPECT_EQ(Text(m[1].mode.GetHelpText())
                  .rfind("<name>Mode</name> defines the way the input is combined with the previous one. ", 0),
              0u);
    // Volume 1 is 0 dB; the knob's middle is the value 0.5, a quarter of the
    // level.
    EXPECT_NEAR(m[0].volume.value.ValueToRatio(0.5), 0.5, 1e-12);
}

// Which inputs sound, and at what level, in "Mix": the output is the sum of
// every sounding input times its gain v^2 within 1e-7.
TEST(MixerModule, MuteSoloAndVolumeDecideWhatTheMixHolds)
{
    struct Case
    {
        char const* what;
        int buses;
        unsigned mutes, solos; // bit k: input k + 1
        double volume[3];      // the values v; NAN: the knob at 0.5
        double expected[3];    // the gain of each input in the output
    } const cases[] = {
        {"one bus is input 1", 1, 0, 0, {1.0, 1.0, 1.0}, {1.0, 0.0, 0.0}},
        {"two buses sum", 2, 0, 0, {1.0, 1.0, 1.0}, {1.0, 1.0, 0.0}},
        {"three buses sum", 3, 0, 0, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}},
        {"solo on input 3 silences 1 and 2", 3, 0, 4, {1.0, 1.0, 1.0}, {0.0, 0.0, 1.0}},
        {"two solos", 3, 0, 5, {1.0, 1.0, 1.0}, {1.0, 0.0, 1.0}},
        {"mute wins over solo", 3, 2, 2, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}},
        {"a muted input 1 still takes the others", 3, 1, 0, {1.0, 1.0, 1.0}, {0.0, 1.0, 1.0}},
        {"volume 2 is +12.04 dB", 2, 0, 0, {2.0, 1.0, 1.0}, {4.0, 1.0, 0.0}},
        {"the knob at 0.5 is -12.04 dB", 2, 0, 0, {1.0, NAN, 1.0}, {1.0, 0.25, 0.0}},
        {"volume 0 silences", 2, 0, 0, {0.0, 1.0, 1.0}, {0.0, 1.0, 0.0}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mixer m(c.buses);
        for (int k = 0; k < c.buses; ++k)
        {
            m[k].mute.SetParameterEdited((c.mutes >> k) & 1u ? 1.0 : 0.0);
            m[k].solo.SetParameterEdited((c.solos >> k) & 1u ? 1.0 : 0.0);
            if (std::isnan(c.volume[k]))
            {
                m[k].volume.SetParameterEdited(0.5);
                m[k].volume.InitializeByEdited();
            }
            else
                SetValue(m[k].volume, c.volume[k]);
        }
        Inputs in(c.buses, Block);
        Channels out(2, Block);
        m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        for (int ch = 0; ch < 2; ++ch)
        {
            double expected = 0.0;
            for (int k = 0; k < c.buses; ++k)
                expected += c.expected[k] * in.Value(k, ch, 0);
            for (int i = 0; i < Block; ++i)
                ASSERT_NEAR(out[ch][i], expected, 1e-7) << "channel " << ch << " sample " << i;
        }
    }
}

// Panorama applies per input; moved Volume ramps linearly in the gain over
// the block; other panels' Mode, Dry/Wet and Depth leave a "Mix" input alone.
TEST(MixerModule, MixInputsGoThroughVolumeRampAndPanoramaOnly)
{
    Mixer m(2);
    m[1].panorama.value.SetValue(1.0);
    m[1].panorama.InitializeByEdited();
    SetValue(m[1].dryWet, -2.0);
    SetValue(m[1].depth, 0.0);
    MoveValue(m[1].volume, 2.0); // from 1: the gain ramps 1 -> 4
    Inputs in(2, Block);
    Channels out(2, Block);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    // Hard right: both channels of input 2 on the right.
    for (int i = 0; i < Block; ++i)
    {
        double const g = 1.0 + 3.0 * i / Block;
        ASSERT_NEAR(out[0][i], in.Value(0, 0, i), 1e-6) << i;
        ASSERT_NEAR(out[1][i], in.Value(0, 1, i) + g * (in.Value(1, 0, i) + in.Value(1, 1, i)), 2e-6) << i;
    }
    // The dry/wet and depth values were not taken: they would ramp in a
    // merging mode.
    EXPECT_EQ(m[1].dryWet.GetPreviousValue(), -2.0);
}

// A merging input acts on the mix so far: "Ring modulation" gives the mix
// times the input, blended by Dry/Wet e as mix * min(1, 2 - |e|) + ring *
// clamp(e, -1, 1). Moved from 1 to 2, e ramps over one block from 1 by
// 1/n per sample, and the next block holds 2.
TEST(MixerModule, DryWetRampsOverOneBlockWhenInputsMerge)
{
    Mixer m(2);
    m[1].mode.SetIndex(MSignalMergerMode::RingModulation);
    Inputs in(2, Block);
    for (int i = 0; i < Block; ++i)
    {
        in.channels[0][i] = static_cast<float>(0.5 * std::sin(0.1 * i));
        in.channels[2][i] = static_cast<float>(0.8 * std::cos(0.07 * i));
    }
    Channels out(2, Block);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    for (int i = 0; i < Block; ++i)
    {
        double const a = in.Value(0, 0, i);
        double const b = in.Value(1, 0, i);
        ASSERT_NEAR(out[0][i], a + a * b, 1e-6) << "steady 1 at " << i;
    }
    MoveValue(m[1].dryWet, 2.0);
    for (int block = 0; block < 2; ++block)
    {
        m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        for (int i = 0; i < Block; ++i)
        {
            double const e = block == 0 ? 1.0 + static_cast<double>(i) / Block : 2.0;
            double const a = in.Value(0, 0, i);
            double const b = in.Value(1, 0, i);
            ASSERT_NEAR(out[0][i], a * std::min(1.0, 2.0 - e) + a * b, 1e-6) << "block " << block << " at " << i;
        }
    }
    EXPECT_EQ(m[1].dryWet.GetPreviousValue(), 2.0);
}

// An input switched to "Mix" leaves its merger as it was; back in its
// merging mode it plays the same merger without setting it up again.
TEST(MixerModule, SwitchingThroughMixKeepsTheMergersSetUp)
{
    Mixer m(3);
    m[1].mode.SetIndex(MSignalMergerMode::RingModulation);
    m[2].mode.SetIndex(MSignalMergerMode::Maximization);
    Inputs in(3, Block);
    Channels out(2, Block);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    MSignalMerger const* ring = m.p.GetMerger(1);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetMode(), MSignalMergerMode::RingModulation);
    EXPECT_EQ(m.p.GetMerger(2)->GetMode(), MSignalMergerMode::Maximization);
    m[1].mode.SetIndex(MSignalMergerMode::Mix);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    EXPECT_EQ(m.p.GetMerger(1), ring);
    EXPECT_EQ(ring->GetMode(), MSignalMergerMode::RingModulation);
    m[1].mode.SetIndex(MSignalMergerMode::RingModulation);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    EXPECT_EQ(m.p.GetMerger(1), ring);
    // Input 3 maximises against the mix of inputs 1 and 2 (ring: 0.1 +
    // 0.1 * 0.2 on the left) and adds it: mix + max(mix, 0.3).
    double const mix = 0.1 + 0.1 * 0.2;
    EXPECT_NEAR(out[0][0], mix + std::max(mix, 0.3), 1e-6);
    // A set-up starts each merger fresh in its input's mode.
    m.p.SetupBasicPlugin();
    EXPECT_EQ(m.p.GetMerger(1)->GetMode(), MSignalMergerMode::RingModulation);
    EXPECT_EQ(m.p.GetMerger(0)->GetMode(), MSignalMergerMode::Mix);
}

// The first input and the next one heard go into the output in one pass
// where both hold steady, centred levels. Against a mixer made under the
// forced full path (the two gain stages one after the other), through
// levels at unity and not, ramps of either, a pan that moves or stands off
// the centre, mutes and solos that change which input comes next, a
// merging mode, one channel and two, blocks of 1 to 4,097 samples at two
// offsets: the same output bits in every block and the same levels after.
TEST(MixerModule, TwoSteadyInputsInOnePassGiveTheStagesBits)
{
    using Change = void (*)(Mixer&);
    struct Step
    {
        char const* what;
        Change change;
    } const steps[] = {
        {"every level at unity",
         [](Mixer&) {
         }},
        {"input 2 at 0.5",
         [](Mixer& m)
         {
             SetValue(m[1].volume, 0.5);
         }},
        {"input 1 at 0.7",
         [](Mixer& m)
         {
             SetValue(m[0].volume, 0.7);
         }},
        {"input 1 ramps",
         [](Mixer& m)
         {
             MoveValue(m[0].volume, 1.3);
         }},
        {"input 2 ramps",
         [](Mixer& m)
         {
             MoveValue(m[1].volume, 0.2);
         }},
        {"input 1 back at unity",
         [](Mixer& m)
         {
             SetValue(m[0].volume, 1.0);
         }},
        {"input 1 panned",
         [](Mixer& m)
         {
             SetValue(m[0].panorama, -0.5);
         }},
        {"input 1 centred",
         [](Mixer& m)
         {
             SetValue(m[0].panorama, 0.0);
         }},
        {"input 2's pan ramps",
         [](Mixer& m)
         {
             MoveValue(m[1].panorama, 0.3);
         }},
        {"input 2 centred",
         [](Mixer& m)
         {
             SetValue(m[1].panorama, 0.0);
         }},
        {"input 2 muted: input 3 comes next",
         [](Mixer& m)
         {
             m[1].mute.SetParameterEdited(1.0);
         }},
        {"input 3 soloed: input 1 silent",
         [](Mixer& m)
         {
             m[2].solo.SetParameterEdited(1.0);
         }},
        {"inputs 1 and 3 soloed",
         [](Mixer& m)
         {
             m[0].solo.SetParameterEdited(1.0);
         }},
        {"no solo, no mute",
         [](Mixer& m)
         {
             m[0].solo.SetParameterEdited(0.0);
             m[2].solo.SetParameterEdited(0.0);
             m[1].mute.SetParameterEdited(0.0);
         }},
        {"input 2 merges",
         [](Mixer& m)
         {
             m[1].mode.SetIndex(MSignalMergerMode::RingModulation);
         }},
        {"input 2 mixes again",
         [](Mixer& m)
         {
             m[1].mode.SetIndex(MSignalMergerMode::Mix);
         }},
        {"input 2 silent",
         [](Mixer& m)
         {
             SetValue(m[1].volume, 0.0);
         }},
        {"input 1 silent, input 2 at unity",
         [](Mixer& m)
         {
             SetValue(m[0].volume, 0.0);
             SetValue(m[1].volume, 1.0);
         }},
        {"input 1 muted",
         [](Mixer& m)
         {
             m[0].mute.SetParameterEdited(1.0);
         }},
        {"input 1 back",
         [](Mixer& m)
         {
             m[0].mute.SetParameterEdited(0.0);
             SetValue(m[0].volume, 1.0);
         }},
    };
    constexpr int Buses = 3;
    int const lengths[] = {1, 7, 32, 33, 64, 1024, 4097};
    for (int channels = 1; channels <= 2; ++channels)
        for (int n : lengths)
            for (int offset : {0, 3})
            {
                SCOPED_TRACE(::testing::Message() << channels << " channels, blocks of " << n << " at " << offset);
                Mixer fast(Buses, channels);
                char const* const before = std::getenv("DRIFT_FULL_PATH");
                std::string const kept = before != nullptr ? before : "";
                setenv("DRIFT_FULL_PATH", "1", 1);
                Mixer full(Buses, channels);
                if (before != nullptr)
                    setenv("DRIFT_FULL_PATH", kept.c_str(), 1);
                else
                    unsetenv("DRIFT_FULL_PATH");
                ASSERT_FALSE(fast.p.IsFullPathForced());
                ASSERT_TRUE(full.p.IsFullPathForced());
                int block = 0;
                for (Step const& step : steps)
                {
                    SCOPED_TRACE(step.what);
                    step.change(fast);
                    step.change(full);
                    // Two blocks a step: the second finds its levels kept.
                    for (int twice = 0; twice < 2; ++twice, ++block)
                    {
                        Inputs in(Buses, n + offset);
                        for (int k = 0; k < 2 * Buses; ++k)
                            for (int i = 0; i < n + offset; ++i)
                                in.channels[k][i] =
                                    static_cast<float>(std::sin(0.013 * (i + block * n) * (k + 1)) * (0.3 + 0.1 * k));
                        Channels outFast(2, n + offset);
                        Channels outFull(2, n + offset);
                        std::vector<float*> source, fastTargets, fullTargets;
                        for (int k = 0; k < 2 * Buses; ++k)
                            source.push_back(in.Get()[k] + offset);
                        for (int c = 0; c < 2; ++c)
                        {
                            fastTargets.push_back(outFast.Get()[c] + offset);
                            fullTargets.push_back(outFull.Get()[c] + offset);
                        }
                        fast.p.ProcessBasicPlugin(source.data(), fastTargets.data(), n);
                        full.p.ProcessBasicPlugin(source.data(), fullTargets.data(), n);
                        for (int c = 0; c < channels; ++c)
                            ASSERT_EQ(std::memcmp(outFast.Get()[c], outFull.Get()[c], sizeof(float) * (n + offset)), 0)
                                << "block " << block << " channel " << c;
                    }
                }
                for (int k = 0; k < Buses; ++k)
                {
                    EXPECT_EQ(fast[k].volume.GetPreviousValue(), full[k].volume.GetPreviousValue());
                    EXPECT_EQ(fast[k].panorama.GetPreviousValue(), full[k].panorama.GetPreviousValue());
                }
            }
}

// A block longer than the set-up's largest is mixed in pieces; a steady mix
// gives what blocks of the largest size give.
TEST(MixerModule, ABlockLongerThanTheLargestIsMergedInPieces)
{
    Mixer m(2);
    m[1].mode.SetIndex(MSignalMergerMode::Maximization);
    SetValue(m[1].dryWet, 0.5);
    int const n = 2 * m.p.maxBlockSize + 100;
    Inputs in(2, n);
    for (int i = 0; i < n; ++i)
        in.channels[2][i] = static_cast<float>(std::sin(0.01 * i));
    Channels out(2, n);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), n);
    for (int i = 0; i < n; i += 97)
    {
        double const a = in.Value(0, 0, i);
        double const b = in.Value(1, 0, i);
        ASSERT_NEAR(out[0][i], a + 0.5 * std::max(a, b), 1e-6) << i;
    }
}

// The voice path mixes by volume and panorama: solo, mode and dry/wet play
// no part; a muted input is left out.
TEST(MixerModule, VoicesMixByVolumeAndPanoramaOnly)
{
    Mixer m(3);
    SetValue(m[0].volume, 2.0);
    m[1].solo.SetParameterEdited(1.0);
    m[1].mode.SetIndex(MSignalMergerMode::RingModulation);
    m[2].mute.SetParameterEdited(1.0);
    Inputs in(3, Block);
    Channels out(2, Block);
    MVoiceInfo voice;
    m.p.ProcessVoicesBefore(Block);
    EXPECT_EQ(m.p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), Block, 1), 0);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(out[c][Block - 1], 4.0 * in.Value(0, c, 0) + in.Value(1, c, 0), 1e-6);
    m[0].mute.SetParameterEdited(1.0);
    m.p.ProcessVoicesBefore(Block);
    (void)m.p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), Block, 1);
    EXPECT_NEAR(out[1][0], in.Value(1, 1, 0), 1e-7);
}

// Panels beyond the routed inputs keep their values, store them and load
// them back; the stored keys are "#" + identifier.
TEST(MixerModule, UnusedPanelsKeepAndStoreTheirValues)
{
    Mixer m(3);
    m.p.inputBusCount = 2;
    m.p.inputBusesInUse = 2;
    m.p.SetupBasicPlugin();
    SetValue(m[2].volume, 0.5);
    m[2].mode.SetIndex(MSignalMergerMode::Sync);
    m[1].mute.SetParameterEdited(1.0);
    Inputs in(3, Block);
    Channels out(2, Block);
    m.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    EXPECT_NEAR(out[0][0], in.Value(0, 0, 0), 1e-7) << "only input 1 sounds";
    std::string const state = State(m.p);
    EXPECT_NE(state.find("#Volume3=\"0.5\""), std::string::npos) << state;
    EXPECT_NE(state.find("#Mode3=\"Sync\""), std::string::npos) << state;
    EXPECT_NE(state.find("#Mute2=\"1\""), std::string::npos) << state;
    EXPECT_EQ(state.find("#Volume1"), std::string::npos) << "defaults are not written";

    Mixer loaded(3);
    Load(loaded.p, "#=\"1\" #Volume3=\"0.25\" #Mode2=\"Frequency shift\" #DryWet2=\"-1.5\" #Depth3=\"0.2\"");
    EXPECT_EQ(loaded[2].volume.GetEditedValue(), 0.25);
    EXPECT_EQ(loaded[1].mode.GetIndex(), MSignalMergerMode::FrequencyShift);
    EXPECT_EQ(loaded[1].dryWet.GetEditedValue(), -1.5);
    EXPECT_EQ(loaded[2].depth.GetEditedValue(), 0.2);
    // A mode the mixer does not offer loads as "Mix".
    Load(loaded.p, "#=\"1\" #Mode2=\"Ducking\"");
    EXPECT_EQ(loaded[1].mode.GetIndex(), MSignalMergerMode::Mix);
}

} // namespace MMixerPluginTestFile
