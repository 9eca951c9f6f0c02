/*
 * Checks how a grid's arrangement is written to XML and read back, with defaults left out, bad
 * values limited and older forms accepted. Saving and loading both go through the grid's Store,
 * and the flag given to MXmlStore selects the direction. The tests build a tree by hand or take
 * one from Save, load it into a new StoreGrid and compare fields, attribute strings or the whole
 * XML text. Load reports are delayed: they reach the shared list of shown messages when
 * ServiceEvents runs, so a test has to call it before reading that list.
 */
#include "modular/MAudioPluginModular.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MPluginServices.h"
#include "kernel/text/MStringTestSupport.h"
#include "modular/GridTestModules.h"
#include "modular/MModularSubPlugin.h"
#include "modular/MXXXPlugin.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginModularStoreTestFile
{

namespace
{

using Module = MAudioPluginModular::MModularSubPlugin;

// The test grid with the rows the stored forms need: a nested grid type,
// and the types single effects' settings are taken over by.
class StoreGrid : public ModularTestGrid
{
public:
    // The base gets 6 lanes, numbered 0 to 5, which is why the tests below treat lane 6 as outside
    // and lane 5 as the last one.
    StoreGrid() : ModularTestGrid(6)
    {
        // Registered with -1 inputs where the other rows give a fixed number. The test of limits
        // stores an InputCount for this type.
        mixer = &registry.Add("Mix", "MixT", "Mix", "Tests", &GridTestModule::AdderFactory, -1, 1);
        registry.Add("Modular", "", "", "Modular", &MXXXPluginBasicInterface, 2, 1);
        registry.Add("Saturator", "", "", "Tests", &GridTestModule::GainFactory, 1, 1);
        // Foo and Foomb differ by the ending that the single-effect test strips, so a wrongly
        // stripped name would place the other type.
        registry.Add("Foo", "", "", "Tests", &GridTestModule::GainFactory, 1, 1);
        registry.Add("Foomb", "", "", "Tests", &GridTestModule::GainFactory, 1, 1);
        // Settings of an effect called Limiter are taken over by the Saturator row, which has to
        // be found through this alias.
        registry.AddEffectAlias("Limiter", "Saturator");
        Setup();
    }

    MPluginDescriptor* mixer;
};

// Captures what the load reports show on the main thread.
std::vector<std::string> shown;
void CaptureMessage(MStringT<60> const& text)
{
    shown.push_back(Text(text));
}

// Puts its own message handler in place for the length of a test, so reports are collected as text
// and no box opens. The list they go to is global and is emptied before each test.
class ArrangementTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        shown.clear();
        previousMessages = MPluginMessages::Installed.Install(&messages);
    }
    void TearDown() override
    {
        // Runs while this fixture's handler is still installed, so reports a test left waiting end
        // up here and not with the previous handler. The handler is a member, so it must be
        // uninstalled before the fixture goes away.
        ServiceEvents();
        MPluginMessages::Installed.Install(previousMessages);
        CoreTest::TearDown();
    }

private:
    struct : MPluginMessages
    {
        bool ShowMessageBox(MStringT<60> const& text) override
        {
            CaptureMessage(text);
            return true;
        }
    } messages;
    MPluginMessages* previousMessages = nullptr;
};

// Saving can change the grid: a bank selection past the last bank is clamped on the way. Two saves
// in a row may therefore differ, and tests that compare texts take this into account.
MXmlItem Save(MAudioPluginModular& grid)
{
    MXmlItem root(MStringT<60>("Settings"));
    MXmlStore store(root, true);
    grid.Store(store);
    return root;
}

// This is the bare arrangement load, without the guarded entry PerformStoreAndUpdate that the
// registry test compares it with.
void Load(MAudioPluginModular& grid, MXmlItem& root)
{
    MXmlStore store(root, false);
    grid.Store(store);
}

std::string XmlText(MXmlItem const& root)
{
    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    // The length comes from the stream, so the data needs no terminating zero.
    return std::string(reinterpret_cast<char const*>(stream.GetData()), static_cast<std::size_t>(stream.GetSize()));
}

// The attributes of an element as "name=value" in order.
std::string Attributes(MXmlItem const& element)
{
    std::string text;
    // Follows the element's own list, so the expected strings in the tests check the order of
    // writing as well as the values.
    for (MAttribute* a = element.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (!text.empty())
            text += ' ';
        text += Text(a->GetName().GetString()) + "=" + Text(a->GetValue().GetString());
    }
    return text;
}

