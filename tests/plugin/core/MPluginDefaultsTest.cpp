/*
 * Pins what the plug-in chain answers and does when nothing is overridden, using plug-ins built on
 * the spot. Most tests call an operation and compare its result or a field it changes;
 * CountingPlugin shows which operations end in Store. The editor test replaces two GUI services
 * with counting ones for a part of its run and takes them out again. A changed default fails here
 * before it reaches the classes that inherit it.
 */
#include <gtest/gtest.h>

#include <optional>

#include <initializer_list>

#include "MPluginServices.h"
#include "core/CoreTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// The default bodies of the plug-in chain's virtual operations, which every
// module and the product inherit unless they override them.

namespace
{

class DefaultsTest : public CoreTest
{
};

// Counts the calls that some defaults make.
class CountingPlugin : public CorePlugin
{
public:
    using CorePlugin::CorePlugin;
    // Counts and then passes on, so the plug-in still stores what it would without the counter.
    void Store(MXmlStore& store) override
    {
        ++stores;
        CorePlugin::Store(store);
    }
    int stores = 0;
};

// An address with no control behind it: it may be compared and handed on, but not dereferenced.
MControl* const FakeEditor = reinterpret_cast<MControl*>(0x1000);
// These counters stand outside the test because the methods of its local service structs cannot
// use the test's own local variables.
int invalidated = 0;
int initialised = 0;

} // namespace

TEST_F(DefaultsTest, AnswersOfThePluginChain)
{
    CountingPlugin plugin;
    MXmlItem preset(MStringT<60>("Preset"));
    EXPECT_FALSE(plugin.IsPresetContentNeedData());
    EXPECT_FALSE(plugin.LoadPreset(preset, nullptr));
    EXPECT_TRUE(plugin.GetCurrentPresetName().IsEmpty());
    plugin.visualName = "Shown";
    EXPECT_EQ(Text(plugin.GetPluginNameVisual()), "Shown");
    plugin.outputBusCount = 3;
    EXPECT_EQ(plugin.GetCurrentOutputBusCount(), 3);
    // The text is filled beforehand so that the check shows more than the false result: a default
    // that cleared or rewrote the caller's string would fail too.
    MStringT<60> key("untouched");
    EXPECT_FALSE(plugin.GetKeyName(0, 60, key));
    EXPECT_EQ(Text(key), "untouched");
    EXPECT_TRUE(plugin.IsParameterUsed(5));
    EXPECT_TRUE(plugin.IsRandomParameterAllowed(5));
    EXPECT_EQ(plugin.GetMeterInputGain(), 1.0f);
    EXPECT_EQ(plugin.GetMeterOutputGain(), 1.0f);
    EXPECT_EQ(plugin.GetAnalysisTime(), -1.0);
    EXPECT_FALSE(plugin.SelectSample("a", "b"));
    EXPECT_TRUE(plugin.GetAdditionalMetersHelpMessage().IsEmpty());
    EXPECT_TRUE(plugin.IsFinishedReady());
    EXPECT_EQ(plugin.AllocateVoice(nullptr), 0) << "no voice";
    EXPECT_TRUE(plugin.CreateVoice(MVoiceInfo(), nullptr));
    EXPECT_EQ(plugin.ProcessVoice(MVoiceInfo(), nullptr, nullptr, nullptr, 16, 1), 3);
    MStringList files;
    plugin.GetRequiredFileList(files);
    plugin.GetMissingFileList(files);
    EXPECT_EQ(files.GetCount(), 0);
    plugin.latencyReportCountdown = 100;
    plugin.DisableNeedReportLatency();
    EXPECT_EQ(plugin.latencyReportCountdown, -1);
}

TEST_F(DefaultsTest, StoringTheBaseSettingsRunsStore)
{
    CountingPlugin plugin;
    MXmlItem root(MStringT<60>("Settings"));
    MXmlStore store(root, true);
    plugin.StoreCustomPluginBaseSettings(store);
    EXPECT_EQ(plugin.stores, 1);
}

