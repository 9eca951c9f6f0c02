/*
 * Drives a plug-in's parameter lock through preset loads, host state loads, saves and direct
 * calls, then reads the parameters back. LockPlugin supplies the targets, and its Lock helper
 * makes a link, resolves it and hands it to paramLock. Behind the cases lies a pair of calls:
 * ProcessBefore records the targets into the links' own values, a load overwrites the parameters,
 * and ProcessAfter writes the recorded values back. lockDepth counts the open pairs and has to end
 * at 0. InitializePlugin comes before Lock throughout, since a link looks for its target by
 * identifier.
 */
#include "modulation/MParamLock.h"

#include "core/StateTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "parameters/MParameterFrequency.h"
#include "values/MValueFrequency.h"
#include "values/MValueScaleLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace StateTest;

namespace
{

using LogFrequency = MParameterFrequency_StoreLogT<MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>>>;
using LockLink = MAudioPlugin::MParamLockParameter;

// A plug-in with a frequency next to the state plug-in's two percentages,
// whose links are resolved as the plug-in core resolves them.
class LockPlugin : public StatePlugin
{
public:
    // The identifier can be chosen because the sub-plugin test puts a second plug-in's extra into
    // the host's list, where two parameters called "Extra" could not be told apart.
    explicit LockPlugin(char const* extraID = "Extra")
    {
        extra.SetD(this, extraID, "", "");
        cutoff.value.SetDefaultValue(440.0);
        cutoff.value.SetValue(440.0);
        cutoff.SetD(this, "Cutoff", "", "");
    }
    void UpdatePluginParameterAssociations() override { MAudioPlugin::UpdatePluginParameterAssociations(); }

    LockLink& Lock(char const* id, char enabled = 1)
    {
        auto* link = new LockLink(this);
        link->targetID = id;
        link->UpdateParameterAssociation();
        // Written after the association, which clears parameterEnabled when the identifier is
        // empty; in the other order the caller's choice would be lost for Lock("").
        link->parameterEnabled = enabled;
        paramLock->Add(link);
        return *link;
    }
    void SetCutoff(double hz)
    {
        cutoff.value.SetValue(hz);
        cutoff.InitializeByEdited();
    }

    LogFrequency cutoff;
    Percent extra;
};

class ParamLockTest : public CoreTest
{
};

// The stored form of 5000 Hz: LogFrequency keeps the base-10 logarithm, so the attribute holds
// about 3.69897. Seventeen significant digits let a double survive the trip through text
// unchanged.
std::string FiveKilohertz()
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.17g", std::log10(5000.0));
    return text;
}

TEST_F(ParamLockTest, ALockedFrequencySurvivesAPresetAndTheLockStays)
{
    for (bool enabled : {true, false})
    {
        LockPlugin plugin;
        plugin.InitializePlugin();
        plugin.Lock("Cutoff");
        plugin.paramLock->enabled = enabled ? 1 : 0;
        plugin.SetCutoff(1000.0);
        auto preset = Parse(R"(<P #="1" #Cutoff=")" + FiveKilohertz() + R"(" #Mix="0.25"/>)");
        // The mark makes this a preset load, which leaves the lock's switch and links alone. A
        // host state, as in the next test, reads both.
        preset->SetPresetMark(true);
        Load(plugin, *preset);
        EXPECT_NEAR(plugin.cutoff.GetEditedValue(), enabled ? 1000.0 : 5000.0, 1e-6) << enabled;
        EXPECT_NEAR(plugin.cutoff.GetProcessingValue(), enabled ? 1000.0 : 5000.0, 1e-6) << enabled;
        EXPECT_NEAR(plugin.mix.GetEditedValue(), 0.25, 1e-12) << "unlocked parameters load";
        EXPECT_EQ(plugin.paramLock->enabled, enabled ? 1 : 0) << "a preset keeps the switch";
        EXPECT_EQ(plugin.paramLock->GetCount(), 1) << "and the links";
        EXPECT_EQ(plugin.paramLock->lockDepth, 0);
    }
}

