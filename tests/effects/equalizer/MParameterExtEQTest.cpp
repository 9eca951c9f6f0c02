// The band parameters of both equalizer instances: the registered tables
// against the ones written from their definitions, the default frequencies,
// names and sections, the bindings to the band fields, the setters' rules
// and reports, the version floors, band gain automation without a rebuild,
// and a preset round trip that carries the band values in "Graph" alone.

#include "equalizer/MParameterExtEQ.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BandParameterDump.h"
#include "EqualizerXmlSupport.h"
#include "core/MSetupPass.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "equalizer/MEqualizerProcessor.h"
#include "events/MRealTimeScope.h"
#include "plugin/parameters/ParameterTestSupport.h"
#include "runtime/MGlobals.h"
#include "runtime/MModule.h"
#include "support/threads/MAwait.h"
#include "threads/MThreadPool.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterExtEQTestFile
{

using namespace EqualizerXml;

namespace
{
using Ext = MParameterExtEQ;
using Type = MDynamicEqProcessorFilters::FilterType;
using Number = MValueNumber<double, double, 0, 0>;
using BandParameterDump::Dump;
using BandParameterDump::ReadFile;
constexpr double Low = 1.3010299956639813; // log10 20
constexpr double High = 4.301029995663981; // log10 20000

// Counts the equalizer's change announcements.
class ChangeCounter : public MEventTarget
{
public:
    explicit ChangeCounter(MEqualizerCore& eq) { eq.OnChanged.Add(this, &ChangeCounter::OnChanged); }
    void OnChanged(MOnNotifyParams&) { ++count; }
    int count = 0;
};

class BandParameters : public ParameterTest
{
protected:
    MModule module;
};
} // namespace

// ---- the tables ------------------------------------------------------------------

// The side-chain equalizer as the dynamics module registers it (version
// 100100, shown to the host, set after the equalizer made its parameters),
// and a 7-band dynamic equalizer with the extension as it comes.
TEST_F(BandParameters, RegisteredTablesAreTheDefinedOnes)
{
    MStaticEqualizerProcessor side;
    side.Create(module, 6, 0);
    side.GetParameterExtension().SetVersion(100100);
    side.GetParameterExtension().SetHostVisible(1);
    TestPlugin sidePlugin;
    sidePlugin.AddParameterExtension(side.GetParameterExtension());
    side.GetParameterExtension().AddParametersToPlugin(sidePlugin);
    EXPECT_EQ(sidePlugin.GetAutomationCount(), 42);
    EXPECT_EQ(Dump(sidePlugin), ReadFile("equalizer/fixtures/band_parameters_static_6.tsv"));

    MDynamicEqProcessor dynamic;
    dynamic.Create(module, 7, 0);
    TestPlugin dynamicPlugin;
    dynamic.GetParameterExtension().AddParametersToPlugin(dynamicPlugin);
    EXPECT_EQ(dynamicPlugin.GetAutomationCount(), 7 * 17);
    EXPECT_EQ(Dump(dynamicPlugin), ReadFile("equalizer/fixtures/band_parameters_dynamic_7.tsv"));
    EXPECT_EQ(dynamic.parametersAdded, 1);
    // Registration makes the plug-in the owner; the parameter list, and so
    // the parameter store, never sees them.
    EXPECT_EQ(dynamicPlugin.GetAutomaton(0).parameter->GetOwner(), &dynamicPlugin);
    EXPECT_EQ(dynamicPlugin.GetParameterListCount(), 0);
}

// A band's table as registration reads it: the dynamic instance's seventeen
// positions are seventeen distinct parameters named by their row; the
// static instance has the first seven (and no dynamics part), and past
// either end the position is clamped to the table.
TEST_F(BandParameters, TablePositionsAreTheRegisteredParameters)
{
    const char* const rows[17] = {"Enable 2",
                                  "Frequency 2",
                                  "Gain 2",
                                  "Q 2",
                                  "Type 2",
                                  "Harmonics 2",
                                  "Harmonics semitones 2",
                                  "Dynamics 2",
                                  "Attack 2",
                                  "Release 2",
                                  "RMS Length 2",
                                  "Peak hold 2",
                                  "Threshold 2",
                                  "Level gain 2",
                                  "Link channels 2",
                                  "Detector delay 2",
                                  "Transient 2"};
    MDynamicEqProcessor dynamic;
    dynamic.Create(module, 3, 0);
    MStaticEqualizerProcessor side;
    side.Create(module, 3, 0);
    struct
    {
        Ext& ext;
        int count;
    } const kinds[] = {{dynamic.GetParameterExtension(), 17}, {side.GetParameterExtension(), 7}};
    for (const auto& kind : kinds)
    {
        Ext::MBandParameters& band = kind.ext.GetBand(1);
        EXPECT_EQ(kind.ext.GetParametersPerBand(), kind.count);
        EXPECT_EQ(band.dynamic != nullptr, kind.count == 17);
        std::set<MParameter*> seen;
        for (int r = 0; r < kind.count; ++r)
        {
            EXPECT_EQ(Std(MStringT<60>(band[r].GetName())), rows[r]) << kind.count << " " << r;
            seen.insert(&band[r]);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), kind.count);
        EXPECT_EQ(&band[-1], &band[0]) << kind.count;
        EXPECT_EQ(&band[kind.count], &band[kind.count - 1]) << kind.count;
        EXPECT_EQ(&band[100], &band[kind.count - 1]) << kind.count;
    }
}