MXmlItem& Plugins(MXmlItem& root)
{
    MXmlItem* plugins = root.GetExistingSubItem(MStringT<60>("Plugins"));
    EXPECT_NE(plugins, nullptr);
    return *plugins;
}

MXmlItem& FirstPlugin(MXmlItem& root)
{
    MXmlItem* first = Plugins(root).GetFirstSubItem();
    EXPECT_NE(first, nullptr);
    return *first;
}

// A "Plugin" element with the required attributes.
MXmlItem& AddPlugin(MXmlItem& plugins, int x, int y, char const* name)
{
    // Appends without looking for an element of the same cell, so a test can list one cell twice.
    // The element is returned so that callers can chain further attributes onto it.
    MXmlItem& element = *plugins.AddSubItem(MStringT<60>("Plugin"));
    element.SetAttribute(MStringT<24>("X"), MVariant(x));
    element.SetAttribute(MStringT<24>("Y"), MVariant(y));
    element.SetAttribute(MStringT<24>("Name"), MVariant(MStringT<60>(name)));
    return element;
}

} // namespace

// The module in lane 0 writes no masks or output index, as these match the defaults. The one in
// lane 2 writes both masks as 1 << 2 = 4 and OutputIndex0 as 2.
TEST_F(ArrangementTest, AFreshModuleWritesOnlyWhatDiffersFromItsDefaults)
{
    StoreGrid grid;
    grid.Put(0, 0, grid.gain);
    grid.Put(2, 3, grid.gain);
    grid.ProcessGrid(0);
    MXmlItem first = Save(grid);
    ASSERT_EQ(Plugins(first).GetSubItemCount(), 2);
    MXmlItem& lane0 = FirstPlugin(first);
    // CurrentBank is still 1 although the only bank has index 0. The clamp to 0 shows in the
    // second save, where the attribute is missing.
    EXPECT_EQ(Attributes(lane0), "X=0 Y=0 Name=GainT FullName=Gain 1 BankCount=1 CurrentBank=1");
    EXPECT_EQ(Attributes(*lane0.GetNext()),
              "X=2 Y=3 Name=GainT FullName=Gain 2 BankCount=1 CurrentBank=1 MaskIn=4 MaskOut=4 OutputIndex0=2");
    ASSERT_NE(lane0.GetExistingSubItem(MStringT<60>("Bank0")), nullptr) << "one bank, stored as its copy";
    EXPECT_EQ(first.GetExistingSubItem(MStringT<60>("Output0")), nullptr) << "enabled outputs write nothing";

    // The save clamped CurrentBank to the one bank: it is left out now.
    MXmlItem second = Save(grid);
    EXPECT_EQ(Attributes(FirstPlugin(second)), "X=0 Y=0 Name=GainT FullName=Gain 1 BankCount=1");
}

TEST_F(ArrangementTest, SwitchesOnByDefaultAreOnlyWrittenOff)
{
    StoreGrid grid;
    Module& module = grid.Put(0, 0, grid.gain);
    grid.ProcessGrid(0);
    // Without banks the element has no bank attributes, which keeps the expected strings down to
    // the switches under test.
    module.bankCount = 0;
    module.currentBank = 0;
    module.tNoteOn = 0;
    *module.enabled.GetVariable() = 0;
    grid.outputSettings[3].enabled = 0;
    MXmlItem off = Save(grid);
    EXPECT_EQ(Attributes(FirstPlugin(off)), "X=0 Y=0 Name=GainT FullName=Gain 1 Enabled=0 TNoteOn=0");
    MXmlItem* output = off.GetExistingSubItem(MStringT<60>("Output3"));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(Attributes(*output), "Enabled=0");
    EXPECT_EQ(off.GetExistingSubItem(MStringT<60>("Output2")), nullptr);

    module.tNoteOn = 1;
    *module.enabled.GetVariable() = 1;
    // With both switches back at 1 their attributes vanish, so a missing attribute has to be read
    // as on. The load below uses the earlier tree, which holds the zeros.
    MXmlItem on = Save(grid);
    EXPECT_EQ(Attributes(FirstPlugin(on)), "X=0 Y=0 Name=GainT FullName=Gain 1");

    StoreGrid loaded;
    Load(loaded, off);
    Module* back = loaded.GetCell(0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->tNoteOn, 0);
    EXPECT_FALSE(back->enabled.IsOn());
    EXPECT_EQ(loaded.outputSettings[3].enabled, 0);
    // Output2 has no element in the tree, and the output stays enabled.
    EXPECT_EQ(loaded.outputSettings[2].enabled, 1);
    EXPECT_EQ(back->bankCount, 0) << "no BankCount: no banks";
}

