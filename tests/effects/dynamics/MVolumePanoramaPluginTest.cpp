#include "dynamics/MVolumePanoramaPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DynamicsModuleTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVolumePanoramaPluginTestFile
{

using namespace DynamicsModuleTest;

namespace
{

constexpr int Block = 128;
// 20 log10(0.5): the gain that halves.
constexpr double MinusHalf = -6.020599913279624;
constexpr double PlusDouble = 6.020599913279624;

// The module as the grid makes it, initialised and processing a channel
// count.
struct Module : Configured
{
    explicit Module(int channels = 2)
        : plugin(static_cast<MVolumePanoramaPlugin&>(MVolumePanoramaPluginBasicInterface(GridParams())))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }

    MVolumePanoramaPlugin& plugin;
};

// A stereo block of two different constant levels (left, right) processed
// once, out of place.
struct Levels
{
    float left;
    float right;
};

Levels ProcessConstant(MVolumePanoramaPlugin& plugin, int channels, float left, float right, bool voice = false)
{
    Channels in(channels, Block);
    Channels out(channels, Block);
    for (int i = 0; i < Block; ++i)
    {
        in[0][i] = left;
        if (channels > 1)
            in[1][i] = right;
    }
    if (voice)
    {
        MVoiceInfo info;
        plugin.ProcessVoicesBefore(Block);
        EXPECT_EQ(plugin.ProcessVoice(info, nullptr, in.Get(), out.Get(), Block, 1), 0);
    }
    else
        plugin.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    // Every sample of a steady block is the same.
    for (int c = 0; c < channels; ++c)
        for (int i = 1; i < Block; ++i)
            EXPECT_EQ(out[c][i], out[c][0]) << c << " " << i;
    return {out[0][0], channels > 1 ? out[1][0] : 0.0f};
}

std::string State(MAudioPlugin& plugin)
{
    MXmlItem state(MStringT<60>("S"));
    MXmlStore store(state, true);
    plugin.Store(store);
    return XmlText(state);
}

void Load(MAudioPlugin& plugin, char const* attributes)
{
    MXmlItem state(MStringT<60>("S"));
    // The stored form is built by hand: "#" marks the "#"-prefixed keys.
    std::string const text = std::string("<S ") + attributes + "/>";
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    state.Load(stream);
    MXmlStore store(state, false);
    plugin.Store(store);
}

} // namespace

TEST(VolumePanoramaModule, IdentityIsTheModulesOwnWithTheGridsCreationParameters)
{
    Module m;
    MVolumePanoramaPlugin& p = m.plugin;
    EXPECT_EQ(Text(p.GetPluginID()), "MQVVolumePanorama");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Filter");
    for (MStringT<60> const* name : {&p.visualName, &p.name2, &p.name3, &p.name4})
        EXPECT_EQ(Text(*name), "MQVVolumePanorama");
    // The grid's record reaches the module unchanged.
    EXPECT_EQ(Text(p.GetName()), "Driftchamber");
    EXPECT_EQ(Text(p.GetCategory()), "Reverb");
    EXPECT_EQ(p.GetTailSamples(), 0);
    EXPECT_EQ(p.GetLatency(), 0);
}

