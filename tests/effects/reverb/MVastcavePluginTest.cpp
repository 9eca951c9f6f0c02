/*
 * Checks a reverb plug-in from its parameter list and identity through set-up, delay storage and
 * silence wait to the handlers of its switches. Most tests build a VastcaveModule, change
 * parameters or flags on its plugin member, and read the plug-in's fields back directly. Values
 * that set-up derives are read after a further Setup call, while the silence wait is queried
 * straight after the edits. Two tests construct the plug-in without the module, to reach its
 * feature settings and its factory function. Expected numbers are mostly seconds turned into
 * samples at the sample rate times the oversampling factor.
 */
#include "VastcaveTestSupport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "events/MRealTimeScope.h"
#include "values/MValueNumber.h"

namespace
{

// Ten significant digits with trailing zeros dropped keep the dump readable and hide rounding in
// the last bits of a double: 0.5 prints as "0.5" and one third as "0.3333333333". The fixture
// holds text in this form, so changing the format means rewriting it.
std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// One line per parameter of the module's own list, from "Globals" on:
// index, identifier, name, kind, range, default and, for continuous kinds,
// the texts at the ratios 0, 0.5 and 1.
std::string DumpParameters(MVastcavePlugin& plugin)
{
    std::ostringstream out;
    // The start is found by comparing addresses, not names or a fixed index, so parameters listed
    // ahead of the globals can change in number without disturbing the dump.
    int first = -1;
    for (int i = 0; i < plugin.GetParameterListCount(); ++i)
        if (&plugin.GetParameterListItem(i) == &plugin.globals)
            first = i;
    EXPECT_GE(first, 0);
    for (int i = first; i < plugin.GetParameterListCount(); ++i)
    {
        MParameterWithGUI& p = plugin.GetParameterListItem(i);
        // The generators' parameters follow the globals (their own tests).
        if (&p == &plugin.early[0].tab)
            break;
        // The index is counted from the globals, so the first row is 0 wherever they sit in the
        // full list.
        out << (i - first) << " | " << Utf8(p.GetIdentifier()) << " | " << Utf8(p.GetName()) << " | ";
        // The value's type decides the row: a double-valued parameter prints its range and three
        // sample texts, a boolean its default, read as on from 0.5 upwards. Other kinds print just
        // their type number, so a change in their range or default would not show in the dump.
        if (auto* value = dynamic_cast<MValueNumber<double, double, 0, 0>*>(p.GetValue()))
        {
            out << "continuous | " << Number(value->GetMinimum()) << " .. " << Number(value->GetMaximum()) << " | "
                << Number(value->GetDefault()) << " | " << Utf8(p.GetParameterValueTextFrom01(0.0)) << " ; "
                << Utf8(p.GetParameterValueTextFrom01(0.5)) << " ; " << Utf8(p.GetParameterValueTextFrom01(1.0))
                << " | notify " << (p.HasFlag(MParameter::FlagMarksUpdate) ? "on" : "off");
        }
        else if (p.GetParameterType() == MParameter::TypeBoolean)
            out << "switch | off/on | " << (p.GetParameterDefaultValue() >= 0.5 ? "on" : "off") << " | notify "
                << (p.HasFlag(MParameter::FlagMarksUpdate) ? "on" : "off");
        else
            out << "kind " << p.GetParameterType();
        out << "\n";
    }
    return out.str();
}

} // namespace

// The fixture is written from the parameter tables (rows, ranges, defaults,
// the value types' texts at both ends and the middle of the travel).
TEST(VastcavePlugin, ParameterListMatchesTheTables)
{
    VastcaveModule module;
    std::string const dump = DumpParameters(module.plugin);
    std::ifstream file("reverb/fixtures/vastcave_globals.txt");
    // Fatal, because comparing against an unopened file would bury the real cause under a full
    // text mismatch. The path is relative, so the test depends on the working directory.
    ASSERT_TRUE(file.good());
    std::stringstream expected;
    expected << file.rdbuf();
    // The whole text is compared, so order, spacing and the newline after the last row count too.
    EXPECT_EQ(dump, expected.str());
}