// The lower-case "constant" finds its source, so case does not matter. An unknown or empty name
// gives the note-on velocity and does not stop the load.
TEST_F(ArrangementTest, VelocitySourcesLoadByNameAndUnknownNamesAsNoteOnVelocity)
{
    struct Case
    {
        char const* text;
        MVelocityOffBy::Enum by;
    } const cases[] = {{"Length", MVelocityOffBy::Length},
                       {"constant", MVelocityOffBy::Constant},
                       {"Note-on velocity", MVelocityOffBy::NoteOnVelocity},
                       {"Bogus", MVelocityOffBy::NoteOnVelocity},
                       {"", MVelocityOffBy::NoteOnVelocity}};
    for (Case const& c : cases)
    {
        StoreGrid grid;
        MXmlItem root(MStringT<60>("Settings"));
        MXmlItem& element = AddPlugin(*root.AddSubItem(MStringT<60>("Plugins")), 1, 0, "GainT");
        element.SetAttribute(MStringT<24>("TVOBy"), MVariant(MStringT<60>(c.text)));
        Load(grid, root);
        ASSERT_NE(grid.GetCell(1, 0), nullptr);
        EXPECT_EQ(grid.GetCell(1, 0)->tVOBy, c.by) << c.text;
    }
}

TEST_F(ArrangementTest, BanksAndTheirSelectionSurviveASaveAndALoad)
{
    StoreGrid grid;
    Module& module = grid.Put(0, 0, grid.gain);
    module.bankCount = 3;
    // Creates the snapshots for the new count. They have to exist before the loop below can mark
    // them with 10, 11 and 12.
    module.UpdateBanks(0);
    for (int i = 0; i < 3; ++i)
        module.bankSnapshots[i]->SetAttribute(MStringT<24>("Mark"), MVariant(10 + i));
    // Bank 2 is the last of three, so no clamp takes place and the loaded grid can be expected to
    // save the very same text.
    module.currentBank = 2;
    module.UpdateBanks(0);
    grid.ProcessGrid(0);
    MXmlItem saved = Save(grid);

    StoreGrid loaded;
    Load(loaded, saved);
    Module* back = loaded.GetCell(0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bankCount, 3);
    EXPECT_EQ(back->currentBank, 2);
    ASSERT_EQ(back->bankSnapshots.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // In memory each snapshot is called "Bank". The index is part of the stored element's name
        // only, as in "Bank0".
        EXPECT_EQ(Text(back->bankSnapshots[i]->GetName()), "Bank");
        EXPECT_EQ(Text(back->bankSnapshots[i]->GetAttribute(MStringT<24>("Mark"), MStringT<60>())),
                  std::to_string(10 + i));
    }
    EXPECT_EQ(XmlText(Save(loaded)), XmlText(saved));
}

// Four elements give three modules, because the adder replaces the gain in cell (2, 0). Full names
// are compared without case: "same" collides with "Same", and the later module gets a new name.
TEST_F(ArrangementTest, LaterModulesOfACellReplaceEarlierOnesAndFullNamesBecomeUnique)
{
    StoreGrid grid;
    MXmlItem root(MStringT<60>("Settings"));
    MXmlItem& plugins = *root.AddSubItem(MStringT<60>("Plugins"));
    AddPlugin(plugins, 0, 0, "GainT").SetAttribute(MStringT<24>("FullName"), MVariant(MStringT<60>("Same")));
    AddPlugin(plugins, 1, 0, "DelayT").SetAttribute(MStringT<24>("FullName"), MVariant(MStringT<60>("same")));
    AddPlugin(plugins, 2, 0, "GainT");
    AddPlugin(plugins, 2, 0, "AdderT");
    Load(grid, root);
    EXPECT_EQ(grid.GetSubPluginCount(), 3);
    ASSERT_NE(grid.GetCell(2, 0), nullptr);
    EXPECT_EQ(Text(grid.GetCell(2, 0)->name), "AdderT");
    EXPECT_EQ(Text(grid.GetCell(0, 0)->fullName), "Same");
    EXPECT_EQ(Text(grid.GetCell(1, 0)->fullName), "Delay 1") << "made unique from its type's full name";
}

