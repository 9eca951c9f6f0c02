/*
 * Checks the table of module types behind the modular grid: its rows, how names and aliases lead
 * to a row, and whether a row's factory makes the right module. Shipped fills a registry as the
 * product does, a lookup returns a descriptor, RowOf turns it into a row number, and the factory
 * builds a module from a creation record. Tests of precedence and alias limits fill small
 * registries of their own instead. Two tests go further and store a grid as XML. A module obtained
 * straight from a factory belongs to the test, which deletes it through the returned reference.
 */
#include "modular/MModuleRegistry.h"

#include "modular/MModuleFactories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/MAudioPlugin.h"
#include "dynamics/limiter/DOveveroMBPlugin.h"
#include "dynamics/limiter/DOveveroPlugin.h"
#include "dynamics/MDynamicsMBPlugin.h"
#include "dynamics/MDynamicsPlugin.h"
#include "dynamics/MSaturatorMBPlugin.h"
#include "dynamics/MSaturatorPlugin.h"
#include "dynamics/MVolumePanoramaPlugin.h"
#include "equalizer/MDynamicEqPlugin.h"
#include "modular/GridTestModules.h"
#include "modular/MXXXPlugin.h"
#include "reverb/MVastcavePlugin.h"
#include "transient/MTransientMBPlugin.h"
#include "transient/MTransientPlugin.h"
#include "utility/MAGCPlugin.h"
#include "utility/MCrossoverPlugin.h"
#include "utility/MGrumboPlugin.h"
#include "utility/MMathPlugin.h"
#include "utility/MMixerPlugin.h"
#include "utility/MRatioMBPlugin.h"
#include "utility/MRatioSplitterPlugin.h"
#include "xml/MXmlStore.h"
#include "kernel/text/MStringTestSupport.h"
#include "plugin/core/CoreTestSupport.h"

namespace
{

// Has the shape of a registry factory: it returns a new heap object by reference, and the caller
// would have to delete it. The registries in these tests store its address without calling it.
MAudioPlugin& TestFactory(MPluginCreateParams& params)
{
    return *new MAudioPlugin(params);
}

MAudioPlugin& OtherFactory(MPluginCreateParams& params)
{
    return *new MAudioPlugin(params);
}

// The shipped registry, built as the modular plug-in builds it.
struct Shipped
{
    // A new registry for each object, so a type that one test appends cannot show up in another.
    // The flag affects which factories the nested grid rows get.
    explicit Shipped(bool zeroLatency = false) { registry.FillShipped(zeroLatency); }
    MModuleRegistry registry;
};

// The 1-based row of a descriptor, 0 for none.
int RowOf(MModuleRegistry const& registry, MPluginDescriptor const* descriptor)
{
    // Compares addresses, not contents, so a copied descriptor counts as not found. A null
    // descriptor matches no row and also gives 0, which lets the tables below use 0 for a failed
    // lookup.
    for (int i = 0; i < registry.GetCount(); ++i)
        if (&registry.Get(i) == descriptor)
            return i + 1;
    return 0;
}

} // namespace

