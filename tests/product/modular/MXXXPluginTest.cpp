/*
 * Builds modular grid plug-ins and compares what their set-up leaves behind (lanes, input names,
 * modulation counts, offered module types) with fixed expectations. Plug-ins that come from a
 * factory are held by a scoped owner that initializes, destroys and deletes them. The two base
 * classes built directly on the stack get the same initialize and destroy calls by hand. The last
 * test stops inside a constructor, so neither call is reached there.
 */
#include "modular/MXXXPlugin.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/MPluginShared.h"
#include "kernel/text/MStringTestSupport.h"
#include "modular/GridTestModules.h"
#include "modular/MModularSubPlugin.h"
#include "modulation/MMultiParameter.h"
#include "modulators/MLFO.h"

namespace
{

class ProductChainTest : public CoreTest
{
};

// Keeps the grid's own order, so comparing the result checks the number and order of the inputs as
// well as their text.
std::vector<std::string> SourceNames(MAudioPluginModular const& grid)
{
    std::vector<std::string> names;
    for (int i = 0; i < grid.inputSourceNames.GetCount(); ++i)
        names.push_back(Text(grid.inputSourceNames[i]));
    return names;
}

// A plug-in made by factory and set up as the core does, destroyed after.
struct Made
{
    // The cast is unchecked: pass only factories whose product derives from MAudioPluginModular.
    explicit Made(MPluginFactory factory) : plugin(static_cast<MAudioPluginModular&>(factory(CoreParams())))
    {
        plugin.InitializePlugin();
    }
    ~Made()
    {
        // Must come before the delete, while the whole object still exists.
        plugin.DestroyPlugin();
        delete &plugin;
    }
    MAudioPluginModular& plugin;
};

} // namespace

TEST_F(ProductChainTest, NestedGridModulesHaveTheirLanesInputsAndNoModulation)
{
    struct Case
    {
        char const* name;
        MPluginFactory factory;
        int lanes;
        // Compared letter for letter: the zero latency factories spell the second input
        // "Side-chain", the others "Sidechain".
        std::vector<std::string> sources;
    } const cases[] = {
        {"6", &MXXXPluginBasicInterface, 6, {"Input", "Sidechain"}},
        {"16", &MXXX16PluginBasicInterface, 16, {"Input", "Sidechain"}},
        {"32", &MXXX32PluginBasicInterface, 32, {"Input", "Sidechain"}},
        {"zero 6", &MXXXZeroLatencyPluginWithSideChainBasicInterface, 6, {"Input", "Side-chain"}},
        {"zero 16", &MXXX16ZeroLatencyPluginBasicInterface, 16, {"Input", "Side-chain"}},
        {"zero 32", &MXXX32ZeroLatencyPluginBasicInterface, 32, {"Input", "Side-chain"}},
    };
    for (Case const& c : cases)
    {
        // A fresh plug-in per row, gone before the next is made. The checks don't stop the loop,
        // so one failing row still lets the others report under their names.
        Made made(c.factory);
        MAudioPluginModular& p = made.plugin;
        EXPECT_TRUE(p.basic) << c.name;
        EXPECT_EQ(p.laneCount, c.lanes) << c.name;
        EXPECT_EQ(p.inputBusCount, 2) << c.name;
        EXPECT_EQ(p.inputBusesInUse, 2) << c.name;
        EXPECT_EQ(SourceNames(p), c.sources) << c.name;
        EXPECT_EQ(p.multiParameters.GetCount(), 0) << c.name;
        EXPECT_EQ(p.lfos.GetCount(), 0) << c.name;
        EXPECT_TRUE(p.HasSubPluginFlag(MAudioPluginWithFX::SubPluginsMeters)) << c.name;
        EXPECT_EQ(Text(p.GetPluginNameVisual()), "MXXX") << c.name;
    }
}

TEST_F(ProductChainTest, EachRegistryOffersTheNestedTypesOfItsVariant)
{
    // The two askers also differ in lanes, 6 against 16, yet each has to offer all three sizes of
    // its own variant.
    Made normal(&MXXXPluginBasicInterface);
    Made zero(&MXXX16ZeroLatencyPluginBasicInterface);
    struct Case
    {
        char const* name;
        MPluginFactory normal;
        MPluginFactory zero;
    } const cases[] = {
        {"Modular", &MXXXPluginBasicInterface, &MXXXZeroLatencyPluginWithSideChainBasicInterface},
        {"Modular16", &MXXX16PluginBasicInterface, &MXXX16ZeroLatencyPluginBasicInterface},
        {"Modular32", &MXXX32PluginBasicInterface, &MXXX32ZeroLatencyPluginBasicInterface},
        {"ModularEx", &MXXXPluginInterface, &MXXXPluginInterface},
    };
    for (Case const& c : cases)
    {
        // Compares function addresses, so a type registered under the right ID but with the other
        // variant's factory fails.
        EXPECT_EQ(normal.plugin.GetPluginDescriptorByID(c.name)->factory, c.normal) << c.name;
        EXPECT_EQ(zero.plugin.GetPluginDescriptorByID(c.name)->factory, c.zero) << c.name;
    }
    // An exact total: adding or removing a module type in this registry means changing the number
    // here.
    EXPECT_EQ(normal.plugin.registry.GetCount(), 25);
}