// Of the eight elements three lie outside the grid and one names an unknown type, which leaves
// four modules. Numbers out of range are pulled to the nearest limit and the module is kept: 77
// becomes 15, -4 becomes 0, 500 becomes 127.
TEST_F(ArrangementTest, ValuesPastTheGridAreLimitedOrLeftOutAndReportedAfterwards)
{
    StoreGrid grid;
    MXmlItem root(MStringT<60>("Settings"));
    MXmlItem& plugins = *root.AddSubItem(MStringT<60>("Plugins"));
    AddPlugin(plugins, 0, 0, "GainT");
    AddPlugin(plugins, 6, 0, "GainT");
    AddPlugin(plugins, 0, 16, "GainT");
    AddPlugin(plugins, -1, 2, "GainT");
    AddPlugin(plugins, 3, 1, "Nothing");
    MXmlItem& mix = AddPlugin(plugins, 1, 1, "MixT");
    mix.SetAttribute(MStringT<24>("InputCount"), MVariant(40));
    // Only bits 0 and 1 belong to lanes of this grid, so the mask becomes 3. Its two lanes then
    // also decide the input count, whatever the stored 40 says.
    mix.SetAttribute(MStringT<24>("MaskIn"), MVariant(static_cast<long long>(0xFF00000000000003ull)));
    mix.SetAttribute(MStringT<24>("FeedbackChannel"), MVariant(77));
    mix.SetAttribute(MStringT<24>("MIDIChannel"), MVariant(-4));
    mix.SetAttribute(MStringT<24>("NoteMax"), MVariant(500));
    AddPlugin(plugins, 2, 1, "GainT").SetAttribute(MStringT<24>("InputIndex0"), MVariant(99));
    // The count must be limited before snapshots are made for it. The check below counts the
    // snapshots themselves, not just the stored number.
    AddPlugin(plugins, 3, 3, "GainT").SetAttribute(MStringT<24>("BankCount"), MVariant(2000000000));
    Load(grid, root);
    EXPECT_EQ(grid.GetSubPluginCount(), 4) << "the cells inside the grid keep their modules";
    ASSERT_NE(grid.GetCell(3, 3), nullptr);
    EXPECT_EQ(grid.GetCell(3, 3)->bankSnapshots.GetCount(), Module::MaxBankCount);
    Module* module = grid.GetCell(1, 1);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->inputCount, 2) << "the compiled inputs follow the mask inside the grid";
    EXPECT_EQ(module->feedbackChannel, 15);
    EXPECT_EQ(module->midiChannel, 0);
    EXPECT_EQ(module->noteMax, 127);
    EXPECT_EQ(module->maskIn, 3u);
    ASSERT_NE(grid.GetCell(2, 1), nullptr);
    // Index 99 is limited to lane 5, and the mask follows it: 1 << 5 = 32.
    EXPECT_EQ(grid.GetCell(2, 1)->inputIndex[0], 5);
    EXPECT_EQ(grid.GetCell(2, 1)->maskIn, 32u) << "reads the last lane";
    EXPECT_TRUE(shown.empty()) << "nothing is shown while the load runs";
    ServiceEvents();
    ASSERT_EQ(shown.size(), 1u) << "one message for the whole load";
    // The message quotes the values as they were stored, not the limits they were changed to.
    for (char const* part : {"lane 6, row 0", "lane 0, row 16", "lane -1, row 2", "Module not found: Nothing",
                             "InputCount 40", "FeedbackChannel 77", "MIDIChannel -4", "NoteMax 500", "InputIndex 99",
                             "inputs outside the grid", "BankCount 2000000000"})
        EXPECT_NE(shown[0].find(part), std::string::npos) << part << " in\n" << shown[0];
}

