// The undo history of a plug-in: how reported edits group into steps on the
// plug-in clock, what the first undo records, what a new edit after undos
// deletes, the capacity, equal snapshots, the editor's buttons, and what
// applying a step does to the parameters, the automation queue and the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MPluginServices.h"
#include "core/StateTestSupport.h"
#include "support/plugin/HostHarness.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlStore.h"
#include "kernel/threads/MThreadTestSupport.h"

namespace MAudioPluginUndoTestFile
{

using namespace StateTest;

struct Buttons
{
    static inline MControl* undo = nullptr;
    static inline int undoState = -1;
    static inline int redoState = -1;
    static void Set(MControl& control, bool enabled) { (&control == undo ? undoState : redoState) = enabled ? 1 : 0; }
};

// Three stored parameters, a bound recording host and what a snapshot load
// sees of the locks and of the preset mark.
class UndoPlugin : public StatePlugin
{
public:
    UndoPlugin()
    {
        level.SetD(this, "Level", "", "");
        hostInterface = &host;
        InitializePlugin();
        undoButton = reinterpret_cast<MControl*>(&buttonBytes[0]);
        redoButton = reinterpret_cast<MControl*>(&buttonBytes[8]);
        Buttons::undo = undoButton;
    }
    ~UndoPlugin() override { hostInterface = nullptr; }

    void Store(MXmlStore& store) override
    {
        if (store.IsLoading())
        {
            ++loads;
            lockedWhileLoading = !FreeElsewhere(GetProcessingLock()) && !FreeElsewhere(GetAutomationLock());
            presetWhileLoading = store.IsPreset();
        }
        StatePlugin::Store(store);
    }

    Percent& Parameter(int which) { return which == 0 ? mix : which == 1 ? depth : level; }
    int Index(int which) { return GetParameterIndex(Parameter(which)); }
    // What the editor does when the user moves a control.
    void Edit(int which, double value)
    {
        Parameter(which).SetParameterEdited(value);
        SendAutomation(Index(which), value);
    }

    Percent level;
    RecordingInterface host;
    alignas(8) char buttonBytes[16] = {};
    int loads = 0;
    bool lockedWhileLoading = false;
    bool presetWhileLoading = false;
};

class UndoTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        previous = MEditorServices::Installed.Install(&buttons);
        Buttons::undoState = Buttons::redoState = -1;
    }
    void TearDown() override
    {
        MEditorServices::Installed.Install(previous);
        CoreTest::TearDown();
    }

    ManualClock clock;
    struct : MEditorServices
    {
        void SetControlEnabled(MControl& control, bool enabled) override { Buttons::Set(control, enabled); }
    } buttons;
    MEditorServices* previous = nullptr;
};

// One action of a script: an edit of parameter p to value after waiting
// wait milliseconds, a release of p's control, an undo, a redo, or a
// snapshot (kept even when equal to the last with keep).
struct Action
{
    enum Kind
    {
        Edit,
        Release,
        Undo,
        Redo,
        Snapshot,
        SnapshotKept
    } kind;
    int p = 0;
    double value = 0.0;
    int wait = 0;
};

struct Entry
{
    int p;
    double value;
};

using Script = std::vector<Action>;

Script Drag(int p, double from, double to, int values, int interval)
{
    Script script;
    for (int i = 1; i <= values; ++i)
        script.push_back({Action::Edit, p, from + (to - from) * i / values, interval});
    return script;
}