TEST_F(ProductChainTest, TheFullModularModuleHasItsOwnModulationOrItsHostsCounts)
{
    {
        Made ex(&MXXXPluginInterface);
        EXPECT_FALSE(ex.plugin.basic);
        EXPECT_EQ(ex.plugin.lfos.GetCount(), 4);
        EXPECT_EQ(ex.plugin.multiParameters.GetCount(), 32);
        EXPECT_EQ(SourceNames(ex.plugin), (std::vector<std::string>{"Input", "Sidechain"}));
    }
    // Nested: the counts of the host's module switches.
    ModularTestGrid host;
    // Set before the module is put into the grid. The values 2 and 3 differ from each other and
    // from the standalone 4 and 32, so swapped or ignored switches would show.
    host.GetShared().moduleFeatures.ModularExMods = 2;
    host.GetShared().moduleFeatures.ModularExMPs = 3;
    MPluginDescriptor* type = &host.registry.Add("ModularEx", "", "", "Modular", &MXXXPluginInterface, 2, 1);
    auto& nested = host.Put(0, 0, type).GetPlugin();
    EXPECT_EQ(nested.lfos.GetCount(), 2);
    EXPECT_EQ(nested.multiParameters.GetCount(), 3);
}

TEST_F(ProductChainTest, TheZeroLatencyBaseHasOneInput)
{
    // Made without a factory, so the initialize and destroy calls are written out and the scope's
    // end frees the object.
    MXXXZeroLatencyPlugin plugin(CoreParams(), 6);
    plugin.InitializePlugin();
    EXPECT_EQ(plugin.inputBusCount, 1);
    EXPECT_EQ(plugin.inputBusesInUse, 1);
    EXPECT_EQ(SourceNames(plugin), std::vector<std::string>{"Input"});
    // Though this base has one input itself, the "Modular" it offers is the side-chain type, which
    // has two.
    EXPECT_EQ(plugin.GetPluginDescriptorByID("Modular")->factory, &MXXXZeroLatencyPluginWithSideChainBasicInterface);
    plugin.DestroyPlugin();
}

TEST_F(ProductChainTest, TheProductBaseEndsWithItsFullInstanceCounts)
{
    MXXX1Plugin plugin(CoreParams());
    plugin.InitializePlugin();
    EXPECT_FALSE(plugin.basic);
    EXPECT_EQ(Text(plugin.GetPluginNameVisual()), "MXXX1");
    EXPECT_EQ(plugin.laneCount, 6);
    EXPECT_EQ(plugin.multiParameters.GetCount(), 128);
    EXPECT_EQ(plugin.lfos.GetCount(), 16);
    EXPECT_EQ(plugin.controllers.GetCount(), 128);
    EXPECT_EQ(plugin.multiParametersOfferedToHost, INT_MAX);
    EXPECT_EQ(plugin.inputBusCount, 2);
    EXPECT_TRUE(plugin.multiParametersToHost);
    EXPECT_TRUE(plugin.sincAvailable);
    EXPECT_TRUE(plugin.synchronizePhaseAvailable);
    EXPECT_TRUE(plugin.auditionDifferenceAvailable);
    EXPECT_TRUE(plugin.phaseSynchronisationHidden);
    EXPECT_TRUE(plugin.lfoFeedbackChannel);
    EXPECT_TRUE(plugin.multiParametersEditorMode2Default);
    plugin.DestroyPlugin();
}

// A constructor that throws leaves nothing behind: the factory's allocation
// is released (the sanitizer build checks the leak).
TEST_F(ProductChainTest, AThrowingConstructorLeavesNoObject)
{
    struct Throwing : MXXXPlugin
    {
        // Thrown in the body, when the MXXXPlugin part is already complete: unwinding runs that
        // base's destructor on a plug-in that was never initialized, then new releases the memory.
        explicit Throwing(MPluginCreateParams& params) : MXXXPlugin(params, 1, 6) { throw MException("refused"); }
    };
    // A heap allocation is needed here, as an object on the stack would leave no memory to
    // release.
    EXPECT_THROW((void)new Throwing(CoreParams()), MException);
}
