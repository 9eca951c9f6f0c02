/*
 * Checks how a multiparameter drives its editor: the enabled and visible state it gives its
 * controls, the switcher list it builds and moves, and what its switcher and randomizer callbacks
 * do. No real GUI is involved: plain memory addresses stand in for controls, and an installed
 * recorder writes what it is told into a map shared by the tests. A test sets up the plug-in's
 * multiparameters, calls the editor method by hand, then reads back the map, the switcher value,
 * the linked target or the undo history. The fixture has to install the recorder before a test and
 * release the controls before the recorder goes away.
 */
#include "modulation/MMultiParameter.h"
#include "modulation/MMultiParameterEditorControls.h"

#include "MultiParameterTestSupport.h"

#include "common/MRand.h"
#include "events/MEvent.h"
#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "kernel/threads/MThreadTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMultiParameterEditorTestFile
{

namespace
{

using namespace MultiParameterTest;
using SwitcherValue = MP::SwitcherValue;

// What the GUI would have done to each stand-in control.
struct ControlState
{
    // The defaults equal an enabled, visible control, so a control that was never touched looks
    // like a good result. That is why tests also look at calls, which stays 0 until the hook has
    // run.
    bool enabled = true;
    bool visible = true;
    int calls = 0;
};
// Keyed by address alone. Reading with operator[] inserts a default entry, so tests that expect no
// call at all ask empty() instead of looking a control up.
std::map<MControl const*, ControlState> appliedStates;

void RecordControlState(MControl& control, bool enabled, bool visible)
{
    ControlState& state = appliedStates[&control];
    state.enabled = enabled;
    state.visible = visible;
    ++state.calls;
}

// Stand-ins for controls: the multiparameter hands them to the hook and
// never looks inside.
struct StandIns
{
    // Three distinct addresses, valid as indexes 0 to 2. The pointers made from them are good for
    // comparing and as map keys, but must not be dereferenced, because no MControl was ever
    // constructed there.
    alignas(16) unsigned char bytes[3][32] = {};
    MControl* operator[](int i) { return reinterpret_cast<MControl*>(bytes[i]); }
};

// A plug-in that looks at its locks when its editor is re-initialised.
class EditorPlugin : public MultiPlugin
{
public:
    // Samples the locks at the moment of the call, from the calling thread. A test can then tell
    // afterwards whether the caller held them during the re-initialisation, when they have long
    // been released.
    void InitializeEditor() override
    {
        ++editorInitializations;
        processingHeld = GetProcessingLock().IsOwnedByCurrentThread();
        automationHeld = GetAutomationLock().IsOwnedByCurrentThread();
    }
    int editorInitializations = 0;
    bool processingHeld = false;
    bool automationHeld = false;
};

// Counts the host parameter's listener calls.
struct Listener : MEventTarget
{
    void OnChanged(MOnNotifyParams&) { ++calls; }
    int calls = 0;
};

// The editor controls that write down what they are told.
struct RecordingControls final : MMultiParameterEditorControls
{
    void ApplyControlState(MControl& control, bool enabled, bool visible) override
    {
        RecordControlState(control, enabled, visible);
    }
};

// Gives each test a fresh plug-in with the recorder installed as the control hook. The hook is
// global state, so it is set in SetUp and removed in TearDown rather than left to the members'
// lifetimes.
class MultiParameterEditorTest : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        appliedStates.clear();
        MMultiParameterEditorControls::Installed.Install(&recorder);
    }
    void TearDown() override
    {
        // An ASSERT that fails leaves its test before the release at the end of the loop body.
        // Releasing here as well detaches the switcher values from their lists before the
        // fixture's members are destroyed.
        for (int i = 0; i < plugin.multiParameters.GetCount(); ++i)
            plugin.M(i).DestroyActiveControls();
        // The recorder is a member of the fixture and dies with it, so the global hook must not
        // keep pointing at it.
        MMultiParameterEditorControls::Installed.Install(nullptr);
        EventLockTest::TearDown();
    }

    // A link onto a target over its whole range.
    void Link(MP& m, char const* target)
    {
        // The range is set on both the edited and the processing side, from 0 at value to 1 at
        // maxValue. The target then shows the multiparameter's own value, which lets tests compare
        // the two directly.
        auto* link = new Item(&plugin);
        link->targetID = target;
        link->UpdateParameterAssociation();
        link->fullRange = 4;
        link->value.SetParameterEdited(0.0);
        link->value.SetParameterProcessing(0.0);
        link->maxValue.SetParameterEdited(1.0);
        link->maxValue.SetParameterProcessing(1.0);
        m.Add(link);
    }
    // Converts a step count to the parameter's normalised value, where 0 is one step and 1 is a
    // thousand. Five steps give 4/999, and one step gives 0.
    static void Steps(MP& m, int count) { m.stepCount.SetParameterEdited((count - 1) / 999.0); }
    static void Banks(MP& m, int count, bool cyclic)
    {
        m.mode = MMultiParameterMode::Banks;
        m.SetBankCount(count);
        m.cyclic = cyclic ? 1 : 0;
    }
    // The switcher list as the editor makes it; the test owns the value as
    // the control would.
    SwitcherValue& Switcher(MP& m)
    {
        // Call this once per list. While a list exists, InitializeSwitcherList returns the value
        // it already made, and a second unique_ptr to the same object would delete it twice.
        // Release the controls first, or call InitializeSwitcherList directly.
        SwitcherValue* value = m.InitializeSwitcherList(m.switcherItems, m.switcherValue);
        owned.emplace_back(value);
        return *value;
    }

    EditorPlugin plugin;
    StandIns controls;
    // Declared after plugin, so the values are destroyed before the multiparameters they were made
    // for. Values from earlier loop passes stay here until the test ends.
    std::vector<std::unique_ptr<SwitcherValue>> owned;
    RecordingControls recorder;
};