TEST_F(BandParameters, DefaultFrequenciesSpreadTheBandsEvenlyOnTheLogarithmicAxis)
{
    struct
    {
        int bands;
        std::vector<double> hertz;
    } const cases[] = {
        {1, {632.46}},
        {2, {200.0, 2000.0}},
        {8, {43.09, 92.83, 200.0, 430.89, 928.32, 2000.0, 4308.87, 9283.18}},
        {6, {53.65, 143.94, 386.14, 1035.89, 2778.99, 7455.19}},
    };
    for (const auto& c : cases)
    {
        MStaticEqualizerProcessor eq;
        eq.Create(module, c.bands, 0);
        Ext& ext = eq.GetParameterExtension();
        ASSERT_EQ(ext.GetBandCount(), c.bands);
        for (int k = 1; k <= c.bands; ++k)
        {
            const double f = std::pow(10.0, ext.GetBand(k - 1).frequency.value.GetDefault());
            EXPECT_NEAR(f, c.hertz[static_cast<size_t>(k - 1)], 0.005) << c.bands << " " << k;
            EXPECT_NEAR(f, 20.0 * std::pow(1000.0, k / (c.bands + 1.0)), 1e-9 * f) << c.bands << " " << k;
        }
    }
}

TEST_F(BandParameters, NamesEndInTheBandNumberAndSectionsFollowThePrefix)
{
    MDynamicEqProcessor eq;
    eq.Create(module, 10, 0);
    Ext& ext = eq.GetParameterExtension();
    struct
    {
        const char* prefix;
        const char* first;
    } const cases[] = {
        {"", "EQ 1"}, {"P", "P - EQ 1"}, {"Side chain", "Side chain - EQ 1"}, {"Side chain - ", "Side chain - EQ 1"}};
    for (const auto& c : cases)
    {
        ext.SetSectionPrefix(MStringT<60>(c.prefix));
        TestPlugin plugin;
        ext.AddParametersToPlugin(plugin);
        ASSERT_EQ(plugin.GetAutomationCount(), 170);
        EXPECT_EQ(std::string(plugin.GetAutomaton(0).hostName), std::string(c.first) + " - Enable 1") << c.prefix;
        EXPECT_EQ(std::string(plugin.GetAutomaton(9 * 17).hostName),
                  std::string(c.first).substr(0, std::string(c.first).size() - 1) + "10 - Enable 10")
            << c.prefix;
        EXPECT_EQ(std::string(plugin.GetAutomaton(170 - 1).hostName),
                  std::string(c.first).substr(0, std::string(c.first).size() - 1) + "10 - Transient 10")
            << c.prefix;
    }
    // A prefix given to Create is kept; an empty one leaves the prefix.
    Ext other;
    other.SetSectionPrefix(MStringT<60>("Kept"));
    other.Create(eq, MStringT<60>(""));
    EXPECT_EQ(Std(other.GetSectionPrefix()), "Kept");
    other.Create(eq, MStringT<60>("Given"));
    EXPECT_EQ(Std(other.GetSectionPrefix()), "Given");
    EXPECT_EQ(Std(MStringT<60>(other.GetBand(3).semitones.GetName())), "Harmonics semitones 4");
    EXPECT_EQ(Std(MStringT<60>(other.GetBand(3).q.GetName())), "Q 4");
}