// Compares by position, so a row inserted in the middle shifts those behind it and fails them too.
// Negative counts mark a variable number: the crossover has variable outputs, the mixer variable
// inputs.
TEST(ModuleRegistry, ShippedRowsInOrderWithTheirNamesAndCounts)
{
    struct Row
    {
        char const* shortName;
        char const* identifier;
        char const* fullName;
        char const* category;
        int inputs;
        int outputs;
    } const rows[] = {
        {"Dynamics", "Dynamics", "Dynamics", "Dynamics", 2, 1},
        {"DynEx", "DynamicsEx", "DynamicsEx", "Dynamics", 2, 1},
        {"DynMB", "DynamicsMB", "DynamicsMB", "Dynamics", 2, 1},
        {"Limiter", "Limiter", "Limiter", "Dynamics", 1, 1},
        {"LimiterMB", "LimiterMB", "LimiterMB", "Dynamics", 2, 1},
        {"Grumbo", "Grumbo", "Grumbo", "Dynamics", 2, 1},
        {"Transient", "Transient", "Transient", "Dynamics", 2, 1},
        {"TransEx", "TransientEx", "TransientEx", "Dynamics", 2, 1},
        {"TransMB", "TransientMB", "TransientMB", "Dynamics", 2, 1},
        {"Dyn Eq", "DynamicsEq", "DynamicEq", "EQ & filters", 2, 1},
        {"VCave", "Vastcave", "Vastcave", "Reverb & delay", 2, 1},
        {"Saturator", "Saturator", "Saturator", "Distortion", 1, 1},
        {"SatMB", "SaturatorMB", "SaturatorMB", "Distortion", 2, 1},
        {"Cross", "Crossover", "Crossover", "Building blocks", 1, -2},
        {"Mixer", "Mixer", "Mixer", "Building blocks", -1, 1},
        {"Ratio", "Ratio", "Ratio", "Building blocks", 2, 1},
        {"RatioMB", "RatioMB", "RatioMB", "Building blocks", 2, 1},
        {"RatioSplit", "RatioSplit", "RatioSplitter", "Building blocks", 1, 2},
        {"Modular", "Modular", "Modular", "Modular", 2, 1},
        {"Modular16", "Modular16", "Modular16", "Modular", 2, 1},
        {"Modular32", "Modular32", "Modular32", "Modular", 2, 1},
        {"ModularEx", "ModularEx", "ModularEx", "Modular", 2, 1},
        {"AGC", "AGC", "AGC", "Utility", 2, 1},
        {"Math", "Math", "Math", "Utility", 2, 1},
        {"VolPan", "VolPan", "Volume & Panorama", "Utility", 1, 1},
    };
    Shipped shipped;
    // Has to stop the test on a mismatch, because the loop indexes both the registry and the table
    // up to 25.
    ASSERT_EQ(shipped.registry.GetCount(), 25);
    for (int i = 0; i < 25; ++i)
    {
        MPluginDescriptor const& d = shipped.registry.Get(i);
        EXPECT_EQ(Text(d.shortName), rows[i].shortName) << "row " << i + 1;
        EXPECT_EQ(Text(d.identifier), rows[i].identifier) << "row " << i + 1;
        EXPECT_EQ(Text(d.fullName), rows[i].fullName) << "row " << i + 1;
        EXPECT_EQ(Text(d.category), rows[i].category) << "row " << i + 1;
        EXPECT_EQ(d.inputCount, rows[i].inputs) << "row " << i + 1;
        EXPECT_EQ(d.outputCount, rows[i].outputs) << "row " << i + 1;
        EXPECT_EQ(d.midiInputDefault, 0) << "row " << i + 1;
        EXPECT_TRUE(d.extra.IsEmpty());
    }
}

// The direct match over identifier, short name and full name comes first, without regard to case,
// and aliases are tried only if it fails. "AutoDynamicEq" has no row of its own; its alias leads
// to the full name "DynamicEq", row 10. An alias whose target has no row, as for "AutoEq", ends in
// null.
TEST(ModuleRegistry, LookupsByIdentifierNamesAndAliases)
{
    struct Case
    {
        char const* name;
        int row; // 0: none
    } const cases[] = {
        {"DynamicsEx", 2},
        {"dynamicsex", 2},
        {"DYNEX", 2},
        {"dynex", 2},
        {"Volume & Panorama", 25},
        {"volume & panorama", 25},
        {"Dyn Eq", 10},
        {"DynamicEq", 10},
        {"AutoDynamicEq", 10}, // alias map 1 to the full name of row 10
        {"autodynamiceq", 10}, // aliases ignore case too
        {"AutoEq", 0},         // the alias target is not registered
        {"ChannelMatrix", 0},
        {"Limiter", 4}, // direct; alias map 2 is not consulted
        {"Filter", 0},
        {"Vastcave", 11},
        {"VCave", 11},
        {"VolPan", 25},
        {"", 0},
        {"NoSuchModule", 0},
    };
    Shipped shipped;
    for (Case const& c : cases)
        EXPECT_EQ(RowOf(shipped.registry, shipped.registry.GetPluginDescriptorByID(c.name)), c.row) << c.name;
    EXPECT_EQ(shipped.registry.GetPluginDescriptorByID_("AutoDynamicEq"), nullptr)
        << "the direct lookup has no aliases";
}

TEST(ModuleRegistry, NamesIgnoreDiacritics)
{
    Shipped shipped;
    // The escapes stand for a and e with acute accents. Folded to plain letters the text reads
    // "Vastcave", which is row 11.
    MStringT<60> const accented = Wide(u"V\u00e1stcav\u00e9");
    EXPECT_EQ(RowOf(shipped.registry, shipped.registry.GetPluginDescriptorByID(accented)), 11);
}

