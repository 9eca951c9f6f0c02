/*
 * Covers the record that a root plug-in shares with its modules, and the smaller pieces around it:
 * feedback channels, undo items, the saving archive, preset writing, surround settings and the
 * plug-in registry. The module switches are tested from one table, Switches, which gives each
 * switch's start value and its value after Load when the attribute is absent; Read fetches a
 * switch through a member pointer, so the tests need no code per switch. The preset test swaps the
 * installed dialog service, which is global, and has to put the former one back.
 */
#include <gtest/gtest.h>

#include "MPluginServices.h"
#include "core/CoreTestSupport.h"
#include "core/MPluginFeedbackState.h"
#include "core/MPluginShared.h"
#include "core/MPluginSystem.h"
#include "core/MVoiceData.h"
#include "core/MXmlStoreSave.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlStore.h"

namespace
{

class SharedTest : public CoreTest
{
};

using Features = MPluginShared::ModuleFeatures;

// Every switch with its attribute name, its construction value and what
// Load gives it when the attribute is absent (-1: Load leaves it alone).
struct Switch
{
    char const* name;
    // Exactly one of the two member pointers is set in a row; Read takes the integer if it is
    // there and otherwise follows flag without a check, so a row with neither would dereference a
    // null member pointer.
    int Features::*integer;
    std::uint8_t Features::*flag;
    int initial;
    int absent;
};

// A new switch needs a row here and a new total in the construction test, and, if Load reads it, a
// new count of loaded switches as well.
Switch const Switches[] = {
    {"OscAutomateStepSequencer", nullptr, &Features::OscAutomateStepSequencer, 1, 0},
    {"OscAutomateCustomShape", nullptr, &Features::OscAutomateCustomShape, 1, 0},
    {"OscAutomateTransform", nullptr, &Features::OscAutomateTransform, 1, 0},
    {"OscAutomateShapeHarmonics", nullptr, &Features::OscAutomateShapeHarmonics, 1, 0},
    {"OscAutomateHarmonics", nullptr, &Features::OscAutomateHarmonics, 1, 0},
    {"ModulatorAutomateShape", nullptr, &Features::ModulatorAutomateShape, 1, 0},
    {"ModularExMods", &Features::ModularExMods, nullptr, 4, 1},
    {"ModularExMPs", &Features::ModularExMPs, nullptr, 32, 0},
    {"FreeformEqAutomateShape", nullptr, &Features::FreeformEqAutomateShape, 1, -1},
    {"DynamicsAutomateCustomShape", nullptr, &Features::DynamicsAutomateCustomShape, 1, 0},
    {"DynamicsAutomateEq", nullptr, &Features::DynamicsAutomateEq, 1, 0},
    {"VastcaveAutomateTaps", nullptr, &Features::VastcaveAutomateTaps, 1, 0},
    {"VastcaveAutomateMPRanges", nullptr, &Features::VastcaveAutomateMPRanges, 1, 0},
    {"QuenchboxAutomateMPRanges", nullptr, &Features::QuenchboxAutomateMPRanges, 1, -1},
    {"QuenchboxAutomateFollowerEq", nullptr, &Features::QuenchboxAutomateFollowerEq, 1, -1},
    {"QuenchboxAutomateFollowerTransform", nullptr, &Features::QuenchboxAutomateFollowerTransform, 1, -1},
    {"QuenchboxModulators", &Features::QuenchboxModulators, nullptr, 8, -1},
    {"VastcaveModulators", &Features::VastcaveModulators, nullptr, 8, 0},
    {"SpectralDynamicsAutomateShapes", nullptr, &Features::SpectralDynamicsAutomateShapes, 1, -1},
    {"TransientAutomateShapes", nullptr, &Features::TransientAutomateShapes, 1, 0},
    {"TransformerAutomateShapes", nullptr, &Features::TransformerAutomateShapes, 1, -1},
};

// An 8-bit flag widens to a value from 0 to 255, so a stored -1 reads back as 255.
int Read(Features const& f, Switch const& s)
{
    return s.integer != nullptr ? f.*(s.integer) : f.*(s.flag);
}

} // namespace