TEST(VastcavePlugin, IdentityAndCoreConfiguration)
{
    VastcaveModule module;
    MVastcavePlugin& plugin = module.plugin;
    EXPECT_EQ(Utf8(plugin.GetPluginID()), "MVastcave");
    EXPECT_EQ(Utf8(plugin.GetPluginCategory()), "Reverb");
    EXPECT_EQ(plugin.inputBusCount, 2);
    EXPECT_EQ(plugin.inputBusesInUse, 2);
    EXPECT_EQ(Utf8(plugin.GetInputBusName(0)), "In");
    EXPECT_EQ(Utf8(plugin.GetInputBusName(1)), "Sidechain");
    EXPECT_EQ(plugin.multiParameterCount, 64);
    EXPECT_EQ(plugin.lfoCount, 8);
    EXPECT_TRUE(plugin.multiParameterRangesAutomatable);
    EXPECT_EQ(plugin.GetLatency(), 0);
    EXPECT_EQ(Utf8(plugin.gain.GetAlternativeName()), "Output");
    EXPECT_EQ(plugin.widening.displayColor, plugin.panorama.displayColor);
    // The colour is read as raw bytes in memory order, which pins its layout as well as its value.
    unsigned char const* rgba = reinterpret_cast<unsigned char const*>(&plugin.widening.displayColor);
    EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{0, 127, 125, 255}));
    EXPECT_NEAR(plugin.widening.value.GetOrigin(), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(plugin.panorama.value.GetOrigin(), 0.5, 1e-12);
    EXPECT_NEAR(plugin.rightDelay.value.GetOrigin(), 0.5, 1e-12);
}

TEST(VastcavePlugin, ProductSettingsSetTheModulators)
{
    VastcaveConfiguration configuration;
    MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
    MVastcavePlugin plugin(params);
    // The settings have to be in place before InitializePluginFeatures, the call expected to carry
    // them into the plug-in. The values 3 and false differ from the 8 and true checked in the
    // identity test, so a plug-in that ignored them would fail here.
    plugin.GetShared().moduleFeatures.VastcaveModulators = 3;
    plugin.GetShared().moduleFeatures.VastcaveAutomateMPRanges = false;
    plugin.InitializePluginFeatures();
    EXPECT_EQ(plugin.lfoCount, 3);
    EXPECT_FALSE(plugin.multiParameterRangesAutomatable);
}

TEST(VastcavePlugin, FactoryCreatesTheModule)
{
    VastcaveConfiguration configuration;
    MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
    // The factory returns a reference to a heap object that the caller owns, hence the address
    // taken here and the delete at the end.
    MAudioPlugin* plugin = &MVastcavePluginInterface(params);
    ASSERT_NE(dynamic_cast<MVastcavePlugin*>(plugin), nullptr);
    delete plugin;
}

// The depth is 5 ms at the oversampled rate with the fraction cut off: 44100 * 0.005 = 220.5 gives
// 220, and 48000 at twofold oversampling gives 480, the same as 96000. In these rows the line
// length is the first power of two above twice the depth, for example 2 * 441 = 882 gives 1024.
TEST(VastcavePlugin, MaximumModulationDepthIsFiveMilliseconds)
{
    struct
    {
        double rate;
        int oversampling;
        int depth;
        int vibratoLine;
    } const cases[] = {{44100, 1, 220, 512},  {48000, 1, 240, 512},   {96000, 1, 480, 1024},
                       {88200, 1, 441, 1024}, {192000, 1, 960, 2048}, {48000, 2, 480, 1024}};
    for (auto const& c : cases)
    {
        VastcaveModule module(c.rate, 2, 256, c.oversampling);
        EXPECT_EQ(module.plugin.maximumModulationDepth, c.depth) << c.rate;
        ASSERT_EQ(module.plugin.late[5].vibratoLines.GetCount(), 2);
        EXPECT_EQ(module.plugin.late[5].vibratoLines[1].GetDelayLength(), c.vibratoLine) << c.rate;
        EXPECT_EQ(module.plugin.late[5].vibratoLines[1].readOffset, c.vibratoLine - 3);
    }
}