TEST(ModuleRegistry, IdentifiersWinOverNamesOfEarlierTypes)
{
    MModuleRegistry registry;
    // "Beta" is the short name of row 1 and the identifier of row 2. Row 2 must win, so
    // identifiers are compared over the whole registry before names; one pass that tests both per
    // row would stop at row 1.
    registry.Add("Beta", "First", "", "Test", &TestFactory, 1, 1);
    registry.Add("Second", "Beta", "", "Test", &OtherFactory, 1, 1);
    EXPECT_EQ(RowOf(registry, registry.GetPluginDescriptorByID_("Beta")), 2);
    // Row 1 stays reachable through its own identifier although its short name is taken.
    EXPECT_EQ(RowOf(registry, registry.GetPluginDescriptorByID_("First")), 1);
}

TEST(ModuleRegistry, AliasChainsAreFollowedAndCyclesEnd)
{
    // Three descriptors: up to three links are followed.
    MModuleRegistry registry;
    // The two fillers are there for the count alone, since the number of descriptors limits the
    // links followed. Old1 needs three links, over Old2 and Old3 to Target, and would end in null
    // with fewer rows.
    registry.Add("Target", "", "", "Test", &TestFactory, 1, 1);
    registry.Add("Filler1", "", "", "Test", &TestFactory, 1, 1);
    registry.Add("Filler2", "", "", "Test", &TestFactory, 1, 1);
    registry.AddAlias("Old1", "Old2");
    registry.AddAlias("Old2", "Old3");
    registry.AddAlias("Old3", "Target");
    // A cycle back to the start, and one that never returns to it.
    registry.AddAlias("LoopA", "LoopB");
    registry.AddAlias("LoopB", "LoopA");
    // Start leads into a ring that does not contain it, so a check for returning to the first name
    // would never trigger. The limit ends the search after Ring1, Ring2 and Ring1.
    registry.AddAlias("Start", "Ring1");
    registry.AddAlias("Ring1", "Ring2");
    registry.AddAlias("Ring2", "Ring1");
    EXPECT_EQ(RowOf(registry, registry.GetPluginDescriptorByID("Old1")), 1);
    EXPECT_EQ(RowOf(registry, registry.GetPluginDescriptorByID("old2")), 1);
    EXPECT_EQ(registry.GetPluginDescriptorByID("LoopA"), nullptr);
    EXPECT_EQ(registry.GetPluginDescriptorByID("Start"), nullptr);
}

TEST(ModuleRegistry, AliasChainLongerThanTheRegistryEnds)
{
    // One descriptor: one link is followed, the second link is not reached.
    MModuleRegistry registry;
    registry.Add("Target", "", "", "Test", &TestFactory, 1, 1);
    registry.AddAlias("A", "B");
    registry.AddAlias("B", "Target");
    EXPECT_EQ(registry.GetPluginDescriptorByID("A"), nullptr);
    // The same alias works when asked for directly, as it is then one link away. What counts is
    // the length of the chain from the requested name.
    EXPECT_EQ(RowOf(registry, registry.GetPluginDescriptorByID("B")), 1);
}

// This is a second alias map, separate from the one the grid's lookup uses. "limiter" gives
// "Saturator" here, while the grid lookup of "Limiter" finds the limiter's own row 4. The result
// is a pointer to a name, not a descriptor, and null means that there is no alias.
TEST(ModuleRegistry, EffectAliasesServeTheSingleEffectLoader)
{
    Shipped shipped;
    ASSERT_NE(shipped.registry.GetEffectModuleType("limiter"), nullptr);
    EXPECT_EQ(Text(*shipped.registry.GetEffectModuleType("limiter")), "Saturator");
    EXPECT_EQ(Text(*shipped.registry.GetEffectModuleType("Filter")), "Equalizer");
    EXPECT_EQ(shipped.registry.GetEffectModuleType("Dynamics"), nullptr);
}

TEST(ModuleRegistry, ZeroLatencyChoosesOnlyTheNestedGridFactories)
{
    Shipped normal(false);
    Shipped zero(true);
    // Expected factories come from the same table that FillShipped draws on, so this test checks
    // the choice between its entries. Whether an entry holds the right function is checked by the
    // test of built modules.
    MModuleFactories const& f = MModuleFactories::Shipped();
    struct Case
    {
        char const* name;
        MPluginFactory normal;
        MPluginFactory zero;
    } const cases[] = {
        {"Modular", f.modularBasic, f.modularZeroLatencySideChainBasic},
        {"Modular16", f.modular16Basic, f.modular16ZeroLatencyBasic},
        {"Modular32", f.modular32Basic, f.modular32ZeroLatencyBasic},
        {"ModularEx", f.modular, f.modular},
        {"Dynamics", f.dynamicsBasic, f.dynamicsBasic},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(normal.registry.GetPluginDescriptorByID(c.name)->factory, c.normal) << c.name;
        EXPECT_EQ(zero.registry.GetPluginDescriptorByID(c.name)->factory, c.zero) << c.name;
    }
}

