/*
 * Checks what storing and loading a plug-in's settings does around the settings themselves: which
 * locks are held, how undo, nesting and update counters move, and what is shown to the user. A
 * probe plug-in records the lock state from inside the store call, and each test compares those
 * records with the state after the call returns. Sub-plugins are linked to a host by hand through
 * parent and unlinked before the test ends. Some results pass through namespace-level variables
 * that a test must set or clear before it loads. The last test runs loads, saves and block-like
 * reads on separate threads.
 */
#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "MPluginServices.h"
#include "core/StateTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "threads/MSynchronizer.h"
#include "kernel/threads/MThreadTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginStoreAndUpdateTestFile
{

using namespace StateTest;

namespace
{

class StoreAndUpdateTest : public CoreTest
{
};

// A plug-in that looks around while its settings are stored.
class ProbePlugin : public StatePlugin
{
public:
    // Samples the locks first, then stores, then runs the hook, then fails on request. With that
    // order the records exist even when the call throws, and a failing load has already read its
    // values.
    void StorePluginSettings(MXmlStore& store) override
    {
        processingFree = FreeElsewhere(GetProcessingLock());
        automationFree = FreeElsewhere(GetAutomationLock());
        accessFree = FreeElsewhere(GetRootPlugin().GetParameterAccessSynchronizer());
        // -1 stands for a missing parameter lock, so it cannot be confused with a depth of 0.
        lockDepth = paramLock != nullptr ? paramLock->lockDepth : -1;
        rootLockDepth = GetRootPlugin().paramLock != nullptr ? GetRootPlugin().paramLock->lockDepth : -1;
        outCounter = automationOut.load();
        StatePlugin::StorePluginSettings(store);
        // After the load's registry rebuild, where links are resolved.
        if (during)
            during(store);
        // The two failures take different routes: an MException is expected to end the load
        // silently, a thrown int to reach the fatal exception observer.
        if (failure == 1)
            throw MException("failed");
        if (failure == 2)
            throw 42;
    }

    std::function<void(MXmlStore&)> during;
    int failure = 0;
    // These start as true, so an expectation of false passes only if the store really ran and
    // found the lock taken.
    bool processingFree = true;
    bool automationFree = true;
    bool accessFree = true;
    int lockDepth = 0;
    int rootLockDepth = 0;
    int outCounter = 0;
};

// A host that stores one sub-plugin in its element "Sub".
class HostPlugin : public ProbePlugin
{
public:
    // The host's own settings go first, then the sub-plugin's in a nested store. sub is
    // dereferenced without a check, so it must be set before the first load or save.
    void Store(MXmlStore& store) override
    {
        ProbePlugin::Store(store);
        MXmlStore nested(store, MStringT<60>("Sub"));
        sub->StoreAndUpdateSubPlugin(nested);
    }
    ProbePlugin* sub = nullptr;
};

// Gives a non-null pointer to stand for an open window. It points at an int, so it must never be
// dereferenced; RecordShown ignores it for that reason.
MControl* FakeWindow()
{
    static int window;
    return reinterpret_cast<MControl*>(&window);
}

// At namespace scope so that both the captureless observer and RecordShown can reach it. Tests
// clear it before use because it outlives them.
std::vector<std::string> Shown;
bool ShownWithLocksFree = false;
// Must point to a live plug-in before a text window can be shown, since RecordShown dereferences
// it.
ProbePlugin* Watched = nullptr;
void RecordShown(MControl&, MStringT<60> const& title, MStringT<60> const& text)
{
    Shown.push_back(Text(title) + ": " + Text(text));
    // Probed inside the callback, because after the load returns the lock is free anyway and would
    // prove nothing about the order.
    ShownWithLocksFree = FreeElsewhere(Watched->GetProcessingLock());
}

} // namespace

TEST_F(StoreAndUpdateTest, ALoadHoldsTheLocksAndASaveOnlyTheParameterAccessSynchronizer)
{
    ProbePlugin plugin;
    plugin.InitializePlugin();
    MXmlItem root("S");
    Save(plugin, root);
    EXPECT_TRUE(plugin.processingFree);
    EXPECT_TRUE(plugin.automationFree);
    EXPECT_FALSE(plugin.accessFree);
    // The load overwrites the flags the save left, which is why the save's expectations stand
    // before it.
    Load(plugin, root);
    EXPECT_FALSE(plugin.processingFree);
    EXPECT_FALSE(plugin.automationFree);
    EXPECT_FALSE(plugin.accessFree);
    EXPECT_TRUE(FreeElsewhere(plugin.GetProcessingLock()));
    EXPECT_TRUE(FreeElsewhere(plugin.GetParameterAccessSynchronizer()));
}

TEST_F(StoreAndUpdateTest, ASubPluginSharingHostLocksLoadsUnderTheTopMostLocks)
{
    ProbePlugin host;
    host.InitializePlugin();
    ProbePlugin sub;
    sub.parent = &host;
    // Set before InitializePlugin, together with the parent, so initialisation already sees a
    // sub-plugin that shares its host's locks.
    sub.SetPluginFlag(MPlugin::FlagSharesHostLocks, true);
    sub.InitializePlugin();
    bool hostProcessingFree = true;
    // The probe's own fields cover the sub-plugin's processing lock, so the host's needs this
    // extra look from inside the load.
    sub.during = [&](MXmlStore&)
    {
        hostProcessingFree = FreeElsewhere(host.GetProcessingLock());
    };
    MXmlItem root("S");
    Load(sub, root);
    EXPECT_FALSE(hostProcessingFree);
    EXPECT_TRUE(sub.processingFree) << "its own lock is not the one taken";
    EXPECT_FALSE(sub.accessFree);
    sub.parent = nullptr;
}

TEST_F(StoreAndUpdateTest, TheParameterLocksRunAroundTheStoreInBothDirections)
{
    ProbePlugin host;
    host.InitializePlugin();
    ProbePlugin sub;
    sub.parent = &host;
    sub.InitializePlugin();
    host.paramLock->enabled = 1;
    sub.paramLock->enabled = 1;
    for (bool saving : {true, false})
    {
        MXmlItem root("S");
        MXmlStore store(root, saving);
        if (!saving)
            root.SetAttribute(MStringAndHashT<24>("x"), MVariant(1));
        sub.PerformStoreAndUpdate(store, true, true);
        // Inside the store both locks are one level deep and the counter is 1; afterwards all
        // three must be back at 0, which shows that each entry is paired with one exit.
        EXPECT_EQ(sub.lockDepth, 1);
        EXPECT_EQ(sub.rootLockDepth, 1);
        EXPECT_EQ(sub.paramLock->lockDepth, 0);
        EXPECT_EQ(host.paramLock->lockDepth, 0);
        EXPECT_EQ(sub.outCounter, 1);
        EXPECT_EQ(sub.automationOut.load(), 0);
    }
    sub.parent = nullptr;
}

TEST_F(StoreAndUpdateTest, UndoIsResetOrGivenThePreLoadState)
{
    ProbePlugin plugin;
    plugin.InitializePlugin();
    ASSERT_EQ(plugin.undoEnabled, 1);
    // 0.125 differs from the default of 0.5, so the snapshot taken before the load and the value
    // after it cannot be mixed up.
    plugin.mix.SetParameterEdited(0.125);
    MXmlItem root("S");
    // The last argument chooses the undo handling: false keeps the old state as one undo step,
    // true empties the history.
    Load(plugin, root, false);
    // An assertion, because element 0 is read below and must exist.
    ASSERT_EQ(plugin.undoHistory.GetCount(), 1);
    EXPECT_EQ(plugin.undoHistory.GetPosition(), 1);
    EXPECT_EQ(plugin.undoEnabled, 1);
    // Refers into the history, so it must not be used after the next load, which empties it.
    MXmlItem const& snapshot = plugin.undoHistory[0]->settings;
    EXPECT_EQ(Text(snapshot.GetAttribute(MStringAndHashT<24>("#Mix"), MStringT<60>())), "0.125");
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.5) << "the empty tree loaded the default";

    Load(plugin, root, true);
    EXPECT_EQ(plugin.undoHistory.GetCount(), 0);
    EXPECT_EQ(plugin.undoHistory.GetPosition(), 0);
}

