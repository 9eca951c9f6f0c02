/*
 * Tests group and tab parameters through their flags, switch texts, stored forms and presets.
 * Saving and loading share one Store call: the flag given to MXmlStore sets the direction, and the
 * helpers turn the item tree into text or back. The preset tests build a plug-in whose declaration
 * order decides which parameters belong to a group, then save and load that section through the
 * group's preset manager. A queued "Change" reaches a recorder only after ServiceEvents, so the
 * tests read the recorder before and after that call.
 */
#include "parameters/MParameterGroup.h"

#include "MPluginServices.h"
#include "ParameterTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterInt.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterGroupTestFile
{

namespace
{

using XmlTest::Dump;
using XmlTest::Text;

// The caller owns the tree and keeps it in a named pointer while a store works on it.
std::unique_ptr<MXmlItem> Parse(std::string const& text)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, text);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

class GroupTest : public ParameterTest
{
};

// A result of plain "S" means that nothing was written, as the root has no attributes or children
// of its own. Attributes show in square brackets and child items in braces. With trimmed set to 1,
// values at their defaults are written as well.
std::string Saved(MParameterWithGUI& p, char trimmed = 0)
{
    MXmlItem root("S");
    MXmlStore store(root, true);
    p.Store(store, trimmed);
    return Dump(root);
}

// The preset mark has to be on the root before Store runs, because a group treats a preset
// differently: it keeps its collapsed state. The texts that set a value carry #="1", and
// StoreNewParameterIDs comes before Store to deal with that mark.
void Load(MParameterWithGUI& p, std::string const& xml, bool preset = false)
{
    std::unique_ptr<MXmlItem> root = Parse(xml);
    root->SetPresetMark(preset);
    MXmlStore store(*root, false);
    store.StoreNewParameterIDs();
    p.Store(store, 0);
}

TEST_F(GroupTest, DeclarationsSetTheirFlags)
{
    MParameterGroup plain;
    // Setting bits before the declaration shows which of them survive it: 0xc000 stays, and the
    // rest of the word is built from 0x50 and GroupOption.
    plain.groupFlags = 0xc003;
    // The fifth argument, 1, adds GroupOption. The sixth is left out, so the group gets no switch
    // and reads as off.
    plain.SetG(nullptr, "Early", "", "", 1);
    EXPECT_EQ(plain.groupFlags, 0xc000 | 0x50 | MParameterGroup::GroupOption) << "the two highest bits stay";
    EXPECT_TRUE(plain.HasFlag(MParameter::FlagNotAutomated));
    EXPECT_FALSE(plain.HasFlag(MParameter::FlagReportsTouch));
    EXPECT_TRUE(plain.IsStepped());
    EXPECT_FALSE(plain.IsOn());

    MParameterGroup withSwitch;
    // Cleared beforehand, so the later check shows that a declaration with a switch leaves the
    // flag clear.
    withSwitch.SetFlag(MParameter::FlagNotAutomated, false);
    // Passing a sixth argument at all creates the switch, and its value is the default state, here
    // on.
    withSwitch.SetG(nullptr, "Late", "", "", 0, 1);
    EXPECT_EQ(withSwitch.groupFlags, 0x50 | MParameterGroup::GroupHasSwitch);
    EXPECT_FALSE(withSwitch.HasFlag(MParameter::FlagNotAutomated)) << "the switch can be automated";
    EXPECT_TRUE(withSwitch.IsOn());
    EXPECT_EQ(withSwitch.GetParameterType(), 7);
    EXPECT_EQ(withSwitch.GetParameterValueCount(), 2);

    MParameterTab tab;
    // SetTab takes a name but no identifier, and without an identifier the tab is not stored.
    tab.SetTab(nullptr, "Page");
    EXPECT_EQ(tab.GetParameterType(), 8);
    EXPECT_EQ(Text(tab.GetParameterName(0)), "Page");
    EXPECT_TRUE(tab.GetIdentifier().IsEmpty());
    EXPECT_FALSE(tab.IsStored());
    EXPECT_TRUE(tab.HasFlag(MParameter::FlagNotAutomated));
    EXPECT_EQ(tab.presentationFlags, 0x3a);
    EXPECT_EQ(tab.count, 4);
}

TEST_F(GroupTest, TheSwitchReadsItsOwnTextsAndRunsNoProcessing)
{
    MParameterGroup g;
    // A sixth argument of 0 still gives the group a switch, but one that starts off.
    g.SetG(nullptr, "Dynamics", "", "", 0, 0);
    EXPECT_EQ(g.ParseParameterValueText("Off"), 0.0);
    EXPECT_EQ(g.ParseParameterValueText("on"), 1.0);
    EXPECT_EQ(g.ParseParameterValueText("0"), 0.0);
    EXPECT_EQ(Text(g.GetParameterValueTextFrom01(0.5)), "On");
    EventRecorder recorder(g);
    // 0.2 means off, which is already the state, so no change is reported. 0.8 turns the switch
    // on.
    EXPECT_FALSE(g.SetParameterEdited(0.2));
    EXPECT_TRUE(g.SetParameterEdited(0.8));
    EXPECT_EQ(Text(g.GetParameterValueText()), "On");
    // Unlike MParameterBool, a group switch runs no "Processing" step on the calling thread. Its
    // only event is the queued "Change".
    EXPECT_EQ(recorder.Take(), "");
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change");
}

TEST_F(GroupTest, StoredForms)
{
    // A group without switch, collapsing or presets stores nothing.
    MParameterGroup bare;
    bare.SetG(nullptr, "Bare", "", "", 0);
    EXPECT_EQ(Saved(bare, 1), "S");

    MParameterGroup g;
    g.SetG(nullptr, "Late", "", "", 0, 1);
    g.groupFlags |= MParameterGroup::GroupCollapsible;
    EXPECT_EQ(Saved(g), "S") << "at its default and expanded by default";
    // Trimmed mode forces out the switch at its default, but not the collapsed state, which still
    // matches its own default.
    EXPECT_EQ(Saved(g, 1), "S[#Late=1]");
    g.SetParameterEdited(0.0);
    g.SetCollapsed(true);
    EXPECT_EQ(Saved(g), "S[#Late=0,#LateCollapsed=1]");
    // With this flag, expanded is no longer the default. LateCollapsed=0 must then be written, or
    // a load could not tell it from a missing attribute.
    g.groupFlags |= MParameterGroup::GroupCollapsedByDefault;
    g.SetCollapsed(false);
    EXPECT_EQ(Saved(g), "S[#Late=0,#LateCollapsed=0]") << "collapsed by default: always written";
}

TEST_F(GroupTest, LoadingTheStateAndPresets)
{
    struct Case
    {
        // In the second row the word "Off" is accepted in place of 0. In the third both attributes
        // are missing, so the switch takes its default, on, and the group expands although it was
        // collapsed. In the fourth, "5" counts as on, and LateCollapsed="0" is ignored because the
        // item is a preset, so the group stays collapsed.
        char const* xml;
        bool preset;
        bool collapsedBefore;
        bool on, collapsed;
    } const cases[] = {
        {"<S #=\"1\" #Late=\"0\" #LateCollapsed=\"1\"/>", false, false, false, true},
        {"<S #=\"1\" #Late=\"Off\"/>", false, true, false, false},
        {"<S #=\"1\"/>", false, true, true, false},
        {"<S #=\"1\" #Late=\"5\" #LateCollapsed=\"0\"/>", true, true, true, true},
        {"<S #=\"1\" #Late=\"0\"/>", true, false, false, false},
    };
    for (Case const& c : cases)
    {
        MParameterGroup g;
        g.SetG(nullptr, "Late", "", "", 0, 1);
        // Added after SetG, which rewrites groupFlags apart from the two highest bits.
        g.groupFlags |= MParameterGroup::GroupCollapsible;
        g.SetCollapsed(c.collapsedBefore);
        Load(g, c.xml, c.preset);
        EXPECT_EQ(g.IsOn(), c.on) << c.xml;
        EXPECT_EQ(g.IsCollapsed(), c.collapsed) << c.xml << (c.preset ? " as a preset" : "");
    }
}

TEST_F(GroupTest, AnEmptyPresetManagerStateLeavesNoChild)
{
    MParameterGroup g;
    g.SetG(nullptr, "Early", "", "", 0);
    // Create attaches the manager to the group and returns it by reference. The last argument
    // becomes the preset owner's index.
    MPresetManagerPluginGroup& manager = MPresetManagerPluginGroup::Create(g, "MVastcaveEarly", 39);
    EXPECT_EQ(g.GetPresetManager(), &manager);
    EXPECT_EQ(Text(manager.GetName()), "MVastcaveEarly");
    EXPECT_EQ(manager.GetPresetOwner().GetIndex(), 39);
    EXPECT_EQ(Saved(g), "S");
    manager.GetState().currentPresetName = "Big hall";
    EXPECT_EQ(Saved(g), "S") << "the name alone is not stored";
    // The ID decides whether the child is written. The child's name comes from the group's
    // identifier, Early, and not from the manager's name.
    manager.GetState().currentPresetID = "Halls~Big hall";
    EXPECT_EQ(Saved(g), "S{#EarlyPresetManager[CurrentPresetID=Halls~Big hall]}");
    MParameterGroup other;
    other.SetG(nullptr, "Early", "", "", 0);
    MPresetManagerPluginGroup::Create(other, "MVastcaveEarly", 39);
    Load(other, "<S #=\"1\"><#EarlyPresetManager CurrentPresetID=\"Halls~Big hall\"/></S>");
    // Only the ID was in the loaded text, so the name is taken from it: the part after "~" in
    // "Halls~Big hall".
    EXPECT_EQ(Text(other.GetPresetManager()->GetState().currentPresetName), "Big hall");
    MPresetManagerPluginGroup& replacement = MPresetManagerPluginGroup::Create(other, "Other", 1);
    EXPECT_EQ(other.GetPresetManager(), &replacement) << "the previous manager is replaced";
}

TEST_F(GroupTest, ATabKeepsItsPageFromPageOne)
{
    MParameterTab tab;
    tab.SetTab(nullptr, "Pages");
    tab.selectedPage = 2;
    EXPECT_EQ(Saved(tab), "S") << "no identifier, not stored";
    MParameterTab stored;
    // Initialize gives the tab an identifier, which SetTab would leave empty, so this tab can be
    // stored. The flag that SetTab would have set is then set by hand.
    stored.Initialize(nullptr, "Pages", "", "");
    stored.SetFlag(MParameter::FlagNotAutomated, true);
    EXPECT_EQ(Saved(stored), "S");
    // Page 0 is the default and is written only in trimmed mode. The attribute name is the
    // identifier followed by "Tab".
    EXPECT_EQ(Saved(stored, 1), "S[#PagesTab=0]");
    stored.selectedPage = 2;
    EXPECT_EQ(Saved(stored), "S[#PagesTab=2]");
    // A missing attribute does not leave the page alone: it goes from 2 back to 0.
    Load(stored, "<S/>");
    EXPECT_EQ(stored.selectedPage, 0);
    Load(stored, "<S #=\"1\" #PagesTab=\"3\"/>");
    EXPECT_EQ(stored.selectedPage, 3);
}

// A plug-in with two groups and a tab, as a reverb module lays them out.
class Layout : public TestPlugin
{
public:
    // The order of these declarations is the order of the plug-in's parameter list. The section of
    // early therefore holds earlySize, nested and nestedSwitch and ends at late, while that of
    // late holds only lateSize and ends at the tab. Moving a line here changes what a group preset
    // contains.
    Layout()
    {
        // The two bands and their sizes differ only in the final number. Trimmed storing drops
        // that number, so "Size 1" and "Size 2" both become #Size and a preset of one band fits
        // the other.
        early.SetG(this, "Band 1", "", "", 0, 1);
        earlySize.SetRange(0, 10);
        earlySize.SetI(this, "Size 1", "", "", 5);
        nested.SetG(this, "Nested", "", "", 0);
        // This flag keeps the nested group from ending the section of early.
        nested.groupFlags |= MParameterGroup::GroupNested;
        nestedSwitch.SetB(this, "Nested switch", "", "", 0, MParameterButtonType::Switch, 0);
        late.SetG(this, "Band 2", "", "", 0, 1);
        lateSize.SetRange(0, 10);
        lateSize.SetI(this, "Size 2", "", "", 5);
        tab.SetTab(this, "Page");
        afterTab.SetB(this, "After", "", "", 0, MParameterButtonType::Switch, 0);
    }

    void LoadUpdate() override { ++updates; }
    void LoadUpdateGUI() override { ++guiUpdates; }

    MParameterGroup early;
    MParameterInt earlySize;
    MParameterGroup nested;
    MParameterBool nestedSwitch;
    MParameterGroup late;
    MParameterInt lateSize;
    MParameterTab tab;
    MParameterBool afterTab;
    int updates = 0;
    int guiUpdates = 0;
};

TEST_F(GroupTest, AGroupPresetRunsToTheNextSectionStart)
{
    Layout plugin;
    plugin.earlySize.SetParameterEdited(0.0);
    plugin.nestedSwitch.SetParameterEdited(1.0);
    plugin.lateSize.SetParameterEdited(1.0);
    plugin.afterTab.SetParameterEdited(1.0);
    struct Case
    {
        // For early, #Band is its switch at the default 1, #Size is 0 from the edit above, and the
        // nested switch is included. The nested group has no switch of its own and adds nothing.
        // For late, the parameter after the tab is absent.
        MParameterWithGUI* group;
        char const* expected;
    } const cases[] = {
        {&plugin.early, "P[#=1,#Band=1,#Size=0,#Nested switch=1]"},
        {&plugin.late, "P[#=1,#Band=1,#Size=10]"},
    };
    for (Case const& c : cases)
    {
        MXmlItem root("P");
        MXmlStore store(root, true);
        EXPECT_TRUE(plugin.StoreGroup(*c.group, store));
        EXPECT_EQ(Dump(root), c.expected);
    }
    MParameterGroup stranger;
    stranger.SetG(nullptr, "Stranger", "", "", 0, 1);
    MXmlItem root("P");
    MXmlStore store(root, true);
    // A group that is not among the plug-in's parameters has no section to store.
    EXPECT_FALSE(plugin.StoreGroup(stranger, store));
}

TEST_F(GroupTest, AGroupPresetLoadsIntoAGroupOfTheSameLayout)
{
    Layout plugin;
    plugin.earlySize.SetParameterEdited(0.0);
    MPresetManagerPluginGroup& early = MPresetManagerPluginGroup::Create(plugin.early, "Early", 39);
    MPresetManagerPluginGroup& late = MPresetManagerPluginGroup::Create(plugin.late, "Late", 39);
    MXmlItem preset("preset");
    {
        MXmlStore store(preset, true);
        plugin.StoreGroup(plugin.early, store);
    }
    // The preset was saved from early and is loaded through the manager of late. Its #Size=0
    // changes lateSize from 5 to 0, and the nested switch, which late does not have, does not make
    // the load fail.
    EXPECT_TRUE(late.GetPresetOwner().LoadPreset(preset, nullptr));
    EXPECT_EQ(plugin.lateSize.GetInt(), 0) << "trimmed names: size 1 loads into size 2";
    EXPECT_EQ(plugin.updates, 1);
    EXPECT_EQ(plugin.guiUpdates, 1);

    MParameterGroup orphan;
    orphan.SetG(nullptr, "Orphan", "", "", 0);
    MPresetManagerPluginGroup& lost = MPresetManagerPluginGroup::Create(orphan, "Orphan", 0);
    EXPECT_FALSE(lost.GetPresetOwner().LoadPreset(preset, nullptr)) << "no owner plug-in";
    alignas(8) char parent[8];
    EXPECT_FALSE(lost.GetPresetOwner().SavePreset(preset, 0, *reinterpret_cast<MControl*>(parent), 0, ""));
    (void)early;
}

// Counts the preset manager's notifications.
class LoadedListener : public MEventTarget
{
public:
    void OnLoaded(MOnNotifyParams&) { ++count; }
    int count = 0;
};

TEST_F(GroupTest, AGroupsPresetManagerSavesSilentlyAndLoadsItsGroupBack)
{
    Layout plugin;
    MPresetManagerPluginGroup& early = MPresetManagerPluginGroup::Create(plugin.early, "Early", 39);
    LoadedListener listener;
    early.onPresetLoaded.Add(&listener, &LoadedListener::OnLoaded);
    plugin.earlySize.SetParameterEdited(0.3);
    alignas(8) char parent[8];
    MControl& control = *reinterpret_cast<MControl*>(parent);
    // Install returns the dialogs that were there before. They are put back further down so that
    // later tests do not run without them.
    MPluginDialogs* const naming = MPluginDialogs::Installed.Install(nullptr);

    MXmlItem database("Earlypresets");
    MXmlItem& preset = *database.AddSubItem("preset");
    preset.SetAttribute(MStringT<60>("name"), MVariant("Small"));
    // A cancelled save must leave the item as it was, with only its name.
    EXPECT_FALSE(early.GetPresetOwner().SavePreset(preset, 0, control, 0, "")) << "no naming window: cancelled";
    EXPECT_EQ(Dump(preset), "preset[name=Small]");
    // The fourth argument, 1, makes the save silent. The size appears as 3 because 0.3 of the
    // range 0 to 10 is 3.
    EXPECT_TRUE(early.GetPresetOwner().SavePreset(preset, 0, control, 1, "")) << "a silent save needs no window";
    EXPECT_EQ(Dump(preset), "preset[name=Small,#=1,#Band=1,#Size=3,#Nested switch=0]");
    MPluginDialogs::Installed.Install(naming);

    ASSERT_GT(MPresetManager::Compress(database), 0);
    plugin.earlySize.SetParameterEdited(1.0);
    // Remembered so that the check counts only the update caused by the load.
    int const updates = plugin.updates;
    // The item is looked up again after packing instead of going through the earlier reference.
    // LoadPreset reads the packed form and brings the size back from 10 to 3.
    EXPECT_TRUE(early.LoadPreset(*database.GetFirstSubItem(), nullptr)) << "the packed preset, through the manager";
    EXPECT_EQ(plugin.earlySize.GetInt(), 3);
    EXPECT_EQ(plugin.updates, updates + 1);
    EXPECT_EQ(listener.count, 1);
}

// A group store that throws, as a broken parameter would.
class Throwing : public Layout
{
public:
    bool StoreGroup(MParameterWithGUI& group, MXmlStore& store) override
    {
        // The real store runs first, so the values are already in place when the exception leaves
        // the function.
        Layout::StoreGroup(group, store);
        if (kind == 1)
            throw MException("broken");
        throw std::runtime_error("unexpected");
    }
    int kind = 1;
};

// Kept outside the test because the observer is a plain function and has no object to write to.
MStringT<60> lastFatal;
void NoteFatal(MStringT<60> const& text)
{
    lastFatal = text;
}

TEST_F(GroupTest, AFailingLoadStillUpdatesThePlugin)
{
    for (int kind : {1, 2})
    {
        Throwing plugin;
        plugin.kind = kind;
        MPresetManagerPluginGroup& manager = MPresetManagerPluginGroup::Create(plugin.late, "Late", 39);
        // The trimmed name #Size matches "Size 2" in the group of late.
        std::unique_ptr<MXmlItem> preset = Parse("<preset #=\"1\" #Size=\"2\"/>");
        lastFatal = MStringT<60>();
        // The previous observer is put back right after the load, before the checks.
        MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&NoteFatal);
        EXPECT_FALSE(manager.GetPresetOwner().LoadPreset(*preset, nullptr));
        MSetFatalExceptionObserver(previous);
        EXPECT_EQ(plugin.lateSize.GetInt(), 2) << "what was loaded before the failure stays";
        EXPECT_EQ(plugin.updates, 1);
        EXPECT_EQ(plugin.guiUpdates, 1);
        // An MException makes the load fail without a word to the observer. Another exception
        // type, kind 2, is reported to it, so the text is empty only for kind 1.
        EXPECT_EQ(lastFatal.IsEmpty(), kind == 1) << Text(lastFatal);
    }
}

} // namespace

} // namespace MParameterGroupTestFile