// One generator seeded 0x27659335 draws ER 1-4 then LR 1-6: the LFO start
// phases are the first ten uniform draws of that sequence, the same at
// every set-up.
TEST(VastcavePlugin, SetupDrawsTheSameSequenceEveryTime)
{
    VastcaveModule module;
    std::vector<double> expected;
    std::uint64_t state = 0x27659335;
    for (int i = 0; i < 10; ++i)
    {
        // A linear congruential step on a 48-bit state. The product can overflow 64 bits, but
        // unsigned wrap-around leaves the low 48 bits right, and the mask keeps just those.
        state = (state * 25214903917ull + 11) & ((1ull << 48) - 1);
        unsigned r = static_cast<unsigned>(state >> 16);
        // The draw is the upper 32 bits of the state. Folding the largest value to 0 keeps the
        // quotient below 1, since the divisor is that same value.
        if (r == 4294967295u)
            r = 0;
        expected.push_back(r / 4294967295.0);
    }
    auto phases = [&]
    {
        std::vector<double> out;
        for (auto& g : module.plugin.early)
            out.push_back(g.lfoPhase);
        for (auto& g : module.plugin.late)
            out.push_back(g.lfoPhase);
        return out;
    };
    // The doubles are compared exactly, so the generators' draws must give the same bits as the
    // division above, in the order early, then late.
    EXPECT_EQ(phases(), expected);
    // A phase of 5.0 lies outside the range of the draws, so it would stand out if the next set-up
    // kept old phases instead of drawing again.
    module.plugin.early[2].lfoPhase = 5.0;
    module.Setup(48000, 2);
    EXPECT_EQ(phases(), expected);
    module.Setup(44100, 1);
    EXPECT_EQ(phases(), expected);
}

// The first slot takes the full channel count, the second at most two: six channels give 6 and 2.
// The two slots always work in opposite modes, and the shared midSide flag swaps which one is
// mid/side.
TEST(VastcavePlugin, EqualizerSlotsChannelsAndMidSide)
{
    struct
    {
        int channels;
        bool midSide;
        int stereo;
        int ms;
    } const cases[] = {{1, false, 1, 1}, {2, false, 2, 2}, {6, false, 6, 2}, {2, true, 2, 2}};
    for (auto const& c : cases)
    {
        VastcaveModule module(48000, c.channels);
        module.plugin.GetShared().midSide = c.midSide;
        // Set-up runs again after the flag changes, so the slots checked below come from a set-up
        // that saw it.
        module.Setup(48000, c.channels);
        EXPECT_EQ(module.plugin.eq[0].channelCount, c.stereo);
        EXPECT_EQ(module.plugin.eq[1].channelCount, c.ms);
        EXPECT_EQ(module.plugin.eq[0].midSide, c.midSide);
        EXPECT_EQ(module.plugin.eq[1].midSide, !c.midSide);
        EXPECT_TRUE(module.plugin.eq[0].refreshEditor && module.plugin.eq[1].refreshEditor);
        for (auto& slot : module.plugin.eq)
        {
            EXPECT_EQ(slot.analyzer.synchronizer, &module.plugin.GetAutomationLock());
            EXPECT_EQ(slot.analyzer.GetSampleRate(), 48000.0);
            EXPECT_EQ(slot.location.GetIndex(), MVastcaveEQLocation::Reverb);
        }
    }
}

