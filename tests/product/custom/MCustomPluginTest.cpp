/*
 * Checks the product against its default patch: the stored tree, the modules and links that
 * initialisation builds from it, and the state saved from one instance and loaded into another.
 * Tests that need a running instance make a Product, then look modules up by grid cell and
 * multiparameters by index, so the cell coordinates and the index order of the patch are part of
 * what they rely on. Modules of the inner grid are reached through the plugin in cell (0, 8). The
 * later tests build the expected names from the modules' own parameter lists and compare them with
 * what the patch's links store.
 */
#include "custom/MCustomPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MPluginServices.h"
#include "core/MCustomPluginData.h"
#include "core/MPluginShared.h"
#include "dynamics/limiter/DOveveroPlugin.h"
#include "dynamics/MVolumePanoramaPlugin.h"
#include "equalizer/MDynamicEqPlugin.h"
#include "equalizer/MEqualizerCutParameters.h"
#include "kernel/text/MStringTestSupport.h"
#include "modular/GridTestModules.h"
#include "modular/MModularSubPlugin.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MMultiParameterEditorControls.h"
#include "resources/MCustomPluginSettings.h"
#include "reverb/MVastcavePlugin.h"
#include "reverb/early/MEarlyTapStore.h"
#include "runtime/MException.h"
#include "utility/MCrossoverPlugin.h"
#include "utility/MMixerPlugin.h"
#include "utility/MRatioPlugin.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MCustomPluginTestFile
{

namespace
{

// Adds nothing to CoreTest but a suite name of its own.
class CustomPluginTest : public CoreTest
{
};

// A product instance initialised as the creation road does.
struct Product
{
    // If InitializePlugin throws here, the destructor does not run and DestroyPlugin is not
    // called, since the object was never completed. A test that expects creation to fail therefore
    // makes its MCustomPlugin by hand.
    Product() { plugin.InitializePlugin(); }
    ~Product() { plugin.DestroyPlugin(); }
    MCustomPlugin plugin{CoreParams()};
};

// Joins the attributes as name=value with one space between them, in the order they are stored, so
// the same attributes in another order compare as different. X=0 and Y=2 give "X=0 Y=2"; an
// element without attributes gives an empty string. Values are not quoted, so a full name with
// spaces runs on until the next name.
std::string Attributes(MXmlItem const& item, std::vector<char const*> const& skip = {})
{
    std::string text;
    for (MAttribute* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
    {
        std::string const name = Text(a->GetName().GetString());
        bool skipped = false;
        // Compares the whole name: "#" leaves out the attribute called "#" but not "#Gain". A name
        // to skip that the element lacks has no effect.
        for (char const* s : skip)
            skipped = skipped || name == s;
        if (skipped)
            continue;
        if (!text.empty())
            text += ' ';
        text += name + "=" + Text(a->GetValue().GetString());
    }
    return text;
}

// Lists direct children only, in stored order; what lies deeper has to be asked for on the child
// itself.
std::vector<std::string> Children(MXmlItem const& item)
{
    std::vector<std::string> names;
    for (MXmlItem* child = item.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.push_back(Text(child->GetName()));
    return names;
}

// One "Plugin" element of the patch: cell, type, display name, routing as
// stored and whether it has a bank child.
std::vector<std::string> Cells(MXmlItem& plugins)
{
    std::vector<std::string> cells;
    for (MXmlItem* cell = plugins.GetFirstSubItem(); cell != nullptr; cell = cell->GetNext())
    {
        std::string line = Attributes(*cell);
        if (cell->GetExistingSubItem(MStringT<60>("Bank0")) != nullptr)
            line += " +bank";
        cells.push_back(line);
    }
    return cells;
}

} // namespace

TEST_F(CustomPluginTest, TheDefaultPatchHoldsTheArrangementOfTheProduct)
{
    // Reads the patch into a bare tree with no plugin around it, so a failure here lies in the
    // stored patch or in its reading, not in the building of modules.
    MXmlItem root;
    MCustomPluginSettings::Load(root);
    EXPECT_EQ(Text(root.GetName()), "MXXXsettings");
    // The three names passed to Attributes are left out of the comparison, so their values may
    // change freely. An attribute that is neither skipped nor listed makes this fail.
    EXPECT_EQ(Attributes(root, {"LRSplitterSize1", "LRSplitterSize2", "CurrentPresetID"}),
              "#=1 Version=983552 Sinc=1 EditorSize=1368,588 EditorSizeEasy=1389,807 MaxLFOBlockSize=32 "
              "MaxLFOBlockSizeOffline=32 MultiParametersCollapsed=0 CollapsedRightPanel=0 SelectedPlugin=0,8");
    // Exact names in exact order: a section that is added, dropped or moved fails here.
    EXPECT_EQ(Children(root), (std::vector<std::string>{"Plugins", "MultiParameters", "Controllers", "ActivePreset",
                                                        "Arp", "Meters2"}));
    MXmlItem& controllers = *root.GetExistingSubItem(MStringT<60>("Controllers"));
    EXPECT_EQ(Attributes(controllers, {"CurrentPresetID"}), "DoNotLoadFromPresets=1 SingleChannel=0");
    EXPECT_EQ(Attributes(*root.GetExistingSubItem(MStringT<60>("ActivePreset"))), "Edit=1");
    EXPECT_EQ(Attributes(*root.GetExistingSubItem(MStringT<60>("Arp"))), "Rate=2");
    EXPECT_EQ(Children(*root.GetExistingSubItem(MStringT<60>("Meters2"))),
              (std::vector<std::string>{"OutM", "WidthM"}));

    // One string per cell, in stored order. The masks agree with the lane indices beside them, one
    // bit per lane: OutputIndex0=5 goes with MaskOut=32, which is 1 << 5, and the inputs 0 and 5
    // go with MaskIn=33, which is 1 + 32. Whoever edits a route by hand has to change both.
    std::vector<std::string> const top = {
        "X=0 Y=0 Name=VolPan FullName=Volume & Panorama 4",
        "X=5 Y=1 Name=VolPan FullName=Volume & Panorama 3 InputIndex0=0 MaskOut=32 OutputIndex0=5",
        "X=0 Y=2 Name=Crossover FullName=Crossover 2 MaskOut=3 +bank",
        "X=0 Y=4 Name=Mixer FullName=Mixer 1 InputIndex0=0 InputIndex1=1 InputSteal0=1 InputSteal1=1 MaskIn=3 "
        "MaskInSteal=3 OutputIndex1=-1 +bank",
        "X=0 Y=5 Name=VolPan FullName=Volume & Panorama 2",
        "X=0 Y=8 Name=Modular FullName=Modular 1 OutputIndex1=-1",
        "X=0 Y=12 Name=Grumbo FullName=Grumbo 1 InputIndex1=5 MaskIn=33 OutputIndex1=-1",
        "X=0 Y=13 Name=Mixer FullName=Mixer 3 InputIndex0=0 InputIndex1=5 InputSteal0=1 InputSteal1=1 MaskIn=33 "
        "MaskInSteal=33 OutputIndex1=-1",
        "X=0 Y=14 Name=VolPan FullName=Volume & Panorama 1 +bank",
        "X=0 Y=15 Name=Limiter FullName=Limiter 1",
    };
    MXmlItem& plugins = *root.GetExistingSubItem(MStringT<60>("Plugins"));
    EXPECT_EQ(Cells(plugins), top);
    std::vector<std::string> const nested = {
        "X=0 Y=0 Name=Vastcave FullName=Vastcave 5 OutputIndex1=-1",
        "X=1 Y=2 Name=Ratio FullName=Ratio 4 InputIndex0=0 InputIndex1=1 InputSteal0=1 MaskIn=3 MaskInSteal=1 "
        "MaskOut=2 OutputIndex0=1 OutputIndex1=-1",
        "X=2 Y=5 Name=Vastcave FullName=Vastcave 1 InputIndex0=1 MaskIn=2 MaskOut=4 OutputIndex0=2 OutputIndex1=-1",
        "X=2 Y=9 Name=Vastcave FullName=Vastcave 6 InputIndex0=2 MaskIn=4 MaskOut=4 OutputIndex0=2 OutputIndex1=-1",
        "X=1 Y=11 Name=Ratio FullName=Ratio 5 InputIndex0=0 InputIndex1=2 InputSteal1=1 MaskIn=5 MaskInSteal=4 "
        "MaskOut=2 OutputIndex0=1 OutputIndex1=-1",
        "X=1 Y=13 Name=DynamicsEq FullName=DynamicEq 1 MaskIn=2 MaskOut=2 OutputIndex0=1 OutputIndex1=-1",
    };
    // Finds the inner grid by its type name rather than by its position. The walk ends at null
    // when there is none, and the ASSERT after it stops the test before that null is used.
    MXmlItem* modular = plugins.GetFirstSubItem();
    while (modular != nullptr && Text(modular->GetExistingAttribute(MStringKey("Name")).GetString()) != "Modular")
        modular = modular->GetNext();
    ASSERT_NE(modular, nullptr);
    // The inner grid keeps its cells two elements deeper, under PluginSettings and then Plugins,
    // but in the same form as the outer list, which is why Cells serves both.
    MXmlItem& inner =
        *modular->GetExistingSubItem(MStringT<60>("PluginSettings"))->GetExistingSubItem(MStringT<60>("Plugins"));
    EXPECT_EQ(Cells(inner), nested);

    // The bypassed modules and the settings the arrangement names.
    auto settingsOf = [](MXmlItem& list, int index)
    {
        // The index counts cells in stored order and is not a row: 2 is the crossover at Y=2, but
        // 4 is the volume module at Y=5. It must be below the number of cells, as the walk does
        // not look for the end.
        MXmlItem* cell = list.GetFirstSubItem();
        for (int i = 0; i < index; ++i)
            cell = cell->GetNext();
        return Attributes(*cell->GetExistingSubItem(MStringT<60>("PluginSettings")), {"#"});
    };
    // The crossover starts bypassed without a crossfade.
    EXPECT_EQ(settingsOf(plugins, 2), "Bypass=1 SmartBypass=0 #Crossover=Spectrum");
    // The wet path's input stage: its volume, and the gain that brings the
    // reverbs' output to the level of the dry signal.
    EXPECT_EQ(settingsOf(plugins, 4), "#Gain=9.5 #Volume=0.707945784384");
    EXPECT_EQ(settingsOf(plugins, 6),
              "Bypass=1 #Mode=Ducking #Range=30 #SideChain=1 #EnableAmp=0 #EnableConvolution=0 #EnableComp=0");
    // The running mixer gives back this same number in the read-back test below, where the
    // multiparameters "Wet" and "Dry" have set it.
    EXPECT_EQ(settingsOf(plugins, 7), "#Volume1=0.707701562501 #Volume2=0.707701562501");
    EXPECT_EQ(settingsOf(plugins, 9),
              "#gain=0.3 #ceiling=-0.3 #character=Clean #shapemode=Logarithmic AttackMode=Fast ReleaseMode=Slow");
    // The reverbs' own content (algorithm, seeds, modulation, the ringing
    // early reflections) aside.
    auto reverbOf = [](MXmlItem& list, int index)
    {
        // Walks as settingsOf does but leaves out more names. An attribute outside that list still
        // takes part, so a reverb setting added to the patch has to be added either to the skipped
        // names or to the expected text.
        MXmlItem* cell = list.GetFirstSubItem();
        for (int i = 0; i < index; ++i)
            cell = cell->GetNext();
        return Attributes(*cell->GetExistingSubItem(MStringT<60>("PluginSettings")),
                          {"#", "#AlgorithmL1", "#SeedL1", "#ModulationL1", "#ModulationRateL1", "#Early4", "#ModeE4"});
    };
    // "Vastcave 5", the early side of "Early/Late", plays its late part 12 dB
    // down; "Vastcave 1", at the head of the late side, its early part.
    // Both feed each channel's early and late generators nine tenths of the
    // way to the middle of the two input channels.
    EXPECT_EQ(reverbOf(inner, 0), "#DryWet=1 #VolumeL1=0.25 #CrossE1=0.9 #CrossL1=0.9");
    // The chain after it plays 6 dB up.
    EXPECT_EQ(reverbOf(inner, 2), "#DryWet=1 #VolumeE1=0.25 #CrossE1=0.9 #CrossL1=0.9 #Gain=6");
    // Index 3 is "Vastcave 6", the one reverb stored with a bypass. The instance test meets it
    // again as bypass.IsOn() on the built module and expects the other two to be running.
    EXPECT_EQ(reverbOf(inner, 3), "#DryWet=0 Bypass=1");
    EXPECT_EQ(settingsOf(inner, 5), "#GainOut=9 ChannelMode=Mono + Stereo HighPassType=HP 12 LowPassType=LP 12");
}

TEST_F(CustomPluginTest, AFreshInstancePlacesTheBuiltModulesAndExposesTheFirst26Multiparameters)
{
    Product product;
    MCustomPlugin& p = product.plugin;

    // Every module of the patch is part of this build: the grid module, the
    // reverbs, the volume and panorama modules, the crossover, the mixers,
    // the phat dynamics module and the limiter.
    for (auto [y, name] : {std::pair{4, "Mixer 1"}, std::pair{13, "Mixer 3"}})
    {
        auto* mixer = p.GetCell(0, y);
        ASSERT_NE(mixer, nullptr) << name;
        EXPECT_EQ(Text(mixer->fullName), name);
        // The full name is just text, while the cast shows that the module built behind it really
        // is a mixer.
        EXPECT_NE(dynamic_cast<MMixerPluginBasic*>(&mixer->GetPlugin()), nullptr) << name;
    }
    auto* modular = p.GetCell(0, 8);
    ASSERT_NE(modular, nullptr);
    EXPECT_EQ(Text(modular->fullName), "Modular 1");
    // Counts the occupied cells over every row and the lanes below GetLaneLimit. Ten is the length
    // of the outer list in the patch test, so this finds a module that was not placed as well as
    // one too many. Modules of the inner grid are not counted.
    int placed = 0;
    for (int y = 0; y < MAudioPluginModular::RowCount; ++y)
        for (int x = 0; x < p.GetLaneLimit(); ++x)
            placed += p.GetCell(x, y) != nullptr ? 1 : 0;
    EXPECT_EQ(placed, 10);
    // The limiter: character "Clean", shape "Logarithmic", fast attack and
    // slow release curves.
    auto* limiterCell = p.GetCell(0, 15);
    ASSERT_NE(limiterCell, nullptr);
    EXPECT_EQ(Text(limiterCell->fullName), "Limiter 1");
    auto* limiter = dynamic_cast<DOveveroPluginBasic*>(&limiterCell->GetPlugin());
    ASSERT_NE(limiter, nullptr);
    EXPECT_FALSE(limiter->IsBandRole());
    // The patch stores these two settings as words, but the module holds them as list indices: 1
    // for "Clean" and 2 for "Logarithmic". Putting either list in another order fails here.
    EXPECT_EQ(limiter->character.GetIndex(), 1);
    EXPECT_EQ(limiter->shapeMode.GetIndex(), 2);
    EXPECT_EQ(limiter->attackMode, DOveveroPlugin::CurveMode::Fast);
    EXPECT_EQ(limiter->releaseMode, DOveveroPlugin::CurveMode::Slow);
    struct VolPanCell
    {
        // An input0 of -1 is expected where the patch entry has no InputIndex0. An entry without
        // OutputIndex0 expects 0, and since those cells all stand in lane 0, this table does not
        // tell a fixed default of 0 from the cell's own lane.
        int x, y;
        char const* name;
        int input0, output0;
    } const volPans[] = {
        {0, 0, "Volume & Panorama 4", -1, 0},
        {5, 1, "Volume & Panorama 3", 0, 5},
        {0, 5, "Volume & Panorama 2", -1, 0},
        {0, 14, "Volume & Panorama 1", -1, 0},
    };
    for (VolPanCell const& c : volPans)
    {
        auto* module = p.GetCell(c.x, c.y);
        ASSERT_NE(module, nullptr) << c.name;
        EXPECT_EQ(Text(module->fullName), c.name);
        EXPECT_EQ(Text(module->descriptor->identifier), "VolPan") << c.name;
        EXPECT_NE(dynamic_cast<MVolumePanoramaPluginBasic*>(&module->GetPlugin()), nullptr) << c.name;
        EXPECT_TRUE(module->GetPlugin().basic) << c.name;
        EXPECT_EQ(module->inputIndex[0], c.input0) << c.name;
        EXPECT_EQ(module->outputIndex[0], c.output0) << c.name;
    }
    // The crossover splits lane 0 onto lanes 0 and 1; the grid's six lanes
    // give it six bands at most.
    auto* split = p.GetCell(0, 2);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(Text(split->fullName), "Crossover 2");
    auto* crossover = dynamic_cast<MCrossoverPluginBasic*>(&split->GetPlugin());
    ASSERT_NE(crossover, nullptr);
    EXPECT_TRUE(crossover->basic);
    EXPECT_EQ(crossover->GetMaximumBandCount(), 6);
    // Limits lie between neighbouring bands, so there is one fewer than there are gains: six
    // bands, five limits.
    EXPECT_EQ(crossover->bandLimits.size(), 5u);
    EXPECT_EQ(crossover->bandGains.size(), 6u);
    EXPECT_EQ(split->outputIndex[0], 0);
    // A static_cast checks nothing at run time. It relies on cell (0, 8) holding the grid module,
    // for which the name check further up stands.
    auto& nested = static_cast<MAudioPluginModular&>(modular->GetPlugin());
    struct Cell
    {
        int x, y;
        char const* name;
        int input0, output0;
        bool bypassed;
    } const cells[] = {
        {0, 0, "Vastcave 5", -1, 0, false},
        {2, 5, "Vastcave 1", 1, 2, false},
        {2, 9, "Vastcave 6", 2, 2, true},
    };
    for (Cell const& c : cells)
    {
        auto* module = nested.GetCell(c.x, c.y);
        ASSERT_NE(module, nullptr) << c.name;
        EXPECT_EQ(Text(module->fullName), c.name);
        EXPECT_EQ(Text(module->descriptor->identifier), "Vastcave") << c.name;
        EXPECT_EQ(module->inputIndex[0], c.input0) << c.name;
        EXPECT_EQ(module->outputIndex[0], c.output0) << c.name;
        // The second output must be off for all three reverbs, matching the OutputIndex1=-1 that
        // each of them stores.
        EXPECT_EQ(module->outputIndex[1], -1) << c.name;
        EXPECT_EQ(module->GetPlugin().bypass.IsOn(), c.bypassed) << c.name;
    }
    EXPECT_FALSE(p.bypass.IsOn());
    EXPECT_FALSE(modular->GetPlugin().bypass.IsOn());

    // The multiparameters of the patch.
    struct Multi
    {
        // A row's position in this table is the number by which the other tests address the
        // multiparameter: 0 is "Wet", 2 "Dry", 9 "Mode", 12 "Time", 26 and 27 the two hidden
        // responses. A row inserted in the middle shifts every later number in those tests too.
        char const* name;
        char const* group;
        int mode;
        bool visible;
        bool enabled;
    } const multis[] = {
        {"Wet", "Globals", 0, true, true},           {"Link D/W", "Globals", 1, true, true},
        {"Dry", "Globals", 0, true, true},           {"In", "Globals", 0, true, true},
        {"Link I/O", "Globals", 1, true, true},      {"Out", "Globals", 0, true, true},
        {"One", "Globals", 2, true, true},           {"Three", "Globals", 2, true, true},
        {"Five", "Globals", 2, true, true},          {"Mode", "Options", 3, true, true},
        {"X", "Character", 0, true, true},           {"Y", "Character", 0, true, true},
        {"Time", "Controls", 0, true, true},         {"Size", "Controls", 0, true, true},
        {"Damp", "Controls", 0, true, true},         {"Early/Late", "Controls", 0, true, true},
        {"Par/Ser", "Controls", 0, true, true},      {"Predelay", "Controls", 0, true, true},
        {"Modulation", "Controls", 0, true, true},   {"Filter", "Controls", 0, true, true},
        {"Tilt", "Controls", 0, true, true},         {"Resonate", "Special", 0, true, true},
        {"Inertia", "Special", 0, true, true},       {"Focus", "Mixers", 0, true, true},
        {"Duck", "Mixers", 0, true, true},           {"Limiter", "", 1, true, true},
        {"Dry response", "Globals", 0, false, true}, {"Out response", "Globals", 0, false, false},
    };
    // An ASSERT, because the loop below reads 28 entries from the list and from the table; with
    // another count the test has to stop before it indexes either.
    ASSERT_EQ(p.multiParameters.GetCount(), 28);
    for (int i = 0; i < 28; ++i)
    {
        MAudioPlugin::MMultiParameter& m = *p.multiParameters[i];
        EXPECT_EQ(Text(m.name), multis[i].name) << i;
        EXPECT_EQ(Text(m.group), multis[i].group) << i;
        EXPECT_EQ(m.GetMode(), multis[i].mode) << i;
        EXPECT_EQ(m.visible.IsOn(), multis[i].visible) << i;
        EXPECT_EQ(m.enabled.IsOn(), multis[i].enabled) << i;
    }
    // Index 9 is "Mode", the one row of the table with mode 3, and bankNames[2] is the last of its
    // three banks.
    EXPECT_EQ(p.multiParameters[9]->GetBankCount(), 3);
    EXPECT_EQ(Text(p.multiParameters[9]->bankNames[2]), "Cosmic");

    // The two hidden responses stand last, so the 26 published parameters are the multiparameters
    // 0 to 25 without a gap or an offset. A hidden one placed earlier would make the parameter
    // numbers and the multiparameter numbers drift apart.
    EXPECT_EQ(p.GetParameterCount(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(p.GetAutomaton(i).parameter, &p.multiParameters[i]->GetParameter()) << i;

    // The features of the definition; the patch's block sizes win.
    EXPECT_EQ(p.lfos.GetCount(), 0);
    EXPECT_EQ(p.controllers.GetCount(), 0);
    EXPECT_EQ(p.inputBusCount, 1);
    EXPECT_EQ(p.minimumChannelCount, 1);
    EXPECT_EQ(p.defaultChannelCount, 2);
    EXPECT_TRUE(p.multiParametersToHost);
    EXPECT_TRUE(p.multiParametersExportedOnly);
    // 32 comes from the patch. The next test stops the initialisation earlier and still finds 256
    // in the same two fields.
    EXPECT_EQ(p.GetShared().maxLFOBlockSize, 32);
    EXPECT_EQ(p.GetShared().maxLFOBlockSizeOffline, 32);
    EXPECT_EQ(p.latencyReporting, 1);
    EXPECT_EQ(p.customPluginData->oversampling.GetMaximum(), 1);
    EXPECT_TRUE(p.resizableEditor);
}

TEST_F(CustomPluginTest, FeatureSetUpTakesTheDefinitionsBlockSizeBeforeThePatchReplacesIt)
{
    MCustomPlugin p(CoreParams());
    // Runs the feature step alone. A Product would go through the whole initialisation, after
    // which the 256 has already given way to the patch's 32 and can no longer be seen.
    p.InitializePluginFeatures();
    EXPECT_EQ(p.GetShared().maxLFOBlockSize, 256);
    EXPECT_EQ(p.GetShared().maxLFOBlockSizeOffline, 256);
    // These counts already agree with what the instance test finds in the finished plugin: 28
    // multiparameters, no LFOs and no controllers.
    EXPECT_EQ(p.multiParameterCount, 28);
    EXPECT_EQ(p.lfoCount, 0);
    EXPECT_EQ(p.controllerCount, 0);
}

// The nested grid's two ratio blends are real modules: "Par/Ser" and
// "Early/Late" drive their "Ratio". After initialisation each plays what its
// multiparameter shows: the link's mapping of the multiparameter's default,
// whatever ratio the cell stores ("Ratio 4" stores 1, which the link
// replaces).
TEST_F(CustomPluginTest, TheBlendMultiparametersDriveTheNestedRatioModules)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    MAudioPluginModular::MModularSubPlugin* cell = p.GetCell(0, 8);
    ASSERT_NE(cell, nullptr);
    auto& nested = static_cast<MAudioPluginModular&>(cell->GetPlugin());
    struct Blend
    {
        // The first number is an index into multiParameters: 15 is "Early/Late" and 16 is
        // "Par/Ser". The target's name has three parts joined by " - ": the grid module, the
        // module inside it and the parameter.
        int multi;
        char const* target;
        int x, y;
    } const blends[] = {{15, "Modular 1 - Ratio 5 - Ratio", 1, 11}, {16, "Modular 1 - Ratio 4 - Ratio", 1, 2}};
    for (Blend const& b : blends)
    {
        SCOPED_TRACE(b.target);
        MAudioPluginModular::MModularSubPlugin* blend = nested.GetCell(b.x, b.y);
        ASSERT_NE(blend, nullptr);
        auto* module = dynamic_cast<MRatioPluginBasic*>(&blend->GetPlugin());
        ASSERT_NE(module, nullptr);
        MAudioPlugin::MMultiParameter& multi = *p.multiParameters[b.multi];
        ASSERT_EQ(multi.GetCount(), 1);
        // targetID is the text the link stores and GetTarget is what that text resolved to.
        // Checking both tells a wrong name from a right name bound to the wrong parameter.
        EXPECT_EQ(Text(multi.GetItem(0).targetID), b.target);
        EXPECT_EQ(multi.GetItem(0).GetTarget(), &module->ratio);
        double const shown = multi.GetParameter().GetParameterEdited();
        EXPECT_EQ(shown, multi.GetParameter().GetParameterDefaultValue());
        // Taken from the link's own mapping rather than typed in, so a new range or default in the
        // patch needs no change here. The number itself is fixed by the read-back test, which
        // expects 0.5 for both blends.
        double const expected = multi.MapValue(0, shown);
        EXPECT_DOUBLE_EQ(module->ratio.GetParameterEdited(), expected);
        // The edited and the processing value are read through separate getters, so both are
        // compared; one could follow the link while the other still held the stored ratio.
        EXPECT_DOUBLE_EQ(module->ratio.GetParameterProcessing(), expected);
    }
}

// The product's state holds only its published values, so every instance
// must take the reverbs' early taps from the patch rather than from the
// process-wide generator: otherwise two instances, or one session and the
// next, would play different reflections (and through the serial blend a
// different tail) at the same values.
TEST_F(CustomPluginTest, EveryInstanceTakesTheReverbsEarlyTapsFromThePatch)
{
    // Both instances are alive together and are made one after the other in the same process, so
    // taps drawn from one shared generator would come out different in the second.
    Product first;
    Product second;
    auto nested = [](MCustomPlugin& p) -> MAudioPluginModular&
    {
        return static_cast<MAudioPluginModular&>(p.GetCell(0, 8)->GetPlugin());
    };
    struct Cell
    {
        char const* name;
        int x, y;
    } const reverbs[] = {{"Vastcave 5", 0, 0}, {"Vastcave 1", 2, 5}, {"Vastcave 6", 2, 9}};
    std::vector<double> firstTimes;
    for (Cell const& cell : reverbs)
    {
        SCOPED_TRACE(cell.name);
        auto* a = dynamic_cast<MVastcavePlugin*>(&nested(first.plugin).GetCell(cell.x, cell.y)->GetPlugin());
        auto* b = dynamic_cast<MVastcavePlugin*>(&nested(second.plugin).GetCell(cell.x, cell.y)->GetPlugin());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Adds up the differences instead of checking tap by tap, so a failure reports one number
        // rather than a line for each tap. A tap counts once for its time and once for its level,
        // so one that differs in both adds 2.
        int differing = 0;
        for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
            for (int c = 0; c < 2; ++c)
                for (int t = 0; t < MEarlyTapStore::TapCount; ++t)
                {
                    differing +=
                        a->early[g].tapTimes[c][t].GetEditedValue() != b->early[g].tapTimes[c][t].GetEditedValue();
                    differing +=
                        a->early[g].tapLevels[c][t].GetEditedValue() != b->early[g].tapLevels[c][t].GetEditedValue();
                }
        EXPECT_EQ(differing, 0);
        // The first tap time of the first early generator stands for the whole reverb. The checks
        // after the loop compare "Vastcave 5" with "Vastcave 1" and "Vastcave 1" with "Vastcave
        // 6".
        firstTimes.push_back(a->early[0].tapTimes[0][0].GetEditedValue());
    }
    // Each reverb has taps of its own.
    EXPECT_NE(firstTimes[0], firstTimes[1]);
    EXPECT_NE(firstTimes[1], firstTimes[2]);
}

TEST_F(CustomPluginTest, LoadReportIsEmptyOnceEveryModuleOfThePatchIsBuiltAndItsLinksResolve)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    std::string const report = Text(p.loadReport.GetPostedText());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits the report at its line ends. The test is <= and not <, so an empty report gives one
    // empty line rather than none: start is 0, find returns npos, "" is added and the loop ends.
    // That is why the expected list holds one empty string. A report that ends in a line end would
    // give an extra empty entry.
    while (start <= report.size())
    {
        std::size_t const end = report.find('\n', start);
        lines.push_back(report.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Every module of the default patch is built: nothing to report.
    std::vector<std::string> const expected = {""};
    EXPECT_EQ(lines, expected) << report;
    // The limiter's link binds to its bypass switch.
    int limiterLinks = 0;
    for (int m = 0; m < p.multiParameters.GetCount(); ++m)
        for (int k = 0; k < p.multiParameters[m]->GetCount(); ++k)
            if (Text(p.multiParameters[m]->GetItem(k).targetID) == "Limiter 1 - Bypass")
            {
                ++limiterLinks;
                EXPECT_NE(p.multiParameters[m]->GetItem(k).GetTarget(), nullptr);
            }
    // If no link named the limiter's bypass, the check inside the loops would never run, and the
    // test would pass without having looked at anything.
    EXPECT_GE(limiterLinks, 1);

    // The mixers' links bind to their inputs' volumes, and the links to the
    // built reverbs to exactly their parameters.
    // "Filter" drives the cut frequencies of the dynamic equalizer.
    auto& nested = static_cast<MAudioPluginModular&>(p.GetCell(0, 8)->GetPlugin());
    // The cell is dereferenced in the next statement, so an empty one must stop the test here.
    ASSERT_NE(nested.GetCell(1, 13), nullptr);
    auto* equalizer = dynamic_cast<MAutoDynamicEqPluginBasic*>(&nested.GetCell(1, 13)->GetPlugin());
    ASSERT_NE(equalizer, nullptr);
    MEqualizerCutParameters const& cuts = *equalizer->processor.GetCutParameters();
    MAudioPlugin::MMultiParameter& filter = *p.multiParameters[19];
    ASSERT_EQ(filter.GetCount(), 2);
    // The order of the links matters: the low-pass comes first and the high-pass second, as in the
    // table of the link test.
    EXPECT_EQ(filter.GetItem(0).GetTarget(), cuts.lowPassFrequency.get());
    EXPECT_EQ(filter.GetItem(1).GetTarget(), cuts.highPassFrequency.get());
    // Cell (0, 13) is "Mixer 3". Its first panel follows "Wet" (multiparameter 0) and its second
    // follows "Dry" (2).
    auto& mixer = static_cast<MMixerPlugin&>(p.GetCell(0, 13)->GetPlugin());
    MAudioPlugin::MMultiParameter& wet = *p.multiParameters[0];
    ASSERT_EQ(wet.GetCount(), 2);
    EXPECT_EQ(wet.GetItem(0).GetTarget(), &mixer.GetPanel(0).volume);
    EXPECT_EQ(p.multiParameters[2]->GetItem(0).GetTarget(), &mixer.GetPanel(1).volume);
    // The second link of "Wet" ends at no module but at another multiparameter, the hidden "Dry
    // response" at 26.
    EXPECT_EQ(wet.GetItem(1).GetTarget(), &p.multiParameters[26]->GetParameter());
    // The input and output gains bind to the "Gain" of their volume and
    // panorama modules.
    struct GainLink
    {
        int multi;
        char const* target;
        int x, y;
    } const gains[] = {{3, "Volume & Panorama 4 - Gain", 0, 0}, {5, "Volume & Panorama 1 - Gain", 0, 14}};
    for (GainLink const& g : gains)
    {
        MAudioPlugin::MMultiParameter& multi = *p.multiParameters[g.multi];
        auto& module = static_cast<MVolumePanoramaPlugin&>(p.GetCell(g.x, g.y)->GetPlugin());
        int found = 0;
        for (int k = 0; k < multi.GetCount(); ++k)
            if (Text(multi.GetItem(k).targetID) == g.target)
            {
                ++found;
                EXPECT_EQ(multi.GetItem(k).GetTarget(), &module.gain) << g.target;
            }
        // Exactly one link must carry this name: with none the target check above never ran, and
        // with two both would write the same gain.
        EXPECT_EQ(found, 1) << g.target;
    }
    // "Focus" binds to the crossover's switch and its first two band gains.
    auto& crossover = static_cast<MCrossoverPlugin&>(p.GetCell(0, 2)->GetPlugin());
    MAudioPlugin::MMultiParameter& focus = *p.multiParameters[23];
    // At least three, as only the first three links are read here. The link test covers the two
    // that follow, which go to the input volumes of "Mixer 1".
    ASSERT_GE(focus.GetCount(), 3);
    EXPECT_EQ(Text(focus.GetItem(0).targetID), "Crossover 2 - Bypass");
    EXPECT_EQ(focus.GetItem(0).GetTarget(), &crossover.bypass);
    EXPECT_EQ(focus.GetItem(1).GetTarget(), crossover.bandGains[0].get());
    EXPECT_EQ(focus.GetItem(2).GetTarget(), crossover.bandGains[1].get());
    // At its default of 0 it holds the crossover bypassed.
    EXPECT_TRUE(crossover.bypass.IsOn());
    MAudioPlugin::MMultiParameter& time = *p.multiParameters[12];
    ASSERT_EQ(time.GetCount(), 3);
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_NE(time.GetItem(k).GetTarget(), nullptr) << k;
        // targetIndex is a position in the plugin's parameter list. Turned back into an
        // identifier, it must give the text the link was stored with, so an index that is off by
        // one shows even though it still points at some parameter.
        EXPECT_EQ(Text(p.GetParameterID(time.GetItem(k).targetIndex)), Text(time.GetItem(k).targetID)) << k;
    }
}

TEST_F(CustomPluginTest, ADefaultStateHoldsOnlyTheEditorSizeAndBothSlots)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    // EditorSize2 is written from these two fields, width first, joined by a comma.
    p.pendingWindowWidth = 1368;
    p.pendingWindowHeight = 588;
    // Empty preset names: nothing to write for them.
    for (auto& names : p.customPluginData->presetNames)
        names[0] = MStringT<60>();
    MXmlItem state(MStringT<60>("MXXXsettings"));
    // With true the store writes into the tree; the loading tests pass false and send the same
    // call the other way.
    MXmlStore store(state, true);
    p.Store(store);
    EXPECT_EQ(Attributes(state), "EditorSize2=1368,588");
    EXPECT_EQ(Children(state), (std::vector<std::string>{"a", "b"}));
    // Each slot: one double per published multiparameter.
    for (char const* slot : {"a", "b"})
    {
        // Has room for one double more than the 26 expected, so that a slot holding too many can
        // show up as a larger byte count.
        double values[27] = {};
        int const read = state.GetExistingSubItem(MStringT<60>(slot))->GetValue(values, sizeof(values), 1, 2);
        EXPECT_EQ(read, 26 * static_cast<int>(sizeof(double))) << slot;
        // A slot holds bare numbers without names, so its position alone ties a value to its
        // multiparameter. Changing the order of the published multiparameters would change the
        // meaning of states that are already saved. Nothing was edited here, so both slots are
        // compared with the same current values.
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(values[i], p.multiParameters[i]->GetParameter().GetParameterEdited()) << slot << i;
    }
}

TEST_F(CustomPluginTest, LoadingTheProductSettingsCasesOfTheTable)
{
    struct Case
    {
        char const* name;
        char const* size;  // "EditorSize2", null: absent
        int slot;          // "AB"
        int valuesInA;     // doubles stored in "a", -1: no "a"
        int width, height; // expected
    } const cases[] = {
        {"comma size, full a", "900,500", 0, 26, 900, 500}, {"semicolon size", "800;600", 0, 26, 800, 600},
        {"absent size keeps it", nullptr, 0, 26, 111, 222}, {"short a", "900,500", 0, 3, 900, 500},
        {"absent a", "900,500", 0, -1, 900, 500},           {"slot B", "900,500", 1, 26, 900, 500},
    };
    // One instance for every case: each load sets what the state holds.
    Product product;
    MCustomPlugin& p = product.plugin;
    for (Case const& c : cases)
    {
        // Set again for each case, so that the case without a size can show that loading left both
        // fields alone instead of finding what the previous case loaded.
        p.pendingWindowWidth = 111;
        p.pendingWindowHeight = 222;
        MXmlItem state(MStringT<60>("MXXXsettings"));
        if (c.size != nullptr)
            state.SetAttribute(MStringKey("EditorSize2"), MVariant(MStringT<60>(c.size)));
        // Slot 0 is left out rather than written as 0, so those cases also cover a state that has
        // no "AB" at all.
        if (c.slot != 0)
            state.SetAttribute(MStringKey("AB"), MVariant(c.slot));
        double stored[26];
        // Mode 0 gets a different number at each index, 0.01 at index 0 and 0.03 at index 2, so a
        // value that lands in the wrong place is noticed. The other modes get 1.0.
        for (int i = 0; i < 26; ++i)
            stored[i] = p.multiParameters[i]->GetMode() == 0 ? 0.01 * (i + 1) : 1.0;
        // The length is given in bytes, so 3 values make a "a" of three doubles. With -1 the
        // element is not created, which is a different case from one that is too short.
        if (c.valuesInA >= 0)
            state.GetSubItem(MStringT<60>("a"))->SetValue(stored, c.valuesInA * sizeof(double), 1);
        // Slot "b" is complete in every case, so selecting it must give stored values whatever "a"
        // holds.
        state.GetSubItem(MStringT<60>("b"))->SetValue(stored, sizeof(stored), 1);
        MXmlStore store(state, false);
        p.Store(store);

        EXPECT_EQ(p.pendingWindowWidth, c.width) << c.name;
        EXPECT_EQ(p.pendingWindowHeight, c.height) << c.name;
        auto const& data = *p.customPluginData;
        EXPECT_EQ(data.selectedSlot, c.slot) << c.name;
        // The two switches always show opposite states: for slot 1 the second reads 1 and the
        // first 0.
        EXPECT_EQ(data.slotSwitches[1].GetValue(), c.slot) << c.name;
        EXPECT_EQ(data.slotSwitches[0].GetValue(), 1 - c.slot) << c.name;
        EXPECT_EQ(data.otherSlotInitialized, 1) << c.name;
        ASSERT_EQ(data.slotValues[0].GetCount(), 26) << c.name;
        // Turns the -1 of an absent "a" into 0 values, so one loop serves every case: stored
        // numbers below given, defaults from there on. With 3 given, the indices 0 to 2 are stored
        // values and 3 to 25 are defaults.
        int const given = c.valuesInA < 0 ? 0 : c.valuesInA;
        for (int i = 0; i < 26; ++i)
        {
            double const expected = i < given ? stored[i] : p.multiParameters[i]->defaultValue;
            EXPECT_EQ(data.slotValues[0][i], expected) << c.name << " " << i;
        }
        // The selected slot's values reach the storable multiparameters.
        int const check = 2;
        // Index 2 is "Dry", stored as 0.03. It is the last one the short "a" still reaches; with
        // "a" absent it must come out at its default, and for slot B it comes from the complete
        // "b".
        double const applied = c.slot == 1 || given > check ? stored[check] : p.multiParameters[check]->defaultValue;
        EXPECT_NEAR(p.multiParameters[check]->GetParameter().GetParameterEdited(), applied, 1e-9) << c.name;
    }
}

TEST_F(CustomPluginTest, ASavedStateHoldsNoArrangementAndLoadsOverTheEmbeddedOne)
{
    // Declared outside the block so that it outlives the saving instance. That one is destroyed
    // before the loading one is made, and the tree alone carries the values across.
    MXmlItem state(MStringT<60>("MXXXsettings"));
    {
        Product product;
        MCustomPlugin& p = product.plugin;
        p.bypass.SetParameterEdited(1.0);
        p.customPluginData->oversampling.SetValue(1);
        p.multiParameters[12]->SetLoadedValue(0.75);
        MXmlStore store(state, true);
        p.StorePluginSettings(store);
    }
    // Neither the cells nor the multiparameter definitions may be saved. With them in the state,
    // an instance that loads it would no longer take its arrangement from the embedded patch
    // alone.
    EXPECT_EQ(state.GetExistingSubItem(MStringT<60>("Plugins")), nullptr);
    EXPECT_EQ(state.GetExistingSubItem(MStringT<60>("MultiParameters")), nullptr);
    // EditorSize2 is skipped because this test sets no window size. The preset names appear here
    // with INIT, whereas the default-state test empties them first and finds no attribute for
    // them.
    EXPECT_EQ(Attributes(state, {"EditorSize2"}), "Bypass=1 Oversampling=1 PresetNameA=INIT PresetNameB=INIT");

    Product fresh;
    MCustomPlugin& p = fresh.plugin;
    MXmlStore store(state, false);
    p.StorePluginSettings(store);
    EXPECT_TRUE(p.bypass.IsOn());
    EXPECT_EQ(p.customPluginData->oversampling.GetValue(), 1);
    EXPECT_NEAR(p.multiParameters[12]->GetParameter().GetParameterEdited(), 0.75, 1e-9);
    // The state names no cells at all, and loading it must not take that for an empty grid: the
    // modules built at initialisation have to be there still.
    ASSERT_NE(p.GetCell(0, 8), nullptr);
    EXPECT_EQ(Text(p.GetCell(0, 8)->fullName), "Modular 1");
}

TEST_F(CustomPluginTest, IgnoredMultiparametersAreLeftOutOfStorageAndBadItemsFailCreation)
{
    struct Case
    {
        // Numbers in the list count from 1, so "3,27" means the indices 2 and 26. With 28
        // multiparameters, 28 is the last number accepted; 0, 29 and a negative one fail. "1,-2"
        // shows that one bad item is enough, even after a good one.
        char const* list;
        bool fails;
    } const cases[] = {{"3,27", false}, {"0", true}, {"29", true}, {"1,-2", true}, {"28", false}};
    for (Case const& c : cases)
    {
        // Made by hand instead of through Product, because the setting has to be in place before
        // InitializePlugin runs.
        MCustomPlugin p(CoreParams());
        p.customPluginData->AddSubItem(MStringT<60>("ignoremultiparameters"))->SetValue(MVariant(MStringT<60>(c.list)));
        if (c.fails)
        {
            try
            {
                p.InitializePlugin();
                // Reached only when InitializePlugin returns normally; the expected exception
                // skips it.
                ADD_FAILURE() << c.list;
            }
            catch (MException const& e)
            {
                EXPECT_EQ(Text(e.GetMessage()), "Incorrect ignore multiparameters settings.") << c.list;
            }
            // A plugin whose initialisation failed is taken down with the same call as a finished
            // one. The continue then passes over the second DestroyPlugin at the end of the loop.
            p.DestroyPlugin();
            continue;
        }
        p.InitializePlugin();
        for (int i = 0; i < p.multiParameters.GetCount(); ++i)
        {
            bool const ignored =
                (std::string(c.list) == "3,27" && (i == 2 || i == 26)) || (std::string(c.list) == "28" && i == 27);
            // An ignored multiparameter loses both flags, the one for the state and the one for
            // presets, and each other one must keep both.
            EXPECT_EQ(p.multiParameters[i]->storable, ignored ? 0 : 1) << c.list << " " << i;
            EXPECT_EQ(p.multiParameters[i]->storableInPresets, ignored ? 0 : 1) << c.list << " " << i;
        }
        p.DestroyPlugin();
    }
}

namespace
{

// A module of the patch by its place: a cell of the product's grid, or of the
// nested grid "Modular 1" at (0, 8).
MAudioPlugin& ModuleAt(MCustomPlugin& p, bool nested, int x, int y)
{
    // Both branches are objects of the grid class or derived from it, so the expression yields a
    // reference to the one chosen and copies nothing.
    MAudioPluginModular& grid = nested ? static_cast<MAudioPluginModular&>(p.GetCell(0, 8)->GetPlugin()) : p;
    MAudioPluginModular::MModularSubPlugin* cell = grid.GetCell(x, y);
    // Throws because GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns a reference. By default the framework reports the exception as a
    // failure of the running test.
    if (cell == nullptr)
        throw std::runtime_error("no module at " + std::to_string(x) + "," + std::to_string(y));
    return cell->GetPlugin();
}

std::string FullNameAt(MCustomPlugin& p, bool nested, int x, int y)
{
    // The cell must hold a module, as nothing is checked here. For (1, 11) in the inner grid the
    // result is "Modular 1 - Ratio 5", for (0, 13) in the outer one "Mixer 3". The prefix is fixed
    // text and has to follow the full name of the module in cell (0, 8).
    MAudioPluginModular& grid = nested ? static_cast<MAudioPluginModular&>(p.GetCell(0, 8)->GetPlugin()) : p;
    std::string name = Text(grid.GetCell(x, y)->fullName);
    return nested ? "Modular 1 - " + name : name;
}

// A parameter of a module, found in the module's own parameter list by the
// identifier the module itself publishes for it.
MParameter* OwnParameter(MAudioPlugin& module, std::string const& id)
{
    // The identifier is the module's own, such as "Ratio", without the grid and module names that
    // FullNameAt supplies. The first match wins; null means the module publishes no such
    // parameter, and both callers stop their test on it.
    for (int i = 0; i < module.GetAutomationCount(); ++i)
        if (Text(module.GetParameterID(i)) == id)
            return module.GetAutomaton(i).parameter;
    return nullptr;
}

} // namespace

// Every module setting the patch names reaches its module: read back through
// the module's own parameters and compared with the values the patch is
// meant to set (the mixers' input volumes and the parallel blend as their
// multiparameters at their defaults set them).
TEST_F(CustomPluginTest, EveryModuleSettingOfThePatchReadsBackAsIntended)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    struct Setting
    {
        bool nested;
        int x, y;
        char const* id;
        char const* text; // a value's stored text, or a number
        // Not read when text is set; those rows carry 0.0 as a filler.
        double number;
    } const settings[] = {
        {false, 0, 0, "Gain", nullptr, 0.0},
        {false, 0, 5, "Volume", nullptr, 0.707945784384},
        {false, 0, 5, "Gain", nullptr, 9.5},
        {false, 0, 14, "Gain", nullptr, 0.0},
        {false, 0, 2, "Crossover", "Spectrum", 0.0},
        {false, 0, 2, "Bypass", nullptr, 1.0},
        {false, 0, 12, "Bypass", nullptr, 1.0},
        {false, 0, 12, "Globals - Mode", "Ducking", 0.0},
        {false, 0, 12, "Globals - Range", nullptr, 30.0},
        {false, 0, 12, "Globals - Side-chain", nullptr, 1.0},
        {false, 0, 12, "Amp - Amp", nullptr, 0.0},
        {false, 0, 12, "Compressor - Compressor", nullptr, 0.0},
        {false, 0, 12, "Convolution - Convolution", nullptr, 0.0},
        // Wet and Dry at their default 0.5: the square-law volume of the
        // gain 0.5 (-6 dB) each.
        {false, 0, 13, "Input 1 - Volume", nullptr, 0.707701562501},
        {false, 0, 13, "Input 2 - Volume", nullptr, 0.707701562501},
        {false, 0, 4, "Input 1 - Volume", nullptr, 1.0},
        {false, 0, 4, "Input 2 - Volume", nullptr, 1.0},
        // The input gain makes up for the ceiling's scaling: unity below it.
        {false, 0, 15, "Input gain", nullptr, 0.3},
        {false, 0, 15, "Ceiling", nullptr, -0.3},
        {false, 0, 15, "Advanced - Character", "Clean", 0.0},
        {false, 0, 15, "Advanced - Mode", "Logarithmic", 0.0},
        // "Limiter" on by default: the limiter runs.
        {false, 0, 15, "Bypass", nullptr, 0.0},
        {true, 1, 2, "Ratio", nullptr, 0.5},
        // The serial blend hears the early reverb 12 dB up.
        {true, 1, 2, "Gain", nullptr, 12.0},
        {true, 2, 5, "Globals - Gain", nullptr, 6.0},
        {true, 1, 11, "Ratio", nullptr, 0.5},
        {true, 1, 13, "Output gain", nullptr, 9.0},
        {true, 1, 13, "High-pass type", "HP 12", 0.0},
        {true, 1, 13, "Low-pass type", "LP 12", 0.0},
        {true, 0, 0, "Late reflections 1 - Volume", nullptr, 0.25},
        {true, 2, 5, "Early reflections 1 - Volume", nullptr, 0.25},
        {true, 0, 0, "Early reflections 1 - Cross", nullptr, 0.9},
        {true, 0, 0, "Late reflections 1 - Cross", nullptr, 0.9},
        {true, 2, 5, "Early reflections 1 - Cross", nullptr, 0.9},
        {true, 2, 5, "Late reflections 1 - Cross", nullptr, 0.9},
        {true, 2, 9, "Bypass", nullptr, 1.0},
        {true, 2, 9, "Globals - Dry/Wet", nullptr, 0.0},
        {true, 0, 0, "Bypass", nullptr, 0.0},
        {true, 2, 5, "Bypass", nullptr, 0.0},
    };
    for (Setting const& s : settings)
    {
        std::string const where = FullNameAt(p, s.nested, s.x, s.y) + " - " + s.id;
        SCOPED_TRACE(where);
        MParameter* parameter = OwnParameter(ModuleAt(p, s.nested, s.x, s.y), s.id);
        // Stops the whole test at the first missing parameter, so the rows after it are not looked
        // at in that run.
        ASSERT_NE(parameter, nullptr);
        // Switches and groups hold no value object: their ratio is the state.
        std::string const stored = parameter->GetValue() != nullptr ? Text(parameter->GetValue()->GetString())
                                                                    : std::to_string(parameter->GetParameterEdited());
        // A row for a parameter that stores a word needs its text here, because std::stod throws
        // on text that does not begin with a number. For switches the string comes from
        // std::to_string, which keeps six decimals: exact for 0 and 1, but too coarse for a finer
        // ratio against the 1e-9 below.
        if (s.text != nullptr)
            EXPECT_EQ(stored, s.text);
        else
            EXPECT_NEAR(std::stod(stored), s.number, 1e-9) << stored;
    }
}

// Every link of the patch binds to the parameter its module publishes under
// that name: the expected identifiers are built from the module's own
// parameter list (the module's full name, then its own identifier), never
// taken from the patch.
TEST_F(CustomPluginTest, EveryLinkOfThePatchTargetsTheParameterItsModulePublishes)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    struct Link
    {
        // multi is the multiparameter's index and item the link's position inside it, so
        // reordering either in the patch means reordering these rows.
        int multi, item;
        bool nested;
        int x, y;
        char const* id;
    } const links[] = {
        {0, 0, false, 0, 13, "Input 1 - Volume"},
        {2, 0, false, 0, 13, "Input 2 - Volume"},
        {3, 0, false, 0, 0, "Gain"},
        {5, 0, false, 0, 14, "Gain"},
        {15, 0, true, 1, 11, "Ratio"},
        {16, 0, true, 1, 2, "Ratio"},
        {19, 0, true, 1, 13, "Low-pass"},
        {19, 1, true, 1, 13, "High-pass"},
        {20, 0, true, 1, 13, "EQ 5 - Gain 5"},
        {20, 1, true, 1, 13, "EQ 5 - Enable 5"},
        {20, 2, true, 1, 13, "EQ 5 - Frequency 5"},
        {20, 3, true, 1, 13, "EQ 6 - Gain 6"},
        {20, 4, true, 1, 13, "EQ 6 - Enable 6"},
        {20, 5, true, 1, 13, "EQ 6 - Frequency 6"},
        {21, 0, true, 0, 0, "Early reflections 4 - Volume"},
        {22, 0, true, 2, 9, "Bypass"},
        {22, 1, true, 2, 9, "Globals - Dry/Wet"},
        {23, 0, false, 0, 2, "Bypass"},
        {23, 1, false, 0, 2, "Band gain 1"},
        {23, 2, false, 0, 2, "Band gain 2"},
        {23, 3, false, 0, 4, "Input 1 - Volume"},
        {23, 4, false, 0, 4, "Input 2 - Volume"},
        {24, 0, false, 0, 12, "Bypass"},
        {24, 1, false, 0, 12, "Globals - Dynamics"},
        {24, 2, false, 0, 12, "Globals - Gain Out"},
        {24, 3, false, 0, 12, "Globals - Sustain"},
        {25, 0, false, 0, 15, "Bypass"},
    };
    for (Link const& l : links)
    {
        MAudioPlugin& module = ModuleAt(p, l.nested, l.x, l.y);
        std::string const expected = FullNameAt(p, l.nested, l.x, l.y) + " - " + l.id;
        SCOPED_TRACE(expected);
        MParameter* parameter = OwnParameter(module, l.id);
        ASSERT_NE(parameter, nullptr);
        MAudioPlugin::MMultiParameter& multi = *p.multiParameters[l.multi];
        // Guards the two GetItem calls below against a multiparameter with fewer links than the
        // table expects.
        ASSERT_LT(l.item, multi.GetCount());
        // Three things have to agree: the name the module publishes, the text the link stores and
        // the parameter that text resolved to. A parameter renamed in the module alone already
        // fails in OwnParameter, before the link is looked at.
        EXPECT_EQ(Text(multi.GetItem(l.item).targetID), expected);
        EXPECT_EQ(multi.GetItem(l.item).GetTarget(), parameter);
    }
    // The couplings drive the hidden responses' switches, and the responses
    // the published "Dry" and "Out".
    struct Coupling
    {
        // These targets belong to multiparameters and not to modules, so they are given as
        // pointers. For the dry side the path runs from "Wet" (0) to the hidden response (26) and
        // on to "Dry" (2), while "Link D/W" (1) drives the response's enabled switch. "In" (3),
        // 27, "Out" (5) and "Link I/O" (4) form the same pattern.
        int multi, item;
        MParameter* target;
    } const couplings[] = {
        {1, 0, &p.multiParameters[26]->enabled},        {4, 0, &p.multiParameters[27]->enabled},
        {0, 1, &p.multiParameters[26]->GetParameter()}, {3, 1, &p.multiParameters[27]->GetParameter()},
        {26, 0, &p.multiParameters[2]->GetParameter()}, {27, 0, &p.multiParameters[5]->GetParameter()},
    };
    for (Coupling const& c : couplings)
    {
        SCOPED_TRACE(Text(p.multiParameters[c.multi]->name));
        ASSERT_LT(c.item, p.multiParameters[c.multi]->GetCount());
        EXPECT_EQ(p.multiParameters[c.multi]->GetItem(c.item).GetTarget(), c.target);
    }
    // Every link of every multiparameter is bound: none is left unchecked
    // by resolving to nothing.
    for (int m = 0; m < p.multiParameters.GetCount(); ++m)
        for (int k = 0; k < p.multiParameters[m]->GetCount(); ++k)
            EXPECT_NE(p.multiParameters[m]->GetItem(k).GetTarget(), nullptr) << m << " " << k;
}

// The product installs the services its editor's GUI serves itself before
// its GUI starts, as CreatePluginWindow asks it to (InitializeMWindows): the
// GUI library is linked as a plain static library, so nothing may rest on a
// static initialiser of a unit the module never uses. Every slot still
// empty then is written to the log.
TEST_F(CustomPluginTest, TheEditorsHookEntriesAreSetBeforeItsGuiStarts)
{
    struct Entry
    {
        char const* name;
        bool servedByTheEditor;
        // Lambdas without captures convert to plain function pointers, which lets service types
        // that have nothing in common share one table.
        bool (*isSet)();
        void (*clear)();
    };
// A macro because the name is needed twice in different roles: as text for the message and as the
// type whose Installed slot is read and cleared.
#define ENTRY(name, served)                                                                                            \
    Entry                                                                                                              \
    {                                                                                                                  \
#name, served, [] {                                                                                            \
            return name::Installed.Get() != nullptr;                                                                   \
        }, [] {                                                                                                        \
            name::Installed.Install(nullptr);                                                                          \
        }                                                                                                              \
    }
    Entry const entries[] = {
        ENTRY(MEditorServices, true),
        ENTRY(MEditorWindowServices, true),
        ENTRY(MPluginDialogs, false),
        ENTRY(MPluginControlServices, false),
        ENTRY(MPluginWindowSystemOptions, false),
        ENTRY(MPluginTimers, false),
        ENTRY(MPluginMessages, false),
        ENTRY(MControlRepaint, false),
        ENTRY(MModuleNaming, false),
    };
#undef ENTRY
    // Empties the slots that an earlier test in the same process may have filled; a leftover entry
    // would otherwise pass for one that this product installed. The entries marked false are not
    // touched, so what is logged for them depends on what ran before.
    for (Entry const& e : entries)
        if (e.servedByTheEditor)
            e.clear();
    // Kept out of the table but handled the same way: cleared first, then required after the
    // start.
    MMultiParameterEditorControls::Installed.Install(nullptr);
    Product product;
    // The product is made after the clearing, so a service may be installed by its initialisation
    // or by this call; the checks below do not tell the two apart.
    product.plugin.InitializeMWindows();
    EXPECT_NE(MMultiParameterEditorControls::Installed.Get(), nullptr);
    for (Entry const& e : entries)
    {
        // Only the entries marked true can fail the test. An empty slot among the others is just
        // written to the output.
        if (e.servedByTheEditor)
            EXPECT_TRUE(e.isSet()) << e.name;
        else if (!e.isSet())
            std::cout << e.name << " is not installed when the editor starts\n";
    }
}

} // namespace MCustomPluginTestFile