// Every row whose module is built has its factory. A row listed with null
// waits for its module: the issue that builds the module puts the factory
// into MModuleFactories and names it here, so that a row losing its
// factory fails.
TEST(ModuleRegistry, EveryBuiltModulesRowHasItsFactory)
{
    // The functions are named here directly, not read from MModuleFactories, so a wrong entry in
    // that table is noticed as well.
    struct Row
    {
        char const* identifier;
        MPluginFactory factory; // null: the module is not built yet
    } const rows[] = {
        {"Dynamics", &MDynamicsPluginBasicInterface},
        {"DynamicsEx", &MDynamicsPluginInterface},
        {"DynamicsMB", &MDynamicsMBPluginInterface},
        {"Limiter", &DOveveroPluginBasicInterface},
        {"LimiterMB", &DOveveroMBPluginInterface},
        {"Grumbo", &MGrumboPluginBasicInterface},
        {"Transient", &MTransientPluginBasicInterface},
        {"TransientEx", &MTransientPluginInterface},
        {"TransientMB", &MTransientMBPluginInterface},
        {"DynamicsEq", &MAutoDynamicEqPluginBasicInterface},
        {"Vastcave", &MVastcavePluginInterface},
        {"Saturator", &MSaturatorPluginBasicInterface},
        {"SaturatorMB", &MSaturatorMBPluginInterface},
        {"Crossover", &MCrossoverPluginBasicInterface},
        {"Mixer", &MMixerPluginBasicInterface},
        {"Ratio", &MRatioPluginBasicInterface},
        {"RatioMB", &MRatioMBPluginInterface},
        {"RatioSplit", &MRatioSplitterPluginBasicInterface},
        {"Modular", &MXXXPluginBasicInterface},
        {"Modular16", &MXXX16PluginBasicInterface},
        {"Modular32", &MXXX32PluginBasicInterface},
        {"ModularEx", &MXXXPluginInterface},
        {"AGC", &MAGCPluginBasicInterface},
        {"Math", &MMathPluginBasicInterface},
        {"VolPan", &MVolumePanoramaPluginBasicInterface},
    };
    Shipped shipped;
    // Equal lengths make rows[i] valid for each index of the registry, and a new shipped row
    // cannot be added without extending this table.
    ASSERT_EQ(shipped.registry.GetCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < shipped.registry.GetCount(); ++i)
    {
        MPluginDescriptor const& d = shipped.registry.Get(i);
        // Stops at the first identifier that differs, since a shifted table would report the wrong
        // factory for the rows that follow.
        ASSERT_EQ(Text(d.identifier), rows[i].identifier) << "row " << i + 1;
        // A null entry asserts nothing about the factory: the row may have none or may already
        // have one.
        if (rows[i].factory != nullptr)
        {
            EXPECT_EQ(d.factory, rows[i].factory) << rows[i].identifier;
        }
    }
}

// The building blocks are found by their name, their identifier and their
// full name.
TEST(ModuleRegistry, BuildingBlocksAreFoundByNameIdentifierAndFullName)
{
    // The splitter shows the difference between the fields: "RatioSplit" is its short name and
    // identifier, while "RatioSplitter" is its full name alone. Both lead to row 18.
    struct Case
    {
        char const* name;
        int row;
    } const cases[] = {
        {"Cross", 14},   {"Crossover", 14},  {"crossover", 14},     {"Ratio", 16},
        {"RatioMB", 17}, {"RatioSplit", 18}, {"RatioSplitter", 18}, {"ratiosplitter", 18},
    };
    Shipped shipped;
    for (Case const& c : cases)
        EXPECT_EQ(RowOf(shipped.registry, shipped.registry.GetPluginDescriptorByID(c.name)), c.row) << c.name;
}

// The "VolPan" row makes the Basic volume and panorama module from the
// grid's own creation record.
class ModuleRegistryFactories : public CoreTest
{
};

TEST_F(ModuleRegistryFactories, TheVolPanRowMakesTheBasicVolumeAndPanoramaModule)
{
    Shipped shipped;
    MPluginDescriptor const* d = shipped.registry.GetPluginDescriptorByID("VolPan");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->HasFactory());
    EXPECT_EQ(d->factory, MModuleFactories::Shipped().volumePanoramaBasic);
    // Name and category differ from the row's "VolPan" and "Utility" on purpose. The checks below
    // thus prove that the module takes them from the creation record and not from the descriptor.
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    MAudioPlugin& made = d->factory(params);
    // The pointer form of dynamic_cast gives null for a wrong class instead of throwing. From here
    // to the delete the checks are EXPECT, because an ASSERT would leave the test early and leak
    // the module.
    EXPECT_NE(dynamic_cast<MVolumePanoramaPluginBasic*>(&made), nullptr);
    EXPECT_TRUE(made.basic);
    EXPECT_EQ(Text(made.GetName()), "Driftchamber");
    EXPECT_EQ(Text(made.GetCategory()), "Reverb");
    delete &made;
}