std::string ItemText(MP const& m, int i)
{
    return Text(m.switcherItems[i]->GetText());
}

bool IsRich(MP const& m, int i)
{
    // An item without content data counts as plain text, so the null test has to come before Has.
    MContentData const* data = m.switcherItems[i]->GetData();
    return data != nullptr && data->Has(MContentData::HasSTML);
}

// ---------------------------------------------------------------------------
// the enabled and visible state of the controls

TEST_F(MultiParameterEditorTest, ControlsFollowTheEnabledAndVisibleRules)
{
    struct Case
    {
        char const* name;
        bool enabledOn;
        bool visibleOn;
        bool advanced;
        double enabler; // < 0: none
        int enablerSteps;
        bool hideOnBypass;
        bool bypassed;
        bool expectEnabled;
        bool expectVisible;
    };
    // The enabler counts as on from 0.5 upwards, after snapping to its own steps. With three steps
    // the grid is 0, 0.5 and 1: 0.3 lies nearer to 0.5 and enables, 0.2 lies nearer to 0 and does
    // not. With one step, 0.4 is taken as it is and stays off. An enabler that is off greys the
    // control but leaves it visible, while advanced clears both flags and a hiding bypass clears
    // visible alone.
    Case const cases[] = {
        {"plain", true, true, false, -1, 1, false, false, true, true},
        {"enabled off", false, true, false, -1, 1, false, false, false, true},
        {"visible off", true, false, false, -1, 1, false, false, true, false},
        {"advanced", true, true, true, -1, 1, false, false, false, false},
        {"enabler at 0.4", true, true, false, 0.4, 1, false, false, false, true},
        {"enabler at 0.5", true, true, false, 0.5, 1, false, false, true, true},
        {"enabler snapped up to 0.5", true, true, false, 0.3, 3, false, false, true, true},
        {"enabler snapped down to 0", true, true, false, 0.2, 3, false, false, false, true},
        {"enabled off over an enabler at 1", false, true, false, 1.0, 1, false, false, false, true},
        {"hidden on bypass, bypassed", true, true, false, -1, 1, true, true, true, false},
        {"hidden on bypass, not bypassed", true, true, false, -1, 1, true, false, true, true},
        {"bypassed, not hidden on bypass", true, true, false, -1, 1, false, true, true, true},
    };
    MP& m = plugin.M(0);
    MP& enabler = plugin.M(1);
    for (Case const& c : cases)
    {
        appliedStates.clear();
        // The same multiparameter serves all cases, so its control list is emptied first. Two
        // controls are added to show that the update reaches more than the first one.
        m.activeControls.Clear();
        m.activeControls.Add(controls[0]);
        m.activeControls.Add(controls[1]);
        m.enabled.SetParameterEdited(c.enabledOn ? 1.0 : 0.0);
        m.visible.SetParameterEdited(c.visibleOn ? 1.0 : 0.0);
        m.advanced = c.advanced ? 1 : 0;
        Steps(enabler, c.enablerSteps);
        enabler.SetLoadedValue(c.enabler < 0 ? 0.0 : c.enabler);
        // A negative number in the table means no enabler. The pointer is set in both cases, or
        // the one from the previous case would stay in force.
        m.enablingMultiParameter = c.enabler < 0 ? nullptr : &enabler;
        m.hideOnBypass = c.hideOnBypass ? 1 : 0;
        plugin.bypass.SetParameterEdited(c.bypassed ? 1.0 : 0.0);
        m.UpdateGUI(false);
        for (int i = 0; i < 2; ++i)
        {
            ControlState const& state = appliedStates[controls[i]];
            // Without this check, a case that expects true and true would pass on the default
            // entry that the lookup has just created.
            EXPECT_GE(state.calls, 1) << c.name;
            EXPECT_EQ(state.enabled, c.expectEnabled) << c.name;
            EXPECT_EQ(state.visible, c.expectVisible) << c.name;
        }
    }
}