TEST(VolumePanoramaModule, SevenParametersInOrderWithTheirRangesDefaultsAndHelp)
{
    Module m;
    MVolumePanoramaPlugin& p = m.plugin;
    struct Row
    {
        MParameterDoubleBase* parameter;
        char const* name;
        char const* storedAs;
        double minimum;
        double maximum;
        double defaultValue;
        double origin;
        char const* help;
    } const rows[] = {
        {&p.volume, "Volume", "#Volume", 0.0, 1.0, 1.0, 0.0, "<name>Volume</name> controls the output level."},
        {&p.gain, "Gain", "#Gain", -24.0, 24.0, 0.0, 0.5, "<name>Output gain</name> defines the output gain."},
        {&p.panorama, "Panorama", "#Panorama", -1.0, 1.0, 0.0, 0.5,
         "<name>Panorama</name> defines the output panorama."},
        // Help from the product's documentation map, which a test has not.
        {&p.panoramaLaw, "Panorama law", "#PanoramaLaw", -12.0, 12.0, 6.0, 0.5, ""},
        {&p.gainLeft, "Gain left", "#GainLeft", -24.0, 24.0, 0.0, 0.5,
         "<name>Gain left</name> defines the output volume adjustment for the left channel."},
        {&p.gainRight, "Gain right", "#GainRight", -24.0, 24.0, 0.0, 0.5,
         "<name>Gain right</name> defines the output volume adjustment for the right channel."},
        {&p.widening, "Widening", "#Widening", -1.0, 2.0, 0.0, 1.0 / 3.0, ""},
    };
    ASSERT_EQ(p.GetParameterListCount(), 7);
    for (int i = 0; i < 7; ++i)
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
        EXPECT_NEAR(value.GetOriginPosition(), row.origin, 1e-12) << row.name;
        EXPECT_EQ(Text(parameter.GetHelpText()), row.help) << row.name;
        EXPECT_FALSE(parameter.HasFlag(MParameter::FlagMarksUpdate)) << row.name << " asks for a change notification";
        EXPECT_TRUE(parameter.IsStored()) << row.name;
    }
    EXPECT_EQ(Text(p.gain.GetAlternativeName()), "Output");
    EXPECT_EQ(p.volume.GetProcessingValue(), 1.0);
    EXPECT_EQ(p.panoramaLaw.GetProcessingValue(), 6.0);
}

// One steady block of left 0.6, right 0.2 against the closed forms of the
// stages: gain 10^(dB/20), volume v^2, the pan law with f = (law - 1)|p| + 1
// for law = 10^((dB - 6)/20) (p >= 0: left (1 - p) L f, right (R + p L) f;
// p < 0: left (L - p R) f, right (1 + p) R f), and the width c = w + 1 on
// mid and side (left mid + c side, right mid - c side).
TEST(VolumePanoramaModule, EachStageFollowsItsClosedForm)
{
    struct Case
    {
        char const* what;
        int channels;
        double volume, gain, panorama, law, gainLeft, gainRight, widening;
        double left, right;
    } const cases[] = {
        {"Volume 0 silences whatever the gain", 2, 0.0, 24.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"Volume 0.5 is a quarter", 2, 0.5, 0.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.15, 0.05},
        {"Gain +6 dB", 2, 1.0, 6.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.6 * 1.9952623149688795, 0.2 * 1.9952623149688795},
        {"Gain left halves the left", 2, 1.0, 0.0, 0.0, 6.0, MinusHalf, 0.0, 0.0, 0.3, 0.2},
        {"Gain right doubles the right", 2, 1.0, 0.0, 0.0, 6.0, 0.0, PlusDouble, 0.0, 0.6, 0.4},
        {"hard right, law 6 dB", 2, 1.0, 0.0, 1.0, 6.0, 0.0, 0.0, 0.0, 0.0, 0.8},
        {"hard left, law 6 dB", 2, 1.0, 0.0, -1.0, 6.0, 0.0, 0.0, 0.0, 0.8, 0.0},
        // law 10^(-6/20) = 0.5011872336272722 at a hard pan
        {"hard right, law 0 dB", 2, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.8 * 0.5011872336272722},
        // f = (10^(-3/20) - 1) 0.5 + 1 = 0.8539728099806477
        {"half right, law 3 dB", 2, 1.0, 0.0, 0.5, 3.0, 0.0, 0.0, 0.0, 0.3 * 0.8539728099806477,
         0.5 * 0.8539728099806477},
        // f = (10^(6/20) - 1) 0.5 + 1 = 1.4976311574844397
        {"half left, law 12 dB", 2, 1.0, 0.0, -0.5, 12.0, 0.0, 0.0, 0.0, 0.7 * 1.4976311574844397,
         0.1 * 1.4976311574844397},
        {"Widening -1 is the mono sum", 2, 1.0, 0.0, 0.0, 6.0, 0.0, 0.0, -1.0, 0.4, 0.4},
        {"Widening 2 triples the side", 2, 1.0, 0.0, 0.0, 6.0, 0.0, 0.0, 2.0, 1.0, -0.2},
        // Trims before the pan: the halved left moves to the right.
        {"trims, then hard right", 2, 1.0, 0.0, 1.0, 6.0, MinusHalf, PlusDouble, 0.0, 0.0, 0.7},
        // Gain, volume and the left trim only; right gain, pan and width skip.
        {"mono", 1, 0.5, 6.0, 1.0, 0.0, MinusHalf, -24.0, 2.0, 0.6 * 1.9952623149688795 * 0.25 * 0.5, 0.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module m(c.channels);
        MVolumePanoramaPlugin& p = m.plugin;
        SetValue(p.volume, c.volume);
        SetValue(p.gain, c.gain);
        SetValue(p.panorama, c.panorama);
        SetValue(p.panoramaLaw, c.law);
        SetValue(p.gainLeft, c.gainLeft);
        SetValue(p.gainRight, c.gainRight);
        SetValue(p.widening, c.widening);
        Levels const out = ProcessConstant(p, c.channels, 0.6f, 0.2f);
        EXPECT_NEAR(out.left, c.left, 1e-6);
        EXPECT_NEAR(out.right, c.right, 1e-6);
    }
}

TEST(VolumePanoramaModule, DefaultsPassAudioBitExactlyInEveryLayout)
{
    for (int channels : {1, 2, 4})
    {
        Module m(channels);
        Channels in(channels, Block);
        Channels out(channels, Block);
        std::uint32_t seed = 12345;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < Block; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                in[c][i] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
            }
        for (int pass = 0; pass < 2; ++pass)
        {
            m.plugin.ProcessBasicPlugin(in.Get(), out.Get(), Block);
            EXPECT_EQ(out.data, in.data) << channels << " channels, block " << pass;
        }
        // In place as well.
        Channels same = in;
        same.pointers.clear();
        for (auto& channel : same.data)
            same.pointers.push_back(channel.data());
        m.plugin.ProcessBasicPlugin(same.Get(), same.Get(), Block);
        EXPECT_EQ(same.data, in.data) << channels << " channels in place";
    }
}