// The ratio rows make their modules from the grid's own creation record:
// Ratio and RatioSplit their Basic variants, RatioMB a full module.
TEST_F(ModuleRegistryFactories, TheRatioRowsMakeTheirModules)
{
    Shipped shipped;
    // One record serves several factories, which take it by non-const reference. Checking name and
    // category for each module also shows that the factories before it left the record as it was.
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    struct Case
    {
        char const* name;
        char const* pluginID;
        bool basic;
    } const cases[] = {
        {"Ratio", "MRatio", true}, {"RatioSplitter", "MRatioSplitter", true}, {"RatioMB", "MRatioMB", false}};
    for (Case const& c : cases)
    {
        // Adds the name of the case to failure messages, including those from the ASSERT lines
        // that end the test.
        SCOPED_TRACE(c.name);
        MPluginDescriptor const* d = shipped.registry.GetPluginDescriptorByID(c.name);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->HasFactory());
        MAudioPlugin& made = d->factory(params);
        EXPECT_EQ(Text(made.GetPluginID()), c.pluginID);
        EXPECT_EQ(made.basic, c.basic);
        EXPECT_EQ(Text(made.GetName()), "Driftchamber");
        EXPECT_EQ(Text(made.GetCategory()), "Reverb");
        delete &made;
    }
    // Takes the factory from the shipped table without a lookup and checks the concrete class,
    // where the loop above compares plug-in IDs and the Basic flag.
    MAudioPlugin& splitter = MModuleFactories::Shipped().ratioSplitterBasic(params);
    EXPECT_NE(dynamic_cast<MRatioSplitterPluginBasic*>(&splitter), nullptr);
    delete &splitter;
}

// The Mixer, AGC and Math rows make their Basic modules.
TEST_F(ModuleRegistryFactories, TheMixerAGCAndMathRowsMakeTheirBasicModules)
{
    Shipped shipped;
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    struct Case
    {
        char const* name;
        // The ID that the module itself reports, such as "MAGC", which is not the identifier "AGC"
        // under which the row is found.
        char const* pluginID;
    } const cases[] = {{"Mixer", "MMixer"}, {"AGC", "MAGC"}, {"Math", "MMath"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MPluginDescriptor const* d = shipped.registry.GetPluginDescriptorByID(c.name);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->HasFactory());
        MAudioPlugin& made = d->factory(params);
        EXPECT_EQ(Text(made.GetPluginID()), c.pluginID);
        EXPECT_TRUE(made.basic);
        EXPECT_EQ(Text(made.GetName()), "Driftchamber");
        delete &made;
    }
}

// The "DynamicsEq" row makes the Basic automatic dynamic equalizer.
TEST_F(ModuleRegistryFactories, TheDynamicsEqRowMakesTheBasicAutomaticDynamicEqualizer)
{
    Shipped shipped;
    MPluginDescriptor const* d = shipped.registry.GetPluginDescriptorByID("DynamicsEq");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->HasFactory());
    // Ties the row to the table entry; the cast further down then proves that this entry really
    // builds the automatic equalizer.
    EXPECT_EQ(d->factory, MModuleFactories::Shipped().autoDynamicEqBasic);
    EXPECT_EQ(d->inputCount, 2);
    EXPECT_EQ(d->outputCount, 1);
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    MAudioPlugin& made = d->factory(params);
    EXPECT_NE(dynamic_cast<MAutoDynamicEqPluginBasic*>(&made), nullptr);
    EXPECT_TRUE(made.basic);
    // The module's own ID differs from the row's identifier "DynamicsEq". The name "AutoDynamicEq"
    // reaches the same row through an alias.
    EXPECT_EQ(Text(made.GetPluginID()), "MAutoDynamicEq");
    delete &made;
}