TEST_F(DefaultsTest, SetUpOfTheBasicPluginDestroysItsVoicesAndChangesAreNotifiedOnce)
{
    CorePlugin plugin;
    plugin.SetupBasicPlugin();
    EXPECT_EQ(plugin.voicesDestroyed, 1);
    plugin.ProcessVoicesBefore(64);
    EXPECT_EQ(plugin.anyChanges, 0) << "nothing pending";
    // The request is used up by the first call after it: of the two calls that follow, one raises
    // anyChanges to 1 and the other finds nothing pending. Without the check before it, a count
    // left by the set-up could pass for this one.
    plugin.SetUpdateNeeded();
    plugin.ProcessVoicesBefore(64);
    plugin.ProcessVoicesBefore(64);
    EXPECT_EQ(plugin.anyChanges, 1);
    EXPECT_FALSE(plugin.IsUpdateNeeded());
}

TEST_F(DefaultsTest, EditorDefaultsActOnlyOnAReadyEditor)
{
    struct : MControlRepaint
    {
        void InvalidateControl(MControl& c) override
        {
            EXPECT_EQ(&c, FakeEditor);
            ++invalidated;
        }
    } repaint;
    struct : MPluginControlServices
    {
        void InitializeControl(MControl&) override { ++initialised; }
    } controls;
    // Held in optionals so that reset can take the services out in the middle of the test, in the
    // reverse order of their installation, for the last part that runs without them.
    std::optional<MScopedService<MControlRepaint>> installedRepaint(std::in_place, MControlRepaint::Installed, repaint);
    std::optional<MScopedService<MPluginControlServices>> installedControls(
        std::in_place, MPluginControlServices::Installed, controls);
    struct Case
    {
        bool hasEditor;
        bool ready;
        int expected;
    } const cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (Case const& c : cases)
    {
        CorePlugin plugin;
        invalidated = initialised = 0;
        plugin.systemWindow = c.hasEditor ? FakeEditor : nullptr;
        // The flag lives in the shared record, not in the plug-in itself; a new plug-in for each
        // case starts with a fresh one.
        plugin.GetShared().windowDisplayed = c.ready;
        plugin.InvalidateEditor();
        plugin.InitializeEditor();
        EXPECT_EQ(invalidated, c.expected);
        EXPECT_EQ(initialised, c.expected);
        // Cleared before the plug-in is destroyed, so its destructor does not meet the fake
        // address.
        plugin.systemWindow = nullptr;
    }
    installedControls.reset();
    installedRepaint.reset();
    CorePlugin plugin;
    plugin.systemWindow = FakeEditor;
    plugin.GetShared().windowDisplayed = true;
    plugin.InvalidateEditor(); // without the GUI layer nothing happens
    plugin.systemWindow = nullptr;
}

// The first argument goes into five strings and the second into the category. The name given at
// creation is a separate string that this call leaves alone.
TEST_F(DefaultsTest, InitializePluginIDSetsEveryNameThenTheCategory)
{
    CorePlugin plugin;
    plugin.InitializePluginID("MXXX", "Modular");
    for (MStringT<60> const* text : std::initializer_list<MStringT<60> const*>{
             &plugin.GetPluginID(), &plugin.visualName, &plugin.name2, &plugin.name3, &plugin.name4})
        EXPECT_EQ(Text(*text), "MXXX");
    EXPECT_EQ(Text(plugin.GetPluginCategory()), "Modular");
    EXPECT_EQ(Text(plugin.GetPluginNameVisual()), "MXXX");
    EXPECT_EQ(Text(plugin.GetName()), "TestPlugin") << "the creation name stays";
}

TEST_F(DefaultsTest, MKettleIsFoundInTheCreationNameInAnyCase)
{
    // The name may stand anywhere in the creation name, but the leading M counts: "Kettle" alone
    // is no match.
    struct Case
    {
        char const* name;
        bool expected;
    } const cases[] = {
        {"MKettle", true}, {"my mkettle plug-in", true}, {"MKETTLEX", true}, {"Kettle", false}, {"", false}};
    for (Case const& c : cases)
    {
        MPluginCreateParams params(nullptr, c.name, "Tests");
        CorePlugin plugin(params);
        EXPECT_EQ(plugin.IsMKettle(), c.expected) << c.name;
    }
}