// An equalizer without bands registers nothing, but is marked all the same.
TEST_F(BandParameters, RegisteringMarksTheEqualizerEvenWithoutBands)
{
    MStaticEqualizerProcessor eq;
    TestPlugin plugin;
    eq.GetParameterExtension().AddParametersToPlugin(plugin);
    EXPECT_EQ(eq.parametersAdded, 1);
    EXPECT_EQ(plugin.GetAutomationCount(), 0);
    EXPECT_EQ(eq.GetParameterExtension().GetParametersPerBand(), 0);
}

TEST_F(BandParameters, VersionAttributesKeepTheirFloors)
{
    MDynamicEqProcessor eq;
    eq.Create(module, 2, 0);
    Ext& ext = eq.GetParameterExtension();
    for (std::int32_t v : {0, 6, 130000, 160000})
    {
        ext.SetVersion(v);
        for (int r = 0; r < 17; ++r)
        {
            const bool detector = r == 10 || r == 11 || r == 13 || r == 14 || r == 15;
            const std::int32_t expected = r == 16 ? std::max(v, 150000) : (detector ? std::max(v, 120000) : v);
            EXPECT_EQ(ext.GetBand(1)[r].GetHostNumber(), expected) << v << " " << r;
        }
    }
}

// ---- bindings and setters ------------------------------------------------------

// Every row of band 2 writes its field of band point 1 and nothing of the
// other bands; the numeric rows' processing values reach the processing
// copies, or the same field.
TEST_F(BandParameters, EachParameterWritesOnlyItsBandsField)
{
    MDynamicEqProcessor eq;
    eq.Create(module, 3, 0);
    using Field = std::function<double(const MEqualizerBandPoint&)>;
    struct
    {
        int row;
        double ratio;
        double edited;
        Field field;
        Field processing; // null: one value for both
    } const rows[] = {
        {0, 1.0, 1.0, [](auto& p) { return p.Enabled; }, nullptr}, // three bands start off
        {1, 0.5, Low + 1.5, [](auto& p) { return p.X; },
         [](auto& p)
         {
             return p.processX;
         }},
        {2, 0.75, 12.0, [](auto& p) { return p.Y; },
         [](auto& p)
         {
             return p.processY;
         }},
        {3, 0.25, 0.25, [](auto& p) { return p.width; },
         [](auto& p)
         {
             return p.processWidth;
         }},
        {4, 0.5, 7.0, [](auto& p) { return p.type; }, nullptr},
        {5, 0.75, 0.5, [](auto& p) { return p.harmonicsDepth; }, nullptr},
        {6, 1.0, 48.0, [](auto& p) { return p.harmonicsSemitones; }, nullptr},
        {7, 0.25, -12.0, [](auto& p) { return p.dynamics.depth; },
         [](auto& p)
         {
             return p.processDynamicGain;
         }},
        {8, 0.5, 0.0625, [](auto& p) { return p.dynamics.attack; }, nullptr},
        {9, 0.5, 0.625, [](auto& p) { return p.dynamics.release; }, nullptr},
        {10, 0.1, 0.0001, [](auto& p) { return p.dynamics.rmsLength; }, nullptr},
        {11, 1.0, 1.0, [](auto& p) { return p.dynamics.peakHold; }, nullptr},
        {12, 0.5, 0.5, [](auto& p) { return p.dynamics.threshold; }, nullptr},
        {13, 1.0, 24.0, [](auto& p) { return p.dynamics.levelGain; }, nullptr},
        {14, 0.5, 0.5, [](auto& p) { return p.dynamics.linkChannels; }, nullptr},
        {15, 0.5, 0.5, [](auto& p) { return p.dynamics.detectorDelay; }, nullptr},
        {16, 0.3, 0.3, [](auto& p) { return p.dynamics.transient; }, nullptr},
    };
    for (const auto& c : rows)
    {
        const double others[2] = {c.field(eq.GetBandPoint(0)), c.field(eq.GetBandPoint(2))};
        const double processingBefore = c.processing ? c.processing(eq.GetBandPoint(1)) : 0.0;
        MParameter& p = eq.GetParameterExtension().GetBand(1)[c.row];
        EXPECT_TRUE(p.SetParameterEdited(c.ratio)) << c.row;
        EXPECT_NEAR(c.field(eq.GetBandPoint(1)), c.edited, 1e-15) << c.row;
        EXPECT_EQ(c.field(eq.GetBandPoint(0)), others[0]) << c.row;
        EXPECT_EQ(c.field(eq.GetBandPoint(2)), others[1]) << c.row;
        if (c.processing)
        {
            EXPECT_EQ(c.processing(eq.GetBandPoint(1)), processingBefore) << "an edit leaves processing " << c.row;
            p.SetParameterProcessing(c.ratio);
            EXPECT_NEAR(c.processing(eq.GetBandPoint(1)), c.edited, 1e-15) << c.row;
            EXPECT_NE(c.processing(eq.GetBandPoint(0)), c.edited) << c.row;
        }
        EXPECT_NEAR(p.GetParameterEdited(), c.ratio, 1e-12) << c.row;
    }
}

