/*
 * Follows a plug-in from allocation through construction and InitializePlugin to its destruction.
 * CorePlugin, from the test support, records the hooks it runs and counts its set-ups; the
 * subclasses here add large or aligned members, a failing step or an observable editor. Many tests
 * run a table of cases with a new plug-in for each, because configuration has to be in place
 * before InitializePlugin builds objects from it. Others fire an event or call one rule directly
 * and read the member it changes. Sub-plugins point to a parent declared before them, so the
 * parent is destroyed last.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <thread>

#include <unistd.h>

#include "MPluginServices.h"
#include "core/CoreTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulators/MLFO.h"
#include "runtime/MException.h"
#include "support/SanitizedBuild.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginTestFile
{

namespace
{

class PluginTest : public CoreTest
{
};

// Shared by RecordFatal and the editor test, which clears it before it installs the observer, so
// that only its own failure is counted.
std::vector<std::string> FatalTexts;
void RecordFatal(MStringT<60> const& text)
{
    FatalTexts.push_back(Text(text));
}

// A module with megabytes of members, as the large effect modules have.
class LargePlugin : public CorePlugin
{
public:
    // This array alone exceeds LargeObjectBytes, so the object takes the path for large modules
    // whatever that limit is set to.
    unsigned char members[MAudioPlugin::LargeObjectBytes + 12345];
};

// Over-aligned members ask the aligned allocation.
class AlignedPlugin : public CorePlugin
{
public:
    // An alignment of 64 is more than plain operator new usually promises, so the language selects
    // the overload that takes an alignment, both for the allocation and for the matching delete.
    alignas(64) float lanes[16];
};

} // namespace

// Modules of every size are made and deleted through the base, as the host
// entry does; one of megabytes gets fresh pages of its own (zero where the
// constructor leaves its members alone), each time.
TEST_F(PluginTest, ModulesOfAnySizeAreMadeAndDeletedThroughTheBase)
{
    long long const page = sysconf(_SC_PAGESIZE);
    for (int round = 0; round < 3; ++round)
    {
        // Written without parentheses on purpose: new LargePlugin() would zero the members by the
        // rules of the language, and the checks for 0 below would then say nothing about the
        // pages.
        auto* large = new LargePlugin;
        if (!DRIFT_SANITIZED_BUILD)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % page, 0u);
            EXPECT_EQ(large->members[0], 0);
            EXPECT_EQ(large->members[sizeof(large->members) - 1], 0);
        }
        // Both ends are dirtied before the delete. If the next round were handed the same memory
        // without clearing, its checks would read 7 and not 0.
        large->members[0] = 7;
        large->members[sizeof(large->members) - 1] = 7;
        // Deleting through the base works only with a virtual destructor, which also leads to the
        // deallocation that fits the real type.
        MAudioPlugin* asBase = large;
        delete asBase;

        MAudioPlugin* small = new CorePlugin;
        delete small;

        auto* aligned = new AlignedPlugin;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned->lanes) % 64, 0u);
        asBase = aligned;
        delete asBase;
    }
}

TEST_F(PluginTest, OwnsFourParametersThatTheOrdinaryStorageSkips)
{
    CorePlugin plugin;
    struct Case
    {
        MParameterWithGUI* parameter;
        char const* name;
        double edited;
        bool hostVisible;
    } const cases[] = {
        {&plugin.oversamplingNormal, "Oversampling (normal)", 0.0, false},
        {&plugin.oversamplingOffline, "Oversampling (offline)", 0.0, false},
        {&plugin.hqOversampling, "HQ oversampling", 1.0, false},
        {&plugin.bypass, "Bypass", 0.0, true},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Text(c.parameter->GetParameterName(0)), c.name);
        EXPECT_FALSE(c.parameter->IsStored()) << c.name;
        EXPECT_TRUE(c.parameter->IsStepped()) << c.name;
        EXPECT_EQ(c.parameter->GetParameterEdited(), c.edited) << c.name;
        EXPECT_EQ(c.parameter->HasFlag(MParameter::FlagShownToHost), c.hostVisible) << c.name;
        EXPECT_EQ(c.parameter->GetOwner(), nullptr) << "declared without a plug-in";
    }
    // The four parameters exist as members, yet none of them is counted in the list. Bypass is the
    // only one shown to the host at this point, and InitializePluginFeatures takes that away.
    EXPECT_EQ(plugin.GetParameterListCount(), 0);
    plugin.InitializePluginFeatures();
    EXPECT_FALSE(plugin.bypass.HasFlag(MParameter::FlagShownToHost)) << "hidden once the features are set";
}

TEST_F(PluginTest, OversamplingFactorsAreFifteen)
{
    char const* const names[] = {"1x",  "2x",  "3x",  "4x",   "5x",   "6x",   "7x",   "8x",
                                 "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};
    // Factors rise by one up to 8x at index 7 and double from there, so index 8 is 16x and index
    // 14 is 1024x. Settings are loaded by searching for a factor, so both tables must keep the
    // same order.
    int const values[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
    // An assertion that stops the test, since the loop would otherwise read past a shorter table.
    ASSERT_EQ(int(MAudioPlugin::MOversamplingFactor::Count), 15);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_STREQ(MAudioPlugin::MOversamplingFactor::Names[i], names[i]);
        EXPECT_EQ(MAudioPlugin::MOversamplingFactor::Values[i], values[i]);
    }
}

TEST_F(PluginTest, ConstructionGivesTheMemberDefaults)
{
    CorePlugin plugin;
    EXPECT_EQ(plugin.minimumChannelCount, 1);
    EXPECT_EQ(plugin.defaultChannelCount, 8);
    // These counts are only configuration until InitializePlugin makes the objects, here four
    // multiparameters and 32 controllers.
    EXPECT_EQ(plugin.multiParameterCount, 4);
    EXPECT_EQ(plugin.lfoCount, 0);
    EXPECT_EQ(plugin.controllerCount, 32);
    EXPECT_EQ(plugin.oversamplingFactor, 1);
    EXPECT_EQ(plugin.asleep, 1) << "a new plug-in starts asleep";
    EXPECT_EQ(plugin.GetCeiling(), -1.0);
    EXPECT_EQ(plugin.maxBlockSize, 1024);
    EXPECT_EQ(plugin.effectiveMaxBlockSize, 1024);
    // The same -1 that DisableNeedReportLatency sets, so a new plug-in has no report pending.
    EXPECT_EQ(plugin.latencyReportCountdown, -1);
    EXPECT_EQ(plugin.limiterCoefficients[0], 1.0);
    EXPECT_EQ(plugin.limiterCoefficients[1], 0.0);
    // Compared exactly, so the constructor must compute the same expressions at 44100 Hz. They
    // come to about 0.99774 and 0.99977.
    EXPECT_EQ(plugin.limiterCoefficients[2], std::exp(-100.0 / 44100.0));
    EXPECT_EQ(plugin.limiterCoefficients[3], std::exp(-10.0 / 44100.0));
    int const controllers[16] = {1, 2, 11, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(plugin.mainControllers[i], controllers[i]);
        EXPECT_EQ(plugin.mainControllerMPE[i], 0);
    }
    EXPECT_EQ(plugin.smartBypass, 1);
    EXPECT_EQ(plugin.randomizerCompensation, 1);
    EXPECT_EQ(plugin.latencyReporting, 1);
    EXPECT_EQ(plugin.controllersSingleChannel, 1);
    EXPECT_TRUE(plugin.bypassAvailable);
    EXPECT_TRUE(plugin.paramLockAvailable && plugin.paramLockPermitted);
    EXPECT_FALSE(plugin.arpeggiatorAvailable);
    EXPECT_EQ(plugin.GetSilenceDetectionSamples(), 0);
    EXPECT_EQ(plugin.GetAnalysisTime(), -1.0);
    EXPECT_TRUE(plugin.IsFinishedReady());
    EXPECT_TRUE(plugin.UpdateLatencyCompensation());
    EXPECT_EQ(plugin.GetMeterInputGain(), 1.0f);
    // A plug-in without any others inside it lists exactly itself.
    MPointerList<MAudioPlugin, 0> list;
    plugin.GetAudioPluginList(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0], &plugin);
}

TEST_F(PluginTest, InitializePluginRunsTheHooksInOrder)
{
    CorePlugin plugin;
    plugin.InitializePlugin();
    // The whole vector is compared, so an extra or repeated hook fails as well as a wrong order.
    // AfterInitializePlugin has to be last, because subclasses rely on everything else being built
    // by then.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"InitializePluginFeatures", "FinalizePluginFeatures",
                                                      "UpdatePluginParameterAssociations", "AfterInitializePlugin"}));
    EXPECT_TRUE(plugin.initialized);
    EXPECT_TRUE(plugin.featureSetInitialised);
    EXPECT_EQ(plugin.undoEnabled, 1);
    // The flag marks the time inside InitializePlugin and must be down again afterwards, or the
    // plug-in would go on counting as initialising.
    EXPECT_FALSE(plugin.HasBaseFlag(MAudioPluginBase::BaseFlagInitialising));
    EXPECT_GT(plugin.GetAutomationCount(), 0);
}

TEST_F(PluginTest, ModulationObjectCountsFollowTheConfiguration)
{
    // A request of 0 means the configured four multiparameters, and 64 replaces them. Being basic
    // overrides the request, so 64 ends as 0. A sub-plugin keeps its multiparameters but gets no
    // controllers.
    struct Case
    {
        char const* what;
        bool sub;
        bool basic;
        int requested;
        int multiParameters;
        int controllers;
    } const cases[] = {
        {"defaults", false, false, 0, 4, 32},
        {"sub-plugin", true, false, 0, 4, 0},
        {"requested 64", false, false, 64, 64, 32},
        {"basic", false, true, 64, 0, 0},
    };
    for (auto const& c : cases)
    {
        // Declared before the plug-in, so it is destroyed after it and the parent pointer stays
        // valid throughout.
        CorePlugin parent;
        CorePlugin plugin;
        if (c.sub)
        {
            plugin.parent = &parent;
            plugin.SetPluginFlag(MPlugin::FlagSubPlugin, true);
        }
        plugin.basic = c.basic;
        plugin.requestedMultiParameterCount = c.requested;
        plugin.InitializePlugin();
        EXPECT_EQ(plugin.multiParameters.GetCount(), c.multiParameters) << c.what;
        EXPECT_EQ(plugin.controllers.GetCount(), c.controllers) << c.what;
        EXPECT_EQ(plugin.noteControllers.GetCount(), c.controllers) << c.what;
        EXPECT_EQ(plugin.lfos.GetCount(), 0) << c.what;
        EXPECT_EQ(plugin.paramLock != nullptr, !c.basic) << c.what;
        EXPECT_EQ(plugin.undoEnabled, c.sub ? 0 : 1) << c.what;
        for (int i = 0; i < plugin.multiParameters.GetCount(); ++i)
        {
            EXPECT_EQ(plugin.multiParameters[i]->index, i);
            EXPECT_EQ(plugin.multiParameters[i]->owner, &plugin);
        }
        if (c.basic)
        {
            EXPECT_EQ(plugin.GetAutomationCount(), 0) << "a basic plug-in builds no registry of its own";
            EXPECT_FALSE(plugin.featureSetInitialised);
        }
    }
}

TEST_F(PluginTest, LfosGetTagsFromTheFullLimitAndListenToMidi)
{
    CorePlugin plugin;
    plugin.fullLFOLimit = 2;
    plugin.CreateLFOs(4);
    ASSERT_EQ(plugin.lfos.GetCount(), 4);
    // The first two LFOs are within the full limit and get 0; those at index 2 and beyond get
    // 90000.
    int const tags[] = {0, 0, 90000, 90000};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(plugin.lfos[i]->automationBase, tags[i]);
        EXPECT_EQ(plugin.lfos[i]->index, i);
        // The LFOs are entered as listeners in the order they were made, so both lists agree index
        // by index.
        EXPECT_EQ(plugin.listeners[i], plugin.lfos[i]);
    }
    CorePlugin none;
    // Asking for no LFOs must still leave the modulation flags set.
    none.CreateLFOs(0);
    EXPECT_EQ(none.lfosEnabled, 1);
    EXPECT_TRUE(none.hasModulationObjects);
}

TEST_F(PluginTest, ASubPluginWithLfosGetsAnInputBusForThem)
{
    CorePlugin parent;
    CorePlugin sub;
    sub.parent = &parent;
    sub.lfoCount = 1;
    sub.InitializePlugin();
    // The second bus is there for the LFOs. The top-level plug-in below has an LFO too, yet stays
    // at one bus, so it is having a parent that makes the difference.
    EXPECT_EQ(sub.inputBusCount, 2);
    EXPECT_EQ(sub.lfoInputBusAdded, 1);
    CorePlugin top;
    top.lfoCount = 1;
    top.InitializePlugin();
    EXPECT_EQ(top.inputBusCount, 1);
}

TEST_F(PluginTest, ArpeggiatorAndParameterLockReplaceEarlierOnes)
{
    CorePlugin plugin;
    plugin.arpeggiatorAvailable = true;
    // Called directly, without InitializePlugin. The lock is permitted by default, so this first
    // call makes one along with the arpeggiator, and the second call can show that withdrawing the
    // permission does not remove it.
    plugin.FinalizePluginFeatures();
    EXPECT_TRUE(plugin.hasArpeggiator);
    ASSERT_NE(plugin.arpeggiator, nullptr);
    plugin.paramLockPermitted = false;
    MAudioPlugin::MParamLock* const lock = plugin.paramLock;
    plugin.FinalizePluginFeatures();
    EXPECT_EQ(plugin.paramLock, lock) << "not permitted: the earlier lock stays";
}

TEST_F(PluginTest, AmbisonicsWidensPluginsOfThreeOrMoreChannels)
{
    struct Case
    {
        signed char ambisonics;
        int channels;
        int expected;
    } const cases[] = {{1, 8, 64}, {1, 2, 2}, {1, 3, 64}, {0, 8, 8}};
    // AmbisonicsActivated is static and read by every plug-in, so the value found here is put back
    // at the end for the tests that follow.
    signed char const saved = MAudioPlugin::AmbisonicsActivated;
    for (auto const& c : cases)
    {
        // Has to be set before InitializePlugin, which widens the count and then sizes the
        // surround arrays to match. Two channels stay two, while three become 64.
        MAudioPlugin::AmbisonicsActivated = c.ambisonics;
        CorePlugin plugin;
        plugin.defaultChannelCount = c.channels;
        plugin.InitializePlugin();
        EXPECT_EQ(plugin.defaultChannelCount, c.expected);
        EXPECT_EQ(plugin.surround.enabled.GetCount(), c.expected);
        EXPECT_EQ(plugin.surround.volumes.GetCount(), c.expected);
    }
    MAudioPlugin::AmbisonicsActivated = saved;
}

TEST_F(PluginTest, ExtendedFeaturesOffDropsAgcAndOversampling)
{
    CorePlugin plugin;
    plugin.extendedFeatures = false;
    plugin.InitializePluginFeatures();
    EXPECT_FALSE(plugin.agcAvailable);
    EXPECT_FALSE(plugin.oversamplingParametersAvailable);
}

TEST_F(PluginTest, ChannelAndBlockSizeRules)
{
    CorePlugin plugin;
    struct Full
    {
        int minimum;
        int in;
        int out;
    } const full[] = {{1, 0, 1}, {1, 6, 6}, {4, 2, 4}};
    for (auto const& c : full)
    {
        plugin.minimumChannelCount = c.minimum;
        int channels = c.in;
        // The count is passed by reference and raised in place to the minimum: 2 with a minimum of
        // 4 becomes 4, 0 becomes 1, and 6 stays.
        plugin.PostProcessFullChannels(channels);
        EXPECT_EQ(channels, c.out);
    }
    // Below 8 channels the size passes unchanged, as 4096 does at 7. From there the limit falls in
    // steps, not in proportion: 512 at 8, 256 at 16 and still at 31, 128 at 32. A smaller size
    // such as 100 is kept, and 0 or a negative one becomes 1.
    struct Block
    {
        int maximum;
        int dsp;
        int effective;
    } const blocks[] = {{0, 2, 1},       {4096, 8, 512},  {4096, 7, 4096}, {100, 64, 100},
                        {4096, 16, 256}, {4096, 31, 256}, {4096, 32, 128}, {-5, 1, 1}};
    for (auto const& c : blocks)
    {
        plugin.maxBlockSize = c.maximum;
        plugin.dspChannels = c.dsp;
        plugin.UpdateMaxBlockSize();
        EXPECT_EQ(plugin.effectiveMaxBlockSize, c.effective) << c.maximum << " at " << c.dsp << " channels";
    }
    plugin.maxBlockSize = 300;
    plugin.dspChannels = 1;
    MOnNotifyParams record;
    // Runs the handler at once, without waiting for the event to be serviced, so the effective
    // size can be read on the next line.
    plugin.maxBlockSizeChangeEvent.ExecuteImmediately(record);
    EXPECT_EQ(plugin.effectiveMaxBlockSize, 300);
}

TEST_F(PluginTest, OversamplingFactorFollowsTheIndicesInForce)
{
    // In real time only the normal index counts, so 3 gives 4x although the offline index is 8.
    // Offline, the larger factor wins in both cases: 16x over 4x, and 32x from the normal index
    // over 3x.
    struct Case
    {
        int normal;
        int offline;
        bool isOffline;
        int factor;
    } const cases[] = {{0, 0, false, 1}, {3, 8, false, 4}, {3, 8, true, 16}, {9, 2, true, 32}, {14, 0, false, 1024}};
    for (auto const& c : cases)
    {
        CorePlugin plugin;
        plugin.oversamplingNormal.SetIndex(c.normal);
        plugin.oversamplingOffline.SetIndex(c.offline);
        plugin.processingFlags = c.isOffline ? 1 : 0;
        plugin.UpdateOversamplingFactor();
        EXPECT_EQ(plugin.oversamplingFactor, c.factor);
    }
}

TEST_F(PluginTest, OnlyTheOversamplingInForceTriggersASetUp)
{
    struct Case
    {
        char const* what;
        bool offline;
        int normal;
        int offlineIndex;
        double hq;
        int setups;
    } const cases[] = {
        {"offline index in real time", false, 0, 3, 1.0, 0},
        {"normal index in real time", false, 2, 0, 1.0, 1},
        {"HQ in real time", false, 0, 0, 0.0, 1},
        {"offline index offline", true, 0, 3, 1.0, 1},
        {"normal index offline", true, 2, 0, 1.0, 0},
    };
    for (auto const& c : cases)
    {
        CorePlugin plugin;
        // Set before the parameters change, because it decides which of the two indices is in
        // force. Cases that pass 0 for an index, or 1.0 for HQ, repeat the default and cause no
        // set-up of their own.
        plugin.processingFlags = c.offline ? 1 : 0;
        plugin.oversamplingNormal.SetIndex(c.normal);
        plugin.oversamplingOffline.SetIndex(c.offlineIndex);
        plugin.hqOversampling.SetParameterEdited(c.hq);
        // The changes are delivered only here, so the count is read afterwards.
        ServiceEvents();
        EXPECT_EQ(plugin.setups, c.setups) << c.what;
    }
}

TEST_F(PluginTest, LatencyChangeSchedulesTheReport)
{
    // A nonzero value starts a countdown of a quarter of a second in samples, 44100 / 4 = 11025
    // and 48000 / 4 = 12000, whether the value is 1 or 7. Zero gives 0, which is not the idle
    // value -1.
    struct Case
    {
        double rate;
        long long value;
        int countdown;
    } const cases[] = {{44100.0, 1, 11025}, {48000.0, 7, 12000}, {44100.0, 0, 0}};
    for (auto const& c : cases)
    {
        CorePlugin plugin;
        plugin.interfaceSampleRate = c.rate;
        MOnNotifyParams record(nullptr, nullptr, c.value);
        plugin.latencyChangeEvent.ExecuteImmediately(record);
        EXPECT_EQ(plugin.latencyReportCountdown, c.countdown);
    }
    CorePlugin plugin;
    plugin.latencyReportCountdown = 50;
    plugin.DisableNeedReportLatency();
    EXPECT_EQ(plugin.latencyReportCountdown, -1);
}

TEST_F(PluginTest, DestroyingASubPluginRemovesOnlyItsOwnListenerEntry)
{
    CorePlugin parent;
    CorePlugin a, b, c, stranger;
    for (CorePlugin* sub : {&a, &b, &c, &stranger})
        sub->parent = &parent;
    parent.AddListener(&a);
    parent.AddListener(&b);
    parent.AddListener(&c);
    b.DestroyPlugin();
    ASSERT_EQ(parent.listeners.GetCount(), 2);
    // The list holds pointers to the MIDI base, whose address inside the plug-in may differ from
    // that of the whole object, so the cast makes the comparison like for like.
    EXPECT_EQ(parent.listeners[0], static_cast<MMIDIProcessorBase*>(&a));
    EXPECT_EQ(parent.listeners[1], static_cast<MMIDIProcessorBase*>(&c));
    // This one has the parent but was never added. Its destruction must find no entry and leave
    // the others alone.
    stranger.DestroyPlugin();
    EXPECT_EQ(parent.listeners.GetCount(), 2);
    a.DestroyPlugin();
    c.DestroyPlugin();
    EXPECT_EQ(parent.listeners.GetCount(), 0);
    EXPECT_EQ(parent.listeners.GetCapacity(), 0) << "an empty list frees its memory";
}

TEST_F(PluginTest, DestroyingASubPluginWaitsForTheParentsMidiLock)
{
    // The parent forwards a MIDI event to its listeners under its MIDI lock
    // (its automation lock once set up); a sub-plugin destroyed meanwhile on
    // another thread must not change the list under the walk.
    class Listener : public MMIDIProcessorBase
    {
    public:
        std::function<void()> onProgram;
        void ProcessProgramChange(int, double, char, char) override { onProgram(); }
    };
    CorePlugin parent;
    // A parent that was never set up has no lock here yet, so it is given the automation lock by
    // hand. Without it the walk would hold nothing that the other thread has to wait for.
    parent.midiLock = &parent.GetAutomationLock();
    CorePlugin sub;
    sub.parent = &parent;
    Listener first;
    parent.AddListener(&first);
    parent.AddListener(&sub);
    // Holds the second thread back until the walk is inside the first listener, so the destruction
    // always begins while the lock is held. The latch is counted down once, since only one program
    // change is sent.
    std::latch destroying(1);
    std::atomic<bool> destroyed{false};
    // A plain bool is enough: the callback runs on the main thread, inside the call that starts
    // the walk, and the flag is read on that thread too. Only destroyed is shared between the
    // threads.
    bool changedDuringWalk = false;
    first.onProgram = [&]
    {
        destroying.count_down();
        // The destroying thread cannot get past the lock while the walk
        // holds it, however long the walk takes.
        for (int i = 0; i < 20000; ++i)
        {
            if (destroyed.load() || parent.listeners.GetCount() != 2)
                changedDuringWalk = true;
            std::this_thread::yield();
        }
    };
    std::thread other(
        [&]
        {
            destroying.wait();
            sub.DestroyPlugin();
            destroyed = true;
        });
    // The qualified name calls the base version directly, past any override, so it is the
    // forwarding walk itself that runs.
    parent.MMIDIProcessorBase::ProcessProgramChange(0, 0.0, 0, 1);
    other.join();
    EXPECT_FALSE(changedDuringWalk);
    EXPECT_EQ(parent.listeners.GetCount(), 1);
}

namespace
{
MEvent<MOnNotifyParams> ExternalEvent;

class ThrowingPlugin : public CorePlugin
{
public:
    ThrowingPlugin()
    {
        // The handler is registered on an event that outlives the object, and the constructor then
        // throws. The destructor of this class never runs in that case, only those of its bases,
        // so one of them has to take the handler out.
        ExternalEvent.Add(this, &ThrowingPlugin::On);
        throw MException("construction failed");
    }
    void On(MOnNotifyParams&) {}
};

class FailingAfterInitialise : public CorePlugin
{
public:
    void AfterInitializePlugin() override { throw MException("after failed"); }
};
} // namespace

TEST_F(PluginTest, AThrowingConstructorLeavesNothingBehind)
{
    EXPECT_THROW(ThrowingPlugin(), MException);
    EXPECT_EQ(ExternalEvent.GetHandlerCount(), 0) << "the handler went with the half-built object";
}

TEST_F(PluginTest, InitializePluginRestoresTheInitialisingFlagOnAThrow)
{
    // The exception comes from the last hook, after the registry is built. The caller still gets
    // it, but the initialising flag has to be lowered on the way out, and initialized stays false
    // because the work never finished.
    FailingAfterInitialise plugin;
    EXPECT_THROW(plugin.InitializePlugin(), MException);
    EXPECT_FALSE(plugin.HasBaseFlag(MAudioPluginBase::BaseFlagInitialising));
    EXPECT_GT(plugin.GetAutomationCount(), 0) << "the registry is built all the same";
    EXPECT_FALSE(plugin.initialized);
}

namespace
{
struct WindowHooks
{
    static inline std::vector<MControl*> deleted;
    static void Delete(MControl* control) { deleted.push_back(control); }
};

class EditorPlugin : public CorePlugin
{
public:
    void DestroyEditorContents() override
    {
        // Recorded before the throw, so the lock can be checked whether or not the editor fails.
        contentsDestroyedHoldingLock = GetGUISynchronizer().IsOwnedByCurrentThread();
        if (fail)
            throw std::runtime_error("broken editor");
    }
    void ProcessUpdate() override { ++updates; }
    bool contentsDestroyedHoldingLock = false;
    bool fail = false;
    int updates = 0;
};
} // namespace

TEST_F(PluginTest, DestroyPluginWindowDropsTheEditorUnderTheGuiLock)
{
    struct : MPluginControlServices
    {
        void DeleteControl(MControl* control) override { WindowHooks::Delete(control); }
    } controls;
    // Routes the deletion to WindowHooks, which only notes the pointer. That is essential, as the
    // window is no real control. Declared before the plug-in, the service stays installed until
    // the plug-in is gone.
    MScopedService<MPluginControlServices> const installed(MPluginControlServices::Installed, controls);
    // Eight aligned bytes whose address serves only as an identity; nothing may call through it.
    alignas(8) char window[8];
    EditorPlugin plugin;
    plugin.pluginWindow = reinterpret_cast<MControl*>(window);
    plugin.undoButton = reinterpret_cast<MControl*>(window);
    plugin.redoButton = reinterpret_cast<MControl*>(window);
    WindowHooks::deleted.clear();
    plugin.DestroyPluginWindow();
    EXPECT_TRUE(plugin.contentsDestroyedHoldingLock);
    EXPECT_EQ(plugin.pluginWindow, nullptr);
    EXPECT_EQ(plugin.undoButton, nullptr);
    EXPECT_EQ(plugin.redoButton, nullptr);
    // All three pointers were set, but only the window is deleted. The buttons are merely cleared.
    ASSERT_EQ(WindowHooks::deleted.size(), 1u);
    EXPECT_EQ(WindowHooks::deleted[0], reinterpret_cast<MControl*>(window));

    // The window is already null, yet the editor contents are destroyed again, which lets this
    // second call fail. The exception must be caught inside, reported once with the name of the
    // method, and still release the lock.
    plugin.fail = true;
    FatalTexts.clear();
    auto const observer = MSetFatalExceptionObserver(&RecordFatal);
    plugin.DestroyPluginWindow();
    MSetFatalExceptionObserver(observer);
    ASSERT_EQ(FatalTexts.size(), 1u);
    EXPECT_NE(FatalTexts[0].find("SYSTEM EXCEPTION!"), std::string::npos);
    EXPECT_NE(FatalTexts[0].find("MAudioPlugin::DestroyPluginWindow"), std::string::npos);
    EXPECT_FALSE(plugin.GetGUISynchronizer().IsOwnedByCurrentThread()) << "the lock is released";
}

TEST_F(PluginTest, TimerUpdatesOnlyAShownEditor)
{
    alignas(8) char window[8];
    EditorPlugin plugin;
    // Three ticks: without a window, with one that is not displayed, and with both. Only the last
    // may reach ProcessUpdate, hence one update.
    plugin.OnTimer();
    plugin.pluginWindow = reinterpret_cast<MControl*>(window);
    plugin.OnTimer();
    plugin.GetShared().windowDisplayed = true;
    plugin.OnTimer();
    EXPECT_EQ(plugin.updates, 1);
    // Cleared by hand, because the pointer leads to local bytes and must not be taken for a window
    // when the plug-in is destroyed.
    plugin.pluginWindow = nullptr;
}

TEST_F(PluginTest, AnyChangeRequestIsServedOnceByTheNextBlock)
{
    CorePlugin plugin;
    // A block without a request must leave anyChanges at 0, so the later 1 comes from
    // SetUpdateNeeded. Two blocks follow that one request, and the value is read after the second,
    // where it must still be 1.
    plugin.ProcessVoicesBefore(64);
    EXPECT_EQ(plugin.anyChanges, 0);
    plugin.SetUpdateNeeded();
    plugin.ProcessVoicesBefore(64);
    plugin.ProcessVoicesBefore(64);
    EXPECT_EQ(plugin.anyChanges, 1);
}

} // namespace MAudioPluginTestFile