Script Join(std::initializer_list<Script> parts)
{
    Script all;
    for (Script const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Script Edits(int count, int wait)
{
    Script script;
    for (int i = 1; i <= count; ++i)
        script.push_back({Action::Edit, 0, i / 100.0, wait});
    return script;
}

} // namespace MAudioPluginUndoTestFile

using MAudioPluginUndoTestFile::Action;
using MAudioPluginUndoTestFile::Entry;
using MAudioPluginUndoTestFile::Script;
using MAudioPluginUndoTestFile::UndoPlugin;
using UndoHistory = MAudioPluginUndoTestFile::UndoTest;

// Every parameter starts at 0 (mix at its default 0.5); the expected
// history, position, values and buttons follow from the grouping rules:
// an edit joins the open group while the last edit is under 2 s old and the
// parameter is in it already (nothing recorded) or the last edit is under
// 200 ms old; a new group carries the entries of the step it follows.
TEST_F(UndoHistory, ScriptsGiveTheStepsOfTheGroupingRules)
{
    using A = Action;
    using MAudioPluginUndoTestFile::Drag;
    using MAudioPluginUndoTestFile::Edits;
    using MAudioPluginUndoTestFile::Join;
    struct Case
    {
        char const* what;
        Script script;
        int count;
        int position;
        std::vector<std::vector<Entry>> steps; // the parameter steps (a snapshot: empty)
        double values[3];
        int undo;
        int redo;
    };
    std::vector<Case> const cases = {
        {"a 3 s drag of 50 values is one step holding the value before the drag",
         Drag(1, 0.0, 0.5, 50, 60),
         1,
         1,
         {{{1, 0.0}}},
         {0.5, 0.5, 0.0},
         1,
         0},
        {"undoing the drag records the present and restores the value before it",
         Join({Drag(1, 0.0, 0.5, 50, 60), {{A::Undo}}}),
         2,
         1,
         {{{1, 0.0}}, {{1, 0.5}}},
         {0.5, 0.0, 0.0},
         0,
         1},
        {"redo returns to the present recorded by the undo",
         Join({Drag(1, 0.0, 0.5, 50, 60), {{A::Undo}, {A::Redo}}}),
         2,
         2,
         {{{1, 0.0}}, {{1, 0.5}}},
         {0.5, 0.5, 0.0},
         1,
         0},
        {"two parameters 150 ms apart make one step",
         {{A::Edit, 1, 0.25, 0}, {A::Edit, 2, 0.75, 150}},
         1,
         1,
         {{{1, 0.0}, {2, 0.0}}},
         {0.5, 0.25, 0.75},
         1,
         0},
        {"300 ms apart they make two, the second carrying the first's parameter",
         {{A::Edit, 1, 0.25, 0}, {A::Edit, 2, 0.75, 300}},
         2,
         2,
         {{{1, 0.0}}, {{1, 0.25}, {2, 0.0}}},
         {0.5, 0.25, 0.75},
         1,
         0},
        {"a release closes the group within the 200 ms",
         {{A::Edit, 1, 0.25, 0}, {A::Release, 1}, {A::Edit, 2, 0.75, 50}},
         2,
         2,
         {{{1, 0.0}}, {{1, 0.25}, {2, 0.0}}},
         {0.5, 0.25, 0.75},
         1,
         0},
        {"the same parameter after a 2 s pause starts a step holding its value then",
         {{A::Edit, 1, 0.25, 0}, {A::Edit, 1, 0.5, 2000}},
         2,
         2,
         {{{1, 0.0}}, {{1, 0.25}}},
         {0.5, 0.5, 0.0},
         1,
         0},
        {"the first undo adds the present; the count grows by one",
         {{A::Edit, 1, 0.25, 0}, {A::Edit, 2, 0.75, 3000}, {A::Undo}},
         3,
         2,
         {{{1, 0.0}}, {{1, 0.25}, {2, 0.0}}, {{1, 0.25}, {2, 0.75}}},
         {0.5, 0.25, 0.0},
         1,
         1},
        {"a new edit after two undos deletes the undone steps and the loaded one",
         {{A::Edit, 0, 0.1, 0},
          {A::Edit, 1, 0.2, 3000},
          {A::Edit, 2, 0.3, 3000},
          {A::Undo},
          {A::Undo},
          {A::Edit, 2, 0.9, 3000}},
         2,
         2,
         {{{0, 0.5}}, {{2, 0.0}}},
         {0.1, 0.0, 0.9},
         1,
         0},
        {"the 33rd step deletes the oldest", Edits(33, 3000), 32, 32, {}, {0.33, 0.0, 0.0}, 1, 0},
        {"two equal snapshots in a row are stored once",
         {{A::Snapshot}, {A::Snapshot}},
         1,
         1,
         {{}},
         {0.5, 0.0, 0.0},
         1,
         0},
        {"a snapshot kept as a duplicate is stored again",
         {{A::Snapshot}, {A::SnapshotKept}},
         2,
         2,
         {{}, {}},
         {0.5, 0.0, 0.0},
         1,
         0},
        {"an undo at the oldest step does nothing",
         {{A::Edit, 1, 0.25, 0}, {A::Undo}, {A::Undo}},
         2,
         1,
         {{{1, 0.0}}, {{1, 0.25}}},
         {0.5, 0.0, 0.0},
         0,
         1},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        UndoPlugin plugin;
        for (Action const& a : c.script)
        {
            clock.Advance(a.wait);
            switch (a.kind)
            {
            case A::Edit:
                plugin.Edit(a.p, a.value);
                break;
            case A::Release:
                plugin.ProcessParameterUnTouch(plugin.Index(a.p), a.value);
                break;
            case A::Undo:
                plugin.Undo();
                break;
            case A::Redo:
                plugin.Redo();
                break;
            case A::Snapshot:
                plugin.UndoStoreSettings(0);
                break;
            case A::SnapshotKept:
                plugin.UndoStoreSettings(1);
                break;
            }
        }
        ASSERT_EQ(plugin.undoHistory.GetCount(), c.count);
        EXPECT_EQ(plugin.undoHistory.GetPosition(), c.position);
        if (c.steps.empty())
        {
            // Edits of 0.01 .. 0.33, each alone: the oldest kept is the
            // second, which holds the value before it.
            ASSERT_EQ(plugin.undoHistory[0]->values.GetCount(), 1);
            EXPECT_DOUBLE_EQ(plugin.undoHistory[0]->values[0].value, 0.01);
        }
        else
        {
            ASSERT_EQ(int(c.steps.size()), c.count);
            for (int i = 0; i < c.count; ++i)
            {
                auto const& step = *plugin.undoHistory[i];
                EXPECT_EQ(step.type,
                          c.steps[i].empty() ? MAudioPluginBase::UndoSettings : MAudioPluginBase::UndoParameterValues)
                    << "step " << i;
                ASSERT_EQ(step.values.GetCount(), int(c.steps[i].size())) << "step " << i;
                for (int e = 0; e < step.values.GetCount(); ++e)
                {
                    EXPECT_EQ(step.values[e].index, plugin.Index(c.steps[i][e].p)) << "step " << i << " entry " << e;
                    EXPECT_DOUBLE_EQ(step.values[e].value, c.steps[i][e].value) << "step " << i << " entry " << e;
                }
            }
        }
        for (int p = 0; p < 3; ++p)
            EXPECT_NEAR(plugin.Parameter(p).GetParameterEdited(), c.values[p], 1e-12) << "parameter " << p;
        EXPECT_EQ(MAudioPluginUndoTestFile::Buttons::undoState, c.undo);
        EXPECT_EQ(MAudioPluginUndoTestFile::Buttons::redoState, c.redo);
    }
}

// An applied parameter step: the processing value at once (a ramp of the
// same parameter still queued is dropped, so a block cannot move it away),
// the host told, nothing recorded meanwhile.
TEST_F(UndoHistory, AParameterStepSetsProcessingDropsItsRampAndTellsTheHost)
{
    UndoPlugin plugin;
    plugin.Edit(1, 0.25);
    plugin.asleep = 0;
    plugin.ScheduleAutomationEvent(64, plugin.Index(1), 0.8);
    ASSERT_EQ(plugin.GetAutomationQueueCount(), 1);
    plugin.host.sent.clear();
    plugin.Undo();
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 0);
    EXPECT_DOUBLE_EQ(plugin.depth.GetParameterEdited(), 0.0);
    EXPECT_DOUBLE_EQ(plugin.depth.GetParameterProcessing(), 0.0);
    ASSERT_EQ(plugin.host.sent.size(), 1u);
    EXPECT_EQ(plugin.host.sent[0].index, plugin.Index(1));
    EXPECT_DOUBLE_EQ(plugin.host.sent[0].ratio, 0.0);
    EXPECT_EQ(plugin.undoHistory.GetCount(), 2) << "the host report recorded nothing";
    EXPECT_EQ(plugin.undoEnabled, 1);
}