// A dynamic equalizer in the grid: its bands and globals come back from a
// stored arrangement, and the reloaded grid sounds the same.
TEST_F(ModuleRegistryFactories, ADynamicEqualizerInTheGridReloadsAndSoundsTheSame)
{
    // The registry is filled before the grid is set up and before anything is placed or loaded,
    // because modules are looked up there by type. Both grids go through the same steps, so a
    // difference in sound cannot come from the preparation.
    auto make = [](ModularTestGrid& grid)
    {
        grid.registry.FillShipped(false);
        grid.Setup();
    };
    auto render = [](ModularTestGrid& grid)
    {
        grid.ProcessGrid(0);
        GridBuffers buffers(grid.inputBusCount, 1, grid.channelSlots, 512);
        // Each channel gets its own frequency: 0.13 radians per sample for channel 0 and 0.156 for
        // channel 1. Exchanged channels would therefore change the result. The output is returned
        // by value and outlives the buffers.
        for (int c = 0; c < grid.channelSlots; ++c)
            for (int i = 0; i < 512; ++i)
                buffers.inStorage[c][i] = 0.3f * std::sin(0.13f * static_cast<float>(i) * (1.0f + 0.2f * c));
        grid.ProcessBasicPlugin(buffers.in.data(), buffers.out.data(), 512);
        return buffers.outStorage;
    };
    ModularTestGrid grid(6, 2);
    make(grid);
    MPluginDescriptor* type = grid.registry.GetPluginDescriptorByID("DynamicsEq");
    ASSERT_NE(type, nullptr);
    auto& eq = static_cast<MAutoDynamicEqPluginBasic&>(grid.Put(0, 0, type).GetPlugin());
    // The band is changed through its fields, away from the edited parameters, so the processing
    // must be told separately: the calls after the gain is set take the processing copies and
    // request a new initialization before the next Setup.
    MEqualizerBandPoint& band = eq.processor.GetBandPoint(1);
    band.Enabled = true;
    band.X = 3.0;
    band.Y = 9.0;
    band.dynamics.depth = -6.0;
    eq.processor.outputGainParameter.value.SetValue(-3.0);
    // SetValue alone changes the stored value; this call lets the parameter follow it before the
    // processing copies are taken.
    eq.processor.outputGainParameter.InitializeByEdited();
    eq.processor.TakeProcessingCopies();
    eq.processor.RequestInitialize();
    grid.Setup();
    auto const before = render(grid);

    // Store works in both directions. The second argument of MXmlStore selects writing with true
    // and reading with false, so saving and loading run through one method. The inner blocks end
    // each store before the tree is used again.
    MXmlItem root(MStringT<60>("Settings"));
    {
        MXmlStore store(root, true);
        grid.Store(store);
    }
    // Built with the same arguments as the first grid, so that the buffers and the stored cells
    // match.
    ModularTestGrid loaded(6, 2);
    make(loaded);
    {
        MXmlStore store(root, false);
        loaded.Store(store);
    }
    loaded.Setup();
    // An empty cell would mean that the module was not restored; the test has to end here, as the
    // next line dereferences the cell.
    ASSERT_NE(loaded.GetCell(0, 0), nullptr);
    auto* reloaded = dynamic_cast<MAutoDynamicEqPluginBasic*>(&loaded.GetCell(0, 0)->GetPlugin());
    ASSERT_NE(reloaded, nullptr);
    // Exact comparison is right because 9.0 and -3.0 are represented exactly in a double and
    // should survive the text form unchanged.
    EXPECT_EQ(reloaded->processor.GetBandPoint(1).Y, 9.0);
    EXPECT_EQ(reloaded->processor.outputGainParameter.value.GetValue(), -3.0);
    auto const after = render(loaded);
    // Compares sample by sample without a tolerance. This works because both grids render the same
    // input once, starting from a fresh Setup; a second render of one grid would start from the
    // state the first one left behind.
    EXPECT_EQ(after, before);
    // Takes the largest distance between output and input on channel 0, whose frequency factor is
    // 1. Without this check the test would also pass if both grids merely handed the input
    // through.
    float moved = 0.0f;
    for (int i = 0; i < 512; ++i)
        moved = std::max(moved, std::fabs(before[0][i] - 0.3f * std::sin(0.13f * static_cast<float>(i))));
    EXPECT_GT(moved, 1e-3f) << "the equalizer acts";
}

// In the grid the mixer has one panel per lane, whatever its routed inputs.
TEST_F(ModuleRegistryFactories, AMixerInTheGridHasAPanelPerLane)
{
    // The mixer type is registered with a variable input count and is placed here without choosing
    // any inputs, so the panel count can be seen to follow laneCount and not the routing.
    ModularTestGrid grid;
    grid.registry.FillShipped(false);
    grid.Setup();
    MPluginDescriptor* mixer = grid.registry.GetPluginDescriptorByID("Mixer");
    ASSERT_NE(mixer, nullptr);
    auto& module = static_cast<MMixerPlugin&>(grid.Put(0, 0, mixer).GetPlugin());
    EXPECT_EQ(module.GetPanelCount(), grid.laneCount);
}

