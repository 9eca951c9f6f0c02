/*
 * Checks what a plug-in writes into a settings tree and what it takes back from one. The tests set
 * configuration flags before InitializePlugin, change members directly, and pass the plug-in with
 * an MXmlItem to Save or Load; results are compared with golden dumps, with a second save or with
 * single members. The preset mark on a tree decides which settings take part, so presets and full
 * states are tried separately. Two small subclasses replace the arpeggiator and the
 * multiparameters, one to throw while storing and one to leave a compact trace. The last test goes
 * a level lower and reads whole trees from byte streams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "MPluginServices.h"
#include "core/StateTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"
#include "text/MStringAndHash.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginStoreTestFile
{

using namespace StateTest;

namespace
{

class StoreTest : public CoreTest
{
};

// A plain function has nowhere of its own to keep what it receives, so the texts land in this
// shared vector. It outlives each test, which is why its user clears it at the start of every
// round.
std::vector<std::string> FatalTexts;
void RecordFatal(MStringT<60> const& text)
{
    FatalTexts.push_back(Text(text));
}

// An arpeggiator whose state cannot be read.
class FailingArp : public MAudioPlugin::MArp
{
public:
    FailingArp(MAudioPlugin& plugin, bool foreign_) : MArp(plugin), foreign(foreign_) {}
    void Store(MXmlStore&, char) override
    {
        // The type thrown is what matters: the arpeggiator test expects the std::runtime_error to
        // be reported as a system exception and the MException to pass without a report, while
        // loading continues after either.
        if (foreign)
            throw std::runtime_error("broken");
        throw MException("broken");
    }
    bool foreign;
};

// A multiparameter that stores only its value as a setting, so that defined
// multiparameters leave a small trace in the tree; its value starts at 0.
class ValueMultiParameter : public MAudioPlugin::MMultiParameter
{
public:
    explicit ValueMultiParameter(MAudioPlugin& plugin) : MMultiParameter(plugin) { SetLoadedValue(0.0); }
    bool IsDefined() const override { return defined; }
    void SetUndefined() override
    {
        // The base runs first so that whatever value it leaves is then replaced by 0. The defined
        // flag belongs to this class alone, and IsDefined looks at nothing else.
        MMultiParameter::SetUndefined();
        SetLoadedValue(0.0);
        defined = false;
    }
    void StoreSettings(MXmlStore& store) override
    {
        // Being asked to load is enough to become defined, whatever the value. One saved as
        // defined with value 0 would otherwise come back undefined, because a 0 cannot be told
        // from the default.
        if (store.IsLoading())
            defined = true;
        // One Store call serves both directions: v carries the current value out when saving and
        // brings the read one in when loading, so it is copied back into the parameter only in the
        // loading case.
        double v = GetValue();
        store.Store("Value", v, 0.0);
        if (store.IsLoading())
            SetLoadedValue(v);
    }
    bool Process(char, char) override
    {
        ++processed;
        return true;
    }
    double GetValue() { return GetParameter().GetEditedValue(); }
    double GetProcessing() { return GetParameter().GetProcessingValue(); }
    bool defined = false;
    int processed = 0;
};

void UseValueMultiParameters(MAudioPlugin& plugin)
{
    // The count has to be read before Clear empties the list. It comes from the multiparameters
    // that InitializePlugin made, so calling this function earlier would put nothing in.
    int const count = plugin.multiParameters.GetCount();
    plugin.multiParameters.Clear(false, true);
    for (int i = 0; i < count; ++i)
    {
        auto* made = new ValueMultiParameter(plugin);
        made->index = i;
        plugin.multiParameters.Add(made);
    }
    // The registry pointed at the replaced ones.
    plugin.ClearParameters();
    plugin.InitializeParameters(true);
}

ValueMultiParameter& MP(MAudioPlugin& plugin, int i)
{
    // The cast is unchecked, so it holds only for plug-ins that went through
    // UseValueMultiParameters; on the ordinary multiparameters it would be undefined behaviour.
    return static_cast<ValueMultiParameter&>(*plugin.multiParameters[i]);
}

// Every stored setting off its default.
void ChangeEverything(StatePlugin& p)
{
    p.mix.SetParameterEdited(0.25);
    p.channelMode = 12;
    p.bypass.SetParameterEdited(1.0);
    p.smartBypass = 0;
    p.GetShared().maxLFOBlockSizeOffline = 512;
    p.randomizerCompensation = 0;
    p.agc = 1;
    p.limiter = 1;
    p.auditionDifference = 1;
    p.latencyReporting = 0;
    p.disableOnSilence = 0;
    // SetIndex takes a position in the factor table, not a factor: 8 selects 16x and 3 selects 4x.
    p.oversamplingNormal.SetIndex(8);
    p.oversamplingOffline.SetIndex(3);
    p.hqOversampling.SetParameterEdited(0.0);
    // Positions count from 0 here but from 1 in the saved names, so this controller is written as
    // MC3. Its default is 11.
    p.mainControllers[2] = 74;
    p.mainControllerMPE[0] = 1;
    p.GetShared().maxLFOBlockSize = 64;
    p.parallelization = 1;
    p.sampleAccurateEvents = 0;
    p.midiThru = 1;
    p.GetShared().sinc = true;
    p.GetShared().synchronizePhase = true;
    p.paramLock->enabled = 1;
    // Giving a value does not set the flag, which changes only in SetUndefined and while loading,
    // so it is raised by hand. Multiparameter 0 stays undefined for contrast.
    MP(p, 1).defined = true;
    MP(p, 1).SetLoadedValue(0.75);
    p.lfosEnabled = 0;
}

// A plug-in with every optional part available.
struct FullPlugin : StatePlugin
{
    // The availability flags and the LFO count must be in place before InitializePlugin reads the
    // configuration, and the multiparameters can be exchanged only after it has made them.
    FullPlugin()
    {
        auditionDifferenceAvailable = true;
        mpeMainControllers = true;
        parallelizationAvailable = true;
        sincAvailable = true;
        synchronizePhaseAvailable = true;
        lfoCount = 1;
        InitializePlugin();
        UseValueMultiParameters(*this);
    }
};

} // namespace

TEST_F(StoreTest, AFreshPlugInSavesOnlyWhatDiffersFromTheDefaults)
{
    StatePlugin plugin;
    plugin.InitializePlugin();
    MXmlItem root("TestPluginsettings");
    Save(plugin, root);
    EXPECT_TRUE(MatchesGoldenDump(root, "state_fresh.mbx.txt"));
}

TEST_F(StoreTest, EverySettingOffItsDefaultIsSavedInOrder)
{
    // ChangeEverything casts multiparameter 1 to ValueMultiParameter, so a bare StatePlugin would
    // not do here. The dump fixes the order of the saved items as well as their values.
    FullPlugin plugin;
    ChangeEverything(plugin);
    MXmlItem root("TestPluginsettings");
    Save(plugin, root);
    EXPECT_TRUE(MatchesGoldenDump(root, "state_everything.mbx.txt"));
}

TEST_F(StoreTest, SurroundSettingsSaveDisabledChannelsAndVolumes)
{
    StatePlugin plugin;
    // InitializePlugin sizes the enabled and volume arrays from this count, so it is set first;
    // channels 1 and 2 changed below then exist.
    plugin.defaultChannelCount = 4;
    plugin.InitializePlugin();
    // Mode 11 is the one saved by the name Surround, the mode that the surround settings below
    // belong to.
    plugin.channelMode = 11;
    plugin.surround.enabled[2] = 0;
    plugin.surround.volumes[1] = 0.5;
    plugin.surround.ambisonicsOrder = 3;
    MXmlItem root("TestPluginsettings");
    Save(plugin, root);
    EXPECT_TRUE(MatchesGoldenDump(root, "state_surround.mbx.txt"));
}

TEST_F(StoreTest, ABasicPlugInSavesParametersGlobalAndAdvancedSettingsOnly)
{
    StatePlugin plugin;
    // Set before InitializePlugin, since a basic plug-in is built without multiparameters,
    // controllers or a parameter lock. The mix and the limiter are then moved so that the dump has
    // settings to show.
    plugin.basic = true;
    plugin.InitializePlugin();
    plugin.mix.SetParameterEdited(1.0);
    plugin.limiter = 1;
    MXmlItem root("TestPluginsettings");
    Save(plugin, root);
    EXPECT_TRUE(MatchesGoldenDump(root, "state_basic.mbx.txt"));
}

TEST_F(StoreTest, APresetTreeCarriesNoGlobalSettings)
{
    FullPlugin plugin;
    ChangeEverything(plugin);
    MXmlItem root("Preset");
    // The mark must be on the tree before Save, which is given no other sign that a preset is
    // wanted. The plug-in is in the same state as in the test of every setting, so the two dumps
    // differ through the tree alone.
    root.SetPresetMark(true);
    Save(plugin, root);
    EXPECT_TRUE(MatchesGoldenDump(root, "state_preset.mbx.txt"));
}

TEST_F(StoreTest, SaveLoadSaveGivesTheSameBytes)
{
    FullPlugin first;
    ChangeEverything(first);
    MXmlItem saved("TestPluginsettings");
    Save(first, saved);

    // The second plug-in starts from defaults and gets its values only from the tree. A setting
    // that is saved but not loaded would therefore be lacking in the second save and break the
    // byte comparison.
    FullPlugin second;
    Load(second, saved);
    MXmlItem again("TestPluginsettings");
    Save(second, again);
    EXPECT_EQ(Bytes(saved), Bytes(again));
    EXPECT_EQ(second.channelMode, 12);
    EXPECT_EQ(second.oversamplingNormal.GetIndex(), 8);
    EXPECT_EQ(second.GetShared().settingsVersion, 131328);
    EXPECT_TRUE(second.multiParameters[1]->IsDefined());
    // Multiparameter 0 was never defined in the first plug-in, so it left no element and loading
    // must not define it.
    EXPECT_FALSE(second.multiParameters[0]->IsDefined());
}

TEST_F(StoreTest, OldTreesLoadWithTheirOldNames)
{
    StatePlugin plugin;
    plugin.InitializePlugin();
    // The mix is found under parameterMix, without the "#" that the current form puts before a
    // parameter name. EnableSurroundProcessing="1" takes the place of a ChannelMode and gives mode
    // 11.
    auto root = Parse(R"(<S parameterMix="0.125" EnableSurroundProcessing="1" AmbisonicsOrder="2">
                           <SurroundVolume Channel3="0.75"><Channel3 value="0.25"/></SurroundVolume>
                         </S>)");
    Load(plugin, *root);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.125);
    EXPECT_EQ(plugin.channelMode, 11);
    // The old tree is read as "Left + Right" first, so the surround group is
    // not read on this pass.
    EXPECT_EQ(plugin.surround.ambisonicsOrder, 0);
    EXPECT_EQ(plugin.GetShared().settingsVersion, 0);

    // Back to mode 0, so that the 11 checked next can only come from the name in the second tree.
    plugin.channelMode = 0;
    auto surround = Parse(R"(<S ChannelMode="Surround" AmbisonicsOrder="2">
                               <SurroundVolume Channel3="0.75" Channel1="0.5"><Channel3 value="0.25"/></SurroundVolume>
                             </S>)");
    Load(plugin, *surround);
    EXPECT_EQ(plugin.channelMode, 11);
    EXPECT_EQ(plugin.surround.ambisonicsOrder, 2);
    // Channel 3 is given twice, 0.75 as an attribute and 0.25 as a child element, and the child
    // wins. Channel 1 has only the attribute, which then counts, and channel 0 has neither and
    // gets 1.0.
    EXPECT_DOUBLE_EQ(plugin.surround.volumes[3], 0.25);
    EXPECT_DOUBLE_EQ(plugin.surround.volumes[1], 0.5);
    EXPECT_DOUBLE_EQ(plugin.surround.volumes[0], 1.0);
}

TEST_F(StoreTest, ChannelModesLoadByNameWithTheirFallbacks)
{
    // An absent name gives 0, or 11 in a sub-plugin, while an empty one gives 0 in both. Case is
    // ignored, as "mono + stereo" loads as 5. With two channels Ambisonics falls back to 0 in an
    // ordinary plug-in, yet a sub-plugin keeps 12.
    struct Case
    {
        char const* xml;
        bool sub;
        int channels;
        int expected;
    } const cases[] = {
        {"<S/>", false, 8, 0},
        {"<S/>", true, 8, 11},
        {"<S ChannelMode=\"\"/>", true, 8, 0},
        {"<S ChannelMode=\"mono + stereo\"/>", false, 8, 5},
        {"<S ChannelMode=\"Quadraphonic\"/>", false, 8, 0},
        {"<S ChannelMode=\"Ambisonics\"/>", false, 2, 0},
        {"<S ChannelMode=\"Ambisonics\"/>", true, 2, 12},
        {"<S ChannelMode=\"Ambisonics\"/>", false, 8, 12},
        {"<S EnableSurroundProcessing=\"0\" ChannelMode=\"Mono\"/>", false, 8, 0},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        StatePlugin plugin;
        plugin.defaultChannelCount = c.channels;
        // Both the flag and the channel count have to be known when InitializePlugin runs.
        plugin.SetPluginFlag(MPlugin::FlagSubPlugin, c.sub);
        plugin.InitializePlugin();
        auto root = Parse(c.xml);
        Load(plugin, *root);
        EXPECT_EQ(plugin.channelMode, c.expected);
    }
    // Saving omits the default of each kind of plug-in.
    for (auto const& [sub, mode, written] :
         {std::tuple{false, 0, ""}, std::tuple{true, 11, ""}, std::tuple{true, 0, "Left + Right"}})
    {
        StatePlugin plugin;
        plugin.SetPluginFlag(MPlugin::FlagSubPlugin, sub);
        plugin.InitializePlugin();
        // A sub-plugin in mode 0 has to write "Left + Right": without the attribute, loading would
        // give it 11. In the other two cases the mode is what an absent name loads as, so nothing
        // needs writing.
        plugin.channelMode = mode;
        MXmlItem root("S");
        Save(plugin, root);
        EXPECT_EQ(Text(root.GetAttribute(MStringAndHashT<24>("ChannelMode"), MStringT<60>())), written);
    }
}

TEST_F(StoreTest, OversamplingFactorsLoadAsTheNextFactorUp)
{
    // The attribute holds a factor and the plug-in an index, so 9 finds no exact match and moves
    // up to 16x at index 8, and 513 to 1024x at index 14. A factor above 1024, or below 1, ends at
    // index 0, which is 1x.
    struct Case
    {
        char const* factor;
        int index;
    } const cases[] = {{"0", 0},    {"1", 0},     {"2", 1},    {"6", 5},    {"8", 7},
                       {"9", 8},    {"12", 8},    {"16", 8},   {"17", 9},   {"100", 11},
                       {"513", 14}, {"1024", 14}, {"1025", 0}, {"2048", 0}, {"-4", 0}};
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.factor);
        StatePlugin plugin;
        plugin.InitializePlugin();
        // Moved off 0 first, so that the last check proves the load resets the index and does not
        // merely leave it alone.
        plugin.oversamplingOffline.SetIndex(4);
        auto root = Parse(std::string("<S Upsampling=\"") + c.factor + "\"/>");
        Load(plugin, *root);
        EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), c.index);
        EXPECT_EQ(plugin.oversamplingOffline.GetIndex(), 0) << "absent loads 1x";
    }
}

TEST_F(StoreTest, AdvancedSettingsKeepTheirDefaultsAndConditions)
{
    StatePlugin plugin;
    plugin.synchronizePhaseAvailable = true;
    plugin.parallelizationAvailable = true;
    plugin.InitializePlugin();
    EXPECT_EQ(plugin.GetShared().maxLFOBlockSize, 32);
    plugin.GetShared().synchronizePhase = true;
    auto root = Parse("<S/>");
    Load(plugin, *root);
    // The block size is 32 after construction but 256 after loading a tree that says nothing about
    // it, so the two defaults must not be merged.
    EXPECT_EQ(plugin.GetShared().maxLFOBlockSize, 256);
    EXPECT_EQ(plugin.parallelization, 0);
    EXPECT_TRUE(plugin.GetShared().synchronizePhase) << "absent leaves it";

    // A preset changes neither the block size nor the parallelization.
    auto preset = Parse("<S MaxLFOBlockSize=\"64\" Parallelization=\"1\" SynchronizePhase=\"0\"/>");
    preset->SetPresetMark(true);
    Load(plugin, *preset);
    EXPECT_EQ(plugin.GetShared().maxLFOBlockSize, 256);
    EXPECT_EQ(plugin.parallelization, 0);
    EXPECT_FALSE(plugin.GetShared().synchronizePhase);
    // The same tree is loaded again without its mark. The block size and the parallelization now
    // change, so it was the mark alone that held them back.
    preset->SetPresetMark(false);
    Load(plugin, *preset);
    EXPECT_EQ(plugin.GetShared().maxLFOBlockSize, 64);
    EXPECT_EQ(plugin.parallelization, 1);
}

TEST_F(StoreTest, SurroundInputOutOfRangeIsLimited)
{
    // The order is limited to 0 through 6, so 9 becomes 6 and -3 becomes 0. In the enable string
    // only the character 0 switches a channel off: "0x0" disables channels 0 and 2, and channel 3,
    // past its end, stays on. Volumes that are not finite become 1.
    struct Case
    {
        char const* xml;
        int order;
        std::vector<double> volumes;
        std::vector<int> enabled;
    } const cases[] = {
        {R"(<S ChannelMode="Surround" AmbisonicsOrder="9"/>)", 6, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {R"(<S ChannelMode="Surround" AmbisonicsOrder="-3" SurroundChannelsEnable="0x0"/>)",
         0,
         {1, 1, 1, 1},
         {0, 1, 0, 1}},
        {R"(<S ChannelMode="Surround"><SurroundVolume Channel0="nan" Channel1="inf" Channel2="0.5"/></S>)",
         0,
         {1, 1, 0.5, 1},
         {1, 1, 1, 1}},
        {R"(<S ChannelMode="Surround" SurroundChannelsEnable="00000000"/>)", 0, {1, 1, 1, 1}, {0, 0, 0, 0}},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        StatePlugin plugin;
        plugin.defaultChannelCount = 4;
        plugin.InitializePlugin();
        auto root = Parse(c.xml);
        Load(plugin, *root);
        EXPECT_EQ(plugin.surround.ambisonicsOrder, c.order);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(plugin.surround.volumes[k], c.volumes[static_cast<std::size_t>(k)]) << k;
            EXPECT_EQ(plugin.surround.enabled[k], c.enabled[static_cast<std::size_t>(k)]) << k;
        }
    }
}

TEST_F(StoreTest, MainControllersSaveOnlyChangesAndMPEFlagsWhenAvailable)
{
    StatePlugin plugin;
    plugin.InitializePlugin();
    plugin.mainControllers[2] = 74;
    // The MPE flag is set although this plug-in, unlike FullPlugin, does not make MPE controllers
    // available. The value must therefore stay out of the tree.
    plugin.mainControllerMPE[0] = 1;
    MXmlItem root("S");
    Save(plugin, root);
    EXPECT_EQ(Text(root.GetAttribute(MStringAndHashT<24>("MC3"), MStringT<60>())), "74");
    EXPECT_FALSE(root.HasAttribute(MStringAndHashT<24>("MC1")));
    EXPECT_FALSE(root.HasAttribute(MStringAndHashT<24>("MCmpe1")));
}

TEST_F(StoreTest, PresetLoadsKeepGlobalSettingsTheLockAndOptionallyTheControllers)
{
    for (bool keepControllers : {false, true})
    {
        StatePlugin plugin;
        plugin.InitializePlugin();
        plugin.controllersDoNotLoadFromPresets = keepControllers ? 1 : 0;
        plugin.oversamplingNormal.SetIndex(3);
        plugin.paramLock->enabled = 1;
        plugin.controllers[0]->targetID = "Mix";
        plugin.noteControllers[0]->targetID = "Mix";
        // Each attribute differs from what the plug-in holds, so a setting that leaked through
        // would show: 8x against index 3, a limiter against none. The empty ParamLock element
        // would switch the lock off if it were read.
        auto preset = Parse(R"(<P Upsampling="8" Limiter="1" Mix="0.5"><ParamLock/></P>)");
        preset->SetPresetMark(true);
        Load(plugin, *preset);
        EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), 3);
        EXPECT_EQ(plugin.limiter, 0);
        EXPECT_EQ(plugin.paramLock->enabled, 1);
        EXPECT_EQ(plugin.controllers[0]->IsDefined(), keepControllers);
        EXPECT_FALSE(plugin.noteControllers[0]->IsDefined()) << "note controllers are always reset";

        // A full state replaces both.
        plugin.controllers[0]->targetID = "Mix";
        // Defined again because the preset has already reset it in the round without
        // keepControllers. In the other round the keep option is still on, and a full state must
        // override it.
        auto full = Parse("<S/>");
        Load(plugin, *full);
        EXPECT_EQ(plugin.paramLock->enabled, 0);
        EXPECT_FALSE(plugin.controllers[0]->IsDefined());
        EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), 0);
    }
}

TEST_F(StoreTest, AFailingArpeggiatorStillLoadsTheLockAndTheAdvancedSettings)
{
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(RecordFatal);
    for (bool foreign : {false, true})
    {
        FatalTexts.clear();
        StatePlugin plugin;
        plugin.InitializePlugin();
        // The plug-in holds a raw pointer, so the object it made is deleted before another takes
        // its place; otherwise nothing would refer to it any more.
        delete plugin.arpeggiator;
        plugin.arpeggiator = new FailingArp(plugin, foreign);
        // The Arp element makes the load reach FailingArp::Store. The lock and the block size are
        // the settings expected to survive the exception.
        auto root = Parse(R"(<S MaxLFOBlockSize="128"><Arp On="1"/><ParamLock Enabled="1"/></S>)");
        Load(plugin, *root);
        EXPECT_EQ(plugin.paramLock->enabled, 1);
        EXPECT_EQ(plugin.GetShared().maxLFOBlockSize, 128);
        if (foreign)
            EXPECT_EQ(FatalTexts, std::vector<std::string>{"SYSTEM EXCEPTION! MAudioPlugin::StoreArp"});
        else
            EXPECT_TRUE(FatalTexts.empty());
    }
    // Later tests must not keep reporting into FatalTexts.
    MSetFatalExceptionObserver(previous);
}

TEST_F(StoreTest, EmptyGroupsAreRemovedAndUndefinedObjectsLeaveNoChild)
{
    StatePlugin plugin;
    plugin.lfoCount = 2;
    plugin.InitializePlugin();
    UseValueMultiParameters(plugin);
    // Its value stays at the default 0, so the flag alone has to produce the child element. Both
    // LFOs are left untouched, and their empty group must disappear.
    MP(plugin, 2).defined = true;
    MXmlItem root("S");
    Save(plugin, root);
    MXmlItem* group = root.GetExistingSubItem(MStringT<60>("MultiParameters"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetSubItemCount(), 1);
    EXPECT_EQ(Text(group->GetFirstSubItem()->GetName()), "MultiParameter2");
    EXPECT_EQ(root.GetExistingSubItem(MStringT<60>("LFOs")), nullptr);
    EXPECT_EQ(root.GetExistingSubItem(MStringT<60>("ParamLock")), nullptr);

    // Loading a tree without the element makes every multiparameter undefined.
    auto empty = Parse("<S/>");
    Load(plugin, *empty);
    for (int i = 0; i < plugin.multiParameters.GetCount(); ++i)
        EXPECT_FALSE(plugin.multiParameters[i]->IsDefined()) << i;
    EXPECT_EQ(plugin.lfosEnabled, 1);
}

TEST_F(StoreTest, TheMultiParametersOnlyStateHoldsTheValuesAsLittleEndianDoubles)
{
    StatePlugin plugin;
    plugin.multiParametersOnlyState = true;
    plugin.InitializePlugin();
    UseValueMultiParameters(plugin);
    double const values[4] = {0.25, 0.5, 1.0, 0.0};
    for (int i = 0; i < 4; ++i)
        MP(plugin, i).SetLoadedValue(values[i]);
    MXmlItem root("S");
    Save(plugin, root);
    MXmlItem* mp = root.GetExistingSubItem(MStringT<60>("MP"));
    ASSERT_NE(mp, nullptr);
    unsigned char bytes[32] = {};
    // Four multiparameters of eight bytes each make 32. The low byte comes first, so 0.25 ends in
    // D0 3F, whatever the byte order of the machine.
    ASSERT_EQ(mp->GetValue(bytes, 32, 0, 1), 32);
    // 0.25 = 0x3FD0000000000000, 0.5 = 0x3FE0..., 1.0 = 0x3FF0...
    unsigned char const expected[32] = {0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
                                        0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0,    0};
    EXPECT_EQ(std::memcmp(bytes, expected, 32), 0);
    EXPECT_TRUE(root.HasAttribute(MStringAndHashT<24>("#")));
    EXPECT_FALSE(root.HasAttribute(MStringAndHashT<24>("#Mix")));
    EXPECT_TRUE(MatchesGoldenDump(root, "state_multiparameters.mbx.txt"));
}

TEST_F(StoreTest, TheMultiParametersOnlyStateAppliesOnlyTheFiniteDoublesPresent)
{
    StatePlugin plugin;
    plugin.multiParametersOnlyState = true;
    plugin.InitializePlugin();
    UseValueMultiParameters(plugin);
    // With this maximum the 0.75 given below arrives as 0.5, a limit of the parameter itself,
    // unlike the 2.0 that is cut to 1.0.
    MP(plugin, 2).GetParameter().value.SetMaximum(0.5);
    MP(plugin, 3).SetLoadedValue(0.125);
    MP(plugin, 1).controlsMPs = true;
    // Three doubles for four multiparameters: 2.0 (clamped), NaN, 0.75.
    unsigned char data[24] = {};
    double const given[3] = {2.0, std::numeric_limits<double>::quiet_NaN(), 0.75};
    for (int i = 0; i < 3; ++i)
    {
        std::uint64_t bits;
        // The bits are copied into an integer and shifted out lowest byte first, which gives
        // little-endian data on any host; copying the double directly would follow the byte order
        // of the machine.
        std::memcpy(&bits, &given[i], 8);
        for (int b = 0; b < 8; ++b)
            data[8 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    MXmlItem root("S");
    root.GetSubItem(MStringT<60>("MP"))->SetValue(data, 24, 0);
    // InitializePlugin may already have caused set-ups, so only the increase across the load is
    // checked.
    int const setups = plugin.setups;
    Load(plugin, root);
    EXPECT_EQ(MP(plugin, 0).GetValue(), 1.0);
    EXPECT_EQ(MP(plugin, 0).GetProcessing(), 1.0);
    EXPECT_EQ(MP(plugin, 1).GetValue(), 0.0) << "NaN counts as absent";
    EXPECT_EQ(MP(plugin, 2).GetValue(), 0.5);
    EXPECT_EQ(MP(plugin, 3).GetValue(), 0.125) << "beyond the value";
    EXPECT_EQ(MP(plugin, 0).processed, 2);
    // Multiparameter 1 received NaN and 3 had no bytes at all, so neither was applied and neither
    // may be processed.
    EXPECT_EQ(MP(plugin, 1).processed, 0);
    EXPECT_EQ(MP(plugin, 3).processed, 0);
    EXPECT_GT(plugin.setups, setups);

    // A full tree loads through Store.
    auto full = Parse(R"(<S #="1" #Mix="0.125"/>)");
    Load(plugin, *full);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.125);
}

TEST_F(StoreTest, StoredTreesLoadInEveryFormButInflateOnlySoFar)
{
    StatePlugin plugin;
    plugin.InitializePlugin();
    plugin.mix.SetParameterEdited(0.125);
    MXmlItem root("TestPluginsettings");
    Save(plugin, root);
    std::string const expected = Bytes(root);
    for (char compress : {0, 1})
    {
        MMemoryStream blob;
        root.SaveMBX(blob, compress);
        // Saving leaves the position behind the last byte written, so the stream is rewound before
        // it is read.
        blob.Seek(0, MStream::FromStart);
        MXmlItem loaded;
        MAudioPlugin::LoadStateTree(loaded, blob);
        EXPECT_EQ(Bytes(loaded), expected) << int(compress);
    }
    {
        MMemoryStream blob;
        // The line carries its "$".
        MStringT<60> text = root.SaveBASE64();
        text << "\n";
        XmlTest::Fill(blob, Text(text));
        MXmlItem loaded;
        MAudioPlugin::LoadStateTree(loaded, blob);
        EXPECT_EQ(Bytes(loaded), expected);
    }

    // Two mebibytes of zeros behind a valid zlib header, against a limit of
    // one.
    MMemoryStream bomb;
    {
        MZLibStream zlib;
        zlib.Reset(&bomb, 1, 100);
        std::vector<unsigned char> zeros(1 << 16, 0);
        // 32 writes of 65,536 zeros make 2,097,152 bytes, twice the limit of 1 << 20 passed below.
        for (int i = 0; i < 32; ++i)
            zlib.Write(zeros.data(), static_cast<long long>(zeros.size()));
        zlib.Finalize();
        zlib.Close();
    }
    bomb.Seek(0, MStream::FromStart);
    MXmlItem loaded;
    try
    {
        MAudioPlugin::LoadStateTree(loaded, bomb, 1 << 20);
        ADD_FAILURE() << "no error";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "The settings are too large.");
    }
    // The stored blob is far below the limit, so the error can only come from counting the
    // inflated bytes, not from the size of the stream.
    EXPECT_LT(bomb.GetSize(), 1 << 16) << "a small blob";
}

} // namespace MAudioPluginStoreTestFile
