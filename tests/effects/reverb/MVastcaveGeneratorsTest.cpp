// The reverb module with its generators wired: parameter registration from
// the generator tables, the tap graphs, the taps through the renderer, the
// late networks through the core's processing, the stored state and the
// panel presets.

#include "VastcaveTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/MRand.h"
#include "midi/MMIDIState.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "reverb/early/MEarlyGeneratorParameterTable.h"
#include "reverb/late/MLateGeneratorParameterTable.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveGeneratorsTestFile
{

namespace
{

// Compares addresses, not identifiers, so two parameters with the same text can't be confused. The
// result is the parameter's place in registration order, or -1 if it isn't in the list; the table
// tests assert it is at least 0 and then walk on from there.
int IndexOf(MVastcavePlugin& plugin, MParameterWithGUI& parameter)
{
    for (int i = 0; i < plugin.GetParameterListCount(); ++i)
        if (&plugin.GetParameterListItem(i) == &parameter)
            return i;
    return -1;
}

// The module's whole state as MBX bytes.
std::vector<unsigned char> Saved(MVastcavePlugin& plugin, MXmlItem* keep = nullptr)
{
    // The root is built by hand with the same name the hand-built state in
    // HandBuiltTapBlocksLoadChannelByChannel uses. Store then fills it through a store opened with
    // true, the writing direction; Load passes false for reading.
    MXmlItem root;
    root.SetName("PluginSettings");
    MXmlStore store(root, true);
    plugin.Store(store);
    MMemoryStream stream;
    // The bytes and the optional tree come from one and the same Store call, so a caller that
    // takes both has two views of one state, not two saves.
    root.SaveMBX(stream, 0);
    if (keep != nullptr)
        *keep = root;
    // The bytes are copied into the vector because the stream that holds them is local and ends
    // with this function.
    auto const* data = reinterpret_cast<unsigned char const*>(stream.GetData());
    return std::vector<unsigned char>(data, data + stream.GetSize());
}

// Reading goes through the same Store method as saving, with the store opened in the other
// direction. The root is taken as non-const because a load may append children it doesn't find,
// which the hand-built state test relies on.
void Load(MVastcavePlugin& plugin, MXmlItem& root)
{
    MXmlStore store(root, false);
    plugin.Store(store);
}

// Little-endian bytes of 64 doubles.
std::vector<unsigned char> Block(std::vector<double> const& values)
{
    std::vector<unsigned char> bytes;
    for (double v : values)
    {
        // The double's bit pattern is copied out with memcpy, then shifted out low byte first, so
        // the result doesn't depend on the host's byte order. 0.5 is 0x3FE0000000000000 and gives
        // six zero bytes, then E0, then 3F.
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int b = 0; b < 8; ++b)
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    return bytes;
}

// A module driven through the core's block processing.
struct CoreModule : VastcaveConfiguration
{
    // The features are initialized first, then rate, channel count and block size are written into
    // the plugin, and Setup comes last so that those values are in place when it runs. Four input
    // channels are allocated but two outputs; Run feeds the first two inputs.
    explicit CoreModule(double rate = 48000.0, int block = 512)
        : params(nullptr, "Vastcave", "Reverb"), plugin(params), n(block), in(4, block), out(2, block)
    {
        plugin.InitializePluginFeatures();
        plugin.interfaceSampleRate = rate;
        plugin.fullChannels = 2;
        plugin.maxBlockSize = block;
        plugin.Setup();
    }
    void Run(float impulse = 0.0f)
    {
        // The input is cleared on each call because the buffers persist between blocks; without it
        // the impulse of an earlier Run would be sent again. The impulse then sits on sample 0 of
        // the first two channels, and the other two stay silent.
        for (auto& c : in.data)
            std::fill(c.begin(), c.end(), 0.0f);
        in[0][0] = in[1][0] = impulse;
        plugin.Full_Process(in.Get(), out.Get(), n, MMIDIState());
    }
    // Members are constructed in the order they are declared, and plugin is built from params, so
    // params must stay above it. The same order destroys plugin before params.
    MPluginCreateParams params;
    MVastcavePlugin plugin;
    int n;
    Channels in;
    Channels out;
};

} // namespace

TEST(VastcaveGenerators, EarlyParametersFollowTheTable)
{
    // The walk relies on one contiguous run per generator in the parameter list: the tab (row 0),
    // the table rows declared for it, then time and level of each tap. A single position, at,
    // moves through that run, so an extra, missing or swapped registration shows up at once.
    VastcaveModule module;
    MVastcavePlugin& p = module.plugin;
    for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
    {
        MVastcaveEarlyGenerator& e = p.early[g];
        // The table counts generators from 1 while the plugin's array counts from 0, so early[0]
        // is looked up as number 1.
        int const number = g + 1;
        int at = IndexOf(p, e.tab);
        ASSERT_GE(at, 0);
        int declared = 0;
        for (int row = 0; row < MEarlyParameterTable::RowCount; ++row)
        {
            // A row that isn't declared for this generator takes no place in the list, so it is
            // skipped without advancing at. That is why the count below is 24 for the first
            // generator and 26 for the others.
            if (!MEarlyParameterTable::IsDeclared(row, number))
                continue;
            MGeneratorParameterRow const& r = MEarlyParameterTable::Rows[row];
            MParameterWithGUI& parameter = p.GetParameterListItem(at++);
            ++declared;
            // This stops the test on a mismatch, since from there on list and table would be out
            // of step and later comparisons would mean nothing.
            ASSERT_EQ(&parameter, &e.GetRowParameter(row)) << g << " row " << row;
            if (row > 0 || number == 1)
            {
                EXPECT_EQ(Text(parameter.GetIdentifier()), Text(MEarlyParameterTable::Identifier(row, number)));
            }
            EXPECT_EQ(Text(parameter.GetName()), Text(MEarlyParameterTable::Name(row, number)));
            // The two flags are opposites: a row with NoChangeNotify must give a parameter without
            // FlagMarksUpdate. The tab in row 0 is left out of this check.
            bool const notifies = (r.flags & MGeneratorParameterRow::NoChangeNotify) == 0;
            if (row > 0)
            {
                EXPECT_EQ(parameter.HasFlag(MParameter::FlagMarksUpdate), notifies) << Text(parameter.GetName());
            }
        }
        EXPECT_EQ(declared, number == 1 ? 24 : 26);
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 64; ++t)
                for (MParameterWithGUI* tap : {static_cast<MParameterWithGUI*>(&e.tapTimes[c][t]),
                                               static_cast<MParameterWithGUI*>(&e.tapLevels[c][t])})
                {
                    // The expected order is channel, then tap, then time before level. With 2
                    // channels of 64 taps this covers 256 list entries per generator, none of them
                    // stored as a parameter or shown to the host.
                    ASSERT_EQ(&p.GetParameterListItem(at++), tap);
                    EXPECT_FALSE(tap->IsStored());
                    EXPECT_FALSE(tap->HasFlag(MParameter::FlagShownToHost));
                }
        // Each tap is declared once, by the module: times on 0..1 s, levels
        // on -1..1, the steps a declaration gives such a range, each at its
        // drawn start value.
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 64; ++t)
            {
                auto const& time = e.tapTimes[c][t].value;
                auto const& level = e.tapLevels[c][t].value;
                EXPECT_EQ(time.GetMinimum(), 0.0);
                EXPECT_EQ(time.GetMaximum(), 1.0);
                // The step is 1/4000 of the range and the largest step ten times that: the time
                // range of 1 gives 0.00025 and 0.0025, the level range of 2 gives 0.0005 and
                // 0.005. The largest steps are compared with DOUBLE_EQ, which allows for rounding.
                EXPECT_EQ(time.GetInc(), 0.00025);
                EXPECT_DOUBLE_EQ(time.GetMaxInc(), 0.0025);
                EXPECT_EQ(level.GetMinimum(), -1.0);
                EXPECT_EQ(level.GetMaximum(), 1.0);
                EXPECT_EQ(level.GetInc(), 0.0005);
                EXPECT_DOUBLE_EQ(level.GetMaxInc(), 0.005);
                EXPECT_EQ(time.GetValue(), time.GetDefault());
                EXPECT_EQ(level.GetValue(), level.GetDefault());
                // The processing value must match from the start, otherwise the first block would
                // play other taps than the drawn ones until something was edited.
                EXPECT_EQ(e.tapTimes[c][t].GetProcessingValue(), time.GetValue());
                EXPECT_EQ(e.tapLevels[c][t].GetProcessingValue(), level.GetValue());
            }
        ASSERT_NE(e.group.GetPresetManager(), nullptr);
        EXPECT_EQ(e.group.GetPresetManager()->GetPresetOwner().GetIndex(), 39);
        // A new module: ER 1 on, the rest off; the table's defaults.
        EXPECT_EQ(MVastcaveIsOn(e.group), g == 0);
        EXPECT_EQ(e.mode.GetIndex(), 0);
        EXPECT_EQ(e.complexity.GetEditedValue(), 30.0);
        EXPECT_EQ(e.length.GetEditedValue(), 0.1);
        EXPECT_EQ(e.decay.GetEditedValue(), -10.0);
        EXPECT_EQ(e.highPassQ.GetEditedValue(), 0.70710678118654757);
        EXPECT_EQ(e.lowPassFrequency.GetEditedValue(), 4.3010299956639813);
    }
    // Literal identifiers and texts.
    EXPECT_EQ(Text(p.early[2].mode.GetIdentifier()), "ModeE3");
    EXPECT_EQ(Text(p.early[2].highPassFrequency.GetIdentifier()), "HPEF3");
    EXPECT_EQ(Text(p.early[2].modulationDepth.GetIdentifier()), "ModulationDepthE3");
    EXPECT_EQ(Text(p.early[0].group.GetIdentifier()), "Early1");
    EXPECT_EQ(Text(p.early[0].lowPassQ.GetIdentifier()), "LPEQ1");
    // The first tab has the plain identifier "Tab" and is stored; the second generator's tab
    // isn't. This is why the table loop above compares the row 0 identifier for generator 1 alone.
    EXPECT_EQ(Text(p.early[0].tab.GetIdentifier()), "Tab");
    EXPECT_TRUE(p.early[0].tab.IsStored());
    EXPECT_FALSE(p.early[1].tab.IsStored());
    EXPECT_EQ(Text(p.early[1].tab.GetName()), "ER 2");
    EXPECT_EQ(Text(p.early[3].group.GetName()), "Early reflections 4");
    // Tap identifiers and names count from 0, whereas group names count from 1: the taps of "Early
    // reflections 4" are called "Early3...". Stored states and host lists depend on such texts, so
    // they are pinned here as literals and not taken from the table.
    EXPECT_EQ(Text(p.early[3].tapTimes[1][63].GetIdentifier()), "Early3Channel1Tap63Time");
    EXPECT_EQ(Text(p.early[3].tapTimes[1][63].GetName()), "Early 3 Channel 1 Tap 63 Time");
    EXPECT_EQ(Text(p.early[0].deform.GetHelpText()),
              "<name>Deform</name> skews the delay times, which in effect changes the character/shape of the "
              "virtual room.");
    EXPECT_EQ(Text(p.early[0].mode.GetHelpText()), "");
    EXPECT_EQ(Text(p.early[0].mode.GetParameterValueTextFrom01(5.0 / 6.0)), "Canyon");
    // Length and Predelay notify nothing; both Q keep the notification.
    EXPECT_FALSE(p.early[0].length.HasFlag(MParameter::FlagMarksUpdate));
    EXPECT_TRUE(p.early[0].highPassQ.HasFlag(MParameter::FlagMarksUpdate));
    EXPECT_TRUE(p.early[0].length.IsStepped());
}