TEST_F(SharedTest, ARecordStartsWithItsConstructionValues)
{
    MPluginShared record;
    EXPECT_FALSE(record.sinc);
    EXPECT_FALSE(record.synchronizePhase);
    for (auto const& group : record.phaseGroups)
    {
        EXPECT_FALSE(group.leaderPresent);
        EXPECT_EQ(group.callNumber, 0);
        EXPECT_EQ(group.leaderCallNumber, 0);
        EXPECT_EQ(group.blockPhase, 0.0);
        EXPECT_EQ(group.nextBlockPhase, 0.0);
        EXPECT_EQ(group.rate, 0.0);
    }
    // The feedback state does not exist until EnsureFeedbackState is first called; a reader that
    // uses GetFeedbackState has to expect null.
    EXPECT_EQ(record.GetFeedbackState(), nullptr);
    EXPECT_EQ(record.settingsVersion, 0);
    EXPECT_TRUE(record.mappingLog.IsEmpty());
    EXPECT_EQ(record.maxLFOBlockSize, 32);
    EXPECT_EQ(record.maxLFOBlockSizeOffline, 2048);
    EXPECT_EQ(record.modulationManager, nullptr);
    EXPECT_FALSE(record.analogDrift);
    EXPECT_EQ(record.analogDriftDepth, 0.5);
    EXPECT_EQ(record.analogDriftSpeed, 0.0);
    EXPECT_EQ(record.voiceModulationStep, 16);
    ASSERT_EQ(std::size(Switches), 21u);
    for (Switch const& s : Switches)
        EXPECT_EQ(Read(record.moduleFeatures, s), s.initial) << s.name;
}

TEST_F(SharedTest, ModuleSwitchesLoadExactlyTheDefinitionsFourteen)
{
    // An empty root: every switch Load reads takes its absent value, the
    // others keep their start values.
    {
        MPluginShared record;
        // Loading from an empty root is not the same as not loading: most flags go from 1 to 0,
        // ModularExMods from 4 to 1 and ModularExMPs from 32 to 0.
        record.moduleFeatures.Load(MXmlItem("plugin"));
        int loaded = 0;
        for (Switch const& s : Switches)
        {
            EXPECT_EQ(Read(record.moduleFeatures, s), s.absent < 0 ? s.initial : s.absent) << s.name;
            loaded += s.absent >= 0 ? 1 : 0;
        }
        EXPECT_EQ(loaded, 14);
    }
    // Every attribute present with 7, 256 or 257: flags keep the low 8 bits,
    // counts the whole integer; the seven others are never read.
    struct Value
    {
        // The texts lie around the 8-bit limit: "256" leaves a flag at 0 although the number is
        // not zero, "257" leaves 1, and "-1" leaves 255, while a count keeps each of them whole.
        char const* text;
        int flag;
        int count;
    } const values[] = {{"7", 7, 7}, {"256", 0, 256}, {"257", 1, 257}, {"0", 0, 0}, {"-1", 255, -1}};
    for (Value const& v : values)
    {
        MXmlItem definition("plugin");
        // Sets the attributes of the switches that Load skips too; otherwise their unchanged
        // values would not prove that they are ignored.
        for (Switch const& s : Switches)
            definition.SetAttribute(MStringT<24>(s.name), MVariant(MStringT<60>(v.text)));
        MPluginShared record;
        record.moduleFeatures.Load(definition);
        for (Switch const& s : Switches)
        {
            int const expected = s.absent < 0 ? s.initial : (s.integer != nullptr ? v.count : v.flag);
            EXPECT_EQ(Read(record.moduleFeatures, s), expected) << s.name << " = " << v.text;
        }
    }
}

TEST_F(SharedTest, FeedbackStateHasSixteenSlots)
{
    MPluginShared record;
    MPluginFeedbackState& state = record.EnsureFeedbackState();
    // A second call must give the same object, since references such as state are kept across
    // calls.
    EXPECT_EQ(&record.EnsureFeedbackState(), &state);
    EXPECT_EQ(int(std::size(state.channels)), 16);
    state.channels[15].arrays.Add(MStaticList<float, 0>());
    state.channels[15].arrays[0].AddMultiple(64, 0.5f);
    EXPECT_EQ(state.channels[15].arrays[0].GetCount(), 64);
}

// A writer overwrites a channel that was read (or never written) and adds to
// one that still holds a longer unread block of the same width.
TEST_F(SharedTest, FeedbackChannelsSayWhetherToOverwriteOrAdd)
{
    MPluginFeedbackState state;
    MPluginFeedbackState::Channel& channel = state.channels[3];
    EXPECT_EQ(channel.Initialize(64, 2), 1);
    EXPECT_EQ(channel.length, 64);
    EXPECT_EQ(channel.channelCount, 2);
    ASSERT_EQ(channel.arrays.GetCount(), 2);
    EXPECT_GE(channel.arrays[1].GetCount(), 64);
    EXPECT_EQ(channel.Initialize(64, 2), 1);
    // The result 0 tells the writer to add: 32 is shorter than the 64 still waiting, with two
    // channels both times. The equal length one line above gave 1, so only a strictly longer
    // waiting block is added to.
    EXPECT_EQ(channel.Initialize(32, 2), 0);
    EXPECT_EQ(channel.Initialize(32, 1), 1);
    channel.Reserve(2, 1024);
    // Taken after Reserve, which may move the arrays. The pointer must then survive an Initialize
    // of the full reserved length, which shows that blocks up to that size need no new storage.
    float const* const before = channel.GetArray(1);
    EXPECT_EQ(channel.Initialize(1024, 2), 1);
    EXPECT_EQ(channel.GetArray(1), before);
    state.ResetAll();
    EXPECT_EQ(channel.length, 0);
    EXPECT_EQ(channel.channelCount, 0);
}