TEST_F(ArrangementTest, AMissingRequiredAttributeEmptiesTheGridAndRecordsTheError)
{
    StoreGrid grid;
    // The old module shows that a failed load also clears what the grid held before, besides the
    // valid element that precedes the broken one.
    grid.Put(4, 4, grid.gain);
    MXmlItem root(MStringT<60>("Settings"));
    MXmlItem& plugins = *root.AddSubItem(MStringT<60>("Plugins"));
    AddPlugin(plugins, 0, 0, "GainT");
    // Has X but no Y or Name. The error names Y, the first one missing.
    plugins.AddSubItem(MStringT<60>("Plugin"))->SetAttribute(MStringT<24>("X"), MVariant(1));
    Load(grid, root);
    EXPECT_EQ(grid.GetSubPluginCount(), 0);
    // The text is recorded in the grid's shared data during the load, before any message is shown.
    EXPECT_EQ(Text(grid.GetShared().text1), "Could not find required attribute (Y).");
    ServiceEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Could not find required attribute (Y).");
}

TEST_F(ArrangementTest, TheBandWrappedFormLoadsAsThePlainOne)
{
    StoreGrid source;
    source.Put(0, 0, source.gain);
    source.Put(3, 2, source.delay);
    source.outputSettings[1].enabled = 0;
    source.ProcessGrid(0);
    MXmlItem plain = Save(source);

    // The same arrangement inside "band0"; the host's own settings stay at
    // the root.
    MXmlItem wrapped(plain);
    MXmlItem& band = *wrapped.AddSubItem(MStringT<60>("band0"));
    // These two are the children that belong to the arrangement. Each is copied into the band
    // first and then deleted from the root, since the deletion ends the source of the copy.
    for (char const* name : {"Output1", "Plugins"})
    {
        MXmlItem* child = wrapped.GetExistingSubItem(MStringT<60>(name));
        ASSERT_NE(child, nullptr);
        *band.AddSubItem(MStringT<60>(name)) = *child;
        wrapped.DeleteSubItem(*child);
    }
    StoreGrid a;
    Load(a, plain);
    StoreGrid b;
    Load(b, wrapped);
    // Both sides are saved from loaded grids, so anything a load settles affects them alike. The
    // two checks after it make sure that the equal texts do not come from two empty grids.
    EXPECT_EQ(XmlText(Save(b)), XmlText(Save(a)));
    EXPECT_EQ(b.GetSubPluginCount(), 2);
    EXPECT_EQ(b.outputSettings[1].enabled, 0);
}

// The root's name selects the type: "MLimiter" loses its M and goes through the alias to
// Saturator, "MFooMB" also loses MB and gives Foo, while the lower-case "mb" of "MFoomb" stays
// part of the name.
TEST_F(ArrangementTest, ASingleEffectsSettingsBecomeOneModule)
{
    struct Case
    {
        char const* root;
        char const* placed; // the module's type, or nullptr: nothing placed
    } const cases[] = {
        {"MLimiter", "Saturator"}, {"MFooMB", "Foo"},       {"MFoomb", "Foomb"},   {"MMultiBandFooSettings", "Foo"},
        {"FooMultibandMB", "Foo"}, {"MestPlugin", nullptr}, {"MUnknown", nullptr}, {"MAdderT", "AdderT"},
    };
    for (Case const& c : cases)
    {
        StoreGrid grid;
        // This module has to be gone in every case: the counts below allow one module if the name
        // is known and none if it isn't.
        grid.Put(2, 2, grid.gain);
        MXmlItem root{MStringT<60>(c.root)};
        Load(grid, root);
        // A taken-over effect goes to lane 0, row 1, not to the first row.
        Module* module = grid.GetCell(0, 1);
        if (c.placed == nullptr)
        {
            EXPECT_EQ(grid.GetSubPluginCount(), 0) << c.root;
            continue;
        }
        ASSERT_NE(module, nullptr) << c.root;
        EXPECT_EQ(grid.GetSubPluginCount(), 1) << c.root;
        EXPECT_EQ(Text(module->descriptor->identifier), c.placed) << c.root;
        // A type with one input has no second index to check. Lane 5 is the last of the six.
        if (module->descriptor->inputCount == 2)
        {
            EXPECT_EQ(module->inputIndex[1], 5) << "the second input reads the last lane";
        }
        shown.clear();
        ServiceEvents();
        ASSERT_EQ(shown.size(), 1u) << c.root;
        EXPECT_EQ(shown[0], "Modular with incorrect settings.") << c.root;
    }
}