TEST_F(BandParameters, InitializeByEditedRefreshesTheProcessingCopiesOfEveryBand)
{
    MDynamicEqProcessor eq;
    eq.Create(module, 4, 0);
    for (int i = 0; i < 4; ++i)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.X = 2.0 + 0.25 * i;
        b.Y = -3.0 * i;
        b.width = 0.1 * (i + 1);
        b.dynamics.depth = 1.5 * i;
    }
    Ext::MBandParameters& last = eq.GetParameterExtension().GetBand(3);
    last.semitones.InitializeByEdited();
    for (int i = 0; i < 4; ++i)
    {
        const MEqualizerBandPoint& b = eq.GetBandPoint(i);
        EXPECT_EQ(b.processX, b.X) << i;
        EXPECT_EQ(b.processY, b.Y) << i;
        EXPECT_EQ(b.processWidth, b.width) << i;
        EXPECT_EQ(b.processDynamicGain, b.dynamics.depth) << i;
    }
    // The parameter's own processing value follows its edited one.
    EXPECT_EQ(last.frequency.GetProcessingValue(), 2.75);
    last.frequency.InitializeByEdited();
    EXPECT_EQ(last.frequency.GetPreviousValue(), 2.75);
}

TEST_F(BandParameters, SwitchAndTypeSelection)
{
    MDynamicEqProcessor dynamic;
    dynamic.Create(module, 2, 0);
    Ext::MBandParameters& d = dynamic.GetParameterExtension().GetBand(0);
    d.enable.SetParameterEdited(0.49);
    EXPECT_EQ(dynamic.GetBandPoint(0).Enabled, 0);
    d.enable.SetParameterEdited(0.5);
    EXPECT_EQ(dynamic.GetBandPoint(0).Enabled, 1);
    struct
    {
        double ratio;
        const char* name;
    } const dynamicTypes[] = {{0.0, "Peak"}, {1.0, "AllPass"}, {0.5, "HighShelf"}, {0.49, "HighShelf"}};
    for (const auto& c : dynamicTypes)
    {
        d.type.SetParameterEdited(c.ratio);
        EXPECT_STREQ(Type::Names[dynamic.GetBandPoint(0).type], c.name) << c.ratio;
        EXPECT_EQ(Std(d.type.GetParameterValueText()), c.name) << c.ratio;
    }
    EXPECT_EQ(d.type.GetParameterValueCount(), 15);

    MStaticEqualizerProcessor side;
    side.Create(module, 6, 0);
    Ext::MBandParameters& s = side.GetParameterExtension().GetBand(2);
    struct
    {
        double ratio;
        int type;
    } const staticTypes[] = {{1.0, MFilterType::Notch},
                             {0.5, MFilterType::LowPass},
                             {0.55, MFilterType::HighPass},
                             {0.0, MFilterType::Peak}};
    for (const auto& c : staticTypes)
    {
        s.type.SetParameterEdited(c.ratio);
        EXPECT_EQ(side.GetBandPoint(2).type, c.type) << c.ratio;
    }
    EXPECT_EQ(s.type.GetParameterValueCount(), 10);
    // A type read from elsewhere beyond the names offered is limited at the
    // next binding.
    side.GetBandPoint(2).type = 11;
    side.GetParameterExtension().UpdateParameterAssociations();
    EXPECT_EQ(side.GetBandPoint(2).type, 9);
    // The Q of any static type shows its default as 0.71.
    for (int t = 0; t < 10; ++t)
    {
        side.GetBandPoint(2).type = t;
        EXPECT_EQ(Std(s.q.GetParameterValueText()), "0.71") << t;
    }
}