TEST_F(MultiParameterEditorTest, AnUnsetControlHookIsLoggedOnce)
{
    MMultiParameterEditorControls::Installed.Install(nullptr);
    // The report is given once until it is rearmed. Rearming makes the result independent of
    // whether something earlier in the process has already used it up.
    MMultiParameterEditorControls::RearmMissingReport();
    plugin.M(0).activeControls.Add(controls[0]);
    plugin.M(1).activeControls.Add(controls[1]);
    testing::internal::CaptureStderr();
    // Twice on one multiparameter and once on another: the single log entry has to hold across
    // instances, not just for repeated calls on the same one.
    plugin.M(0).UpdateGUI(false);
    plugin.M(0).UpdateGUI(false);
    plugin.M(1).UpdateGUI(false);
    std::string const log = testing::internal::GetCapturedStderr();
    std::string const entry = "ApplyControlState";
    auto const first = log.find(entry);
    EXPECT_NE(first, std::string::npos) << log;
    // Searches on from just behind the first hit for a second one. If there was no first hit, npos
    // + 1 wraps to 0 and the search starts over, which is harmless as the check before has failed
    // already.
    EXPECT_EQ(log.find(entry, first + 1), std::string::npos) << log;
    // The line names the interface to install, not a function pointer.
    EXPECT_NE(log.find("MMultiParameterEditorControls"), std::string::npos) << log;
    EXPECT_TRUE(appliedStates.empty());
}

// ---------------------------------------------------------------------------
// the switcher list