// Set-up gives the module's and the generators' lines the storage of their
// longest delay, so the block processing never grows them.
// Set-up reserves what the values set then reach: a predelay line holds its
// predelay (nothing at 0, not the parameter's whole range) in storage no
// block has written yet.
TEST(VastcavePlugin, SetupReservesTheDelayLines)
{
    VastcaveModule module(48000, 2);
    MVastcavePlugin& plugin = module.plugin;
    ASSERT_EQ(plugin.predelayLines.GetCount(), 2);
    EXPECT_EQ(plugin.predelayLines[0].GetLength(), 0);
    EXPECT_EQ(plugin.predelayLines[0].GetHoldableLength(), 0);
    EXPECT_EQ(plugin.late[0].predelayLines[1].GetHoldableLength(), 0);
    SetValue(plugin.predelay, 0.5);
    SetValue(plugin.early[3].predelay, 0.25);
    module.Setup(48000, 2);
    for (int c = 0; c < 2; ++c)
    {
        // Half a second at 48000 is 24000 samples. The line must hold that much but stay below
        // twice it, which allows some rounding up yet rules out reserving for a much longer delay.
        EXPECT_TRUE(plugin.predelayLines[c].CanHold(24000));
        EXPECT_LT(plugin.predelayLines[c].GetHoldableLength(), 48000);
        EXPECT_EQ(plugin.predelayLines[c].GetRing().GetCount(), 0);
        EXPECT_TRUE(plugin.early[3].predelayLines[c].CanHold(12000));
        EXPECT_LT(plugin.early[3].predelayLines[c].GetHoldableLength(), 24000);
        // This generator's predelay was left alone, so its neighbour's change must not make it
        // reserve anything.
        EXPECT_EQ(plugin.early[2].predelayLines[c].GetHoldableLength(), 0);
    }
    // An early generator switched off holds no tap storage until it runs.
    SetSwitch(plugin.early[0].group, true);
    SetSwitch(plugin.early[2].group, false);
    plugin.early[0].group.InitializeByEdited();
    plugin.early[2].group.InitializeByEdited();
    module.Setup(48000, 2);
    // (Every line keeps its one-sample ring.)
    EXPECT_GT(plugin.early[0].renderer.GetReservedFloats(), 10000);
    EXPECT_LE(plugin.early[2].renderer.GetReservedFloats(), 2 * (MEarlyTapRenderer::TapCount + 1));
    // The right delay's storage holds twice its longest delay, unwritten
    // until a delay reaches it.
    EXPECT_TRUE(plugin.rightDelayLine.CanHold(2 * 4800));
    EXPECT_EQ(plugin.rightDelayLine.GetSamples().GetCount(), 1);
    EXPECT_GE(plugin.GetScratchCapacity(), 1024);
    EXPECT_EQ(plugin.dynamics.meters.GetChannelCount(), 2);
}

// The silence wait covers what still sounds inside the module's lines.
TEST(VastcavePlugin, SilenceWaitCoversEveryLine)
{
    // Delays are in seconds, the expected wait in samples at the oversampled rate. The parts add
    // up instead of the longest one winning: the last row gives 4800 + 9600 + 14400 + 2400 =
    // 31200. An inactive late generator adds nothing, so the first row is 22050 + 11025 = 33075
    // despite the 1.0 set on the second one. A negative right delay counts by its size, so -0.01
    // gives 480.
    struct
    {
        double rate;
        int oversampling;
        double predelay;
        double late1;
        bool late1Active;
        double late2;
        bool late2Active;
        double right;
        int expected;
    } const cases[] = {
        {44100, 1, 0.5, 0.25, true, 1.0, false, 0.0, 33075}, {44100, 2, 0.5, 0.25, true, 1.0, false, 0.0, 66150},
        {44100, 1, 0.0, 0.0, false, 0.0, false, 0.0, 0},     {48000, 1, 0.0, 0.0, false, 0.0, false, -0.01, 480},
        {48000, 1, 0.1, 0.2, true, 0.3, true, 0.05, 31200},
    };
    for (auto const& c : cases)
    {
        VastcaveModule module(c.rate, 2, 256, c.oversampling);
        MVastcavePlugin& plugin = module.plugin;
        SetValue(plugin.predelay, c.predelay);
        SetValue(plugin.late[0].predelay, c.late1);
        plugin.late[0].active = c.late1Active;
        SetValue(plugin.late[1].predelay, c.late2);
        plugin.late[1].active = c.late2Active;
        SetValue(plugin.rightDelay, c.right);
        EXPECT_EQ(plugin.GetSilenceDetectionSamples(), c.expected) << c.rate << " " << c.predelay;
    }
}

TEST(VastcavePlugin, SilenceWaitCountsTheRunningEarlyGenerators)
{
    VastcaveModule module(48000, 2);
    MVastcavePlugin& plugin = module.plugin;
    SetValue(plugin.early[0].predelay, 0.1);
    SetValue(plugin.early[1].predelay, 0.2);
    // Early generators count by their group switch, not by the active flag used for the late ones
    // above. With the second one off, its 9600 samples stay out and 0.1 s leaves 4800.
    plugin.early[0].group.SetParameterEdited(1.0);
    plugin.early[1].group.SetParameterEdited(0.0);
    EXPECT_EQ(plugin.GetSilenceDetectionSamples(), 4800);
}