// Setting what is already held reports no change, but the equalizer is
// marked changed and announces it (once for any number of calls).
TEST_F(BandParameters, AValueAlreadyHeldStillMarksTheEqualizerAndAnnouncesIt)
{
    MStaticEqualizerProcessor eq;
    eq.Create(module, 6, 0);
    ChangeCounter counter(eq);
    ServiceEvents();
    counter.count = 0;
    Ext::MBandParameters& b = eq.GetParameterExtension().GetBand(3);
    MParameter* const held[] = {&b.enable, &b.gain, &b.type, &b.q, &b.semitones};
    for (MParameter* p : held)
    {
        eq.ClearChanged();
        EXPECT_FALSE(p->SetParameterEdited(p->GetParameterEdited()));
        EXPECT_TRUE(eq.IsChanged());
    }
    ServiceEvents();
    EXPECT_EQ(counter.count, 1);
    eq.ClearChanged();
    b.harmonics.SetParameterProcessing(0.75);
    EXPECT_TRUE(eq.IsChanged());
    ServiceEvents();
    EXPECT_EQ(counter.count, 2);
}

// On a real-time thread (host automation, a multiparameter setting its
// targets) a value already held tells the equalizer nothing: a
// multiparameter sets its constant targets in every block it moves, and each
// report of a switch, a list or a width would rebuild the same filters on
// the pool. A value that moves is reported there as ever.
TEST_F(BandParameters, AValueAlreadyHeldOnARealTimeThreadTellsNothing)
{
    MDynamicEqProcessor eq;
    eq.Create(module, 3, 0);
    eq.Setup(2, 48000.0);
    eq.TakeProcessingCopies();
    eq.Initialize();
    eq.BeginBlock();
    int const builds = eq.GetBuildCount();
    Ext::MBandParameters& b = eq.GetParameterExtension().GetBand(1);
    MParameter* const held[] = {&b.enable, &b.gain, &b.type, &b.q, &b.semitones, &b.frequency};
    for (MParameter* p : held)
    {
        MRealTimeScope realTime;
        eq.ClearChanged();
        EXPECT_FALSE(p->SetParameterEdited(p->GetParameterEdited()));
        EXPECT_FALSE(eq.IsChanged());
    }
    // A rebuild asked for would have run once the shared pool is idle.
    EXPECT_TRUE(MAwait([] { return MGlobalsInstance.GetThreadPool().IsIdle(); }));
    EXPECT_EQ(eq.GetBuildCount(), builds) << "no rebuild for values already held";

    {
        MRealTimeScope realTime;
        eq.ClearChanged();
        EXPECT_TRUE(b.enable.SetParameterEdited(b.enable.GetParameterEdited() < 0.5 ? 1.0 : 0.0));
        // Reported: the pool's build takes it (and clears the change mark as
        // it starts, so the mark itself may already be gone here).
    }
    MAwait([&] { return eq.GetBuildCount() != builds; });
    EXPECT_GT(eq.GetBuildCount(), builds) << "a switch that moves rebuilds";
}