// A change ramps linearly in the linear gain across the next block, from
// the parameter's previous value, and holds from then on.
TEST(VolumePanoramaModule, AGainChangeRampsAcrossOneBlockThenHolds)
{
    Module m;
    MVolumePanoramaPlugin& p = m.plugin;
    MoveValue(p.gain, 6.0);
    Channels in(2, Block);
    Channels out(2, Block);
    for (int c = 0; c < 2; ++c)
        std::fill(in[c].begin(), in[c].end(), 1.0f);
    p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    double const end = 1.9952623149688795;
    for (int i = 0; i < Block; ++i)
    {
        EXPECT_NEAR(out[0][i], 1.0 + (end - 1.0) * i / Block, 2e-6) << i;
        EXPECT_EQ(out[1][i], out[0][i]) << i;
    }
    EXPECT_EQ(p.gain.GetPreviousValue(), 6.0);
    p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    for (int i = 0; i < Block; ++i)
        EXPECT_NEAR(out[0][i], end, 1e-6) << i;
}

// A stage that leaves neutral and comes back ramps back over one block and
// then passes the pair bit for bit, out of place and in place, as a module
// that never left it does; a level's ramp back runs linearly in its gain.
TEST(VolumePanoramaModule, AStageBackAtNeutralRampsBackThenPassesAudioBitExactly)
{
    struct Case
    {
        char const* what;
        double away;
        double neutral;
        double awayGain; // the level's linear gain away; 0: not a level
    } const cases[] = {
        {"Gain", 6.0, 0.0, 1.9952623149688795}, {"Volume", 0.5, 1.0, 0.25},  {"Gain left", MinusHalf, 0.0, 0.5},
        {"Gain right", PlusDouble, 0.0, 2.0},   {"Panorama", 0.5, 0.0, 0.0}, {"Widening", 1.0, 0.0, 0.0},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
    {
        Case const& c = cases[k];
        SCOPED_TRACE(c.what);
        Module m;
        MVolumePanoramaPlugin& p = m.plugin;
        auto move = [&](double value)
        {
            switch (k)
            {
            case 0:
                MoveValue(p.gain, value);
                break;
            case 1:
                MoveValue(p.volume, value);
                break;
            case 2:
                MoveValue(p.gainLeft, value);
                break;
            case 3:
                MoveValue(p.gainRight, value);
                break;
            case 4:
                MoveValue(p.panorama, value);
                break;
            default:
                MoveValue(p.widening, value);
                break;
            }
        };
        Channels in(2, Block);
        std::uint32_t seed = 777u + static_cast<std::uint32_t>(k);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < Block; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                in[ch][i] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
            }
        Channels out(2, Block);
        auto passes = [&]
        {
            p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
            return out.data == in.data;
        };
        EXPECT_TRUE(passes()) << "neutral";
        EXPECT_TRUE(passes()) << "neutral again";
        move(c.away);
        EXPECT_FALSE(passes()) << "the ramp away";
        EXPECT_FALSE(passes()) << "away";
        EXPECT_FALSE(passes()) << "away again";
        move(c.neutral);
        EXPECT_FALSE(passes()) << "the ramp back";
        if (c.awayGain > 0.0)
        {
            // The left channel, but for the right trim, which acts on the right.
            int const ch = k == 3 ? 1 : 0;
            for (int i = 0; i < Block; ++i)
            {
                double const g = c.awayGain + (1.0 - c.awayGain) * i / Block;
                EXPECT_NEAR(out[ch][i], in[ch][i] * g, 4e-6) << i;
            }
        }
        EXPECT_TRUE(passes()) << "back at neutral";
        EXPECT_TRUE(passes()) << "back at neutral again";
        Channels same = in;
        same.pointers.clear();
        for (auto& channel : same.data)
            same.pointers.push_back(channel.data());
        p.ProcessBasicPlugin(same.Get(), same.Get(), Block);
        EXPECT_EQ(same.data, in.data) << "in place";
    }
}