// Random arrangements, a nested grid module among them, go through a save,
// a load and a save unchanged.
TEST_F(ArrangementTest, RandomArrangementsRoundTrip)
{
    // The fixed seed gives the same arrangements in each run, so the round number in a failure is
    // enough to reproduce it.
    std::mt19937 random(1234);
    auto pick = [&](int n)
    {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    for (int round = 0; round < 12; ++round)
    {
        StoreGrid grid;
        MPluginDescriptor* types[] = {grid.gain,
                                      grid.delay,
                                      grid.adder,
                                      grid.splitter,
                                      grid.source,
                                      grid.mixer,
                                      grid.registry.GetPluginDescriptorByID("Modular")};
        int const count = 1 + pick(10);
        for (int i = 0; i < count; ++i)
        {
            // The first module of each round is a nested grid, the rest are drawn from all seven
            // types. A later one may land in a used cell, so the grid can hold fewer modules than
            // count.
            MPluginDescriptor* type = types[i == 0 ? 6 : pick(7)];
            Module& m = grid.Put(pick(6), pick(16), type);
            m.mute = static_cast<std::uint8_t>(pick(2));
            m.dwb = static_cast<std::uint8_t>(pick(2));
            // Gives -1 to 15, which stays within the upper limit of 15 so that no report appears.
            m.feedbackChannel = pick(17) - 1;
            // Multiples of 0.25 are exact in binary floating point, which suits a comparison of
            // saved texts.
            m.feedbackGain = pick(4) * 0.25;
            m.midiChannel = pick(17);
            // The lowest note is at most 59 and the highest at least 60, so the range is never
            // reversed.
            m.noteMin = pick(60);
            m.noteMax = 60 + pick(68);
            m.tNoteOff = static_cast<std::uint8_t>(pick(2));
            m.tCC = pick(128);
            m.tProbability = pick(5) * 0.25;
            m.tVOBy = static_cast<MVelocityOffBy::Enum>(pick(3));
            m.notes = MStringT<60>(pick(2) ? "a note" : "");
            m.bankCount = pick(4);
            // Drawn independently of the count, so the selection can lie past the last bank, as
            // with 3 when there is one bank. The first save below settles this.
            m.currentBank = pick(4);
            // Gives 1 to 63: at least one lane is read, and no bit lies outside the six lanes.
            m.maskIn = static_cast<std::uint64_t>(1 + pick(63));
            m.renamed = static_cast<std::uint8_t>(pick(2));
            if (type == types[6])
            {
                auto& nested = static_cast<MAudioPluginModular&>(m.GetPlugin());
                nested.Setup();
                // The descriptor comes from the nested grid's own registry, not from the outer
                // grid's.
                nested.PutPlugin(MVector2DT<int>(pick(6), pick(16)),
                                 *nested.registry.GetPluginDescriptorByID("Modular16"));
                nested.outputSettings[pick(6)].enabled = 0;
            }
        }
        for (int n = 0; n < 6; ++n)
            grid.outputSettings[n].enabled = static_cast<std::uint8_t>(pick(3) != 0);
        // The set-up compiles the nested grids too, as a load's does.
        grid.Setup();
        grid.ProcessGrid(0);
        Save(grid); // the first save settles the bank selections
        MXmlItem saved = Save(grid);
        StoreGrid loaded;
        Load(loaded, saved);
        // Compares against the second save, as the first one may still contain a selection that
        // the loaded grid has clamped.
        EXPECT_EQ(XmlText(Save(loaded)), XmlText(saved)) << "round " << round;
        EXPECT_EQ(loaded.GetSubPluginCount(), grid.GetSubPluginCount());
    }
    // Brings out any waiting reports first. Without this the list would be empty whatever the load
    // had found.
    ServiceEvents();
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
}

namespace
{

// Every registry of a grid, its modules' and its nested grids' in grid
// order, as "identifier" lines under a heading per plug-in.
void CollectRegistries(MAudioPluginWithFX& grid, std::string const& path, std::vector<std::string>& out)
{
    // The heading records how many parameters are shown and the lines below list every automation
    // entry, so a difference in either number makes the records unequal.
    out.push_back(path + ": " + std::to_string(grid.GetParameterCount()) + " shown");
    for (int i = 0; i < grid.GetAutomationCount(); ++i)
        out.push_back(path + " " + Text(grid.GetParameterID(i)));
    for (int s = 0; s < grid.GetSubPluginCount(); ++s)
    {
        MAudioPlugin& module = grid.GetSubPlugin(s).GetPlugin();
        std::string const at = path + "/" + Text(grid.GetSubPlugin(s).fullName);
        // A nested grid writes its own heading and entries in the recursive call, with the path
        // extended by its module's name.
        if (auto* nested = dynamic_cast<MAudioPluginWithFX*>(&module))
        {
            CollectRegistries(*nested, at, out);
            continue;
        }
        for (int i = 0; i < module.GetAutomationCount(); ++i)
        {
            MParameter& parameter = *module.GetAutomaton(i).parameter;
            // Marks a parameter whose processing value differs from its edited one. Without the
            // mark such a module would look the same as a synchronised one.
            out.push_back(at + " " + Text(module.GetParameterID(i)) +
                          (parameter.GetParameterProcessing() == parameter.GetParameterEdited() ? "" : " unsynced"));
        }
    }
}

} // namespace

// A whole load (the guarded entry) leaves the registries its modules build
// to the load; a bare arrangement load has each module build its own when
// it is made. Both end with the same records everywhere, nested grids and a
// module past the nesting limit (which loads nothing of its own) included.
TEST_F(ArrangementTest, AWholeLoadBuildsTheSameRegistriesAsABareLoad)
{
    MXmlItem root(MStringT<60>("Settings"));
    MXmlItem& plugins = *root.AddSubItem(MStringT<60>("Plugins"));
    AddPlugin(plugins, 0, 0, "Gain");
    AddPlugin(plugins, 1, 0, "Delay");
    AddPlugin(plugins, 0, 1, "Splitter");
    // From here on the variable points to the settings element of the innermost grid so far, and
    // each step adds a "Plugins" list inside it.
    MXmlItem* level = AddPlugin(plugins, 2, 0, "Modular").AddSubItem(MStringT<60>("PluginSettings"));
    AddPlugin(*level->AddSubItem(MStringT<60>("Plugins")), 0, 0, "Gain");
    // Grids inside the nested grid's second module down to the limit.
    level = AddPlugin(*level->GetExistingSubItem(MStringT<60>("Plugins")), 1, 0, "Modular")
                .AddSubItem(MStringT<60>("PluginSettings"));
    // The outer grid, its nested grid and the grid inside that make three levels. Eight more give
    // eleven, which is past the limit of eight.
    for (int depth = 0; depth < 8; ++depth)
        level = AddPlugin(*level->AddSubItem(MStringT<60>("Plugins")), 0, 0, "Modular")
                    .AddSubItem(MStringT<60>("PluginSettings"));

    StoreGrid bare;
    Load(bare, root);
    StoreGrid whole;
    {
        MXmlStore store(root, false);
        // The guarded entry, run on the same tree that the bare load has just read.
        whole.PerformStoreAndUpdate(store, 1, 1);
    }
    std::vector<std::string> bareRecords;
    std::vector<std::string> wholeRecords;
    CollectRegistries(bare, "grid", bareRecords);
    CollectRegistries(whole, "grid", wholeRecords);
    // Keeps two nearly empty lists from passing as equal.
    ASSERT_GT(bareRecords.size(), 20u);
    EXPECT_EQ(wholeRecords, bareRecords);
    for (std::string const& record : wholeRecords)
        EXPECT_EQ(record.find("unsynced"), std::string::npos) << record;
}

TEST_F(ArrangementTest, GridModulesNestAtMostEightDeep)
{
    // Ten grids, each inside the previous one's only module.
    MXmlItem root(MStringT<60>("Settings"));
    MXmlItem* level = &root;
    for (int depth = 0; depth < 10; ++depth)
    {
        MXmlItem& element = AddPlugin(*level->AddSubItem(MStringT<60>("Plugins")), 0, 0, "Modular");
        level = element.AddSubItem(MStringT<60>("PluginSettings"));
    }
    StoreGrid grid;
    Load(grid, root);
    // The outer grid counts as 1, and each module found adds 1. Grids one to eight each hold a
    // module, so the walk ends at 9, at the plug-in in the eighth grid whose own cell is empty.
    int depth = 1;
    MAudioPluginModular* current = &grid;
    while (Module* module = current->GetCell(0, 0))
    {
        current = static_cast<MAudioPluginModular*>(&module->GetPlugin());
        ++depth;
        // Ends the test if the limit is not applied: ten nested modules would bring the count to
        // 11.
        ASSERT_LE(depth, 10);
    }
    EXPECT_EQ(depth, MAudioPluginModular::MaxNestingDepth + 1) << "the eighth grid's module is left empty";
    ServiceEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("nest at most 8 deep"), std::string::npos) << shown[0];
}