TEST(VastcaveGenerators, StartTapsLieInTheirRangesAndDifferBetweenModules)
{
    VastcaveModule a;
    VastcaveModule b;
    // The drawn times of two modules are compared tap by tap, 4 x 2 x 64 = 512 pairs. Up to three
    // chance matches are tolerated; modules that start from the same draw would match in all 512.
    int same = 0;
    for (int g = 0; g < 4; ++g)
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 64; ++t)
            {
                double const time = a.plugin.early[g].tapTimes[c][t].GetEditedValue();
                double const level = a.plugin.early[g].tapLevels[c][t].GetEditedValue();
                // The draw is half-open: the lower bound may occur, but a start value of exactly 1
                // may not, although the parameter's own range includes it.
                ASSERT_TRUE(time >= 0.0 && time < 1.0);
                ASSERT_TRUE(level >= -1.0 && level < 1.0);
                same += time == b.plugin.early[g].tapTimes[c][t].GetEditedValue();
            }
    EXPECT_LT(same, 4);
}

TEST(VastcaveGenerators, LateParametersFollowTheTable)
{
    VastcaveModule module;
    MVastcavePlugin& p = module.plugin;
    for (int g = 0; g < MVastcavePlugin::LateCount; ++g)
    {
        MVastcaveLateGenerator& l = p.late[g];
        // Unlike the early table, this one has no rows left out for some generators, so list
        // position and row advance together from the tab on.
        int at = IndexOf(p, l.tab);
        ASSERT_GE(at, 0);
        for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        {
            MParameterWithGUI& parameter = p.GetParameterListItem(at++);
            ASSERT_EQ(&parameter, &l.GetRowParameter(row)) << g << " row " << row;
            if (row > 0)
            {
                EXPECT_EQ(Text(parameter.GetIdentifier()), Text(MLateParameterTable::Identifier(row, g + 1)));
                bool const notifies =
                    (MLateParameterTable::Rows[row].flags & MGeneratorParameterRow::NoChangeNotify) == 0;
                EXPECT_EQ(parameter.HasFlag(MParameter::FlagMarksUpdate), notifies) << row;
            }
        }
        EXPECT_EQ(MVastcaveIsOn(l.group), g == 0);
        EXPECT_EQ(Text(l.algorithm.GetText()), "reverb");
        EXPECT_EQ(l.complexity.value.GetValue(), 8);
        EXPECT_EQ(l.length.GetEditedValue(), 2.0);
        // Seed and panic are read through value, which holds the whole number; their edited and
        // processing values are ratios of the range, as the seed test below shows by converting
        // 777 with ValueToRatio.
        EXPECT_EQ(l.seed.value.GetValue(), 12345678);
        EXPECT_EQ(l.panic.value.GetValue(), 12345678);
        EXPECT_EQ(l.userParameters[0].GetEditedValue(), 1.0);
        EXPECT_EQ(l.lowPassFrequency.GetEditedValue(), 4.3010299956639813);
        ASSERT_NE(l.group.GetPresetManager(), nullptr);
        EXPECT_EQ(l.group.GetPresetManager()->GetPresetOwner().GetIndex(), 39);
    }
    EXPECT_EQ(Text(p.late[2].seed.GetIdentifier()), "SeedL3");
    EXPECT_EQ(Text(p.late[5].group.GetIdentifier()), "Late6");
    EXPECT_EQ(Text(p.late[5].group.GetName()), "Late reflections 6");
    EXPECT_EQ(Text(p.late[0].tab.GetName()), "LR 1");
    EXPECT_TRUE(p.late[0].length.IsStepped());
    EXPECT_FALSE(p.late[0].dampLowGain.IsStepped());
    // Only the first generator runs in a fresh module.
    EXPECT_EQ(p.late[0].active, 1);
    // A generator whose group is off must not be active, so a new module doesn't run five late
    // networks nobody hears.
    for (int g = 1; g < 6; ++g)
        EXPECT_EQ(p.late[g].active, 0);
    EXPECT_EQ(Text(p.late[0].GetStatusText()), "Status: <cgreen>Ok");
}