// The usual block's answer (levels at unity, pan and width neutral: a plain
// copy) is kept for the blocks after it only while nothing writes a value it
// read: after each kind of write the next block ramps away from the copy, as
// a module asking every block does.
TEST(VolumePanoramaModule, TheUsualBlockIsAskedAgainAfterAnyWriteOfTheValuesItReads)
{
    struct Case
    {
        char const* what;
        void (*write)(MVolumePanoramaPlugin&);
    } const cases[] = {
        {"Gain moved",
         [](MVolumePanoramaPlugin& p)
         {
             MoveValue(p.gain, 6.0);
         }},
        {"Volume set",
         [](MVolumePanoramaPlugin& p)
         {
             SetValue(p.volume, 0.5);
         }},
        {"Gain right moved",
         [](MVolumePanoramaPlugin& p)
         {
             MoveValue(p.gainRight, PlusDouble);
         }},
        {"Panorama moved",
         [](MVolumePanoramaPlugin& p)
         {
             MoveValue(p.panorama, 0.5);
         }},
        {"Widening moved",
         [](MVolumePanoramaPlugin& p)
         {
             MoveValue(p.widening, 1.0);
         }},
        // The previous value alone: the processing value stays at unity, and
        // the block ramps from the copied edited value back to it.
        {"Gain left edited, then copied to the previous values",
         [](MVolumePanoramaPlugin& p)
         {
             p.gainLeft.value.SetValue(MinusHalf);
             p.CopyValuesToPrevious();
         }},
        {"a state loaded",
         [](MVolumePanoramaPlugin& p)
         {
             Load(p, "#=\"1\" #Gain=\"-3\"");
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module m;
        MVolumePanoramaPlugin& p = m.plugin;
        Channels in(2, Block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < Block; ++i)
                in[ch][i] = 0.25f + 0.001f * static_cast<float>(i) - 0.5f * static_cast<float>(ch);
        Channels out(2, Block);
        auto passes = [&]
        {
            p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
            return out.data == in.data;
        };
        EXPECT_TRUE(passes()) << "neutral";
        EXPECT_TRUE(passes()) << "neutral again";
        c.write(p);
        EXPECT_FALSE(passes()) << "the block after the write";
    }
}

// The voice path pans before the trims: the left trim acts on what the pan
// left in the left channel, the right trim on the whole right channel.
TEST(VolumePanoramaModule, TheVoicePathPansBeforeTheTrims)
{
    struct Case
    {
        char const* what;
        int channels;
        double volume, gain, panorama, law, gainLeft, gainRight;
        double left, right;
    } const cases[] = {
        {"defaults", 2, 1.0, 0.0, 0.0, 6.0, 0.0, 0.0, 0.6, 0.2},
        {"Volume 0 silences whatever the gain", 2, 0.0, 24.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0},
        {"gain and volume", 2, 0.5, 6.0, 0.0, 6.0, 0.0, 0.0, 0.15 * 1.9952623149688795, 0.05 * 1.9952623149688795},
        {"hard right, then the trims", 2, 1.0, 0.0, 1.0, 6.0, MinusHalf, PlusDouble, 0.0, 1.6},
        {"half right, law 3 dB", 2, 1.0, 0.0, 0.5, 3.0, 0.0, 0.0, 0.3 * 0.8539728099806477, 0.5 * 0.8539728099806477},
        {"mono", 1, 1.0, 6.0, 1.0, 6.0, MinusHalf, -24.0, 0.6 * 1.9952623149688795 * 0.5, 0.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module m(c.channels);
        MVolumePanoramaPlugin& p = m.plugin;
        SetValue(p.volume, c.volume);
        SetValue(p.gain, c.gain);
        SetValue(p.panorama, c.panorama);
        SetValue(p.panoramaLaw, c.law);
        SetValue(p.gainLeft, c.gainLeft);
        SetValue(p.gainRight, c.gainRight);
        Levels const out = ProcessConstant(p, c.channels, 0.6f, 0.2f, true);
        EXPECT_NEAR(out.left, c.left, 1e-6);
        EXPECT_NEAR(out.right, c.right, 1e-6);
    }
}

TEST(VolumePanoramaModule, ABlockOfVoicesServesAPendingChangeRequestOnce)
{
    struct Counting : MVolumePanoramaPlugin
    {
        using MVolumePanoramaPlugin::MVolumePanoramaPlugin;
        void AnyChangeNotify() override { ++notified; }
        int notified = 0;
    };
    Configure();
    Counting p(GridParams());
    p.InitializePlugin();
    p.notified = 0;
    p.SetUpdateNeeded();
    p.ProcessVoicesBefore(Block);
    EXPECT_EQ(p.notified, 1);
    EXPECT_FALSE(p.IsUpdateNeeded());
    p.ProcessVoicesBefore(Block);
    EXPECT_EQ(p.notified, 1);
    p.DestroyPlugin();
}

TEST(VolumePanoramaModule, StoresChangedValuesUnderHashAndIdentifier)
{
    Module m;
    MVolumePanoramaPlugin& p = m.plugin;
    // Nothing but the core's global setting while every value is its default.
    EXPECT_EQ(State(p), "<S #=\"1\" MaxLFOBlockSize=\"32\"/>");
    SetValue(p.volume, 0.5);
    SetValue(p.gain, -3.0);
    SetValue(p.panorama, 0.25);
    SetValue(p.panoramaLaw, 0.0);
    SetValue(p.gainLeft, 1.5);
    SetValue(p.gainRight, -2.0);
    SetValue(p.widening, 2.0);
    EXPECT_EQ(State(p), "<S #=\"1\" #Volume=\"0.5\" #Gain=\"-3\" #Panorama=\"0.25\" #PanoramaLaw=\"0\" "
                        "#GainLeft=\"1.5\" #GainRight=\"-2\" #Widening=\"2\" MaxLFOBlockSize=\"32\"/>");
}

TEST(VolumePanoramaModule, LoadingSetsMissingKeysToTheirDefaultsAndLimitsToTheRange)
{
    Module m;
    MVolumePanoramaPlugin& p = m.plugin;
    SetValue(p.gain, 5.0);
    SetValue(p.gainRight, -7.0);
    Load(p, "#=\"1\" #Volume=\"0.25\" #PanoramaLaw=\"-20\" #Widening=\"1\" #GainLeft=\"30\"");
    EXPECT_EQ(p.volume.GetEditedValue(), 0.25);
    EXPECT_EQ(p.gain.GetEditedValue(), 0.0);
    EXPECT_EQ(p.panorama.GetEditedValue(), 0.0);
    EXPECT_EQ(p.panoramaLaw.GetEditedValue(), -12.0);
    EXPECT_EQ(p.gainLeft.GetEditedValue(), 24.0);
    EXPECT_EQ(p.gainRight.GetEditedValue(), 0.0);
    EXPECT_EQ(p.widening.GetEditedValue(), 1.0);
    // A Basic module reads no "Version" and no modulation sections.
    Load(p, "#=\"1\" Version=\"5\" ControllersEnabled=\"1\" #Volume=\"0.5\"");
    EXPECT_EQ(p.volume.GetEditedValue(), 0.5);
    EXPECT_EQ(p.controllersEnabled, 0);
}

} // namespace MVolumePanoramaPluginTestFile