namespace
{

// A gain module that needs one file, named after its lane.
class FileModule : public GridTestModule
{
public:
    explicit FileModule(MPluginCreateParams& params) : GridTestModule(params, Gain) {}
    // Every instance adds the same fixed name, so the test below counts entries and does not
    // compare names.
    void GetRequiredFileList(MStringList& list) override { list.Add(MStringT<60>("impulse.wav")); }
    static MAudioPlugin& Factory(MPluginCreateParams& params) { return *new FileModule(params); }
};

} // namespace

TEST_F(ArrangementTest, OnlyScheduledModulesListTheirRequiredFiles)
{
    StoreGrid grid;
    MPluginDescriptor* type = &grid.registry.Add("File", "FileT", "File", "Tests", &FileModule::Factory, 1, 1);
    grid.Put(0, 0, type);
    grid.Put(1, 0, type);
    // Has to come before ProcessGrid, which builds the schedule from the outputs that are enabled
    // at that moment.
    grid.outputSettings[1].enabled = 0;
    grid.ProcessGrid(0);
    MStringList files;
    grid.GetRequiredFileList(files);
    EXPECT_EQ(files.GetCount(), 1) << "the module on the lane whose output is off is not scheduled";
}

TEST_F(ArrangementTest, TheOlderBypassAttributeSwitchesTheModulesPlugin)
{
    StoreGrid grid;
    MXmlItem root(MStringT<60>("Settings"));
    MXmlItem& plugins = *root.AddSubItem(MStringT<60>("Plugins"));
    // The attribute sits on the module's element but acts on the bypass parameter of the plug-in
    // inside it, which is also marked as changed. The second module has no such attribute and
    // stays on.
    AddPlugin(plugins, 0, 0, "GainT").SetAttribute(MStringT<24>("Bypass"), MVariant(1));
    AddPlugin(plugins, 1, 0, "GainT");
    Load(grid, root);
    ASSERT_NE(grid.GetCell(0, 0), nullptr);
    EXPECT_TRUE(grid.GetCell(0, 0)->GetPlugin().bypass.IsOn());
    EXPECT_TRUE(grid.GetCell(0, 0)->GetPlugin().bypass.changed);
    EXPECT_FALSE(grid.GetCell(1, 0)->GetPlugin().bypass.IsOn());
}