// In a stored arrangement a Basic module's settings hold its parameters
// only: no "Version", no controller switch and none of the modulation
// sections, which its host keeps; a module made by a plain factory (here the
// multiband ratio) writes its "Version" and its controllers' switch.
TEST_F(ModuleRegistryFactories, BasicModulesStoreNoVersionNorModulationSectionsInAnArrangement)
{
    ModularTestGrid grid;
    grid.registry.FillShipped(false);
    grid.Setup();
    MPluginDescriptor* ratio = grid.registry.GetPluginDescriptorByID("Ratio");
    MPluginDescriptor* multiband = grid.registry.GetPluginDescriptorByID("RatioMB");
    ASSERT_NE(ratio, nullptr);
    ASSERT_NE(multiband, nullptr);
    // The cast relies on the "Ratio" row making an MRatioPlugin or a class derived from it.
    static_cast<MRatioPlugin&>(grid.Put(0, 0, ratio).GetPlugin()).ratio.value.SetValue(0.25);
    (void)grid.Put(0, 1, multiband);
    MXmlItem root(MStringT<60>("Settings"));
    MXmlStore store(root, true);
    grid.Store(store);
    MXmlItem* plugins = root.GetExistingSubItem(MStringT<60>("Plugins"));
    ASSERT_NE(plugins, nullptr);
    std::vector<MXmlItem*> settings;
    // Collects one settings item per cell. The order follows the cells, so the Ratio at 0, 0 comes
    // first and the RatioMB at 0, 1 second. A cell without settings yields null, which the asserts
    // below catch before the references are formed.
    for (MXmlItem* cell = plugins->GetFirstSubItem(); cell != nullptr; cell = cell->GetNext())
        settings.push_back(cell->GetExistingSubItem(MStringT<60>("PluginSettings")));
    ASSERT_EQ(settings.size(), 2u);
    ASSERT_NE(settings[0], nullptr);
    ASSERT_NE(settings[1], nullptr);
    MXmlItem& basic = *settings[0];
    MXmlItem& full = *settings[1];
    EXPECT_FALSE(basic.HasAttribute(MStringKey("Version")));
    EXPECT_TRUE(basic.HasAttribute(MStringKey("#Ratio")));
    // The section names are checked for absence, so a renamed section would pass unnoticed; they
    // have to be kept in step with the names that the plug-in writes.
    for (char const* section : {"MultiParameters", "LFOs", "Arp", "ParamLock"})
        EXPECT_EQ(basic.GetExistingSubItem(MStringT<60>(section)), nullptr) << section;
    EXPECT_FALSE(basic.HasAttribute(MStringKey("ControllersEnabled")));
    EXPECT_TRUE(full.HasAttribute(MStringKey("Version")));
    EXPECT_TRUE(full.HasAttribute(MStringKey("ControllersEnabled")));
    // Its bands are Basic ratio modules again.
    MXmlItem* band = full.GetExistingSubItem(MStringT<60>("band0"));
    // The rule holds one level deeper too: the band's item lies inside the settings of the full
    // module, which has a "Version", yet the band has none.
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->HasAttribute(MStringKey("Version")));
}

TEST(ModuleRegistry, RowsWithoutAFactoryKeepTheirPlace)
{
    Shipped shipped;
    for (int i = 0; i < shipped.registry.GetCount(); ++i)
    {
        MPluginDescriptor const& d = shipped.registry.Get(i);
        // Looking a row up by its own identifier must give the same address. This fails if two
        // rows share an identifier, or if a row is left out of the lookup for want of a factory.
        EXPECT_EQ(shipped.registry.GetPluginDescriptorByID(d.identifier), &d) << Text(d.identifier);
        EXPECT_EQ(d.HasFactory(), d.factory != nullptr);
    }
}

TEST(ModuleRegistry, TestsAppendTypesToARegistryOfTheirOwn)
{
    Shipped shipped;
    // The appended type lands behind the 25 shipped rows, as row 26, and is found by the same
    // lookup that ignores case. The fresh Shipped object afterwards still counts 25, so the rows
    // are not shared.
    shipped.registry.Add("TestGain", "", "", "Tests", &TestFactory, 1, 1);
    EXPECT_EQ(shipped.registry.GetCount(), 26);
    EXPECT_EQ(RowOf(shipped.registry, shipped.registry.GetPluginDescriptorByID("testgain")), 26);
    EXPECT_EQ(Shipped().registry.GetCount(), 25) << "the shipped registry is exactly its rows";
}