TEST(VastcaveGenerators, PanelsListTheirGroupsUnderTheirSection)
{
    VastcaveModule module;
    MVastcavePlugin& p = module.plugin;
    p.AddParameters();
    // Searches the automation list by address and gives the host name of the first match, or
    // "(none)" when the parameter isn't automated. It returns a copy, so the text doesn't depend
    // on the list afterwards.
    auto hostName = [&](MParameter& parameter) -> std::string
    {
        for (int i = 0; i < p.GetAutomationCount(); ++i)
            if (p.GetAutomaton(i).parameter == &parameter)
                return p.GetAutomaton(i).hostName;
        return "(none)";
    };
    // The host name joins the panel's name, the section inside it and the parameter's own name.
    // Without the first two, the many parameters called "Q" or "Depth" would look alike in a host.
    EXPECT_EQ(hostName(p.early[0].modulationDepth), "Early reflections 1 - Modulation - Depth");
    EXPECT_EQ(hostName(p.early[0].highPassQ), "Early reflections 1 - High-pass - Q");
    // Tabs and the group that holds the taps have no host name at all, since they are absent from
    // the automation list.
    EXPECT_EQ(hostName(p.early[1].tab), "(none)");
    EXPECT_EQ(hostName(p.early[0].tapsGroup), "(none)");
    EXPECT_EQ(hostName(p.late[1].dampHighQ), "Late reflections 2 - Dampening High - Q");
}

TEST(VastcaveGenerators, GraphPointsFollowComplexityAndMonophonic)
{
    VastcaveModule module;
    MVastcaveEarlyGenerator& e = module.plugin.early[0];
    struct Case
    {
        double complexity;
        bool mono;
        int perChannel;
    } const cases[] = {{30, false, 30}, {29.2, false, 30}, {64, false, 64}, {1, false, 1}, {30, true, 30}};
    for (Case const& c : cases)
    {
        SetValue(e.complexity, c.complexity);
        SetSwitch(e.monophonic, c.mono);
        module.plugin.UpdateEarlyGraphs();
        for (int t = 0; t < 64; ++t)
        {
            // The point list holds the first channel at 0 to 63 and the second at 64 to 127.
            // Monophonic leaves the first half as it is and switches off the whole second half.
            ASSERT_EQ(e.graph.list.points[t].Enabled != 0, t < c.perChannel) << c.complexity << " " << t;
            ASSERT_EQ(e.graph.list.points[64 + t].Enabled != 0, t < c.perChannel && !c.mono)
                << c.complexity << " " << t;
        }
    }
}

// ER 1 "Direct" alone, wet only, early share 1: three taps give three
// spikes of the taps' levels times 1 / sqrt(sum of their squares).
TEST(VastcaveGenerators, DirectTapsThroughTheModule)
{
    // The block of 8192 samples is longer than the latest tap at 4410, so one processing call
    // holds the complete response.
    VastcaveModule module(44100, 2, 8192);
    MVastcavePlugin& p = module.plugin;
    // The late generator is on in a new module and would add its own output to the spikes, so it
    // is switched off before measuring.
    SetSwitch(p.late[0].group, false);
    MVastcaveEarlyGenerator& e = p.early[0];
    SetValue(e.complexity, 3);
    SetValue(e.length, 0.1);
    SetValue(e.decay, 0);
    SetValue(p.earlyLate, 0);
    SetValue(p.dryWet, 1);
    double const times[3] = {0.1, 0.5, 1.0};
    double const levels[3] = {1.0, -0.5, 0.25};
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 3; ++t)
        {
            SetValue(e.tapTimes[c][t], times[t]);
            SetValue(e.tapLevels[c][t], levels[t]);
        }
    p.AnyChangeNotify();
    Channels in(4, 8192), out(2, 8192);
    in[0][0] = in[1][0] = 1.0f;
    p.ProcessBasicPlugin(in.Get(), out.Get(), 8192);
    // With levels 1, -0.5 and 0.25 the squares add up to 1.3125, so the factor is about 0.8729 and
    // the three spikes are about 0.873, -0.436 and 0.218.
    double const norm = 1.0 / std::sqrt(1.0 + 0.25 + 0.0625);
    EXPECT_NEAR(norm, 0.8729, 1e-4);
    // A tap's delay is its time times the length times the sample rate: 0.1 x 0.1 s x 44100 = 441
    // samples, 0.5 gives 2205 and 1.0 gives 4410.
    int const at[3] = {441, 2205, 4410};
    for (int c = 0; c < 2; ++c)
    {
        for (int t = 0; t < 3; ++t)
            EXPECT_NEAR(out[c][at[t]], levels[t] * norm, 1e-5) << c << " " << t;
        // The absolute sum over the other samples catches dry signal, late output or a stray tap
        // anywhere in the block, even if its parts would cancel in a plain sum.
        double rest = 0.0;
        for (int i = 0; i < 8192; ++i)
            if (i != at[0] && i != at[1] && i != at[2])
                rest += std::fabs(out[c][i]);
        EXPECT_LT(rest, 1e-5);
    }
}

