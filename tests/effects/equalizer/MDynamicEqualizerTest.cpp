// The dynamic equalizer instance: its default layouts (high-order shelves,
// "Order" 5, cleared dynamics), the link grids Setup gives, and its cut
// filters with their host parameters: declarations, identifiers, the text
// entry of a frequency, the stored keys and their fallbacks, the slopes and
// limits the processor designs, the cuts off while listening, and automation
// of a cut that needs no rebuild.

#include "equalizer/MDynamicEqProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EqualizerXmlSupport.h"
#include "MPluginCreateParams.h"
#include "core/MPlugin.h"
#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "equalizer/MEqualizerCutParameters.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqualizerTestFile
{

using namespace EqualizerXml;

namespace
{
using Eq = MDynamicEqProcessor;
using Type = MDynamicEqProcessorFilters::FilterType;
// The q expected of the single section that slope index 1 designs.
constexpr double SqrtHalf = 0.7071067811865476;

// Built on first use and shared by every Host, so it outlives the hosts that tests create.
MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Cuts", "Tests");
    return params;
}

// A plug-in that only keeps the parameters declared on it.
class Host : public MPlugin
{
public:
    Host() : MPlugin(Params()) {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    // Returns the first parameter whose whole identifier matches, or null. The text is
    // case-sensitive and must include the suffix given at activation.
    MParameterWithGUI* Find(const char* id) const
    {
        for (int i = 0; i < GetParameterListCount(); ++i)
            if (Std(MStringT<60>(GetParameterListItem(i).GetIdentifier())) == id)
                return &GetParameterListItem(i);
        return nullptr;
    }
};

// Gives each test a fresh module, host and equalizer. Tests call Make first, then Activate if they
// need cuts, and Initialize before they look at a built list.
class DynamicEqualizer : public ::testing::Test
{
protected:
    void Make(int bands, double rate, int channels = 2)
    {
        eq.Create(module, bands, 0);
        eq.Setup(channels, rate);
    }
    void Activate(const char* suffix = "")
    {
        eq.ActivateHP(&host, MStringT<60>(suffix));
        eq.ActivateLP(&host, MStringT<60>(suffix));
    }
    // Valid only after Activate, since GetCutParameters returns null until then.
    MEqualizerCutParameters& Cuts() { return *eq.GetCutParameters(); }
    const MEqualizerCore::CutFilters& Built() { return eq.GetLatestList()->cuts; }

    // Members are destroyed in reverse order, so the equalizer goes before the host and the module
    // it was given.
    MModule module;
    Host host;
    Eq eq;
};

// Lets the tests compare a band's type by name, so they don't depend on its index in the type
// list.
std::string TypeName(const MEqualizerBandPoint& b)
{
    return b.GetTypes().names[b.type];
}
} // namespace

// ---- bands --------------------------------------------------------------------

TEST_F(DynamicEqualizer, DefaultLayoutsUseHighOrderShelvesOrderFiveAndClearedDynamics)
{
    // Four bands is one of the layouts that the forced reset below clears; three bands is the one
    // that keeps its settings.
    Make(4, 48000.0);
    const char* types[] = {"LowShelfHO", "Peak", "Peak", "HighShelfHO"};
    for (int j = 0; j < 4; ++j)
    {
        const MEqualizerBandPoint& b = eq.GetBandPoint(j);
        EXPECT_EQ(TypeName(b), types[j]) << j;
        EXPECT_EQ(b.Enabled, j == 2) << j; // only band 4 / 2
        EXPECT_EQ(b.order, 5) << j;
        // The bands split the three decades above 20 Hz into bands + 1 equal steps. With four
        // bands a step is 0.6 decades, which puts the first near 79.6 Hz and the last near 5024
        // Hz.
        EXPECT_NEAR(b.X, std::log10(20.0) + 3.0 * (j + 1) / 5.0, 1e-12) << j;
    }
    // A forced layout clears what a band had; three bands keep it.
    for (int bands : {4, 3})
    {
        MModule m;
        Eq e;
        e.Create(m, bands, 0);
        for (int j = 0; j < bands; ++j)
        {
            MEqualizerBandPoint& b = e.GetBandPoint(j);
            // Each value differs from its default, so a reset and a kept setting can't be
            // confused.
            b.order = 9;
            b.harmonicsDepth = 0.5;
            b.harmonicsEnabled[3] = 0;
            b.dynamics.depth = -7.0;
            b.dynamics.attack = 0.02;
        }
        // The argument 1 forces the layout onto bands that already hold settings.
        e.InitEqualizerGraph(1);
        for (int j = 0; j < bands; ++j)
        {
            const MEqualizerBandPoint& b = e.GetBandPoint(j);
            const bool kept = bands == 3;
            EXPECT_EQ(b.order, kept ? 9 : 5) << bands;
            EXPECT_EQ(b.harmonicsDepth, kept ? 0.5 : 0.0) << bands;
            EXPECT_EQ(b.harmonicsEnabled[3], kept ? 0 : 1) << bands;
            EXPECT_EQ(b.dynamics.depth, kept ? -7.0 : 0.0) << bands;
            EXPECT_EQ(b.dynamics.attack, kept ? 0.02 : 0.0) << bands;
        }
        if (bands == 3)
        {
            EXPECT_EQ(TypeName(e.GetBandPoint(0)), "LowShelfHO");
            EXPECT_EQ(TypeName(e.GetBandPoint(1)), "Peak");
            EXPECT_EQ(TypeName(e.GetBandPoint(2)), "HighShelfHO");
        }
    }
}

// A mono setup still gets a 2 by 2 grid, while six channels get 6 by 6.
TEST_F(DynamicEqualizer, SetupGivesEveryBandALinkGridOfAtLeastTwoChannels)
{
    for (int channels : {1, 2, 3, 6})
    {
        MModule m;
        Eq e;
        e.Create(m, 5, 0);
        e.Setup(channels, 48000.0);
        const int n = std::max(channels, 2);
        for (int j = 0; j < 5; ++j)
        {
            // The row count is asserted, not just expected, because the loop below indexes the
            // rows.
            const auto& grid = e.GetBandPoint(j).dynamics.linkGrid;
            ASSERT_EQ(grid.GetCount(), n) << channels;
            for (int r = 0; r < n; ++r)
                EXPECT_EQ(grid[r].GetCount(), n) << channels;
        }
    }
}

// ---- cut parameters -----------------------------------------------------------

TEST_F(DynamicEqualizer, CutParametersAreDeclaredWithTheirNamesRangesDefaultsAndHelp)
{
    Make(5, 48000.0);
    EXPECT_EQ(eq.GetCutParameters(), nullptr);
    // The suffix goes onto the identifiers only; the rows below expect the visible names without
    // it.
    Activate(" 2");
    ASSERT_EQ(host.GetParameterListCount(), 4);
    // The rows follow the order of declaration: Activate adds the high-pass pair before the
    // low-pass pair, and each frequency comes before its slope.
    struct
    {
        const char* name;
        const char* id;
        const char* help;
        // True for the two frequencies, which are stored and have fine steps; false for the two
        // slopes, which are stepped and not stored by the parameter.
        bool continuous;
    } rows[] = {
        {"High-pass", "High-pass 2",
         "<name>High-pass</name> controls the high-pass filter frequency. Specify 20Hz to disable it.", true},
        {"High-pass type", "HPType 2", "<name>High-pass type</name> controls the slope of the high-pass filter.",
         false},
        {"Low-pass", "Low-pass 2",
         "<name>Low-pass</name> controls the low-pass filter frequency. Specify 20kHz to disable it.", true},
        {"Low-pass type", "LPType 2", "", false},
    };
    for (int i = 0; i < 4; ++i)
    {
        MParameterWithGUI& p = host.GetParameterListItem(i);
        EXPECT_EQ(Std(MStringT<60>(p.GetName())), rows[i].name) << i;
        EXPECT_EQ(Std(MStringT<60>(p.GetIdentifier())), rows[i].id) << i;
        EXPECT_EQ(Std(MStringT<60>(p.GetHelpText())), rows[i].help) << i;
        EXPECT_EQ(p.GetOwner(), &host);
        // The equalizer follows its cuts itself; the slopes are stored by
        // the equalizer, not by the parameter store.
        EXPECT_FALSE(p.HasFlag(MParameter::FlagMarksUpdate)) << i;
        EXPECT_FALSE(p.HasFlag(MParameter::FlagBit7)) << i;
        EXPECT_EQ(p.IsStored(), rows[i].continuous) << i;
        EXPECT_EQ(p.HasFlag(MParameter::FlagFineStep), rows[i].continuous) << i;
        EXPECT_EQ(p.IsStepped(), !rows[i].continuous) << i;
    }
    auto& hp = *Cuts().highPassFrequency;
    auto& lp = *Cuts().lowPassFrequency;
    // The parameters hold the base 10 logarithm of the frequency, not Hz.
    EXPECT_EQ(hp.value.GetMinimum(), std::log10(20.0));
    EXPECT_EQ(hp.value.GetMaximum(), std::log10(20000.0));
    EXPECT_EQ(hp.value.GetDefault(), std::log10(20.0));
    EXPECT_EQ(lp.value.GetDefault(), std::log10(20000.0));
    // The range is three decades wide, so this increment divides it into 4000 steps and the larger
    // one into 400.
    EXPECT_EQ(hp.value.GetInc(), 0.00075);
    EXPECT_EQ(hp.value.GetMaxInc(), 0.0075);
    EXPECT_EQ(lp.value.GetInc(), 0.00075);
    EXPECT_EQ(lp.value.GetMaxInc(), 0.0075);
    // Each default is the end of the range that switches its cut off, and the text shows that in
    // place of a frequency.
    EXPECT_EQ(Std(hp.GetParameterValueText()), "Off");
    EXPECT_EQ(Std(lp.GetParameterValueText()), "Off");
    EXPECT_EQ(hp.GetProcessingValue(), std::log10(20.0));
    EXPECT_EQ(lp.GetProcessingValue(), std::log10(20000.0));
    // Index 0 is off and index 1 is the 6 dB slope, so the default index 2 reads 12. From there
    // each index adds 12, up to 120 at index 11.
    EXPECT_EQ(Cuts().highPassType->GetIndex(), 2);
    EXPECT_EQ(Std(Cuts().highPassType->GetParameterValueText()), "HP 12");
    EXPECT_EQ(Std(Cuts().lowPassType->GetParameterValueText()), "LP 12");
    EXPECT_EQ(Cuts().lowPassType->GetParameterValueCount(), 12);
    // The markers of the editor show the frequencies.
    EXPECT_EQ(eq.highPassLine.value, &eq.highPassCut.frequencyLog);
    EXPECT_EQ(eq.lowPassLine.value, &eq.lowPassCut.frequencyLog);
    EXPECT_EQ(Std(eq.highPassLine.name), "HP");
    EXPECT_EQ(eq.highPassLine.nameSide, 1);
    EXPECT_EQ(eq.lowPassLine.nameSide, -1);
    EXPECT_EQ(eq.lowPassLine.color, MColor(128, 0, 0, 255));
    EXPECT_TRUE(eq.lowPassLine.thick);
    EXPECT_EQ(eq.lowPassLine.lineFlags, 0x8);
    // A second activation makes nothing new: the plug-in's list would keep
    // pointing at deleted parameters.
    auto* before = Cuts().highPassFrequency.get();
    // The new suffix has no effect, as the parameters from the first call stay in place.
    Activate(" 3");
    EXPECT_EQ(Cuts().highPassFrequency.get(), before);
    EXPECT_EQ(host.GetParameterListCount(), 4);
}

// The suffix is joined on as given, with no separator added, and each identifier must lead to its
// own parameter object.
TEST_F(DynamicEqualizer, IdentifierLookupsTellTheTwoSlopesApart)
{
    Make(5, 48000.0);
    Activate("_R");
    EXPECT_EQ(host.Find("HPType_R"), Cuts().highPassType.get());
    EXPECT_EQ(host.Find("LPType_R"), Cuts().lowPassType.get());
    EXPECT_EQ(host.Find("High-pass_R"), Cuts().highPassFrequency.get());
    EXPECT_EQ(host.Find("Low-pass_R"), Cuts().lowPassFrequency.get());
}

TEST_F(DynamicEqualizer, CutFrequencyTextEntry)
{
    Make(5, 48000.0);
    Activate();
    auto& value = Cuts().highPassFrequency->value;
    EXPECT_TRUE(value.SetText_(MStringT<60>("1.5 kHz")));
    // The typed frequency is converted to its logarithm, about 3.176 here.
    EXPECT_NEAR(value.GetValue(), std::log10(1500.0), 1e-15);
    EXPECT_EQ(eq.highPassCut.frequencyLog, value.GetValue()); // the cut setting is the edited value
    // Zero and negative numbers have no logarithm, so the entry is refused and the earlier value
    // stays.
    for (const char* rejected : {"0", "-3"})
    {
        EXPECT_FALSE(value.SetText_(MStringT<60>(rejected))) << rejected;
        EXPECT_NEAR(value.GetValue(), std::log10(1500.0), 1e-15) << rejected;
    }
    // A positive number below the range is accepted, unlike the two above, and ends up at the 20
    // Hz minimum.
    EXPECT_TRUE(value.SetText_(MStringT<60>("5")));
    EXPECT_EQ(value.GetValue(), std::log10(20.0)); // clamped into the range
}

// Covers both directions: which keys a save writes, and what a load does when a key is absent or
// its text matches no slope.
TEST_F(DynamicEqualizer, StoredCutKeysAndTheirFallbacks)
{
    // Without activated cuts nothing of them is stored.
    Make(5, 48000.0);
    EXPECT_TRUE(AttributeNames(*Save(eq, "Eq")).empty());
    Activate();
    auto fresh = Save(eq, "Eq");
    EXPECT_EQ(AttributeNames(*fresh), (std::vector<std::string>{"HighPassType", "LowPassType"}));
    EXPECT_EQ(Std(Attribute(*fresh, "HighPassType").GetString()), "HP 12");
    EXPECT_EQ(Std(Attribute(*fresh, "LowPassType").GetString()), "LP 12");

    // Written when 1e-10 or more away from the end that means off.
    auto& hp = *Cuts().highPassFrequency;
    const double low = std::log10(20.0);
    // Half the threshold away from the off end, so no key is written; the next value is twice the
    // threshold away and is.
    hp.value.SetValue(low + 5e-11);
    EXPECT_FALSE(Has(*Save(eq, "Eq"), "HighPassF"));
    hp.value.SetValue(low + 2e-10);
    EXPECT_TRUE(Has(*Save(eq, "Eq"), "HighPassF"));
    // The stored number is the logarithm itself, so 3.5 means about 3162 Hz.
    Cuts().lowPassFrequency->value.SetValue(3.5);
    Cuts().highPassType->SetIndex(11);
    auto saved = Save(eq, "Eq");
    EXPECT_EQ(Attribute(*saved, "LowPassF").GetDouble(), 3.5);
    EXPECT_EQ(Std(Attribute(*saved, "HighPassType").GetString()), "HP 120");

    // Slope names match in any letter case, as "lp 6" shows. A name that matches none, such as "HP
    // 13", gives index 2 and does not keep the previous slope.
    struct
    {
        const char* text;
        int highType;
        int lowType;
        double highLog;
        double lowLog;
    } loads[] = {
        {R"(<Eq HighPassType="HP 96" LowPassType="lp 6" HighPassF="2.5" LowPassF="4"/>)", 9, 1, 2.5, 4.0},
        {R"(<Eq HighPassType="HP 13" LowPassType=""/>)", 2, 2, low, std::log10(20000.0)},
        {R"(<Eq/>)", 7, 4, low, std::log10(20000.0)}, // missing slopes keep theirs
    };
    for (const auto& l : loads)
    {
        // Neither 7 nor 4 is the default of 2, so a slope that was kept can be told from one that
        // fell back.
        eq.highPassCut.type = 7;
        eq.lowPassCut.type = 4;
        // Moves the high-pass off its end first. A load without the key must bring it back to 20
        // Hz, whereas a missing slope leaves the current one alone.
        hp.value.SetValue(3.0);
        Load(eq, l.text);
        EXPECT_EQ(Cuts().highPassType->GetIndex(), l.highType) << l.text;
        EXPECT_EQ(Cuts().lowPassType->GetIndex(), l.lowType) << l.text;
        EXPECT_EQ(hp.GetEditedValue(), l.highLog) << l.text;
        // A load reaches processing, which the rebuild reads.
        EXPECT_EQ(hp.GetProcessingValue(), l.highLog) << l.text;
        EXPECT_EQ(Cuts().lowPassFrequency->GetProcessingValue(), l.lowLog) << l.text;
    }
}

// ---- the designed cuts -------------------------------------------------------------

TEST_F(DynamicEqualizer, CutSlopesAndLimits)
{
    // Runs each slope index with both cuts well inside their range, at 100 Hz and 10 kHz, then
    // tries the frequencies around which a cut turns on or off.
    Make(5, 44100.0);
    Activate();
    auto& hp = *Cuts().highPassFrequency;
    auto& lp = *Cuts().lowPassFrequency;
    for (int t = 0; t < MHighPassType::Count; ++t)
    {
        Cuts().highPassType->SetIndex(t);
        Cuts().lowPassType->SetIndex(t);
        // SetParameterProcessing takes a position in the range from ValueToRatio, not the
        // logarithm itself.
        hp.SetParameterProcessing(hp.value.ValueToRatio(2.0));
        lp.SetParameterProcessing(lp.value.ValueToRatio(4.0));
        // The slope and frequency are set before this call, which builds the list that Built
        // returns.
        eq.Initialize();
        // Index 1 is a single first-order section. From index 2 on, each section adds 12 dB, so
        // index 2 has one and index 11 has ten.
        const int sections = t == 0 ? 0 : (t == 1 ? 1 : t - 1);
        ASSERT_TRUE(Built().highPassOn) << t; // "Off" runs, without a section
        ASSERT_EQ(Built().highPass.count, sections) << t;
        ASSERT_EQ(Built().lowPass.count, sections) << t;
        // Reached only if the counts match, because the assertions above end the test before a
        // section beyond the count is read.
        for (int k = 0; k < sections; ++k)
        {
            const MFilter& h = Built().highPass.sections[k];
            const MFilter& l = Built().lowPass.sections[k];
            EXPECT_EQ(h.type, t == 1 ? MFilterType::HighPass6 : MFilterType::HighPass);
            EXPECT_EQ(l.type, t == 1 ? MFilterType::LowPass6 : MFilterType::LowPass);
            EXPECT_NEAR(h.frequency, 100.0, 1e-9);
            EXPECT_NEAR(l.frequency, 10000.0, 1e-7);
            // The table starts with the slope of index 2, hence t - 2. For index 1 the conditional
            // never reads the table, where the row would be -1.
            EXPECT_EQ(h.q, t == 1 ? SqrtHalf : MHigherOrderFilterDefinitions[t - 2].q[k]);
        }
    }
    // The ends that switch a side off, and half the rate.
    struct
    {
        bool highPass;
        double hz;
        double rate;
        // Whether the cut should run. The high-pass is off at 20.99 Hz and on at 21 Hz; the
        // low-pass is on at 19998.5 Hz and off at 19999.5 Hz. At a rate of 32000 a cut runs at
        // 15968 Hz, 0.499 of the rate, but not at 15969 Hz.
        bool on;
    } limits[] = {
        {true, 20.0, 44100.0, false},     {true, 20.99, 44100.0, false},    {true, 21.0, 44100.0, true},
        {false, 20000.0, 44100.0, false}, {false, 19999.5, 44100.0, false}, {false, 19998.5, 44100.0, true},
        {true, 15968.0, 32000.0, true},   {true, 15969.0, 32000.0, false},  {false, 15969.0, 32000.0, false},
    };
    for (const auto& c : limits)
    {
        // New objects for each row, so that no frequency or rate carries over from the row before.
        MModule m;
        Host h;
        Eq e;
        e.Create(m, 5, 0);
        e.Setup(2, c.rate);
        e.ActivateHP(&h, MStringT<60>(""));
        e.ActivateLP(&h, MStringT<60>(""));
        MEqualizerCutParameters& p = *e.GetCutParameters();
        // Only the side under test is moved; the other stays at its off end.
        if (c.highPass)
            p.highPassFrequency->SetParameterProcessing(p.highPassFrequency->value.ValueToRatio(std::log10(c.hz)));
        else
            p.lowPassFrequency->SetParameterProcessing(p.lowPassFrequency->value.ValueToRatio(std::log10(c.hz)));
        e.Initialize();
        const auto& cuts = e.GetLatestList()->cuts;
        EXPECT_EQ((c.highPass ? cuts.highPassOn : cuts.lowPassOn) != 0, c.on)
            << (c.highPass ? "high-pass " : "low-pass ") << c.hz << " Hz at " << c.rate;
    }
}

// Tries the two ways of listening in turn, rebuilding after each change, as the cuts follow the
// flags at Initialize.
TEST_F(DynamicEqualizer, CutsAreOffWhileListeningAndBackAtTheNextInitialize)
{
    Make(5, 48000.0);
    Activate();
    // Sets 100 Hz, so the high-pass runs before listening begins and its absence later can only
    // come from listening.
    Cuts().highPassFrequency->SetParameterProcessing(Cuts().highPassFrequency->value.ValueToRatio(2.0));
    eq.Initialize();
    ASSERT_TRUE(Built().highPassOn);
    eq.autoListenEnabled = 1;
    eq.autoListenBand = 2;
    eq.Initialize();
    EXPECT_FALSE(Built().highPassOn);
    // Ends the automatic listening through the band alone, its enable staying at 1, so the next
    // check depends on the listening flag. The last check then shows that the enable without a
    // band does not hold the cuts off.
    eq.autoListenBand = -1;
    eq.listening = 1;
    eq.listenFrequency = 1000.0;
    eq.Initialize();
    EXPECT_FALSE(Built().highPassOn);
    eq.listening = 0;
    eq.Initialize();
    EXPECT_TRUE(Built().highPassOn);
}

// The list pointer and the build count are noted first. Later blocks must show the new cuts in
// that same list, with the count unchanged.
TEST_F(DynamicEqualizer, CutAutomationRedesignsTheRunningCutsWithoutARebuild)
{
    Make(5, 48000.0);
    Activate();
    eq.Initialize();
    // Takes the list built by Initialize into use. The high-pass is still at its off end, so its
    // flag is false.
    Eq::FilterList* running = eq.BeginBlock();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->cuts.highPassOn);
    const int builds = eq.GetBuildCount();
    auto& hp = *Cuts().highPassFrequency;
    hp.SetParameterProcessing(hp.value.ValueToRatio(std::log10(250.0)));
    EXPECT_TRUE(eq.IsChanged()); // the graphs recompute
    // This call applies the new frequency: it returns the same list, whose high-pass is now on and
    // designed for 250 Hz.
    EXPECT_EQ(eq.BeginBlock(), running);
    EXPECT_EQ(eq.GetBuildCount(), builds);
    ASSERT_TRUE(running->cuts.highPassOn);
    EXPECT_NEAR(running->cuts.highPass.sections[0].frequency, 250.0, 1e-9);
    // A slope chosen in the editor: the same road.
    Cuts().lowPassType->SetIndex(5);
    // SetIndex changes the edited slope; this passes it on to processing, where the next
    // BeginBlock picks it up.
    Cuts().lowPassType->SetParameterProcessing(Cuts().lowPassType->GetParameterEdited());
    // The low-pass also needs a frequency inside its range, here 1000 Hz, or it would stay off at
    // its default.
    Cuts().lowPassFrequency->SetParameterProcessing(Cuts().lowPassFrequency->value.ValueToRatio(3.0));
    eq.BeginBlock();
    // Index 5 stands for four sections, by the same t - 1 rule as in the slope test.
    EXPECT_EQ(running->cuts.lowPass.count, 4);
    EXPECT_EQ(eq.GetBuildCount(), builds);
}

// Writing through the marker's pointer changes only the edited setting. The marker's OnChange then
// hands it to processing, so the test does both steps in that order for each cut.
TEST_F(DynamicEqualizer, DraggingAMarkerHandsTheValueToProcessing)
{
    Make(5, 48000.0);
    Activate();
    *eq.highPassLine.value = std::log10(400.0);
    MOnNotifyParams record;
    // Runs the notification at once, so the processing value can be checked on the next line.
    eq.highPassLine.OnChange.ExecuteImmediately(record);
    EXPECT_NEAR(Cuts().highPassFrequency->GetProcessingValue(), std::log10(400.0), 1e-12);
    *eq.lowPassLine.value = std::log10(5000.0);
    eq.lowPassLine.OnChange.ExecuteImmediately(record);
    EXPECT_NEAR(Cuts().lowPassFrequency->GetProcessingValue(), std::log10(5000.0), 1e-12);
}

} // namespace MDynamicEqualizerTestFile
