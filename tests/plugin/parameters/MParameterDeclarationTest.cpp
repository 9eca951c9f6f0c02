/*
 * Checks what declaring a parameter settles: its names, defaults, flags, stored keys and place in
 * the owner's list. The first two tests declare parameters without an owner. The others build a
 * Sections plugin, whose constructor declares its members in a fixed order, and then store or
 * release them. Stored turns a save into one line of text, so expected results can be compared as
 * plain strings.
 */
#include "ParameterTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterGroup.h"
#include "parameters/MParameterInt.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <string>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterDeclarationTestFile
{

namespace
{

using XmlTest::Dump;
using XmlTest::Text;

TEST(ParameterDeclaration, InsertedSectionsKeepTheFirstNameAsShortName)
{
    struct Case
    {
        char const* first;
        char const* second;
        char const* name;
    } const cases[] = {
        {"Early", "Reverb", "Reverb - Early - Gain"},
        {"Early - ", "", "Early - Gain"},
        {"", "Reverb", "Reverb - Gain"},
        {"E", "R", "R - E - Gain"},
    };
    for (Case const& c : cases)
    {
        MParameterBool parameter;
        parameter.SetB(nullptr, "Gain", "GainID", "", 0, MParameterButtonType::Switch, 0);
        EXPECT_TRUE(parameter.GetShortName().IsEmpty());
        // An inserted section goes in front of the name, so the last one inserted is the
        // outermost: "Early", then "Reverb", gives "Reverb - Early - Gain". An empty section adds
        // nothing, and one that already ends in " - " gets no second separator.
        parameter.InsertSectionName(c.first);
        parameter.InsertSectionName(c.second);
        EXPECT_EQ(Text(parameter.GetName()), c.name) << c.first;
        EXPECT_EQ(Text(parameter.GetShortName()), "Gain");
        EXPECT_EQ(Text(parameter.GetIdentifier()), "GainID") << "stored keys stay";
    }
}

TEST(ParameterDeclaration, ASwitchDeclaresItsDefaultAndDisplayFlags)
{
    for (char flag : {0, 1})
    {
        MParameterBool parameter;
        parameter.SetB(nullptr, "On", "", "", 1, MParameterButtonType::Switch, flag);
        EXPECT_TRUE(parameter.IsOn());
        EXPECT_EQ(parameter.GetParameterDefaultValue(), 1.0);
        EXPECT_TRUE(parameter.IsStepped()) << "host changes apply at once";
        // The | binds tighter than the ?:, so the expected flags are 9 for flag 1 and 12 for flag
        // 0.
        EXPECT_EQ(parameter.GetBoolFlags(), flag ? 8 | 1 : 8 | 4);
    }
}

// A group, three parameters, a group whose owner cleared its section flag,
// a group, a tab and one more parameter; one parameter is never stored.
class Sections : public TestPlugin
{
public:
    // The order of these calls is what the group test relies on: a run of stored parameters
    // follows the declaration order. Moving a call changes the expected strings below.
    Sections()
    {
        first.SetG(this, "Band", "", "", 0);
        a.SetB(this, "A", "", "", 1, MParameterButtonType::Switch, 0);
        b.SetB(this, "B", "", "", 1, MParameterButtonType::Switch, 0);
        hidden.SetB(this, "Hidden", "~", "", 1, MParameterButtonType::Switch, 0);
        inner.SetG(this, "Inner", "", "", 0);
        inner.SetEditorFlag(MParameterWithGUI::EditorEndsGroup, false);
        c.SetB(this, "C", "", "", 1, MParameterButtonType::Switch, 0);
        second.SetG(this, "Second", "", "", 0);
        d.SetB(this, "D", "", "", 1, MParameterButtonType::Switch, 0);
        tab.SetTab(this, "Page");
        e.SetB(this, "E", "", "", 1, MParameterButtonType::Switch, 0);
    }
    MParameterGroup first;
    MParameterBool a, b, hidden;
    MParameterGroup inner;
    MParameterBool c;
    MParameterGroup second;
    MParameterBool d;
    MParameterTab tab;
    MParameterBool e;
};

// Saves one group, or the whole plugin when group is null, and returns the XML as text. A group
// that StoreGroup does not find gives "not found" instead.
std::string Stored(Sections& plugin, MParameterWithGUI* group)
{
    MXmlItem root("P");
    MXmlStore store(root, true);
    if (group == nullptr)
        plugin.MPlugin::Store(store);
    else if (!plugin.StoreGroup(*group, store))
        return "not found";
    return Dump(root);
}

// The run from "Second" holds only D because the tab ends it. The run from e, an ordinary
// parameter after the tab, goes to the end of the list.
TEST(ParameterDeclaration, GroupsStoreUpToTheNextSectionStart)
{
    Sections plugin;
    struct Case
    {
        MParameterWithGUI* group;
        char const* expected;
    } const cases[] = {
        // Group mode writes every value; "Hidden" is never stored, and the
        // inner group without the section flag does not end the run.
        {&plugin.first, "P[#=1,#A=1,#B=1,#C=1]"},
        {&plugin.second, "P[#=1,#D=1]"},
        {&plugin.e, "P[#=1,#E=1]"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Stored(plugin, c.group), c.expected);
    // Both are moved off their default of 1, but only A shows up: "Hidden" is not stored, and B
    // and C still equal their defaults.
    plugin.a.SetParameterEdited(0.0);
    plugin.hidden.SetParameterEdited(0.0);
    EXPECT_EQ(Stored(plugin, nullptr), "P[#=1,#A=0]") << "values that differ, stored parameters only";
    // Declared without an owner, so it is in no list of the plugin and the search for it fails.
    MParameterGroup stranger;
    stranger.SetG(nullptr, "Stranger", "", "", 0);
    EXPECT_EQ(Stored(plugin, &stranger), "not found");
}

TEST(ParameterDeclaration, AnyChangeRequestsForAllAndTheListReleased)
{
    Sections plugin;
    plugin.SetAnyChangeNotifyToAll(0);
    for (int i = 0; i < plugin.GetParameterListCount(); ++i)
        EXPECT_FALSE(plugin.GetParameterListItem(i).HasFlag(MParameter::FlagMarksUpdate));
    plugin.SetAnyChangeNotifyToAll(1);
    for (int i = 0; i < plugin.GetParameterListCount(); ++i)
        EXPECT_TRUE(plugin.GetParameterListItem(i).HasFlag(MParameter::FlagMarksUpdate));
    // Read before DestroyPlugin, which empties the list. The ten entries are the members Sections
    // declares: three groups, six switches and the tab.
    int const count = plugin.GetParameterListCount();
    EXPECT_EQ(count, 10);
    plugin.DestroyPlugin();
    EXPECT_EQ(plugin.GetParameterListCount(), 0);
    EXPECT_TRUE(plugin.a.IsOn()) << "the parameters themselves stay";
}

} // namespace

} // namespace MParameterDeclarationTestFile
