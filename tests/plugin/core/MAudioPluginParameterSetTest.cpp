/*
 * Checks how a plug-in's parameter registry is built, joined with that of a hosted sub-plugin,
 * rebuilt on request and reported through the replacement log, then how a boolean parameter
 * applies edits. SetPlugin is the probe for the registry tests: a test changes its fields, asks
 * for an update, and its AddParameters override runs while the registry is filled again. Settings
 * that shape the registry are therefore made before InitializePlugin, InitializeParameters or
 * RequestUpdateParameterSet. The log tests catch window text in static storage, which HookScope
 * resets on construction. The threading tests use latches and try-locks to fix which thread holds
 * what.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <thread>

#include "core/CoreTestSupport.h"
#include "events/MRealTimeScope.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameterBool.h"
#include "runtime/MException.h"

namespace
{

class ParameterSetTest : public CoreTest
{
};

// Lists the registered IDs in registry order, hidden ones included, because it walks the
// automation count and not the smaller count of parameters shown to the host.
std::vector<std::string> IDs(MAudioPluginBase& plugin)
{
    std::vector<std::string> ids;
    for (int i = 0; i < plugin.GetAutomationCount(); ++i)
        ids.push_back(Text(plugin.GetParameterID(i)));
    return ids;
}

using List = std::vector<std::string>;

// A plug-in with a parameter set that a test can change, hosting at most
// one sub-plugin the way the modular host does.
class SetPlugin : public CorePlugin
{
public:
    SetPlugin()
    {
        // With no multiparameters and no controllers, a plug-in registers just four parameters of
        // its own: Bypass and the three oversampling ones. The expected counts below build on that
        // 4.
        multiParameterCount = 0;
        controllerCount = 0;
    }

    void AddParameters() override
    {
        // The order decides the indices: the base's parameters come first, then the extra ones,
        // then those of the sub-plugin.
        MAudioPlugin::AddParameters();
        for (auto& p : extra)
            AddParameter(*p, "");
        if (sub != nullptr)
            AddSubPluginParameters(*sub, section, hideSub);
        // Written while the set is being built, so the line is in the log by the time the update
        // comes to show it.
        if (!logLine.empty())
        {
            GetShared().mappingLog << logLine.c_str();
        }
    }
    char UpdateParameterSet() override
    {
        // Read before the possible throw and before the base runs, so it holds the root's counter
        // as it stands in the middle of an update. It stays -1 if no update reached this plug-in.
        countDuringUpdate = GetRootPlugin().automationOut.load();
        if (failUpdate)
            throw MException("update failed");
        return MAudioPlugin::UpdateParameterSet();
    }

    // Places sub inside this plug-in: what preparing a sub-plugin wires.
    void Host(SetPlugin& child, char const* name, char hide = 0)
    {
        // Only pointers are stored, so both plug-ins must stay alive while parameters are built.
        // Call this before the parent's InitializeParameters, which reads sub, section and hideSub
        // through AddParameters.
        sub = &child;
        section = name;
        hideSub = hide;
        child.parent = this;
        child.SetPluginFlag(MPlugin::FlagSubPlugin, true);
        child.SetShared(&GetShared());
        // The child's change event is passed on to this plug-in's event of the same kind, and its
        // after-change event calls this plug-in's handler. That link lets an update requested on
        // the child also rebuild the parent's registry.
        child.parameterSetChangeEvent.Add(&parameterSetChangeEvent, &MEvent<MOnNotifyParams>::OnEvent);
        child.parameterSetChangeAfterEvent.Add(static_cast<MAudioPluginBase*>(this),
                                               &MAudioPluginBase::OnParameterSetChangeAfterSubPluginHandler);
    }

    // Held by unique_ptr so that a parameter keeps its address when the vector grows, since
    // registry records refer to parameters by pointer. Tests create them with a null owner, so
    // they are registered only by the loop in AddParameters, at the next build.
    std::vector<std::unique_ptr<TestParameter>> extra;
    SetPlugin* sub = nullptr;
    MStringT<60> section;
    char hideSub = 0;
    std::string logLine;
    bool failUpdate = false;
    int countDuringUpdate = -1;
};

// The state is static so that tests can read it without reaching into the installed hook objects.
// It outlives each test, so a HookScope must be made before relying on it.
struct ShownLog
{
    static inline std::vector<std::pair<std::string, std::string>> windows;
    static inline bool secret = false;
    static void Show(MControl&, MStringT<60> const& title, MStringT<60> const& text)
    {
        windows.push_back({Text(title), Text(text)});
    }
    static bool Secret() { return secret; }
};

struct ShownDialogs final : MPluginDialogs
{
    void ShowTextWindow(MControl& parent, MStringT<60> const& title, MStringT<60> const& text) override
    {
        ShownLog::Show(parent, title, text);
    }
};

struct ShownOptions final : MPluginWindowSystemOptions
{
    bool SecretFeaturesEnabled() override { return ShownLog::Secret(); }
};

class HookScope
{
public:
    HookScope()
    {
        // The members are constructed before this body runs, so the hooks are already installed
        // when the record is emptied.
        ShownLog::windows.clear();
        ShownLog::secret = false;
    }

private:
    ShownDialogs dialogs;
    ShownOptions options;
    // Declared after dialogs and options, so these are constructed later and destroyed first; the
    // installed objects outlive their installation.
    MScopedService<MPluginDialogs> dialogsInstalled{MPluginDialogs::Installed, dialogs};
    MScopedService<MPluginWindowSystemOptions> optionsInstalled{MPluginWindowSystemOptions::Installed, options};
};

} // namespace

TEST_F(ParameterSetTest, SubsystemParametersAreRegisteredButHidden)
{
    struct Case
    {
        bool extended;
        List ids;
    } const cases[] = {
        {true, {"Level", "Bypass", "Oversampling (normal)", "Oversampling (offline)", "HQ oversampling"}},
        {false, {"Level", "Bypass"}},
    };
    for (auto const& c : cases)
    {
        SetPlugin plugin;
        // Set before InitializePlugin, which builds the registry. With the flag on, five IDs are
        // registered, without it two, and in both cases the host is shown one.
        plugin.extendedFeatures = c.extended;
        TestParameter level(&plugin, "Level");
        plugin.InitializePlugin();
        EXPECT_EQ(IDs(plugin), c.ids);
        EXPECT_EQ(plugin.GetParameterCount(), 1) << "only Level is listed to the host";
    }
}

TEST_F(ParameterSetTest, MultiparametersToHostShowsExactlyThem)
{
    SetPlugin plugin;
    plugin.multiParameterCount = 3;
    plugin.multiParametersToHost = true;
    TestParameter level(&plugin, "Level");
    plugin.InitializePluginFeatures();
    plugin.FinalizePluginFeatures();
    plugin.InitializeParameters(0);
    EXPECT_EQ(plugin.GetParameterCount(), 3);
    // Multiparameters are named by their position when they are registered.
    EXPECT_EQ((List{IDs(plugin)[0], IDs(plugin)[1], IDs(plugin)[2]}), (List{"Param 1", "Param 2", "Param 3"}));
    EXPECT_FALSE(level.IsHostVisible());
    // The three multiparameters take indices 0 to 2, so Level can come no earlier than 3.
    EXPECT_GE(plugin.GetParameterIndex(level), 3) << "still automatable inside the plug-in";
}

TEST_F(ParameterSetTest, SubPluginParametersJoinUnderTheirSection)
{
    SetPlugin parent, sub;
    TestParameter gain(&sub, "Gain"), mix(&sub, "Mix");
    parent.Host(sub, "Reverb");
    parent.InitializeParameters(0);
    for (char const* id : {"Reverb - Gain", "Reverb - Mix", "Reverb - Bypass", "Reverb - Oversampling (normal)",
                           "Reverb - Oversampling (offline)", "Reverb - HQ oversampling"})
    {
        int* const index = parent.SearchParameterIDHashMap(id);
        // The lookup gives a pointer to the index, null for an unknown ID, so the test must stop
        // here before the pointer is read.
        ASSERT_NE(index, nullptr) << id;
        EXPECT_EQ(parent.GetAutomaton(*index).subPluginRecord, 1) << id;
    }
    // Four are the parent's own (Bypass and three oversampling), six the sub-plugin's (Gain, Mix,
    // Bypass and three oversampling).
    EXPECT_EQ(parent.GetAutomationCount(), 4 + 6);
    EXPECT_EQ(parent.GetParameterCount(), 2) << "the module's own visible parameters";
}

TEST_F(ParameterSetTest, HiddenSubPluginParametersStayInternal)
{
    SetPlugin parent, sub;
    TestParameter gain(&sub, "Gain");
    parent.Host(sub, "Reverb", 1);
    parent.InitializeParameters(0);
    EXPECT_EQ(parent.GetParameterCount(), 0);
    // Hiding affects only what the host is shown: the parameter still has an index in the parent's
    // registry, although the visible count is 0.
    EXPECT_GE(parent.GetParameterIndex(gain), 0);
}

TEST_F(ParameterSetTest, NoExportAddsNothingAndBuildsNoSubRegistry)
{
    SetPlugin parent, sub;
    TestParameter gain(&sub, "Gain");
    parent.subPluginParametersExported = false;
    parent.Host(sub, "Reverb");
    parent.InitializeParameters(0);
    // The sub-plugin's registry is filled as part of adding its parameters to the parent, so with
    // the export off it stays empty too.
    EXPECT_EQ(sub.GetAutomationCount(), 0);
    for (std::string const& id : IDs(parent))
        EXPECT_EQ(id.find("Reverb"), std::string::npos) << id;
}

TEST_F(ParameterSetTest, MultiparametersOnlyExportsThemAndBypass)
{
    SetPlugin parent, sub;
    sub.multiParametersExportedOnly = true;
    sub.multiParameterCount = 2;
    TestParameter gain(&sub, "Gain");
    sub.InitializePluginFeatures();
    sub.FinalizePluginFeatures();
    // The first multiparameter leads (a negative tag), the second has the
    // automation version 7.
    sub.leadingMultiParameterCount = 1;
    sub.multiParameterAutomationVersion = 7;
    sub.multiParameterAutomationFirstIndex = 1;
    parent.Host(sub, "Reverb");
    parent.InitializeParameters(0);
    // The 3 are Param 1, Param 2 and Bypass. Gain and the sub-plugin's oversampling parameters are
    // left out, which is why the lookup of Gain at the end gives -1.
    EXPECT_EQ(parent.GetAutomationCount(), 4 + 3);
    for (char const* id : {"Reverb - Param 1", "Reverb - Param 2", "Reverb - Bypass"})
    {
        int* const index = parent.SearchParameterIDHashMap(id);
        ASSERT_NE(index, nullptr) << id;
        EXPECT_EQ(parent.GetAutomaton(*index).subPluginRecord, 1) << id;
    }
    EXPECT_EQ(sub.multiParameters[0]->GetParameter().GetHostNumber(), 0) << "a negative tag becomes 0";
    EXPECT_EQ(sub.multiParameters[1]->GetParameter().GetHostNumber(), 7);
    EXPECT_EQ(parent.GetParameterIndex(gain), -1);
}

TEST_F(ParameterSetTest, UpdateRebuildsTheTreeAndRestoresTheCounter)
{
    SetPlugin parent, sub;
    TestParameter gain(&sub, "Gain");
    parent.Host(sub, "Reverb");
    parent.InitializeParameters(0);
    int const before = parent.GetAutomationCount();
    // Starting from 2 tells restoring apart from resetting: the counter must read 3 during the
    // update and 2 afterwards, where a plain reset would leave 0.
    parent.automationOut = 2;
    sub.extra.push_back(std::make_unique<TestParameter>(nullptr, "Width"));
    // The request is made on the child, yet the new parameter must appear in both registries, in
    // the parent's under the section name.
    sub.RequestUpdateParameterSet(0);
    EXPECT_EQ(sub.countDuringUpdate, 3) << "the root's counter is raised during the update";
    EXPECT_EQ(parent.automationOut.load(), 2);
    EXPECT_EQ(parent.GetAutomationCount(), before + 1);
    List const ids = IDs(parent);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "Reverb - Width"), ids.end());
    EXPECT_NE(sub.GetParameterIndex(*sub.extra[0]), -1);
}

// An update that builds the same registry takes its records back, with
// their handlers and lookups (only what the values decide runs again); one
// that builds another registry connects every new record.
TEST_F(ParameterSetTest, AnUnchangedUpdateKeepsTheRecordsAndTheirHandlers)
{
    SetPlugin plugin;
    TestParameter gain(&plugin, "Gain");
    TestParameter width(&plugin, "Width");
    plugin.InitializeParameters(0);
    int const count = plugin.GetAutomationCount();
    int const index = plugin.GetParameterIndex(gain);
    ASSERT_GE(index, 0);
    // The address is kept, not a copy, so that the comparison after the rebuild can tell a record
    // taken back from an equal new one.
    MAudioPluginBase::MAutomaton const* record = &plugin.GetAutomaton(index);
    int const handlers = record->GetEventCount();
    ASSERT_GT(handlers, 0);
    // Edited before the update so that the record taken back must carry the present value:
    // lastSentValue is expected to be 0.7 afterwards.
    gain.SetParameterEdited(0.7);
    plugin.UpdateParameterSet();
    // UpdateParameterSet called directly only empties the registry. InitializeParameters has to
    // follow to fill it again.
    EXPECT_EQ(plugin.GetAutomationCount(), 0);
    plugin.InitializeParameters(0);
    ASSERT_EQ(plugin.GetAutomationCount(), count);
    EXPECT_EQ(&plugin.GetAutomaton(index), record);
    EXPECT_EQ(record->GetEventCount(), handlers);
    EXPECT_FALSE(record->retired);
    EXPECT_EQ(record->lastSentValue, 0.7);
    EXPECT_EQ(plugin.GetParameterIndex(width), plugin.GetParameterIndex(width));
    EXPECT_EQ(Text(plugin.GetParameterID(index)), "Gain");

    plugin.extra.push_back(std::make_unique<TestParameter>(nullptr, "Depth"));
    plugin.UpdateParameterSet();
    plugin.InitializeParameters(0);
    ASSERT_EQ(plugin.GetAutomationCount(), count + 1);
    // One more parameter makes the registry differ, so the old records cannot simply return. Each
    // record must have the handler count measured before, since one connected twice or not at all
    // would show here.
    for (int i = 0; i < plugin.GetAutomationCount(); ++i)
    {
        EXPECT_EQ(plugin.GetAutomaton(i).GetEventCount(), handlers) << i;
        EXPECT_FALSE(plugin.GetAutomaton(i).retired) << i;
    }
    List const ids = IDs(plugin);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "Depth"), ids.end());
    EXPECT_GE(plugin.GetParameterIndex(*plugin.extra[0]), 0);
    EXPECT_EQ(plugin.GetParameterIndex(gain), plugin.GetParameterIndex(gain));
}

TEST_F(ParameterSetTest, AFailedUpdateReleasesTheLocksAndTheCounter)
{
    SetPlugin plugin;
    TestParameter level(&plugin, "Level");
    plugin.InitializeParameters(0);
    plugin.failUpdate = true;
    // The exception starts in the UpdateParameterSet override, while the counter is raised, and
    // must reach the caller with the counter back at 0.
    EXPECT_THROW(plugin.RequestUpdateParameterSet(1), MException);
    EXPECT_EQ(plugin.automationOut.load(), 0);
    bool lockedElsewhere = true;
    // Tried from a second thread, because a try from the thread that ran the update would prove
    // nothing if the lock lets its own holder in again.
    std::thread other(
        [&]
        {
            lockedElsewhere = !plugin.GetProcessingLock().Enter(false, 1, false);
            if (!lockedElsewhere)
                plugin.GetProcessingLock().Exit(1);
        });
    other.join();
    EXPECT_FALSE(lockedElsewhere);
    plugin.automationOut = 0;
    plugin.failUpdate = false;
    // Raising and lowering by one would bring -3 back to -3; the update is expected to end at 0
    // instead.
    plugin.automationOut.store(-3);
    plugin.RequestUpdateParameterSet(0);
    EXPECT_EQ(plugin.automationOut.load(), 0) << "a counter below 1 ends at 0";
}

// A block on another thread try-locks the root's processing lock, as every
// audio block does, and reads the registries while it holds it; the main
// thread rebuilds the tree meanwhile. Run under ThreadSanitizer this shows
// that no block sees a registry being rebuilt.
TEST_F(ParameterSetTest, BlocksThatTryTheProcessingLockNeverSeeARebuild)
{
    SetPlugin parent, sub;
    TestParameter gain(&sub, "Gain");
    parent.Host(sub, "Reverb");
    parent.InitializeParameters(0);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> busy{0};
    std::latch started(1);
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            started.count_down();
            while (!stop.load())
            {
                // A failed try counts as busy and goes round again without reading anything, so
                // the registries are touched only between Enter and Exit.
                if (!parent.GetProcessingLock().Enter(false, 1, false))
                {
                    ++busy;
                    continue;
                }
                int const count = parent.GetAutomationCount();
                double sum = 0.0;
                for (int i = 0; i < count; ++i)
                    sum += parent.GetAutomaton(i).parameter->GetParameterEdited();
                for (int i = 0; i < sub.GetAutomationCount(); ++i)
                    sum += sub.GetAutomaton(i).parameter->GetParameterEdited();
                // Using the sum gives the reads a visible effect. If it ends the loop, the lock is
                // still released below before the condition is tested.
                if (sum < 0.0)
                    stop = true;
                parent.GetProcessingLock().Exit(1);
                ++blocks;
            }
        });
    // Waits until the audio thread is running, so the rebuilds do not all happen before its first
    // block.
    started.wait();
    for (int round = 0; round < 40; ++round)
    {
        // Even rounds add a parameter and odd rounds rebuild an unchanged set, so both kinds of
        // update meet the blocks. Adding needs no lock, as the audio thread reads the registries
        // and never this vector.
        if (round % 2 == 0)
            sub.extra.push_back(std::make_unique<TestParameter>(nullptr, "Extra"));
        sub.RequestUpdateParameterSet(0);
    }
    stop = true;
    audio.join();
    EXPECT_GT(parent.GetAutomationCount(), 0);
    // Gain, the 20 parameters added in the even rounds of 40, and the sub-plugin's own four make
    // 25.
    EXPECT_EQ(sub.GetAutomationCount(), 1 + 20 + 4);
}

TEST_F(ParameterSetTest, AnUpdateRequestedOnTheAudioThreadWaitsForTheMainThread)
{
    SetPlugin plugin;
    TestParameter level(&plugin, "Level");
    plugin.InitializeParameters(0);
    plugin.extra.push_back(std::make_unique<TestParameter>(nullptr, "Added"));
    {
        // Marks this very thread as the audio thread until the block ends, so no second thread is
        // needed. Within it the update may only be noted as pending; the timer call after it
        // carries it out.
        MRealTimeScope realTime;
        plugin.RequestUpdateParameterSet(0);
        EXPECT_TRUE(plugin.IsParameterSetUpdatePending());
        plugin.ServicePendingUpdates();
        EXPECT_TRUE(plugin.IsParameterSetUpdatePending()) << "not served on the audio thread";
    }
    EXPECT_EQ(plugin.GetParameterIndex(*plugin.extra[0]), -1);
    plugin.OnTimer();
    EXPECT_FALSE(plugin.IsParameterSetUpdatePending());
    EXPECT_NE(plugin.GetParameterIndex(*plugin.extra[0]), -1);
}

TEST_F(ParameterSetTest, ReplacementLogIsShownOnceThenEmptied)
{
    HookScope hooks;
    // Eight raw bytes serve as the address of a window. No MControl lives there, so the pointer
    // may be passed on and compared with null but not used as an object; ShownLog::Show ignores
    // it.
    alignas(8) char window[8];
    SetPlugin plugin;
    plugin.pluginWindow = reinterpret_cast<MControl*>(window);
    plugin.GetShared().windowDisplayed = true;
    plugin.InitializeParameters(0);
    // Text left from before the update must not be shown, so the window is expected to hold only
    // the line AddParameters writes.
    plugin.GetShared().mappingLog = "stale\n";
    plugin.logLine = "Gain -> Level\n";
    plugin.RequestUpdateParameterSet(1);
    ASSERT_EQ(ShownLog::windows.size(), 1u);
    EXPECT_EQ(ShownLog::windows[0].first, "Parameter replacement log");
    EXPECT_EQ(ShownLog::windows[0].second, "Gain -> Level\n") << "the log starts empty with the update";
    EXPECT_EQ(Text(plugin.GetShared().mappingLog), "");
    // Without a line to write, the second update leaves the log empty, and the count of windows
    // must stay at 1.
    plugin.logLine.clear();
    plugin.RequestUpdateParameterSet(1);
    EXPECT_EQ(ShownLog::windows.size(), 1u) << "nothing new to show";
    // Cleared before the plug-in is destroyed, so that its destructor does not meet a pointer to
    // raw bytes.
    plugin.pluginWindow = nullptr;
}

TEST_F(ParameterSetTest, ReplacementLogShowsOnlyWhereItCanBeSeen)
{
    struct Case
    {
        char const* what;
        char show;
        bool secret;
        bool window;
        bool displayed;
        bool available;
        bool shown;
    } const cases[] = {
        {"asked", 1, false, true, true, true, true},
        {"not asked, secret features off", 0, false, true, true, true, false},
        {"not asked, secret features on", 0, true, true, true, true, true},
        {"no window", 1, false, false, true, true, false},
        {"editor not shown", 1, false, true, false, true, false},
        {"log not available", 1, false, true, true, false, false},
    };
    alignas(8) char window[8];
    for (auto const& c : cases)
    {
        HookScope hooks;
        // Must follow the HookScope, whose constructor sets the flag back to false.
        ShownLog::secret = c.secret;
        SetPlugin plugin;
        // Uses systemWindow where the test above uses pluginWindow, so the two tests together
        // cover both ways to have a window.
        plugin.systemWindow = c.window ? reinterpret_cast<MControl*>(window) : nullptr;
        plugin.GetShared().windowDisplayed = c.displayed;
        plugin.replacementLogAvailable = c.available;
        plugin.GetShared().mappingLog = "B -> C";
        MStringT<60> prefix("A; ");
        plugin.DisplayMappingChanges(c.show, &prefix);
        EXPECT_EQ(ShownLog::windows.size(), c.shown ? 1u : 0u) << c.what;
        // The check for an empty list keeps a failed expectation above from reading a first
        // element that does not exist.
        if (c.shown && !ShownLog::windows.empty())
        {
            EXPECT_EQ(ShownLog::windows[0].second, "A; B -> C");
        }
        EXPECT_EQ(Text(plugin.GetShared().mappingLog), "") << c.what << ": emptied either way";
    }
}

TEST_F(ParameterSetTest, ReplacementLogWithoutAWindowHookIsDiscarded)
{
    // The hook is shared by the whole program, so the previous one is kept and put back at the
    // end. The check between them is an EXPECT, which goes on after a failure and so reaches that
    // last line.
    MPluginDialogs* const previous = MPluginDialogs::Installed.Install(nullptr);
    alignas(8) char window[8];
    SetPlugin plugin;
    plugin.pluginWindow = reinterpret_cast<MControl*>(window);
    plugin.GetShared().windowDisplayed = true;
    plugin.GetShared().mappingLog = "X -> Y";
    plugin.DisplayMappingChanges(1, nullptr);
    EXPECT_EQ(Text(plugin.GetShared().mappingLog), "");
    plugin.pluginWindow = nullptr;
    MPluginDialogs::Installed.Install(previous);
}

namespace
{
// Counts the two notifications separately: OnChangeProcessing runs within the edit itself,
// OnChange only when ServiceEvents is called.
class BoolRecorder : public MEventTarget
{
public:
    explicit BoolRecorder(MParameterBool& p)
    {
        p.OnChange.Add(this, &BoolRecorder::OnChange);
        p.OnChangeProcessing.Add(this, &BoolRecorder::OnImmediate);
    }
    void OnChange(MOnNotifyParams&) { ++deferred; }
    void OnImmediate(MOnNotifyParams&) { ++immediate; }
    int deferred = 0;
    int immediate = 0;
};
} // namespace

TEST_F(ParameterSetTest, BooleanEditSetsTheStateAtHalf)
{
    struct Case
    {
        char start;
        double ratio;
        bool changed;
        double after;
    } const cases[] = {{0, 0.5, true, 1.0}, {0, 0.49, false, 0.0}, {1, 0.6, false, 1.0}, {1, 0.2, true, 0.0}};
    for (auto const& c : cases)
    {
        CorePlugin owner;
        MParameterBool p;
        p.SetB(&owner, "Switch", "", "", c.start, MParameterButtonType::Switch, 0);
        BoolRecorder recorder(p);
        EXPECT_EQ(p.SetParameterEdited(c.ratio), c.changed) << int(c.start) << " to " << c.ratio;
        EXPECT_EQ(p.GetParameterEdited(), c.after);
        EXPECT_EQ(p.changed, c.changed);
        EXPECT_EQ(owner.IsUpdateNeeded(), c.changed) << "the owner is asked for an any-change notification";
        // Checked before ServiceEvents to show that this handler has already run; the deferred
        // count is read only after it.
        EXPECT_EQ(recorder.immediate, c.changed ? 1 : 0);
        ServiceEvents();
        EXPECT_EQ(recorder.deferred, c.changed ? 1 : 0);
    }
}

TEST_F(ParameterSetTest, BooleanChangesBetweenServicesRunTheHandlersOnce)
{
    CorePlugin owner;
    MParameterBool p;
    p.SetB(&owner, "Switch", "", "", 0, MParameterButtonType::Switch, 0);
    p.SetFlag(MParameter::FlagMarksUpdate, false);
    BoolRecorder recorder(p);
    // Each edit flips the state, so the immediate handler runs three times, while the deferred
    // changes merge into a single call at the next service.
    p.SetParameterEdited(1.0);
    p.SetParameterEdited(0.0);
    p.SetParameterEdited(1.0);
    EXPECT_FALSE(owner.IsUpdateNeeded()) << "a parameter without the any-change flag asks nothing";
    ServiceEvents();
    EXPECT_EQ(recorder.deferred, 1);
    EXPECT_EQ(recorder.immediate, 3);
}

TEST_F(ParameterSetTest, BooleanEditOnTheAudioThreadNeverWaitsForTheEventLock)
{
    CorePlugin owner;
    MParameterBool p;
    p.SetB(&owner, "Switch", "", "", 0, MParameterButtonType::Switch, 0);
    BoolRecorder recorder(p);
    std::latch held(1);
    std::latch done(1);
    // Holds the event lock until the edit has returned. An edit that waited for the lock would
    // never release the latch, so a failure shows as a test that hangs, not as a failed
    // expectation.
    std::thread lockOwner(
        [&]
        {
            MEventSynchronizer lock;
            held.count_down();
            done.wait();
        });
    // The edit may start only once the lock is surely held; otherwise it could finish first and
    // prove nothing.
    held.wait();
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            p.SetParameterEdited(1.0);
            done.count_down();
        });
    audio.join();
    // Joined before the events are serviced, so the lock is free again by then.
    lockOwner.join();
    EXPECT_EQ(p.GetParameterEdited(), 1.0);
    ServiceEvents();
    EXPECT_EQ(recorder.deferred, 1) << "the change waited in the hand-off";
}