TEST_F(StoreAndUpdateTest, NestedLoadsUpdateOnceAtTheOutermostLevelAsFullStates)
{
    HostPlugin host;
    host.InitializePlugin();
    ProbePlugin sub;
    sub.parent = &host;
    sub.InitializePlugin();
    host.sub = &sub;

    // Both elements carry Limiter="1". The host loads as a preset and stays at 0, while the
    // sub-plugin does not see the mark and takes the 1.
    auto preset = Parse(R"(<P Limiter="1"><Sub Limiter="1"/></P>)");
    preset->SetPresetMark(true);
    bool markDuringSub = true;
    sub.during = [&](MXmlStore& store)
    {
        markDuringSub = store.IsPreset();
    };
    Load(host, *preset);
    EXPECT_EQ(host.loadUpdates, 1);
    EXPECT_EQ(host.loadUpdatesGUI, 1);
    EXPECT_EQ(sub.loadUpdates, 0);
    EXPECT_FALSE(markDuringSub);
    // The mark is hidden from the nested store but must still be on the caller's tree afterwards.
    EXPECT_TRUE(preset->HasPresetMark());
    EXPECT_EQ(host.limiter, 0) << "a preset keeps the host's global settings";
    EXPECT_EQ(sub.limiter, 1) << "the sub-plugin loads its own as a full state";
    EXPECT_EQ(host.mappingChangeNesting, 0);
    sub.parent = nullptr;
}