namespace
{

// ER 1 ("Direct", which plays every tap once) with three taps per set of
// values that differ tap by tap and set by set.
void SetUpDirectTaps(MVastcaveEarlyGenerator& e, double timeScale)
{
    // The expected taps are computed for mode 0, so a different starting mode would make the
    // comparison meaningless. As an ASSERT in a helper, it leaves this function but not the test
    // that called it.
    ASSERT_EQ(e.mode.GetIndex(), 0) << "ER 1 starts as Direct";
    SetValue(e.complexity, 3);
    SetValue(e.length, 0.01);
    SetValue(e.decay, 6);
    SetValue(e.deform, 0);
    SetSwitch(e.monophonic, false);
    e.monophonic.InitializeByEdited();
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < MVastcaveEarlyGenerator::TapCount; ++t)
        {
            // At scale 1, tap 0 of set 0 gets 1/80 = 0.0125 and tap 2 of set 1 gets 4/80 = 0.05.
            // Scale 2 halves the times, which gives a second state that can be told from the
            // first. Taps beyond the complexity of 3 are filled too, so the cases that bring them
            // into use start from known values.
            SetValue(e.tapTimes[s][t], (t + 1 + s) / (80.0 * timeScale));
            SetValue(e.tapLevels[s][t], (s == 0 ? 0.9 : -0.6) / (t + 1));
        }
}

// An impulse through the generator's taps on both channels must give the
// taps of its processing values now and nothing else.
void ExpectTapsOfTheProcessingValues(MVastcaveEarlyGenerator& e, char const* name)
{
    using Early = MVastcaveEarlyGenerator;
    // Must exceed the longest delay, because the delays index the expected buffer directly. The
    // longest length used with this helper is 0.02 s, and a time of 1 then gives 882 samples at
    // 44100 Hz before any deform. Callers set their module up with a block size of 4096 to match.
    constexpr int N = 4096;
    double times[2][Early::TapCount];
    double levels[2][Early::TapCount];
    MEarlyTapBlock b;
    b.mode = 0;
    // The block is filled from processing values, not edited ones, because the question is what
    // the renderer should be playing now. A case that moves the processing value alone would
    // otherwise be compared with the old taps.
    b.complexity = e.complexity.GetProcessingValue();
    b.length = e.length.GetProcessingValue();
    b.decay = e.decay.GetProcessingValue();
    b.deform = e.deform.GetProcessingValue();
    b.monophonic = e.monophonic.GetParameterProcessing() >= 0.5;
    b.sampleRate = 44100;
    for (int s = 0; s < 2; ++s)
    {
        for (int t = 0; t < Early::TapCount; ++t)
        {
            times[s][t] = e.tapTimes[s][t].GetProcessingValue();
            levels[s][t] = e.tapLevels[s][t].GetProcessingValue();
        }
        // The block refers to the local arrays, so they have to stay alive and unchanged until
        // ComputeTaps has run for both channels.
        b.times[s] = times[s];
        b.levels[s] = levels[s];
    }
    std::vector<float> x(N, 0.0f), y(N), work(N);
    x[0] = 1.0f;
    double norm = 1.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        int d[Early::TapCount];
        float g[Early::TapCount];
        // The expectation comes from the static tap computation on freshly read values, while
        // RenderTaps goes through the generator and whatever it kept from earlier blocks. A
        // difference therefore points at values that were not read again.
        int const taps = MEarlyTapRenderer::ComputeTaps(b, ch, d, g);
        std::vector<float> expected(N, 0.0f);
        // Gains are added, not assigned, since two taps can fall on the same sample.
        for (int k = 0; k < taps; ++k)
            expected[static_cast<std::size_t>(d[k])] += g[k];
        e.RenderTaps(ch, x.data(), y.data(), work.data(), N, norm);
        // The whole block is compared, so a leftover spike at an old tap position fails just as a
        // missing new one does. This needs silent delay lines at the start; otherwise earlier
        // input would show up here.
        for (int j = 0; j < N; ++j)
            ASSERT_NEAR(y[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)], 1e-7)
                << name << ", channel " << ch << " at " << j;
    }
}

// Silent blocks through both channels of the generator.
void RenderSilentBlocks(MVastcaveEarlyGenerator& e, int blocks)
{
    // Zero input lets the generator read and keep its taps without putting any signal into its
    // delay lines, which the impulse comparison afterwards depends on. Both channels are rendered
    // per block, so neither falls behind the other.
    constexpr int N = 256;
    std::vector<float> x(N, 0.0f), y(N), work(N);
    double norm = 1.0;
    for (int k = 0; k < blocks; ++k)
        for (int ch = 0; ch < 2; ++ch)
            e.RenderTaps(ch, x.data(), y.data(), work.data(), N, norm);
}

} // namespace

// Every processing value the tap rendering reads reaches the next block's
// taps, whatever stayed as it was and whichever way it is written: each case
// renders silent blocks through ER 1 (the second one with nothing changed,
// where the taps are not read again), changes processing values (as
// automation, an edit, a state load or another thread does), then sends an
// impulse; each channel must give the taps of the values now and nothing
// else.
TEST(VastcaveGenerators, EveryChangedProcessingValueReachesTheNextBlocksTaps)
{
    using Early = MVastcaveEarlyGenerator;
    struct Case
    {
        char const* name;
        // A plain function pointer is enough because the outer lambdas capture nothing; a case
        // gets what it changes through its two arguments.
        void (*change)(MVastcavePlugin& p, Early& e);
    } const cases[] = {
        {"nothing",
         [](MVastcavePlugin&, Early&) {
         }},
        {"a time",
         [](MVastcavePlugin&, Early& e)
         {
             MoveValue(e.tapTimes[0][2], 0.75);
         }},
        {"a level of the second set",
         [](MVastcavePlugin&, Early& e)
         {
             MoveValue(e.tapLevels[1][0], -0.125);
         }},
        {"the last tap read",
         [](MVastcavePlugin&, Early& e)
         {
             MoveValue(e.tapLevels[1][3], 0.5);
         }},
        {"a tap written with the value it has",
         [](MVastcavePlugin&, Early& e)
         {
             // Writing the value already held must do no harm: the taps have to be the same as
             // before the write.
             MoveValue(e.tapLevels[0][1], e.tapLevels[0][1].GetProcessingValue());
         }},
        {"a time as its edited value (an edit, a preset)",
         [](MVastcavePlugin&, Early& e)
         {
             SetValue(e.tapTimes[1][1], 0.6);
         }},
        {"a level by its ratio, edited then processing (host automation)",
         [](MVastcavePlugin&, Early& e)
         {
             // The edited value is set first and the processing value is then taken from it, so
             // the two agree afterwards as they would after a host's change.
             MParameter& level = e.tapLevels[0][0];
             level.SetParameterEdited(0.2);
             level.SetParameterProcessing(level.GetParameterEdited());
         }},
        {"a time written on another thread",
         [](MVastcavePlugin&, Early& e)
         {
             // The join comes before the impulse, so the write is complete and visible to this
             // thread; what is tested is that a write from elsewhere is noticed, not a race.
             // Joining also keeps the captured reference valid.
             std::thread writer([&e] { MoveValue(e.tapTimes[1][2], 0.45); });
             writer.join();
         }},
        {"the taps of a loaded state",
         [](MVastcavePlugin& p, Early&)
         {
             // The second module serves to produce a state; its times are scaled by 2, so loading
             // them visibly moves the taps. The bytes Saved returns aren't needed here, just the
             // tree it copies into root.
             VastcaveModule other(44100, 2, 256);
             SetUpDirectTaps(other.plugin.early[0], 2.0);
             MXmlItem root;
             Saved(other.plugin, &root);
             Load(p, root);
         }},
        {"the decay",
         [](MVastcavePlugin&, Early& e)
         {
             MoveValue(e.decay, -12);
         }},
        {"the length",
         [](MVastcavePlugin&, Early& e)
         {
             MoveValue(e.length, 0.02);
         }},
        {"the deform",
         [](MVastcavePlugin&, Early& e)
         {
             MoveValue(e.deform, 0.4);
         }},
        {"monophonic",
         [](MVastcavePlugin&, Early& e)
         {
             e.monophonic.SetParameterProcessing(1.0);
         }},
        {"a tap not read, then the complexity that reads it",
         [](MVastcavePlugin&, Early& e)
         {
             // With complexity 3, tap 5 isn't played, so these two writes change nothing audible
             // by themselves. Raising the complexity to 6 brings in taps 0 to 5, and the new
             // values written earlier must then be the ones played.
             MoveValue(e.tapTimes[0][5], 0.3);
             MoveValue(e.tapLevels[0][5], 0.75);
             MoveValue(e.complexity, 6);
         }},
        {"a tap not read, then monophonic off again",
         [](MVastcavePlugin&, Early& e)
         {
             // The blocks in between matter: they let the generator settle in monophonic, then
             // pass over the change to a tap of the second set that monophonic doesn't read.
             // Switching back must still pick up the 0.9.
             e.monophonic.SetParameterProcessing(1.0);
             RenderSilentBlocks(e, 2);
             MoveValue(e.tapTimes[1][0], 0.9);
             RenderSilentBlocks(e, 1);
             e.monophonic.SetParameterProcessing(0.0);
         }},
    };
    for (Case const& c : cases)
    {
        // A new module per case keeps one case's changes and delay line contents out of the next.
        VastcaveModule module(44100, 2, 4096);
        Early& e = module.plugin.early[0];
        SetUpDirectTaps(e, 1.0);
        RenderSilentBlocks(e, 2);
        c.change(module.plugin, e);
        ExpectTapsOfTheProcessingValues(e, c.name);
    }
}