TEST(VastcavePlugin, SilenceWaitCountsTheLookAheadWhileTheDynamicsRun)
{
    VastcaveModule module(48000, 2);
    SetValue(module.plugin.dynamics.lookAhead, 0.01);
    // The look-ahead is already 0.01 s here but adds nothing until the dynamics are enabled; then
    // it adds 480 samples.
    EXPECT_EQ(module.plugin.GetSilenceDetectionSamples(), 0);
    module.plugin.dynamics.enabled = true;
    EXPECT_EQ(module.plugin.GetSilenceDetectionSamples(), 480);
}

TEST(VastcavePlugin, OnlyTheTopologySwitchesAskForTheChangePath)
{
    VastcaveModule module;
    MVastcavePlugin& plugin = module.plugin;
    // Taking the request is meant to clear it as well, so anything left pending by set-up cannot
    // spoil the first check. The last check relies on this too, as the one before it must have
    // used up the request from "parallel".
    plugin.TakeUpdateNeeded();
    plugin.dryWet.SetParameterProcessing(0.3);
    plugin.gain.SetParameterProcessing(0.7);
    plugin.rightDelay.SetParameterProcessing(0.9);
    SetSwitch(plugin.swapLR, true);
    EXPECT_FALSE(plugin.TakeUpdateNeeded());
    SetSwitch(plugin.parallel, true);
    EXPECT_TRUE(plugin.TakeUpdateNeeded());
    SetSwitch(plugin.gainCompensation, false);
    EXPECT_TRUE(plugin.TakeUpdateNeeded());
}

// Turning one audition switch on turns the other one off; its own handler,
// reached through that change, changes nothing.
TEST(VastcavePlugin, AuditionSwitchesExcludeEachOther)
{
    VastcaveModule module;
    MVastcavePlugin& plugin = module.plugin;
    SetSwitch(plugin.mid, true);
    EXPECT_TRUE(plugin.mid.IsOn());
    SetSwitch(plugin.side, true);
    EXPECT_TRUE(plugin.side.IsOn());
    EXPECT_FALSE(plugin.mid.IsOn());
    // Any setting of "Mid" turns "Side" off, also switching "Mid" off.
    SetSwitch(plugin.mid, true);
    SetSwitch(plugin.mid, false);
    SetSwitch(plugin.side, true);
    EXPECT_FALSE(plugin.mid.IsOn());
    // "Mid" is already off, so this write changes no value, yet it must still turn "Side" off. The
    // handler therefore reacts to the write and not to a change of state.
    plugin.mid.SetParameterProcessing(0.0);
    EXPECT_FALSE(plugin.side.IsOn());
}

// Host automation reaches the handlers on the audio thread: the other
// switch goes off at once, its notification waits for ProcessUpdate.
TEST(VastcavePlugin, AuditionOnTheAudioThreadDefersTheNotification)
{
    VastcaveModule module;
    MVastcavePlugin& plugin = module.plugin;
    SetSwitch(plugin.side, true);
    int edited = 0;
    struct Counter : MEventTarget
    {
        int* count;
        void On(MOnNotifyParams&) { ++*count; }
    } counter;
    counter.count = &edited;
    // The counter is attached after "Side" was switched on, so that first change is not counted.
    plugin.side.OnChangeEdited.Add(&counter, &Counter::On);
    {
        // The scope marks this thread as the audio thread until the closing brace, so
        // ProcessUpdate below runs outside it.
        MRealTimeScope audio;
        SetSwitch(plugin.mid, true);
        EXPECT_FALSE(plugin.side.IsOn());
        EXPECT_EQ(edited, 0);
    }
    plugin.ProcessUpdate();
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(plugin.mid.IsOn());
    EXPECT_FALSE(plugin.side.IsOn());
    // A second pass finds nothing waiting: the deferred notification is delivered once and then
    // dropped from the pending work.
    plugin.ProcessUpdate();
    EXPECT_EQ(edited, 1);
}