TEST_F(MultiParameterEditorTest, SwitcherItemsFollowTheModeAndTheNames)
{
    struct Case
    {
        char const* name;
        std::function<void(MP&)> setUp;
        double value;
        double defaultValue;
        std::vector<std::string> texts; // "<rich>": an STML item
        int index;
        int defaultIndex;
    };
    // Indexes are rounded with halves going to the even number. Three banks have two intervals, so
    // 0.25 gives 0.5 and index 0, while 0.75 gives 1.5 and index 2. Four cyclic banks have four
    // intervals, so 1.0 gives 4, which wraps to 0; the default at 1.0 is nevertheless the last
    // item, 3. Five steps at 0.375 give 1.5 and so index 2.
    Case const cases[] = {
        {"bank names, an empty one numbered, a check text first",
         [](MP& m)
         {
             Banks(m, 3, false);
             m.bankNames[0] = "Room";
             m.bankNames[2] = "Plate";
             m.bankNameChecks[0] = "Small room";
             m.valueMode = MMultiParameterValueMode::ByBankName;
         },
         0.25,
         0.75,
         {"Small room", "2", "Plate"},
         0,
         2},
        {"a check text with mark-up",
         [](MP& m)
         {
             Banks(m, 3, false);
             m.bankNames[0] = "Room";
             m.bankNameChecks[2] = "~<b>Plate</b>";
             m.valueMode = MMultiParameterValueMode::ByBankName;
         },
         0.75,
         0.5,
         {"Room", "2", "<rich>"},
         2,
         1},
        {"by bank number",
         [](MP& m)
         {
             Banks(m, 3, false);
             m.bankNames[1] = "Hall";
             m.valueMode = MMultiParameterValueMode::ByBankNumber;
         },
         0.5,
         0.0,
         {"1", "2", "3"},
         1,
         0},
        {"four cyclic banks at 1 wrap to the first",
         [](MP& m)
         {
             Banks(m, 4, true);
             m.valueMode = MMultiParameterValueMode::ByBankName;
         },
         1.0,
         1.0,
         {"1", "2", "3", "4"},
         0,
         3},
        {"one step still offers both ends", [](MP& m) { Steps(m, 1); }, 0.7, 0.5, {"0.00%", "100.0%"}, 1, 0},
        {"five steps", [](MP& m) { Steps(m, 5); }, 0.375, 0.5, {"0.00%", "25.0%", "50.0%", "75.0%", "100.0%"}, 2, 2},
    };
    for (Case const& c : cases)
    {
        MP& m = plugin.M(0);
        // The lambdas set just what their case is about, so leftovers must go first. The second
        // case expects "Room" for bank 0, and the first case's check text "Small room" would
        // otherwise still win there.
        m.SetUndefined();
        c.setUp(m);
        m.defaultValue = c.defaultValue;
        m.SetLoadedValue(c.value);
        SwitcherValue& value = Switcher(m);
        EXPECT_EQ(m.switcherValue.Get(), &value) << c.name;
        ASSERT_EQ(m.switcherItems.GetCount(), static_cast<int>(c.texts.size())) << c.name;
        EXPECT_EQ(value.GetItemCount(), m.switcherItems.GetCount()) << c.name;
        for (int i = 0; i < m.switcherItems.GetCount(); ++i)
        {
            EXPECT_EQ(IsRich(m, i), c.texts[i] == "<rich>") << c.name << " " << i;
            if (c.texts[i] != "<rich>")
            {
                EXPECT_EQ(ItemText(m, i), c.texts[i]) << c.name << " " << i;
            }
        }
        EXPECT_EQ(value.GetIndex(), c.index) << c.name;
        EXPECT_EQ(value.GetDefaultIndex(), c.defaultIndex) << c.name;
        EXPECT_EQ(Text(MStringT<60>(value.GetKey())), "value") << c.name;

        // A second call keeps the list and the value as they are.
        m.SetLoadedValue(c.value > 0.5 ? 0.0 : 1.0);
        // The value was moved away before this call, so a rebuilt or refreshed list would show. In
        // the first case it went from 0.25 to 1.0, which would be index 2, yet the index must stay
        // 0. Following the value is the job of UpdateGUI.
        EXPECT_EQ(m.InitializeSwitcherList(m.switcherItems, m.switcherValue), &value) << c.name;
        EXPECT_EQ(m.switcherItems.GetCount(), static_cast<int>(c.texts.size())) << c.name;
        EXPECT_EQ(value.GetIndex(), c.index) << c.name;
        // Drops the list and the link to the value, so that the next case's Switcher call builds
        // its own instead of getting this one back.
        m.DestroyActiveControls();
    }
}

TEST_F(MultiParameterEditorTest, TheRefreshMovesTheSwitcherToTheValue)
{
    struct Case
    {
        char const* name;
        int banks; // 0: steps
        bool cyclic;
        int steps;
        double value;
        int index;
    };
    // The value is multiplied by the number of intervals and rounded, halves to even. Four cyclic
    // banks at 0.625 give 2.5 and index 2; three plain banks at 0.75 give 1.5 and also index 2.
    // Five steps at 0.6 give 2.4 and index 2. One step has the two ends as items, so 0.8 goes to
    // 1.
    Case const cases[] = {
        {"banks at the top", 4, false, 1, 1.0, 3},
        {"cyclic banks at the top", 4, true, 1, 1.0, 0},
        {"cyclic banks, a half to even", 4, true, 1, 0.625, 2},
        {"banks, a half to even", 3, false, 1, 0.75, 2},
        {"steps snapped to the grid", 0, false, 5, 0.6, 2},
        {"one step", 0, false, 1, 0.8, 1},
    };
    for (Case const& c : cases)
    {
        MP& m = plugin.M(0);
        m.SetUndefined();
        if (c.banks > 0)
            Banks(m, c.banks, c.cyclic);
        Steps(m, c.steps);
        m.SetLoadedValue(0.0);
        SwitcherValue& value = Switcher(m);
        // The list is built at value 0 and must start at index 0. A later index other than 0 can
        // then come only from the refresh.
        ASSERT_EQ(value.GetIndex(), 0) << c.name;
        m.SetLoadedValue(c.value);
        m.UpdateGUI(false);
        EXPECT_EQ(value.GetIndex(), c.index) << c.name;
        m.DestroyActiveControls();
    }
}