// Tap writes on another thread while blocks run (the two meet on the taps
// being read): whatever a block saw, the first block after the last write
// has that write's taps.
TEST(VastcaveGenerators, TapWritesOnAnotherThreadDuringBlocksReachTheBlockAfterTheLast)
{
    VastcaveModule module(44100, 2, 4096);
    MVastcaveEarlyGenerator& e = module.plugin.early[0];
    SetUpDirectTaps(e, 1.0);
    RenderSilentBlocks(e, 1);
    for (int round = 0; round < 20; ++round)
    {
        // The writer raises this flag before its first write and the test thread waits for it.
        // Without it the twenty blocks could be over before the writer had even started, and the
        // two would not overlap.
        std::atomic<bool> started{false};
        std::thread writer(
            [&e, &started, round]
            {
                started.store(true);
                for (int k = 0; k <= 200; ++k)
                {
                    // The three played taps are taken in turn, shifted by the round, while k & 1
                    // switches between the two sets. The last write, k = 200, goes to set 0 with
                    // time 1/60 and level 5/8; in round 0 it hits tap 2, in round 1 tap 0.
                    int const t = (k + round) % 3;
                    MoveValue(e.tapTimes[k & 1][t], (k % 50 + 1) / 60.0);
                    MoveValue(e.tapLevels[k & 1][t], (k % 2 == 0 ? 1.0 : -1.0) * (k % 7 + 1) / 8.0);
                }
            });
        while (!started.load())
            std::this_thread::yield();
        for (int k = 0; k < 20; ++k)
            RenderSilentBlocks(e, 1);
        // After the join the writes are finished and visible here, so the values read for the
        // expectation can't change during the comparison. It must also precede the return below,
        // because destroying a thread that is still joinable ends the program.
        writer.join();
        ExpectTapsOfTheProcessingValues(e, "after the writes");
        // An ASSERT inside the helper leaves the helper alone, so the failure is asked for here;
        // otherwise the remaining rounds would repeat the same report.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The defaults (ER 1 "Direct", LR 1 "reverb" of 2 s), wet only, an impulse
// through the core's block processing: a finite tail whose backward
// integrated energy falls by at least 30 dB.
TEST(VastcaveGenerators, ImpulseThroughTheCoreGivesADecayingTail)
{
    CoreModule m(48000, 512);
    ASSERT_EQ(m.plugin.dspChannels, 2);
    SetValue(m.plugin.dryWet, 1.0);
    ASSERT_EQ(m.plugin.late[0].active, 1);
    // 2.5 s x 48000 / 512 is 234.375, cut to 234 blocks or 119808 samples. That still reaches past
    // the latest index used below, 72000 for 1.5 s.
    int const blocks = static_cast<int>(2.5 * 48000 / 512);
    std::vector<double> energy;
    for (int b = 0; b < blocks; ++b)
    {
        m.Run(b == 0 ? 1.0f : 0.0f);
        for (int i = 0; i < m.n; ++i)
        {
            float const l = m.out[0][i], r = m.out[1][i];
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
            energy.push_back(double(l) * l + double(r) * r);
        }
    }
    // backward[i] is the energy from sample i to the end. The one extra element stays 0 and lets
    // the loop start at the last sample without a special case; the loop counts down with i-- in
    // its condition because the index is unsigned.
    std::vector<double> backward(energy.size() + 1, 0.0);
    for (std::size_t i = energy.size(); i-- > 0;)
        backward[i] = backward[i + 1] + energy[i];
    // Total silence would otherwise divide zero by zero further down.
    ASSERT_GT(backward[0], 0.0);
    // Late energy exists (beyond the early reflections' 100 ms).
    double const after = backward[static_cast<std::size_t>(0.2 * 48000)];
    // 1e-4 of the total is -40 dB. Together with the next check the curve is held from both sides:
    // energy must still be there at 0.2 s and have fallen by 30 dB at 1.5 s.
    EXPECT_GT(after, 1e-4 * backward[0]);
    double const at = backward[static_cast<std::size_t>(1.5 * 48000)];
    EXPECT_LT(10.0 * std::log10(at / backward[0]), -30.0);
}

TEST(VastcaveGenerators, SeedAndAlgorithmChangesReachTheNetworkThroughTheCore)
{
    CoreModule m(48000, 256);
    MVastcaveLateGenerator& l = m.plugin.late[0];
    int const built = l.engine.GetBuildCount();
    // As host automation sets it: edited, then the processing step, which
    // asks for the change path.
    l.seed.SetParameterEdited(l.seed.value.ValueToRatio(777));
    l.seed.SetParameterProcessing(l.seed.GetParameterEdited());
    ASSERT_EQ(l.seed.value.GetValue(), 777);
    // The network is built on a worker, so it takes processed blocks to ask for it and to take it
    // over, with a wait between them. The null check must come first, as there may be no running
    // network yet, and 20 rounds bound the loop if the seed never arrives.
    for (int b = 0; b < 20 && (l.engine.GetRunningValues() == nullptr || l.engine.GetRunningValues()->seed != 777); ++b)
    {
        m.Run(0.5f);
        l.engine.WaitForWorker();
    }
    ASSERT_NE(l.engine.GetRunningValues(), nullptr);
    EXPECT_EQ(l.engine.GetRunningValues()->seed, 777);
    EXPECT_GT(l.engine.GetBuildCount(), built);
    EXPECT_EQ(l.active, 1);

    // A text that fails while the network plays: the network plays on (a
    // broken text must not end the reverb) and the status shows why.
    l.algorithm.SetText("{1+2");
    MOnNotifyParams record(nullptr, nullptr, 0);
    // Setting the text alone isn't followed by a block until the change handler has been called,
    // here directly with an empty notification record.
    m.plugin.OnAlgorithmChange(record);
    int const before = l.engine.GetBuildCount();
    // A failed build counts as a build too, so the loop ends as soon as the count moves, whatever
    // the outcome.
    for (int b = 0; b < 20 && l.engine.GetBuildCount() == before; ++b)
    {
        m.Run(0.5f);
        l.engine.WaitForWorker();
    }
    // One more block and wait after the failure: a module that kept asking for the broken text
    // would raise the count to before + 2 here.
    m.Run(0.5f);
    l.engine.WaitForWorker();
    EXPECT_EQ(l.engine.GetBuildCount(), before + 1);
    EXPECT_EQ(l.active, 1);
    ASSERT_NE(l.engine.GetRunningValues(), nullptr);
    EXPECT_EQ(l.engine.GetRunningValues()->seed, 777);
    // The status text is read after this call, which stands for the regular update that brings it
    // to the panel.
    m.plugin.ProcessUpdate();
    EXPECT_EQ(Text(m.plugin.lateStatus[0]), "Status: <cred>Expression '' is empty.");
    // It is not built again for each block, and the late tail goes on.
    double late = 0.0;
    for (int b = 0; b < 10; ++b)
    {
        m.Run(0.0f);
        for (int i = 0; i < m.n; ++i)
            late += std::fabs(m.out[0][i]);
    }
    EXPECT_EQ(l.engine.GetBuildCount(), before + 1);
    EXPECT_GT(late, 0.0);
}

TEST(VastcaveGenerators, StoredStateHasItsChildrenInOrder)
{
    VastcaveModule module;
    // Decoded from the saved MBX bytes.
    std::vector<unsigned char> const saved = Saved(module.plugin);
    MMemoryStream stream;
    // The state is written into a new stream and parsed again, so the order is checked as it is in
    // the bytes and not as it was in the tree before saving. The seek is needed because writing
    // leaves the position at the end.
    stream.Write(saved.data(), static_cast<long long>(saved.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem root;
    root.Load(stream);
    std::vector<std::string> names;
    for (MXmlItem* child = root.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.push_back(Text(child->GetName()));
    std::vector<std::string> const tail = {"ERTaps0",  "ERTaps1", "ERTaps2",    "ERTaps3",       "Eq",
                                           "Analyzer", "EqMS",    "AnalyzerMS", "DynamicMeters2"};
    // Guards the subtraction from end() on the next line, which would be out of bounds for a
    // shorter list. Children ahead of these nine are allowed.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
    MXmlItem* taps = root.GetExistingSubItem("ERTaps2");
    ASSERT_NE(taps, nullptr);
    std::vector<std::string> blocks;
    for (MXmlItem* child = taps->GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        blocks.push_back(Text(child->GetName()));
        // Eight bytes more than the 64 x 8 = 512 expected, so a block with one tap too many isn't
        // hidden by the size of the buffer.
        unsigned char bytes[520];
        EXPECT_EQ(child->GetValue(bytes, 520, 0, 1), 512);
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"c0Time", "c0Level", "c1Time", "c1Level"}));
    // Tap 0 first, little-endian.
    unsigned char bytes[512];
    taps->GetExistingSubItem("c1Level")->GetValue(bytes, 512, 0, 0);
    double first = 0.0;
    std::uint64_t bits = 0;
    // Rebuilds the double from the low byte up, the reverse of Block. The value is compared
    // exactly, since storing raw bits loses nothing.
    for (int b = 0; b < 8; ++b)
        bits |= std::uint64_t(bytes[b]) << (8 * b);
    std::memcpy(&first, &bits, 8);
    EXPECT_EQ(first, module.plugin.early[2].tapLevels[1][0].GetEditedValue());
    // No tap parameter is stored as an attribute.
    EXPECT_FALSE(root.HasAttribute(MStringAndHashT<24>("#Early0Channel0Tap0Time")));
}

TEST(VastcaveGenerators, SaveLoadSaveGivesTheSameBytes)
{
    VastcaveModule a;
    MVastcavePlugin& p = a.plugin;
    // The changes cover the different kinds of parameter: plain values, a switch, a choice, a text
    // and a ratio. Left at their defaults, they would match in the second module even if loading
    // skipped them.
    SetValue(p.early[1].length, 0.25);
    SetSwitch(p.early[2].group, true);
    p.early[3].mode.SetIndex(5);
    SetValue(p.late[1].length, 7.5);
    p.late[4].algorithm.SetText("fdn4");
    p.late[2].seed.SetParameterEdited(0.25);
    SetValue(p.dryWet, 0.3);
    std::vector<unsigned char> const first = Saved(p);
    MXmlItem root;
    Saved(p, &root);

    VastcaveModule b;
    Load(b.plugin, root);
    EXPECT_EQ(b.plugin.early[3].mode.GetIndex(), 5);
    EXPECT_EQ(Text(b.plugin.late[4].algorithm.GetText()), "fdn4");
    // The second module drew its own taps, so a match here comes from the load. It compares b's
    // processing value with the edited value of the first module, which shows that loading reaches
    // what is rendered.
    EXPECT_EQ(b.plugin.early[0].tapTimes[1][17].GetProcessingValue(), p.early[0].tapTimes[1][17].GetEditedValue());
    EXPECT_EQ(Saved(b.plugin), first);
}

// A hand-built state: no "ERTaps0" (appended empty, ER 1 keeps its taps),
// "ERTaps1" with full blocks holding values out of range, "ERTaps2" with a
// short time block for channel 0; the load goes on to the end.
TEST(VastcaveGenerators, HandBuiltTapBlocksLoadChannelByChannel)
{
    VastcaveModule module;
    MVastcavePlugin& p = module.plugin;
    double const er1Before = p.early[0].tapTimes[0][0].GetEditedValue();
    double const er3Before = p.early[2].tapTimes[0][5].GetEditedValue();
    MXmlItem root;
    root.SetName("PluginSettings");
    std::vector<double> times(64), levels(64);
    for (int t = 0; t < 64; ++t)
    {
        // Multiples of 1/64 and 1/128 are exact in a double, so the loaded values can be compared
        // with EXPECT_EQ.
        times[t] = t / 64.0;
        levels[t] = -t / 128.0;
    }
    // Three unusable values, each with its own outcome: the time 2.0 is limited to 1.0, the NaN
    // becomes 0.0 and the level -7.0 is limited to -1.0. The taps around them must load as they
    // are.
    times[3] = 2.0;
    times[4] = std::nan("");
    levels[5] = -7.0;
    std::vector<unsigned char> const timeBytes = Block(times), levelBytes = Block(levels);
    // 0.5 as the hand-written little-endian bytes of an IEEE double.
    unsigned char const half[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    // Tap 32 holds 32/64 = 0.5 and starts at byte 256. Checking it against hand-written bytes
    // keeps an error in Block from cancelling out against the same error in the loader.
    EXPECT_EQ(std::memcmp(timeBytes.data() + 8 * 32, half, 8), 0);
    MXmlItem* er2 = root.AddSubItem("ERTaps1");
    for (char const* name : {"c0Time", "c1Time"})
        er2->AddSubItem(name)->SetValue(timeBytes.data(), 512, 0);
    for (char const* name : {"c0Level", "c1Level"})
        er2->AddSubItem(name)->SetValue(levelBytes.data(), 512, 0);
    MXmlItem* er3 = root.AddSubItem("ERTaps2");
    // 504 bytes are 63 doubles, one short. The whole block is then refused: tap 5 keeps its old
    // time further down even though its eight bytes are present.
    er3->AddSubItem("c0Time")->SetValue(timeBytes.data(), 504, 0);
    er3->AddSubItem("c0Level")->SetValue(levelBytes.data(), 512, 0);
    er3->AddSubItem("c1Time")->SetValue(timeBytes.data(), 512, 0);
    er3->AddSubItem("c1Level")->SetValue(levelBytes.data(), 512, 0);

    Load(p, root);
    // The load itself added these two children, as the state built above holds neither.
    // "DynamicMeters2" is the last child in stored order, so finding it shows that the short block
    // didn't stop the load.
    EXPECT_NE(root.GetExistingSubItem("ERTaps0"), nullptr);
    EXPECT_NE(root.GetExistingSubItem("DynamicMeters2"), nullptr);
    EXPECT_EQ(p.early[0].tapTimes[0][0].GetEditedValue(), er1Before);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(p.early[1].tapTimes[c][32].GetProcessingValue(), 0.5);
        EXPECT_EQ(p.early[1].tapTimes[c][3].GetEditedValue(), 1.0);
        EXPECT_EQ(p.early[1].tapTimes[c][4].GetEditedValue(), 0.0);
        EXPECT_EQ(p.early[1].tapLevels[c][5].GetEditedValue(), -1.0);
        EXPECT_EQ(p.early[1].tapLevels[c][63].GetEditedValue(), -63 / 128.0);
    }
    EXPECT_EQ(p.early[2].tapTimes[0][5].GetEditedValue(), er3Before);
    // The second channel's block is complete and loads its 5/64, although the first channel's
    // times were refused.
    EXPECT_EQ(p.early[2].tapTimes[1][5].GetEditedValue(), 5 / 64.0);
}

TEST(VastcaveGenerators, EarlyPanelPresetKeepsTheTapsBesideItsParameters)
{
    VastcaveModule a;
    VastcaveModule b;
    MVastcavePlugin& p = a.plugin;
    SetValue(p.early[1].decay, 12.0);
    p.early[1].mode.SetIndex(3);
    MXmlItem preset;
    preset.SetName("Preset");
    {
        MXmlStore store(preset, true);
        EXPECT_TRUE(p.StoreGroup(p.early[1].group, store));
    }
    // In a panel preset the four tap blocks lie directly under the preset, not inside an "ERTaps1"
    // child as in the whole state. That leaves the generator's number out of their place in the
    // tree.
    ASSERT_NE(preset.GetExistingSubItem("c0Time"), nullptr);
    ASSERT_NE(preset.GetExistingSubItem("c1Level"), nullptr);
    EXPECT_EQ(preset.GetExistingSubItem("ERTaps1"), nullptr);
    {
        // The scopes end the writing store before a reading one is opened on the same tree.
        MXmlStore store(preset, false);
        EXPECT_TRUE(b.plugin.StoreGroup(b.plugin.early[1].group, store));
    }
    EXPECT_EQ(b.plugin.early[1].decay.GetEditedValue(), 12.0);
    EXPECT_EQ(b.plugin.early[1].mode.GetIndex(), 3);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 64; ++t)
        {
            ASSERT_EQ(b.plugin.early[1].tapTimes[c][t].GetEditedValue(), p.early[1].tapTimes[c][t].GetEditedValue());
            ASSERT_EQ(b.plugin.early[1].tapLevels[c][t].GetEditedValue(), p.early[1].tapLevels[c][t].GetEditedValue());
        }
    // Another generator's taps stay.
    EXPECT_NE(b.plugin.early[2].tapTimes[0][0].GetEditedValue(), p.early[2].tapTimes[0][0].GetEditedValue());
}

namespace VastcaveGroupRandomization
{

// Every stored value of a group's preset, by element path and attribute.
std::map<std::string, std::string> Flatten(MXmlItem const& item, std::string const& path = "")
{
    // Keys are built from the path: an attribute x of the root gives "@x", the value of a first
    // child named a gives "/a0()". The running number keeps children of the same name apart, so
    // merge, which drops a key already present, loses nothing.
    std::map<std::string, std::string> values;
    for (MAttribute const* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        values[path + "@" + Text(a->GetName().GetString())] = Text(a->GetValue().GetString());
    if (!item.GetValue().IsEmpty())
        values[path + "()"] = Text(item.GetValue().GetString());
    int n = 0;
    for (MXmlItem const* c = item.GetFirstSubItem(); c != nullptr; c = c->GetNext())
        values.merge(Flatten(*c, path + "/" + Text(c->GetName()) + std::to_string(n++)));
    return values;
}

} // namespace VastcaveGroupRandomization

// The smart randomization of a late panel: its group's preset manager blends
// three presets of the group (read from its database file) into that group,
// every value then one of the presets', and leaves every other group alone.
TEST(VastcaveGenerators, GroupRandomizationBlendsTheGroupsPresetsIntoThatGroupOnly)
{
    using VastcaveGroupRandomization::Flatten;
    VastcaveModule module;
    MVastcavePlugin& p = module.plugin;
    MParameterGroup& group = p.late[1].group;
    // Reads a group's state the way a preset would store it, so before and after can be compared
    // as maps whatever the group contains.
    auto stored = [&](MParameterGroup& g)
    {
        MXmlItem preset;
        preset.SetName("preset");
        MXmlStore store(preset, true);
        EXPECT_TRUE(p.StoreGroup(g, store));
        return Flatten(preset);
    };
    // Puts the rows of the panel at one ratio of their range. The tab and the text rows are passed
    // over, so they are the same in the three presets made from this.
    auto setAll = [&](double ratio)
    {
        for (int row = 0; row < MLateParameterTable::RowCount; ++row)
            if (MLateParameterTable::Rows[row].kind != MGeneratorParameterRow::Tab &&
                MLateParameterTable::Rows[row].kind != MGeneratorParameterRow::Text)
                p.late[1].GetRowParameter(row).SetParameterEdited(ratio);
    };

    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/drift-late-presets-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string const file = std::string(folder) + "/late.presets";
    MXmlItem database;
    database.SetName("MVastcaveLatepresets");
    std::vector<std::map<std::string, std::string>> presets;
    for (double ratio : {0.1, 0.5, 0.9})
    {
        setAll(ratio);
        MXmlItem& preset = *database.AddSubItem("preset");
        MXmlStore store(preset, true);
        ASSERT_TRUE(p.StoreGroup(group, store));
        presets.push_back(Flatten(preset));
        // The name is added after the preset has been flattened. Otherwise it would be among the
        // compared values, though it isn't part of the group's settings.
        preset.SetAttribute(MStringT<60>("name"), MVariant(Wide(std::to_string(ratio).c_str())));
    }
    database.SaveMBX(MStringT<60>(file.c_str()), 0);
    MPresetManagerPluginGroup& manager = *group.GetPresetManager();
    // The manager is pointed at the file just written and keeps its present owner, so the database
    // must be saved before this call.
    manager.Initialize(manager.GetPresetOwner(), "MVastcaveLate", nullptr, MStringT<60>(file.c_str()));

    std::vector<MParameterGroup*> others;
    for (auto& e : p.early)
        others.push_back(&e.group);
    for (auto& l : p.late)
        if (&l.group != &group)
            others.push_back(&l.group);
    // The generator is global to the process, so its seed is kept and put back after the loop. The
    // loop uses EXPECT and not ASSERT, so a failed check still reaches that and the removal of the
    // folder.
    std::uint64_t const seed = MRandT<MRandBase, unsigned int>::Global.GetSeed();
    bool mixed = false;
    for (std::uint64_t s : {11u, 12u, 13u, 14u})
    {
        // 0.3 is none of the presets' ratios, so a continuous value the blend passed over is found
        // in no preset and reported by its key.
        setAll(0.3);
        std::map<std::string, std::string> const before = stored(group);
        std::vector<std::map<std::string, std::string>> othersBefore;
        for (MParameterGroup* g : others)
            othersBefore.push_back(stored(*g));

        MRandT<MRandBase, unsigned int>::Global.SetSeed(s);
        group.GenerateRandomSettingsSmart();

        std::map<std::string, std::string> const after = stored(group);
        EXPECT_NE(after, before) << s;
        // from[k] counts how many of the resulting values agree with preset k. A value that
        // several presets share is counted for each of them, so the counts can add up to more than
        // the number of keys.
        std::vector<int> from(presets.size(), 0);
        for (auto const& [key, value] : after)
        {
            bool found = false;
            for (std::size_t k = 0; k < presets.size(); ++k)
                if (presets[k].count(key) != 0 && presets[k].at(key) == value)
                {
                    found = true;
                    ++from[k];
                }
            EXPECT_TRUE(found) << key << "=" << value << " is no preset's";
        }
        // The result is a mixture when no single preset accounts for all its keys: of 20 keys,
        // counts of 12, 9 and 7 are a mixture, while 20, 3 and 3 is a plain copy of the first. One
        // mixture among the four seeds is enough.
        mixed = mixed || std::count(from.begin(), from.end(), static_cast<int>(after.size())) == 0;
        for (std::size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(stored(*others[i]), othersBefore[i]) << i;
        // After a blend no preset is current, since the panel no longer matches a named one.
        EXPECT_EQ(Text(manager.GetState().currentPresetName), "");
    }
    EXPECT_TRUE(mixed) << "a blend takes values of more than one preset";
    MRandT<MRandBase, unsigned int>::Global.SetSeed(seed);
    std::filesystem::remove_all(folder);
}

// The taps enter the automation list only while the product asks for it.
TEST(VastcaveGenerators, TapsAreAutomatedOnlyWhenTheProductSaysSo)
{
    for (bool automate : {true, false})
    {
        VastcaveConfiguration configuration;
        MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
        MVastcavePlugin plugin(params);
        // The switch is set before the features are initialized, so that it holds when the taps
        // are given their flags and later when the automation list is built.
        plugin.GetShared().moduleFeatures.VastcaveAutomateTaps = automate;
        plugin.InitializePluginFeatures();
        plugin.AddParameters();
        int taps = 0;
        // Counts the matches without stopping at the first, so a tap listed twice fails as well.
        for (int i = 0; i < plugin.GetAutomationCount(); ++i)
            if (plugin.GetAutomaton(i).parameter == &plugin.early[2].tapLevels[1][7])
                ++taps;
        EXPECT_EQ(taps, automate ? 1 : 0);
        EXPECT_EQ(plugin.early[3].tapTimes[0][0].HasFlag(MParameter::FlagNotAutomated), !automate);
    }
}

// Set-up empties every early line: no length until rendered with, and no
// sample of a channel that went away survives.
TEST(VastcaveGenerators, SetupEmptiesTheEarlyLines)
{
    VastcaveModule module(48000, 2, 512);
    MVastcavePlugin& p = module.plugin;
    p.early[0].mode.SetIndex(2);
    Channels in(4, 512), out(2, 512);
    // The right channel alone gets signal, because it is the one that disappears and comes back
    // below.
    std::fill(in[1].begin(), in[1].end(), 0.5f);
    p.ProcessBasicPlugin(in.Get(), out.Get(), 512);
    // Shows that the line really had a length after rendering; without this the checks for 0
    // further down would pass even if nothing had ever been filled.
    ASSERT_GT(p.early[0].renderer.tapDelays[0][1].GetSamples().GetCount(), 0);
    // Going down to one channel removes the right channel's line, and going back to two creates it
    // anew. Both steps are needed to see whether old samples come back with the channel.
    module.Setup(48000, 1, 512);
    EXPECT_EQ(p.early[0].renderer.tapDelays[0].GetCount(), 1);
    module.Setup(48000, 2, 512);
    for (auto& e : p.early)
    {
        ASSERT_EQ(e.renderer.channelDelays.GetCount(), 2);
        for (auto& lines : e.renderer.tapDelays)
            for (auto& line : lines)
                ASSERT_EQ(line.GetSamples().GetCount(), 0);
        ASSERT_EQ(e.vibratoLines[0].GetSamples().GetCount(), 512);
    }
    // The right channel starts silent.
    std::fill(in[1].begin(), in[1].end(), 0.0f);
    // The right input is now silent, so a sample other than exactly 0 could come from the 0.5 fed
    // in before the channel went away.
    p.ProcessBasicPlugin(in.Get(), out.Get(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(out[1][i], 0.0f) << i;
}

} // namespace MVastcaveGeneratorsTestFile