TEST_F(ParamLockTest, AHostLoadRestoresTheStoredValuesEvenWhenItSwitchesTheLockOff)
{
    LockPlugin plugin;
    plugin.InitializePlugin();
    plugin.Lock("Mix");
    plugin.paramLock->enabled = 1;
    plugin.mix.SetParameterEdited(0.1);
    // Three values compete for Mix: 0.1 set before, 0.9 as a plain attribute and 0.6 in the stored
    // link. The lock is on when the load starts and the element has no Enabled attribute, so the
    // switch ends at 0, yet the link's 0.6 is still applied.
    auto state = Parse(R"(<S #="1" #Mix="0.9" #Depth="0.4"><ParamLock>)"
                       R"(<Parameter ParameterName="Mix" Value="0.6" FullRange="4"/></ParamLock></S>)");
    Load(plugin, *state);
    EXPECT_EQ(plugin.paramLock->enabled, 0);
    ASSERT_EQ(plugin.paramLock->GetCount(), 1);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), 0.6, 1e-12) << "the stored link's value";
    EXPECT_NEAR(plugin.depth.GetEditedValue(), 0.4, 1e-12);
    // Now off: the next load changes every parameter.
    Load(plugin, *state);
    EXPECT_NEAR(plugin.mix.GetEditedValue(), 0.9, 1e-12);
}

TEST_F(ParamLockTest, SavedLocks)
{
    // An empty dump means that no ParamLock element is written, which takes both the switch off
    // and no links. With the switch off a link keeps its Value of 0, since nothing records Mix's
    // 0.25 into it.
    struct Case
    {
        bool enabled;
        bool withLink;
        char const* dump;
    } const cases[] = {
        {false, false, ""},
        {false, true, "ParamLock{Parameter[ParameterName=Mix,Value=0,FullRange=4]}"},
        // Saving records first: the link holds the current ratio.
        {true, true, "ParamLock[Enabled=1]{Parameter[ParameterName=Mix,Value=0.25,FullRange=4]}"},
        {true, false, "ParamLock[Enabled=1]"},
    };
    for (Case const& c : cases)
    {
        LockPlugin plugin;
        plugin.InitializePlugin();
        if (c.withLink)
            plugin.Lock("Mix");
        plugin.paramLock->enabled = c.enabled ? 1 : 0;
        plugin.mix.SetParameterEdited(0.25);
        MXmlItem root("S");
        Save(plugin, root);
        MXmlItem* element = root.GetExistingSubItem(MStringT<60>("ParamLock"));
        EXPECT_EQ(element != nullptr ? XmlTest::Dump(*element) : std::string(), c.dump);
    }
}

// A sub-plugin's load runs its root's lock too: a parameter of the
// sub-plugin that the root lists and locks keeps its value.
TEST_F(ParamLockTest, ASubPluginLoadKeepsTheLockedParameter)
{
    LockPlugin host;
    host.InitializePlugin();
    LockPlugin sub("SubExtra");
    sub.parent = &host;
    sub.InitializePlugin();
    host.AddParameter(sub.extra, "");
    host.Lock("SubExtra");
    host.paramLock->enabled = 1;
    sub.extra.SetParameterEdited(0.3);
    auto state = Parse(R"(<S #="1" #Mix="0.9" #Depth="0.4" #SubExtra="0.8"/>)");
    Load(sub, *state);
    EXPECT_NEAR(sub.extra.GetParameterEdited(), 0.3, 1e-12);
    EXPECT_NEAR(sub.depth.GetEditedValue(), 0.4, 1e-12) << "the others change";
    EXPECT_NEAR(sub.mix.GetEditedValue(), 0.9, 1e-12);
    EXPECT_EQ(host.paramLock->GetCount(), 1) << "the root's lock is not loaded";
    EXPECT_EQ(host.paramLock->lockDepth, 0);
    EXPECT_EQ(sub.paramLock->lockDepth, 0);
    // sub is declared after host and so is destroyed first; by then it no longer points to a
    // parent.
    sub.parent = nullptr;
}