TEST_F(MultiParameterEditorTest, ReleasingTheControlsForgetsThemAndDeletesTheItems)
{
    using Release = void (MP::*)();
    // Both ways of releasing must leave the same state behind, so they run through the same checks
    // on the same multiparameter.
    for (Release release : {&MP::DestroyActiveControls, &MP::DestroyActiveControlsCustom})
    {
        MP& m = plugin.M(0);
        Banks(m, 3, false);
        m.activeControls.Add(controls[0]);
        m.enablingMultiParameter = &plugin.M(1);
        SwitcherValue& value = Switcher(m);
        (m.*release)();
        EXPECT_EQ(m.activeControls.GetCount(), 0);
        EXPECT_EQ(m.switcherValue.Get(), nullptr);
        EXPECT_EQ(m.enablingMultiParameter, nullptr);
        EXPECT_EQ(m.switcherItems.GetCount(), 0);
        // The value the control still owns reads no deleted item.
        EXPECT_TRUE(value.GetContent().IsEmpty());
        appliedStates.clear();
        m.UpdateGUI(false);
        EXPECT_TRUE(appliedStates.empty()) << "a forgotten control is not touched";
        // A new editor gets a new list.
        EXPECT_NE(&Switcher(m), nullptr);
        EXPECT_EQ(m.switcherItems.GetCount(), 3);
        m.DestroyActiveControls();
    }
}

// ---------------------------------------------------------------------------
// the editor's callbacks

TEST_F(MultiParameterEditorTest, TheSwitcherSetsTheValueAndTellsTheListeners)
{
    struct Case
    {
        char const* name;
        int banks; // 0: steps
        bool cyclic;
        int steps;
        int selected;
        double value;
    };
    // The inverse of the refresh: the selected index is divided by the number of intervals. Index
    // 2 of four banks gives 2/3, or 2/4 when cyclic, as the wrap adds an interval. One plain bank
    // has no interval at all and must give 0 rather than a division by zero.
    Case const cases[] = {
        {"banks", 4, false, 1, 2, 2.0 / 3.0},
        {"cyclic banks", 4, true, 1, 2, 0.5},
        {"steps", 0, false, 5, 3, 0.75},
        {"one step", 0, false, 1, 1, 1.0},
        {"one bank, not cyclic", 1, false, 1, 0, 0.0},
        {"one bank, cyclic", 1, true, 1, 0, 0.0},
    };
    for (Case const& c : cases)
    {
        MP& m = plugin.M(0);
        m.SetUndefined();
        Link(m, "Mix");
        if (c.banks > 0)
        {
            Banks(m, c.banks, c.cyclic);
            // Bank values equal to the bank's position, so the target shows
            // the value the switcher set.
            for (int b = 0; b < c.banks; ++b)
                m.GetItem(0).table[b] = c.banks > 1 ? b / (c.cyclic ? c.banks : c.banks - 1.0) : 0.0;
        }
        Steps(m, c.steps);
        m.SetLoadedValue(0.5);
        // Starts the target at a value no case expects, so a target that was not processed cannot
        // pass for a result.
        plugin.mix.SetParameterEdited(0.3);
        SwitcherValue& value = Switcher(m);
        Listener listener;
        m.GetParameter().OnChangeEdited.Add(&listener, &Listener::OnChanged);
        value.SetAvailableValue(c.selected);
        MOnNotifyParams params;
        // Called by hand after the selection, as the control's notification would do. The listener
        // count of 1 covers both lines together, so the change must be announced exactly once.
        m.OnMultiParameterBankSwitcherChanged(params);
        EXPECT_NEAR(m.GetParameter().GetEditedValue(), c.value, 1e-12) << c.name;
        EXPECT_NEAR(m.GetParameter().GetProcessingValue(), c.value, 1e-12) << c.name;
        EXPECT_NEAR(plugin.mix.GetParameterEdited(), c.value, 1e-12) << c.name << ": processed";
        EXPECT_EQ(listener.calls, 1) << c.name;
        // The listener is local to this pass of the loop and the parameter outlives it, so it is
        // taken off before it goes out of scope.
        m.GetParameter().OnChangeEdited.Delete(&listener);
        m.DestroyActiveControls();
    }

    // Without a switcher value only the listeners hear of it.
    MP& m = plugin.M(0);
    // The last case released its controls, so there is no switcher value to read an index from.
    // The callback must then leave the 0.25 alone and still notify.
    m.SetLoadedValue(0.25);
    Listener listener;
    m.GetParameter().OnChangeEdited.Add(&listener, &Listener::OnChanged);
    MOnNotifyParams params;
    m.OnMultiParameterBankSwitcherChanged(params);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetEditedValue(), 0.25);
    EXPECT_EQ(listener.calls, 1);
    m.GetParameter().OnChangeEdited.Delete(&listener);
}