// A snapshot step loads like a preset under the processing and automation
// locks, and the state it gives back is the stored one, byte for byte;
// redo gives back the state recorded by the undo.
TEST_F(UndoHistory, ASnapshotStepRestoresTheStoredStateByteForByte)
{
    UndoPlugin plugin;
    plugin.mix.SetParameterEdited(0.125);
    plugin.level.SetParameterEdited(0.75);
    MXmlItem before("S");
    Save(plugin, before);
    plugin.UndoStoreSettings(0);
    plugin.mix.SetParameterEdited(0.9);
    plugin.depth.SetParameterEdited(0.4);
    MXmlItem changed("S");
    Save(plugin, changed);
    ASSERT_NE(Bytes(before), Bytes(changed));

    plugin.Undo();
    EXPECT_EQ(plugin.loads, 1);
    EXPECT_TRUE(plugin.lockedWhileLoading);
    EXPECT_TRUE(plugin.presetWhileLoading);
    EXPECT_EQ(plugin.loadUpdatesGUI, 1);
    MXmlItem undone("S");
    Save(plugin, undone);
    EXPECT_EQ(Bytes(undone), Bytes(before));

    plugin.Redo();
    MXmlItem redone("S");
    Save(plugin, redone);
    EXPECT_EQ(Bytes(redone), Bytes(changed));
    EXPECT_EQ(plugin.undoHistory.GetCount(), 2);
}

// Modules inside another plug-in and plug-ins not yet initialised record
// nothing, and their undo and redo do nothing.
TEST_F(UndoHistory, NothingIsRecordedWhileRecordingIsOff)
{
    UndoPlugin plugin;
    plugin.undoEnabled = 0;
    plugin.Edit(1, 0.25);
    plugin.UndoStoreSettings(1);
    plugin.Undo();
    EXPECT_EQ(plugin.undoHistory.GetCount(), 0);
    EXPECT_DOUBLE_EQ(plugin.depth.GetParameterEdited(), 0.25);
}