TEST_F(StoreAndUpdateTest, ALoadFlushesSetsUpAndRefreshesWhatWasSent)
{
    ProbePlugin plugin;
    plugin.InitializePlugin();
    // Both requests are cleared first, so that finding them set later can be put down to the load
    // and not to initialisation.
    plugin.SetBaseFlag(MAudioPluginBase::BaseFlagFlushRequested, false);
    plugin.TakeUpdateNeeded();
    int const setups = plugin.setups;
    auto root = Parse(R"(<S #="1" #Mix="0.75"/>)");
    Load(plugin, *root);
    EXPECT_TRUE(plugin.HasBaseFlag(MAudioPluginBase::BaseFlagFlushRequested));
    EXPECT_GE(plugin.setups, setups + 2) << "after the store and in LoadUpdate";
    EXPECT_TRUE(plugin.IsUpdateNeeded());
    EXPECT_FALSE(plugin.HasBaseFlag(MAudioPluginBase::BaseFlagInitialising));
    EXPECT_FALSE(plugin.storing);
    int const mix = plugin.GetParameterIndex(plugin.mix);
    // A parameter that is not found would give a negative index, which must not reach
    // GetAutomaton.
    ASSERT_GE(mix, 0);
    EXPECT_DOUBLE_EQ(plugin.GetAutomaton(mix).lastSentValue, 0.75);
}

TEST_F(StoreAndUpdateTest, AFailedLoadGivesEverythingBack)
{
    // The observer is process-wide, so the previous one is kept and put back at the end; otherwise
    // later tests would go on writing into Shown.
    MFatalExceptionObserver const previous =
        MSetFatalExceptionObserver([](MStringT<60> const& text) { Shown.push_back(Text(text)); });
    for (int failure : {1, 2})
    {
        Shown.clear();
        ProbePlugin plugin;
        plugin.InitializePlugin();
        plugin.paramLock->enabled = 1;
        plugin.failure = failure;
        auto root = Parse(R"(<S #="1" #Mix="0.75"/>)");
        // Undo is not reset here, so the load has undo state to restore, and undoEnabled must be 1
        // again despite the exception.
        Load(plugin, *root, false);
        EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.75) << "what loaded stays loaded";
        EXPECT_EQ(plugin.paramLock->lockDepth, 0);
        EXPECT_EQ(plugin.automationOut.load(), 0);
        EXPECT_EQ(plugin.undoEnabled, 1);
        EXPECT_FALSE(plugin.storing);
        EXPECT_EQ(plugin.mappingChangeNesting, 0);
        EXPECT_TRUE(FreeElsewhere(plugin.GetProcessingLock()));
        EXPECT_TRUE(FreeElsewhere(plugin.GetParameterAccessSynchronizer()));
        EXPECT_EQ(Shown,
                  failure == 2 ? std::vector<std::string>{"SYSTEM EXCEPTION! StoreLock"} : std::vector<std::string>{});
    }
    MSetFatalExceptionObserver(previous);
}