TEST_F(MultiParameterEditorTest, TheRandomizerButtonOfAnyOtherMultiParameterTakesNoLock)
{
    struct Case
    {
        char const* name;
        int mode;
        std::uint8_t randomizer;
    };
    // The button acts only on a trigger that is also marked as randomizer. Each case breaks one
    // half of that condition, and must leave the undo history, the target and the editor as they
    // were.
    Case const cases[] = {{"a trigger without the randomizer", MMultiParameterMode::Trigger, 0},
                          {"a normal one marked randomizer", MMultiParameterMode::Normal, 1},
                          {"a switch marked randomizer", MMultiParameterMode::Switch, 1},
                          {"banks marked randomizer", MMultiParameterMode::Banks, 1}};
    MP& m = plugin.M(0);
    Link(m, "Mix");
    // The first latch tells the test that both locks are taken, and the second keeps the holder
    // waiting with them. Without the first, a click could run before the locks are held and prove
    // nothing.
    std::latch held(1);
    std::latch done(1);
    // Another thread holds both locks all along: a click that took either
    // would wait for it.
    std::thread holder(
        [&]
        {
            MLockerT<1> processing(plugin.GetProcessingLock());
            MLockerT<1> automation(plugin.GetAutomationLock());
            held.count_down();
            done.wait();
        });
    held.wait();
    for (Case const& c : cases)
    {
        m.mode = c.mode;
        m.randomizer = c.randomizer;
        int const undoSteps = plugin.undoHistory.GetCount();
        double const target = plugin.mix.GetParameterEdited();
        // The click runs on its own thread so that the wait can be limited. Called directly, a
        // click that wants a lock would hang the test instead of failing it.
        auto click = std::async(std::launch::async,
                                [&]
                                {
                                    MOnClickParams params;
                                    m.OnClickRandomizer(params);
                                });
        bool const returned = click.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(returned) << c.name << ": waited for a lock";
        if (!returned)
        {
            // The order matters here. The holder has to let go of the locks first, or the wait for
            // the click would never end. It must also be joined before returning, since destroying
            // a joinable std::thread terminates the program.
            done.count_down();
            click.wait();
            holder.join();
            return;
        }
        EXPECT_EQ(plugin.undoHistory.GetCount(), undoSteps) << c.name;
        EXPECT_EQ(plugin.mix.GetParameterEdited(), target) << c.name;
        EXPECT_EQ(plugin.editorInitializations, 0) << c.name;
    }
    done.count_down();
    holder.join();
}

TEST_F(MultiParameterEditorTest, TheRandomizerButtonRandomisesUnderBothLocksInOneUndoStep)
{
    MP& trigger = plugin.M(0);
    Link(trigger, "Mix");
    trigger.mode = MMultiParameterMode::Trigger;
    trigger.randomizer = 1;
    // Another multiparameter's control is refreshed too.
    plugin.M(2).activeControls.Add(controls[2]);
    // Disabled on purpose: the recorded state then differs from the default entry, which is
    // enabled.
    plugin.M(2).enabled.SetParameterEdited(0.0);
    // Forgets whatever the set-up above may have recorded, so that the single call expected below
    // belongs to the click.
    appliedStates.clear();
    // Recording as an initialised top-level plug-in does.
    plugin.undoEnabled = 1;
    int const undoSteps = plugin.undoHistory.GetCount();
    // A fixed seed makes the result repeatable. The target must receive the first number of the
    // stored sequence for this seed, so nothing may draw from the global generator before it.
    MRandT<MRandBase, unsigned>::Global.SetSeed(12345);
    MOnClickParams params;
    trigger.OnClickRandomizer(params);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), Sequence("random_seed_12345")[0], 1e-12);
    EXPECT_EQ(plugin.undoHistory.GetCount(), undoSteps + 1);
    EXPECT_EQ(plugin.editorInitializations, 1);
    EXPECT_TRUE(plugin.processingHeld);
    EXPECT_TRUE(plugin.automationHeld);
    EXPECT_EQ(appliedStates[controls[2]].calls, 1);
    EXPECT_FALSE(appliedStates[controls[2]].enabled);
    // The flags above show that the locks were held during the editor's re-initialisation; these
    // two checks show that the click gave them up again afterwards.
    EXPECT_TRUE(FreeElsewhere(plugin.GetProcessingLock()));
    EXPECT_TRUE(FreeElsewhere(plugin.GetAutomationLock()));
}

} // namespace

} // namespace MMultiParameterEditorTestFile