// Loads that flip the switch inside nested pairs: the count stays balanced,
// the outermost pair decides by the switch it recorded with, and the lock
// keeps working afterwards.
TEST_F(ParamLockTest, NestedPairsAndFlippedSwitches)
{
    LockPlugin plugin;
    plugin.InitializePlugin();
    auto& lock = *plugin.paramLock;
    plugin.Lock("Mix");
    auto& disabled = plugin.Lock("Depth", 0);
    // "before" is the switch at the outer ProcessBefore, "inside" the switch during the load. For
    // {1, 0} Mix was recorded as 0.2 and comes back although the lock is now off; for {0, 1}
    // nothing was recorded, so 0.9 stays although it is now on.
    struct Case
    {
        char before;
        char inside;
        bool restored;
    } const cases[] = {{1, 0, true}, {0, 1, false}, {1, 1, true}, {0, 0, false}};
    for (Case const& c : cases)
    {
        plugin.mix.SetParameterEdited(0.2);
        plugin.depth.SetParameterEdited(0.4);
        lock.enabled = c.before;
        lock.ProcessBefore();
        lock.ProcessBefore();
        lock.enabled = c.inside;
        plugin.mix.SetParameterEdited(0.9);
        plugin.depth.SetParameterEdited(0.8);
        lock.ProcessAfter();
        EXPECT_NEAR(plugin.mix.GetParameterEdited(), 0.9, 1e-12) << "the inner pair only counts";
        lock.ProcessAfter();
        EXPECT_EQ(lock.lockDepth, 0);
        EXPECT_NEAR(plugin.mix.GetParameterEdited(), c.restored ? 0.2 : 0.9, 1e-12) << int(c.before);
        EXPECT_NEAR(plugin.depth.GetParameterEdited(), 0.8, 1e-12) << "a disabled link is not restored";
        if (c.before)
        {
            EXPECT_NEAR(disabled.value.GetParameterEdited(), 0.4, 1e-12) << "but recorded";
        }
    }
    lock.ProcessAfter();
    EXPECT_EQ(lock.lockDepth, 0) << "an unpaired call does nothing";
}

TEST_F(ParamLockTest, ALinkWithoutIdentifierIsNoTarget)
{
    LockPlugin plugin;
    plugin.InitializePlugin();
    // A link with an empty identifier has position 0, which is also the position of a real
    // parameter, and this link is enabled. A restore that went by position alone would write the
    // recorded 0 into the first parameter.
    auto& link = plugin.Lock("");
    link.parameterEnabled = 1;
    link.value.SetParameterEdited(0.5);
    ASSERT_GT(plugin.GetAutomationCount(), 0);
    MParameter& first = *plugin.GetAutomaton(0).parameter;
    double const before = first.GetParameterEdited();
    plugin.paramLock->enabled = 1;
    plugin.paramLock->ProcessBefore();
    EXPECT_EQ(link.value.GetParameterEdited(), 0.0) << "records 0";
    first.SetParameterEdited(before == 0.0 ? 1.0 : 0.0);
    double const loaded = first.GetParameterEdited();
    plugin.paramLock->ProcessAfter();
    EXPECT_EQ(first.GetParameterEdited(), loaded) << "restores nothing";
}

TEST_F(ParamLockTest, SetUndefinedDropsLinksAndSwitch)
{
    LockPlugin plugin;
    plugin.InitializePlugin();
    plugin.Lock("Mix");
    plugin.paramLock->enabled = 1;
    plugin.paramLock->SetUndefined();
    EXPECT_EQ(plugin.paramLock->GetCount(), 0);
    EXPECT_EQ(plugin.paramLock->enabled, 0);
    EXPECT_EQ(plugin.paramLock->GetProxyParameter(0, 0), nullptr) << "the lock never has proxies";
    EXPECT_TRUE(plugin.IsParameterAttached(plugin.mix) == false);
    // The emptied lock can be filled again. Attachment follows the links present and not the
    // switch, which is still 0 here.
    plugin.Lock("Mix");
    EXPECT_TRUE(plugin.IsParameterAttached(plugin.mix));
}

} // namespace