TEST_F(SharedTest, ModulesSeeTheRootsRecord)
{
    CorePlugin root;
    CorePlugin module;
    module.SetShared(&root.GetShared());
    root.GetShared().settingsVersion = 7;
    EXPECT_EQ(module.GetShared().settingsVersion, 7);
    module.GetShared().maxLFOBlockSize = 64;
    EXPECT_EQ(root.GetShared().maxLFOBlockSize, 64);
    // The module's own record stays at 32 while it uses the root's: the two are not merged or
    // copied, and SetShared(nullptr) brings the module back to its own.
    EXPECT_EQ(module.GetOwnShared().maxLFOBlockSize, 32);
    module.SetShared(nullptr);
    EXPECT_EQ(&module.GetShared(), &module.GetOwnShared());
}

TEST_F(SharedTest, UndoItemsStartEmptyWithAnUndoRoot)
{
    for (auto type : {MAudioPluginBase::UndoSettings, MAudioPluginBase::UndoParameterValues})
    {
        MAudioPluginBase::MUndoItem item(type);
        EXPECT_EQ(item.type, type);
        EXPECT_EQ(Text(item.settings.GetName()), "Undo");
        EXPECT_EQ(item.settings.GetAttributeCount(), 0);
        EXPECT_EQ(item.settings.GetSubItemCount(), 0);
        EXPECT_EQ(item.values.GetCount(), 0);
    }
    CorePlugin plugin;
    // Has to come from new, because the history deletes it; an item on the stack, or a delete here
    // as well, would be freed wrongly.
    auto* item = new MAudioPluginBase::MUndoItem(MAudioPluginBase::UndoParameterValues);
    item->values.Add({3, 0.25});
    item->settings.AddSubItem("Kept");
    plugin.undoHistory.Add(item); // owned by the history, freed with the plug-in
    EXPECT_EQ(plugin.undoHistory.GetCount(), 1);
}

TEST_F(SharedTest, SavingArchiveOwnsAFreshRoot)
{
    MXmlStoreSave store("Settings");
    EXPECT_TRUE(store.IsSaving());
    EXPECT_EQ(Text(store.GetRoot().GetName()), "Settings");
    EXPECT_EQ(&store.GetItem(), &store.GetRoot());
    double mix = 0.25;
    store.Store("Mix", mix);
    EXPECT_TRUE(store.GetRoot().HasAttribute(MStringT<24>("Mix")));
    EXPECT_EQ(store.GetRoot().GetAttribute().GetDouble(), 0.25);
}

namespace
{
class StoringPlugin : public CorePlugin
{
public:
    // Names MAudioPlugin, so the call goes straight to that body and passes over CorePlugin.
    void Store(MXmlStore& store) override
    {
        ++stores;
        MAudioPlugin::Store(store);
    }
    int stores = 0;
};

class Settings : public MPresetBaseWithStore
{
public:
    // One body serves both directions: with a saving store it writes level, with a loading one it
    // sets it. That is why the member itself is passed and not a copy.
    void Store(MXmlStore& store) override { store.Store("Level", level); }
    double level = 0.0;
};

// A naming window that confirms "Mine" and counts its calls.
struct NamingHook
{
    static inline int asked = 0;
    // Calls entered before it returns, so SavePreset has its answer within the same call. The info
    // text goes back as it came and only the name is replaced.
    static void Confirm(MControl&, MStringT<60> const&, MStringT<60> const&, MStringT<60> const&,
                        MStringT<60> const& info, std::function<void(MStringT<60> const&, MStringT<60> const&)> entered)
    {
        ++asked;
        entered(MStringT<60>("Mine"), info);
    }
};
} // namespace

TEST_F(SharedTest, DefaultBodiesAreNeutral)
{
    StoringPlugin plugin;
    MXmlItem root("Root");
    MXmlStore store(root, true);
    plugin.StorePluginSettings(store);
    plugin.StoreCustomPluginBaseSettings(store);
    EXPECT_EQ(plugin.stores, 2) << "both store through Store";
    EXPECT_TRUE(root.HasAttribute(MStringT<24>("#"))) << "the parameter part's marker";
    // A MIDI note-on for note 60 with velocity 100. The cast is needed because 0x90 does not fit a
    // signed char and braces forbid the narrowing.
    char message[3] = {char(0x90), 60, 100};
    plugin.GenerateMIDIEvent(0, message);
    static_cast<MMIDIOutBase&>(plugin).GenerateMIDIEvent(0, message);
    // The buffer is no control and only lends its address; the default has to answer false without
    // looking at it.
    EXPECT_FALSE(plugin.ProcessParameterRClick(0, *reinterpret_cast<MControl*>(message)));
    EXPECT_FALSE(plugin.IsPresetContentNeedData());
    EXPECT_FALSE(plugin.LoadPreset(root, nullptr));
    EXPECT_TRUE(plugin.GetCurrentPresetName().IsEmpty());
    MVoiceData voice;
    voice.Release();
}