// ---- what the dynamic equalizer does with the reports ---------------------------

TEST_F(BandParameters, GainAutomationMovesTheFiltersWithoutARebuildAndOtherChangesRebuild)
{
    MDynamicEqProcessor eq;
    eq.Create(module, 3, 0);
    eq.Setup(2, 48000.0);
    MEqualizerBandPoint& band = eq.GetBandPoint(1);
    band.Enabled = 1;
    band.type = Type::Peak;
    band.X = 3.0;
    band.Y = 6.0;
    for (int i : {0, 2})
        eq.GetBandPoint(i).Enabled = 0;
    eq.TakeProcessingCopies();
    eq.Initialize();
    MDynamicEqProcessor::FilterList* running = eq.BeginBlock();
    ASSERT_EQ(running->GetCount(), 1);
    const int builds = eq.GetBuildCount();
    Ext::MBandParameters& b = eq.GetParameterExtension().GetBand(1);

    eq.ClearChanged();
    b.gain.SetParameterProcessing(0.25); // -12 dB
    EXPECT_EQ(band.processY, -12.0);
    EXPECT_TRUE(eq.IsChanged()) << "the views follow";
    EXPECT_EQ(eq.BeginBlock(), running);
    EXPECT_NEAR(running->GetFilter(0).gain, -12.0, 1e-12);
    EXPECT_EQ(eq.GetBuildCount(), builds);

    // Any other processing change is a rebuild, on the shared pool.
    b.q.SetParameterProcessing(0.5);
    EXPECT_EQ(band.processWidth, 0.5);
    MAwait([&] { return eq.GetBuildCount() != builds; });
    EXPECT_GT(eq.GetBuildCount(), builds);
    MDynamicEqProcessor::FilterList* rebuilt = nullptr;
    MAwait([&] { return (rebuilt = eq.BeginBlock()) != running; });
    ASSERT_NE(rebuilt, running);
    EXPECT_EQ(rebuilt->GetInfo(0).widthRatio, 0.5);
    EXPECT_NEAR(rebuilt->GetFilter(0).gain, -12.0, 1e-12);
}

// ---- storage ------------------------------------------------------------------

namespace
{
// A plug-in with one ordinary parameter and a dynamic equalizer whose band
// parameters it registers; its settings are its parameters and the
// equalizer's element.
class EqualizerPlugin : public TestPlugin
{
public:
    explicit EqualizerPlugin(MModule& module)
    {
        mix.SetD(this, "Mix", "", "");
        eq.Create(module, 3, 0);
        eq.GetParameterExtension().AddParametersToPlugin(*this);
    }
    void Store(MXmlStore& store) override
    {
        MPlugin::Store(store);
        MXmlStore nested(store, MStringT<60>("EQ"));
        eq.Store(nested);
    }

    MParameterDoubleT<MValuePercents> mix;
    MDynamicEqProcessor eq;
};
} // namespace