// The identifier is settled first, then the full name falls back to the result. {"Short", "Id",
// ""} thus gets the full name "Id" and not "Short", and with both left empty the short name fills
// the two.
TEST(ModuleRegistry, EmptyNamesTakeTheShortNameThenTheIdentifier)
{
    struct Case
    {
        char const* shortName;
        char const* identifier;
        char const* fullName;
        char const* expectedIdentifier;
        char const* expectedFullName;
    } const cases[] = {
        {"Short", "", "", "Short", "Short"},
        {"Short", "Id", "", "Id", "Id"},
        {"Short", "", "Full", "Short", "Full"},
        {"Short", "Id", "Full", "Id", "Full"},
    };
    for (Case const& c : cases)
    {
        // The last three numbers are inputs, outputs and the MIDI input default. The sign of a
        // count decides whether it is variable: 3 inputs are fixed, while -4 outputs are variable
        // and keep their sign in the descriptor.
        MPluginDescriptor d(c.shortName, c.identifier, c.fullName, "Cat", &TestFactory, "", 3, -4, 1);
        EXPECT_EQ(Text(d.identifier), c.expectedIdentifier);
        EXPECT_EQ(Text(d.fullName), c.expectedFullName);
        EXPECT_EQ(d.inputCount, 3);
        EXPECT_EQ(d.outputCount, -4);
        EXPECT_EQ(d.midiInputDefault, 1);
        EXPECT_TRUE(d.HasVariableOutputs());
        EXPECT_FALSE(d.HasVariableInputs());
    }
}

// The nine factories of the dynamics family (with the reverb's): each row
// as the family gives it, and every module made receives the product's
// creation record unchanged, as a Basic variant where the row is Basic.
TEST(ModuleRegistry, DynamicsFamilyFactoriesMakeTheirModulesFromTheProductsRecord)
{
    // The rows are in the family's order and not in the registry's, so they are found by
    // identifier and not by position.
    struct Row
    {
        char const* shortName;
        char const* identifier;
        char const* fullName;
        char const* category;
        MPluginFactory factory;
        bool basic;
        int inputs;
        int outputs;
    } const rows[] = {
        {"VCave", "Vastcave", "Vastcave", "Reverb & delay", &MVastcavePluginInterface, false, 2, 1},
        {"VolPan", "VolPan", "Volume & Panorama", "Utility", &MVolumePanoramaPluginBasicInterface, true, 1, 1},
        {"DynEx", "DynamicsEx", "DynamicsEx", "Dynamics", &MDynamicsPluginInterface, false, 2, 1},
        {"Dynamics", "Dynamics", "Dynamics", "Dynamics", &MDynamicsPluginBasicInterface, true, 2, 1},
        {"DynMB", "DynamicsMB", "DynamicsMB", "Dynamics", &MDynamicsMBPluginInterface, false, 2, 1},
        {"Saturator", "Saturator", "Saturator", "Distortion", &MSaturatorPluginBasicInterface, true, 1, 1},
        {"SatMB", "SaturatorMB", "SaturatorMB", "Distortion", &MSaturatorMBPluginInterface, false, 2, 1},
        {"Limiter", "Limiter", "Limiter", "Dynamics", &DOveveroPluginBasicInterface, true, 1, 1},
        {"LimiterMB", "LimiterMB", "LimiterMB", "Dynamics", &DOveveroMBPluginInterface, false, 2, 1},
    };
    Shipped shipped;
    // The same record passes through nine factories. Its name and category belong to no row, so a
    // module that took them from its descriptor, or a factory that changed the record, would fail
    // the comparison.
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.identifier);
        MPluginDescriptor const* d = shipped.registry.GetPluginDescriptorByID(row.identifier);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Text(d->shortName), row.shortName);
        EXPECT_EQ(Text(d->fullName), row.fullName);
        EXPECT_EQ(Text(d->category), row.category);
        EXPECT_EQ(d->factory, row.factory);
        EXPECT_EQ(d->inputCount, row.inputs);
        EXPECT_EQ(d->outputCount, row.outputs);
        MAudioPlugin& made = d->factory(params);
        // Reads back the record that the module keeps. The null module pointer has to come through
        // as null, without a factory filling in something of its own.
        MPluginCreateParams const copy = made.GetCreateParams();
        EXPECT_EQ(Text(copy.name), "Driftchamber");
        EXPECT_EQ(Text(copy.category), "Reverb");
        EXPECT_EQ(copy.module, nullptr);
        // True for the rows that use a Basic factory and false for the full modules, which here
        // are Vastcave, DynamicsEx and the multiband types.
        EXPECT_EQ(made.basic, row.basic);
        delete &made;
    }
}