// With the instrument flag the module stores its voice filter instead of
// its triggers; "TSustainOn" and "TSustainOff" then default to 1.
TEST_F(ArrangementTest, AnInstrumentHostStoresTheVoiceFilter)
{
    StoreGrid grid;
    grid.instrument = true;
    Module& module = grid.Put(0, 0, grid.gain);
    grid.ProcessGrid(0);
    module.bankCount = 0;
    module.currentBank = 0;
    // Differs from its default on purpose: the expected attributes leave it out, and the loaded
    // module has the default 1 again.
    module.tNoteOn = 0;
    module.voicesWhilePedalDown = 0;
    module.voiceVelocityMin = 10;
    module.voiceVelocityMax = 100;
    MXmlItem saved = Save(grid);
    // TSustainOn carries voicesWhilePedalDown, which was set to 0. The setting for the pedal up is
    // still 1 and is therefore not written.
    EXPECT_EQ(Attributes(FirstPlugin(saved)),
              "X=0 Y=0 Name=GainT FullName=Gain 1 TVelocityOn=10 TVelocityMax=100 TSustainOn=0");
    StoreGrid loaded;
    // Must be set before the load, since the flag decides whether the element is read as a voice
    // filter or as triggers.
    loaded.instrument = true;
    Load(loaded, saved);
    Module* back = loaded.GetCell(0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->voicesWhilePedalDown, 0);
    EXPECT_EQ(back->voicesWhilePedalUp, 1);
    EXPECT_EQ(back->voiceVelocityMin, 10);
    EXPECT_EQ(back->tNoteOn, 1) << "the triggers are not part of an instrument's element";
}

} // namespace MAudioPluginModularStoreTestFile