TEST_F(BandParameters, APresetCarriesTheBandValuesOnlyInTheGraph)
{
    EqualizerPlugin first(module);
    Ext::MBandParameters& b = first.eq.GetParameterExtension().GetBand(1);
    b.gain.SetParameterEdited(0.75);           // 12 dB
    b.type.SetParameterEdited(0.3);            // "LowShelfHO"
    b.dynamic->attack.SetParameterEdited(0.5); // 62.5 ms
    b.enable.SetParameterEdited(0.0);
    first.mix.SetParameterEdited(0.25);
    MXmlItem saved("S");
    {
        MXmlStore store(saved, true);
        first.Store(store);
    }
    // Only the ordinary parameter is an attribute of the plug-in's element.
    EXPECT_EQ(AttributeNames(saved), (std::vector<std::string>{"#", "#Mix"}));
    EXPECT_EQ(ChildNames(saved), (std::vector<std::string>{"EQ"}));
    // Nor does any band parameter write anything of its own.
    for (int r = 0; r < 17; ++r)
    {
        MXmlItem alone("A");
        MXmlStore store(alone, true);
        b[r].Store(store, 0);
        b[r].Store(store, 1);
        EXPECT_TRUE(AttributeNames(alone).empty()) << r;
        EXPECT_TRUE(ChildNames(alone).empty()) << r;
    }
    MXmlItem* graph = Child(*Child(saved, "EQ"), "Graph");
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(ChildNames(*graph).size(), 3u);
    // The band's values are the attributes of its point.
    MXmlItem* point = graph->GetFirstSubItem()->GetNext();
    EXPECT_EQ(Attribute(*point, "Y").GetDouble(), 12.0);
    EXPECT_EQ(Std(Attribute(*point, "type").GetString()), "LowShelfHO");
    EXPECT_EQ(Attribute(*point, "Dynamics.Attack").GetDouble(), 0.0625);

    EqualizerPlugin second(module);
    {
        MXmlStore store(saved, false);
        second.Store(store);
    }
    const MEqualizerBandPoint& p = second.eq.GetBandPoint(1);
    EXPECT_EQ(p.Y, 12.0);
    EXPECT_EQ(p.processY, 12.0);
    EXPECT_EQ(p.type, Type::LowShelfHO);
    EXPECT_EQ(p.dynamics.attack, 0.0625);
    EXPECT_EQ(p.Enabled, 0);
    Ext::MBandParameters& back = second.eq.GetParameterExtension().GetBand(1);
    EXPECT_EQ(back.gain.GetParameterEdited(), 0.75);
    EXPECT_EQ(Std(back.type.GetParameterValueText()), "LowShelfHO");
    EXPECT_EQ(back.enable.GetParameterEdited(), 0.0);
    EXPECT_NEAR(back.dynamic->attack.GetParameterEdited(), 0.5, 1e-15);
    EXPECT_EQ(second.mix.GetEditedValue(), 0.25);
}

// A band parameter's InitializeByEdited reports to the equalizer (a
// rebuild request and an announcement), except in the set-up pass of
// another plug-in (a grid over its modules' parameters) where it changed
// nothing: the module's set-up, which the grid's runs next, rebuilds the
// filters from the same values.
TEST_F(BandParameters, InitializeByEditedInAnotherPlugInsSetUpPassReportsOnlyAChange)
{
    EqualizerPlugin owner(module);
    TestPlugin grid;
    Ext::MBandParameters& b = owner.eq.GetParameterExtension().GetBand(1);
    ASSERT_EQ(b.frequency.GetOwner(), &owner);
    struct Case
    {
        char const* what;
        MPlugin const* pass;
        std::function<void()> change;
        bool reported;
    } const cases[] = {
        {"outside a set-up", nullptr, [] {}, true},
        {"its own plug-in's pass", &owner, [] {}, true},
        {"another plug-in's pass", &grid, [] {}, false},
        {"another's pass, a band field edited", &grid, [&] { owner.eq.GetBandPoint(2).Y = 4.5; }, true},
        {"another's pass, its edited value moved", &grid, [&] { b.frequency.SetParameterEdited(0.75); }, true},
        {"another's pass, a zero's sign apart", &grid,
         [&]
         {
             owner.eq.GetBandPoint(0).Y = 0.0;
             owner.eq.GetBandPoint(0).processY = -0.0;
         },
         true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        b.frequency.InitializeByEdited();
        c.change();
        owner.eq.ClearChanged();
        {
            std::optional<MSetupPass> pass;
            if (c.pass != nullptr)
                pass.emplace(*c.pass);
            b.frequency.InitializeByEdited();
        }
        EXPECT_EQ(owner.eq.IsChanged(), c.reported);
        EXPECT_EQ(owner.eq.GetBandPoint(2).processY, owner.eq.GetBandPoint(2).Y) << "the copies are taken in any case";
        EXPECT_EQ(b.frequency.GetProcessingValue(), owner.eq.GetBandPoint(1).X);
    }
}

} // namespace MParameterExtEQTestFile