TEST_F(StoreAndUpdateTest, MissingParametersAreShownAfterTheLocksAreReleased)
{
    ProbePlugin plugin;
    plugin.InitializePlugin();
    // Window pointer and displayed flag together make the plug-in look open, so there is a parent
    // to show the log on.
    plugin.pluginWindow = FakeWindow();
    plugin.GetShared().windowDisplayed = true;
    // Two lookups fill the log: "Gone" matches nothing and returns -1, while "mix" is resolved to
    // the parameter Mix and logged as a replacement.
    plugin.during = [&](MXmlStore&)
    {
        EXPECT_EQ(plugin.GetParameterByID(MStringT<60>("Gone"), nullptr), -1);
        EXPECT_EQ(plugin.GetParameterByID(MStringT<60>("mix"), nullptr), plugin.GetParameterIndex(plugin.mix));
    };
    Watched = &plugin;
    Shown.clear();
    struct : MPluginDialogs
    {
        void ShowTextWindow(MControl& parent, MStringT<60> const& title, MStringT<60> const& text) override
        {
            RecordShown(parent, title, text);
        }
    } windows;
    // Held in an optional so that reset can end the installation right after the load, before an
    // assertion may leave the test. windows is declared earlier and so outlives it.
    std::optional<MScopedService<MPluginDialogs>> installed(std::in_place, MPluginDialogs::Installed, windows);
    auto root = Parse("<S/>");
    Load(plugin, *root);
    installed.reset();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], "Parameter replacement log: Parameter doesn't exist: TestPlugin Gone\nmix   >>>>   Mix\n");
    EXPECT_TRUE(ShownWithLocksFree);
    // The log is emptied once shown, so a later load does not repeat old entries.
    EXPECT_TRUE(plugin.GetShared().mappingLog.IsEmpty());
}

// Blocks try the processing lock and read parameters while one thread loads
// and another saves; run under ThreadSanitizer to see the hand-offs.
TEST_F(StoreAndUpdateTest, LoadsRunWhileBlocksAndSavesRun)
{
    StatePlugin plugin;
    plugin.InitializePlugin();
    MXmlItem state("S");
    plugin.mix.SetParameterEdited(0.25);
    Save(plugin, state);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> busy{0};
    // Gives the value read under the lock somewhere to go, so the read is not an unused
    // expression. It is never checked.
    std::atomic<double> sink{0.0};
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                // Tries the lock without waiting, as a block would. Exit is called only when the
                // attempt succeeded; otherwise the pass counts as busy.
                if (plugin.GetProcessingLock().Enter(false))
                {
                    sink = plugin.mix.GetParameterProcessing();
                    plugin.GetProcessingLock().Exit();
                    ++blocks;
                }
                else
                    ++busy;
                std::this_thread::yield();
            }
        });
    std::thread saver(
        [&]
        {
            for (int i = 0; i < 50; ++i)
            {
                MXmlItem root("S");
                Save(plugin, root);
            }
        });
    // The audio thread is running before the loads start (on a loaded
    // machine it may otherwise not get a turn at all).
    while (blocks.load() + busy.load() == 0)
        std::this_thread::yield();
    // Each load brings in the same 0.25 that is already set, so the final value does not depend on
    // how the threads interleave.
    for (int i = 0; i < 50; ++i)
        Load(plugin, state);
    saver.join();
    // Set after the saver has finished, so the reading thread overlaps all loads and saves, and
    // before join, which would otherwise wait forever.
    stop = true;
    audio.join();
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.25);
    // The sum is checked and not blocks alone, because how often the lock is found free depends on
    // scheduling.
    EXPECT_GT(blocks.load() + busy.load(), 0);
}

} // namespace MAudioPluginStoreAndUpdateTestFile