TEST_F(SharedTest, PresetWritingAsksTheNameThroughTheNamingWindow)
{
    CorePlugin plugin;
    MXmlItem preset("preset");
    alignas(8) char parent[8];
    MControl& control = *reinterpret_cast<MControl*>(parent);
    // Installing null stands for a program without dialogs, and the former service is kept to be
    // put back below. The checks up to there are EXPECT, not ASSERT: an early return would leave
    // the global pointing at naming, a local that is gone by then.
    MPluginDialogs* const previous = MPluginDialogs::Installed.Install(nullptr);
    EXPECT_FALSE(plugin.SavePreset(preset, 0, control, 0, "")) << "no naming window: cancelled";
    Settings saved, loaded;
    saved.level = 0.75;
    EXPECT_FALSE(saved.SavePreset(preset, 0, control, 0, "")) << "a cancelled naming stores nothing";
    // Stands for both refused saves above: neither the plug-in's nor the settings' may leave an
    // attribute behind.
    EXPECT_EQ(preset.GetAttributeCount(), 0);
    struct : MPluginDialogs
    {
        void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                            MStringT<60> const& infoCaption, MStringT<60> const& info,
                            std::function<void(MStringT<60> const&, MStringT<60> const&)> entered) override
        {
            NamingHook::Confirm(control, caption, text, infoCaption, info, std::move(entered));
        }
    } naming;
    MPluginDialogs::Installed.Install(&naming);
    NamingHook::asked = 0;
    EXPECT_TRUE(plugin.SavePreset(preset, 0, control, 0, ""));
    EXPECT_EQ(NamingHook::asked, 1);
    EXPECT_EQ(Text(preset.GetAttribute(MStringT<60>("name"), MStringT<60>())), "Mine");
    MPluginDialogs::Installed.Install(previous);

    // Runs after the former service is back, so it does not rely on NamingHook. It writes into the
    // item that already holds "Mine", and loaded then goes from 0.0 to 0.75 by reading it.
    EXPECT_TRUE(saved.SavePreset(preset, 0, control, 1, "")) << "silent: nothing asked";
    EXPECT_TRUE(loaded.LoadPreset(preset, nullptr));
    EXPECT_EQ(loaded.level, 0.75);
}

TEST_F(SharedTest, SurroundSettingsFollowTheChannelCount)
{
    MAudioPlugin::MSurroundSettings surround;
    // One object goes through the sizes in turn, so the step from 8 to 12 tests growth and the
    // step to 0 tests release.
    for (int n : {2, 8, 12, 0})
    {
        surround.Resize(n);
        EXPECT_EQ(surround.enabled.GetCount(), n);
        EXPECT_EQ(surround.volumes.GetCount(), n);
        EXPECT_EQ(surround.enabledProcessing.GetCount(), n);
        // Up to 8 the capacity is exactly the count; 12 goes to 16, and 0 after 12 must give the
        // storage back.
        EXPECT_EQ(surround.enabled.GetCapacity(), n <= 8 ? (n == 0 ? 0 : n) : 16);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(surround.enabled[i], 1);
            EXPECT_EQ(surround.volumes[i], 1.0);
        }
    }
}

TEST_F(SharedTest, PluginRegistryFindsEntriesByNameIgnoringCase)
{
    MPluginSystemT<MAudioPlugin, MAudioPlugin& (*)(MPluginCreateParams&)> registry;
    // The reference is held while "Mixer" is added and compared afterwards, so entries must keep
    // their address as the registry grows.
    auto& reverb = registry.Register("Reverb", "MVastcave", "Reverb");
    registry.Register("Mixer", "MMixer", "Tools");
    EXPECT_EQ(&registry.Register("REVERB", "other", "other"), &reverb) << "a name is registered once";
    ASSERT_NE(registry.Find("reverb"), nullptr);
    // Still the first registration's text: the repeated "REVERB" returned the old entry and its
    // "other" strings were dropped, which is also why there are two names and not three.
    EXPECT_EQ(Text(registry.Find("reverb")->first), "MVastcave");
    EXPECT_EQ(registry.Find("Limiter"), nullptr);
    ASSERT_EQ(registry.GetNames().GetCount(), 2);
    EXPECT_EQ(Text(registry.GetNames()[1]), "Mixer");
}
