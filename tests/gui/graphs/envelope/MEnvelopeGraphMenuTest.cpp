// The envelope context window on the headless rig: what it builds for the
// points a click concerns, and what its commands and switches do to the
// envelope. Expected point lists are worked out by hand from the commands'
// rules (even spacing, the mirror formulas, the step layout); the random
// offsets come from point_randomize_reference.py on the shared
// generator's rule.
#include "graphs/envelope/MEnvelopeGraphMenu.h"

#include "DriftBuildPaths.h"
#include "common/MRand.h"
#include "controls/MButton.h"
#include "controls/MCheckBoxWithInfo.h"
#include "controls/MSelector.h"
#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "runtime/MException.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/oscillator/MStepSequencerEditor.h"
#include "help/MDocumentationContext.h"
#include "menus/MMenu.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestText.h"
#include "events/MSystemEventParams.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace MEnvelopeGraphMenuTest
{
using V = MVector2DT<int>;
using Items = MEnvelopeGraphMenu::Items;
// Opens the envelope's context window over a small graph and checks what it shows and what it does
// to the points. Scene holds the envelope, the list of picked items and a log of change reports;
// the window works on that same list, so tests also read back which points it names after a
// command. Commands are reached in three ways: by calling a handler directly, by clicking a button
// and pumping the queue, or by a dialog script that plays its steps while a modal window runs.
// Such a script must be filled before the call that opens the window.
constexpr unsigned char FX = MEnvelopeItem::FixedX;
constexpr unsigned char FY = MEnvelopeItem::FixedY;

struct Pt
{
    double x;
    double y;
    // Fill joins these to NewPointFlags, so 0 still gives a point with the usual starting flags.
    unsigned char flags;
};

// The change reports of an envelope, in order.
struct Log : MEventTarget
{
    // Holds the Item of the reports as they arrive. The tests expect -1 when a command changes the
    // envelope as a whole, and the length of the list shows how often it reported.
    std::vector<int> items;
    void On(MOnItemParams<int>& params) { items.push_back(params.Item); }
};

// A graph editor with an envelope graph on the 101-pixel field of the
// editing tests (one pixel a hundredth of the 0..1 range).
struct Scene
{
    Scene() : rig(V{400, 400})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        // With 101 pixels the first and last pixel are exactly 100 apart, which lets At turn
        // hundredths into whole pixels. The layout has to run again afterwards, since the field is
        // worked out from the new size.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        editor->AddGraph(graph, 1);
        graph.Zoomed(*editor);
        // The log listens from here on. Fill adds to the point list directly and leaves no report,
        // so a test finds only what its commands caused.
        env().onPointChanged.Add(&log, &Log::On);
    }
    // Appends to what is there, so a test can also call it once per point.
    void Fill(std::initializer_list<Pt> points)
    {
        for (Pt const& p : points)
        {
            auto* item = new MEnvelopeItem(p.x, p.y, 0.0);
            item->flags = static_cast<unsigned char>(MEnvelopeItem::NewPointFlags | p.flags);
            env().items.Add(item);
        }
    }
    // Items from the envelope's points by index.
    void Pick(std::initializer_list<int> indices)
    {
        // The list holds pointers into the envelope, not copies. A command that replaces the
        // points has to refill it, which several tests check by comparing addresses.
        items.Clear();
        for (int i : indices)
            items.Add(&env().items.Point(i));
    }
    void PickAll()
    {
        items.Clear();
        for (int i = 0; i < env().items.GetCount(); ++i)
            items.Add(&env().items.Point(i));
    }
    MEnvelope& env() { return *graph.GetEnvelope(); }
    MEnvelopeItem& P(int i) { return env().items.Point(i); }
    int Count() { return env().items.GetCount(); }
    // Gives editor coordinates, with y growing downwards: 0.45, 0.8 becomes 45 right of x1 and 80
    // above y2. Rounding is needed because a product such as 0.29 * 100 falls just below 29 and a
    // plain cast would give 28.
    V At(double x, double y) const
    {
        return V{editor->field.x1 + int(std::lround(x * 100)), editor->field.y2 - int(std::lround(y * 100))};
    }
    MRecordingWindowSystem& System() { return rig.gui.system; }

    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    MEnvelopeGraph graph;
    Items items;
    Log log;
};

// Returns null both when no button has the text and when the control found is not an MButton, so
// tests use it to ask whether a command is present.
MButton* Button(MControl& window, char const* text)
{
    return dynamic_cast<MButton*>(MDialogScript::FindButton(window, text));
}

// Builds the notification a handler would get from this control, so it can be called without the
// queue. The control matters where one handler serves several, as OnUnitsOverride does for SnapX
// and SnapY.
MOnNotifyParams From(MControl* control)
{
    return MOnNotifyParams(nullptr, control, 0);
}

TEST(EnvelopeGraphMenu, CaptionNamesWhatTheItemsCover)
{
    struct Case
    {
        int points;
        std::vector<int> picked;
        char const* caption;
    };
    // The wording for all points wins over the one for a single point: one picked out of one is
    // "all", one out of four is "Point properties". An empty pick also counts as all.
    Case const cases[] = {{1, {0}, "Properties of all points"},
                          {0, {}, "Properties of all points"},
                          {4, {1, 2}, "Properties of 2 points"},
                          {4, {2}, "Point properties"},
                          {4, {0, 1, 2, 3}, "Properties of all points"}};
    for (Case const& c : cases)
    {
        Scene s;
        // The points are spaced 0.2 apart from 0.1, so four of them end at 0.7 and no two share a
        // place.
        for (int i = 0; i < c.points; ++i)
            s.Fill({{0.1 + 0.2 * i, 0.5, 0}});
        s.items.Clear();
        for (int i : c.picked)
            s.items.Add(&s.P(i));
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
        EXPECT_EQ(MTestText::Str(menu.GetCaptionText()), c.caption) << c.points;
        EXPECT_EQ(menu.ControlType, MControlType::Window);
        EXPECT_EQ(MTestText::Str(menu.ID), "EnvelopeMenu");
    }
}

TEST(EnvelopeGraphMenu, EmptyEnvelopeOffersOnlyTheWholeEnvelopeCommands)
{
    Scene s;
    s.env().drawingMode = 1;
    s.env().snapToGridY = 1;
    MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
    ASSERT_NE(menu.GetLockedBox(), nullptr);
    // With no items at all the box is still checked: no point is unlocked, so the condition "all
    // are locked" holds.
    EXPECT_EQ(menu.GetLockedBox()->GetCheck(), 1);
    EXPECT_EQ(menu.GetDrawingModeBox()->GetCheck(), 1);
    EXPECT_EQ(menu.GetSnapXBox()->GetCheck(), 0);
    EXPECT_EQ(menu.GetSnapYBox()->GetCheck(), 1);
    // These commands need points to work on, so the buttons are left out entirely rather than
    // shown disabled.
    for (char const* absent : {"Clear points", "Randomize", "Mirror X", "Mirror Y", "Distribute points"})
        EXPECT_EQ(MDialogScript::FindButton(menu, absent), nullptr) << absent;
    EXPECT_EQ(MDialogScript::Find(menu, "Curvature"), nullptr);
    EXPECT_EQ(MDialogScript::Find(menu, "Smoothing"), nullptr);
    EXPECT_EQ(menu.GetCurvatureSelector(), nullptr);
    EXPECT_EQ(menu.GetLockSidesButton(), nullptr);
    // The step sequencer and Insert can create points from nothing, and the grid settings belong
    // to the envelope, so these stay.
    EXPECT_NE(MDialogScript::Find(menu, "StepSequencer"), nullptr);
    EXPECT_NE(MDialogScript::Find(menu, "Insert"), nullptr);
    EXPECT_NE(MDialogScript::Find(menu, "SnapX"), nullptr);
    EXPECT_NE(MDialogScript::Find(menu, "SnapY"), nullptr);
    EXPECT_EQ(menu.GetIcon(0).Coverage, nullptr);
}

TEST(EnvelopeGraphMenu, CommandsFollowTheItemsAndTheGraphLimits)
{
    struct Case
    {
        std::vector<int> picked;
        char insertAllowed;
        int maxPoints;
        int minPoints;
        // Distribute needs at least three picked points, since the outer two stay and only those
        // between them can move.
        bool distribute;
        // -1 absent, 0 disabled, 1 enabled.
        int insert;
        int clear;
    };
    // The limits count the points of the envelope, which has three here. A maximum of 3 disables
    // Insert while 4 leaves room for one more; a minimum of 3 disables Clear. Insert is absent,
    // not merely disabled, when the caller does not allow it, as in the third case.
    Case const cases[] = {
        {{0, 1}, 1, 100, 0, false, 1, 1}, {{0, 1, 2}, 1, 100, 0, true, 1, 1}, {{1}, 0, 100, 0, false, -1, 1},
        {{0, 1, 2}, 1, 3, 0, true, 0, 1}, {{0, 1, 2}, 1, 4, 3, true, 1, 0},
    };
    for (Case const& c : cases)
    {
        Scene s;
        s.Fill({{0.1, 0.2, 0}, {0.5, 0.6, 0}, {0.9, 0.3, 0}});
        s.graph.maxPoints = c.maxPoints;
        s.graph.minPoints = c.minPoints;
        s.items.Clear();
        for (int i : c.picked)
            s.items.Add(&s.P(i));
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, c.insertAllowed);
        EXPECT_EQ(Button(menu, "Distribute points") != nullptr, c.distribute);
        for (char const* present : {"Randomize", "Mirror X", "Mirror Y"})
            EXPECT_NE(Button(menu, present), nullptr) << present;
        // Folds presence and enabled state into one number, so that a missing button and a
        // disabled one cannot be mistaken for each other.
        auto state = [&](char const* text)
        {
            MButton* const button = Button(menu, text);
            return button == nullptr ? -1 : button->IsEnabled() ? 1 : 0;
        };
        EXPECT_EQ(state("Insert points"), c.insert) << c.maxPoints;
        EXPECT_EQ(state("Clear points"), c.clear) << c.minPoints;
        // The third case has no Insert button, so its modal value is checked only where the button
        // exists. It differs from the value of Clear points, which keeps the two results apart.
        if (MButton* insert = Button(menu, "Insert points"))
        {
            EXPECT_EQ(int(insert->ModalValue), 10);
        }
        EXPECT_EQ(int(Button(menu, "Clear points")->ModalValue), 12);
        EXPECT_NE(MDialogScript::Find(menu, "Curvature"), nullptr);
        EXPECT_NE(MDialogScript::Find(menu, "Smoothing"), nullptr);
    }
}

TEST(EnvelopeGraphMenu, PointControlsShowTheFirstItem)
{
    struct Case
    {
        int type;
        unsigned char flags;
        int smoothing;
        int selected;
    };
    // Types outside the list are brought to its ends: -3 shows entry 0 and 40 shows entry 12,
    // while 5 lies inside and shows itself.
    Case const cases[] = {{-3, MEnvelopeItem::Locked, 0, 0},
                          {40, MEnvelopeItem::SymmetricSmoothing, 1, 12},
                          {5, MEnvelopeItem::WholeRepetitions | MEnvelopeItem::SymmetricWidthLimits, 0, 5}};
    for (Case const& c : cases)
    {
        Scene s;
        s.Fill({{0.2, 0.2, 0}, {0.8, 0.8, 0}});
        s.P(0).type = static_cast<MEnvelopeItemType::Enum>(c.type);
        // This replaces the flags Fill gave the point, so a switch can only be on because the case
        // asked for it.
        s.P(0).flags = c.flags;
        s.P(0).smoothingType = static_cast<MEnvelopeSmoothingType::Enum>(c.smoothing);
        s.Pick({0, 1});
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
        ASSERT_NE(menu.GetCurvatureSelector(), nullptr);
        EXPECT_EQ(menu.GetCurvatureSelector()->GetItemCount(), MEnvelopeItemType::Count);
        EXPECT_EQ(menu.GetCurvatureSelector()->Selected, c.selected) << c.type;
        EXPECT_EQ(menu.GetIntegralCurvatureButton()->IsSwitched(), (c.flags & MEnvelopeItem::WholeRepetitions) != 0);
        EXPECT_EQ(menu.GetLockSidesButton()->IsSwitched(), (c.flags & MEnvelopeItem::SymmetricSmoothing) != 0);
        EXPECT_EQ(menu.GetProportionalButton()->IsSwitched(), (c.flags & MEnvelopeItem::SymmetricWidthLimits) != 0);
        EXPECT_EQ(menu.GetFasterSmoothingButton()->IsSwitched(), c.smoothing != 0);
        // Locked only when every item is: the second point is not.
        EXPECT_EQ(menu.GetLockedBox()->GetCheck(), 0);
        // Unlike the box, the count also tells that some of the items are locked: 1 in the first
        // case, though the box is clear.
        EXPECT_EQ(menu.GetLockedCount(), (c.flags & MEnvelopeItem::Locked) != 0 ? 1 : 0);
        EXPECT_NE(menu.GetIcon(12).Coverage, nullptr);
        // The initial setting reported nothing.
        s.rig.Pump();
        EXPECT_TRUE(s.log.items.empty());
    }
}

TEST(EnvelopeGraphMenu, CurveCommandsChangeThePointsAndReportOnce)
{
    // The values index the texts array below, so both must keep the same order.
    enum Command
    {
        Distribute,
        MirrorX,
        MirrorY
    };
    struct Case
    {
        Command command;
        std::vector<Pt> points;
        std::vector<Pt> expected;
    };
    // Distribute keeps the outer points and divides the span between them: 0.2 to 0.6 over five
    // points gives steps of (0.6 - 0.2) / 4 = 0.1. Mirror X turns x into 1 - x, so 0.2, 0.4 goes
    // to 0.8, 0.4 and becomes third instead of second. Mirror Y turns y into 1 - y, 0.7 into 0.3,
    // but leaves the point with a fixed y at 0.25.
    Case const cases[] = {
        {Distribute, {{0.0, 0.1, 0}, {0.9, 0.2, 0}, {1.0, 0.3, 0}}, {{0.0, 0.1, 0}, {0.5, 0.2, 0}, {1.0, 0.3, 0}}},
        {Distribute,
         {{0.2, 0.1, 0}, {0.21, 0.2, 0}, {0.22, 0.3, 0}, {0.23, 0.4, 0}, {0.6, 0.5, 0}},
         {{0.2, 0.1, 0}, {0.3, 0.2, 0}, {0.4, 0.3, 0}, {0.5, 0.4, 0}, {0.6, 0.5, 0}}},
        {MirrorX,
         {{0.0, 0.1, FX}, {0.2, 0.4, 0}, {0.7, 0.6, 0}, {1.0, 0.9, FX}},
         {{0.0, 0.9, FX}, {0.3, 0.6, 0}, {0.8, 0.4, 0}, {1.0, 0.1, FX}}},
        {MirrorY, {{0.1, 0.0, 0}, {0.5, 0.25, FY}, {0.9, 0.7, 0}}, {{0.1, 1.0, 0}, {0.5, 0.25, FY}, {0.9, 0.3, 0}}},
    };
    char const* const texts[] = {"Distribute points", "Mirror X", "Mirror Y"};
    for (Case const& c : cases)
    {
        Scene s;
        for (Pt const& p : c.points)
            s.Fill({p});
        s.PickAll();
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
        MButton* const button = Button(menu, texts[c.command]);
        ASSERT_NE(button, nullptr);
        // The click only queues the command; the points change when the queue is pumped.
        button->Click(button->WindowPosition);
        s.rig.Pump();
        ASSERT_EQ(s.Count(), int(c.expected.size())) << texts[c.command];
        for (int i = 0; i < s.Count(); ++i)
        {
            EXPECT_NEAR(s.P(i).x, c.expected[i].x, 1e-12) << texts[c.command] << " " << i;
            EXPECT_NEAR(s.P(i).y, c.expected[i].y, 1e-12) << texts[c.command] << " " << i;
        }
        // One report stands for the whole command, however many points moved.
        EXPECT_EQ(s.log.items, std::vector<int>{-1}) << texts[c.command];
        // Mirror X lists the points again in their new order.
        ASSERT_EQ(s.items.GetCount(), s.Count());
        for (int i = 0; i < s.Count(); ++i)
            EXPECT_EQ(s.items[i], &s.P(i));
    }
}

TEST(EnvelopeGraphMenu, RandomizeMovesEveryFreePointOfTheEnvelope)
{
    // The levels point_randomize_reference.py works out on the shared
    // generator's rule for each seed, on a window opened for one point.
    std::ifstream file(DRIFT_POINT_RANDOMIZE_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_POINT_RANDOMIZE_REFERENCE;
    std::string word;
    std::uint64_t seed = 0;
    int cases = 0;
    while (file >> word >> seed)
    {
        // A row of the reference is a word, which is not used, then the seed and one level for
        // each of the four points.
        double expected[4] = {};
        for (double& y : expected)
            file >> y;
        Scene s;
        // A range other than 0..1 shows that the random offsets are handled in the envelope's own
        // units.
        s.env().minY = -1.0;
        s.env().maxY = 3.0;
        // The first point has a fixed y and the third a fixed x. Only a fixed y can keep a level
        // from changing, so the two flags must not be confused.
        s.Fill({{0.0, 1.0, FY}, {0.3, 1.0, 0}, {0.6, 1.0, FX}, {1.0, 1.0, 0}});
        // Only one point is picked, yet the command works on the whole envelope, so all four
        // levels are compared.
        s.Pick({2});
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
        // The generator is shared, so it is seeded after the window is built and right before the
        // click. Random numbers drawn in between would shift the sequence and the expected levels
        // would no longer fit.
        MRandT<MRandBase, unsigned int>::Global.SetSeed(seed);
        MButton* const button = Button(menu, "Randomize");
        ASSERT_NE(button, nullptr);
        button->Click(button->WindowPosition);
        s.rig.Pump();
        ASSERT_EQ(s.Count(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(s.P(i).y, expected[i], 1e-12) << "seed " << seed << " point " << i;
        }
        EXPECT_EQ(s.log.items, std::vector<int>{-1});
        ++cases;
    }
    // A shortened or unreadable reference would end the loop early, so the number of rows is fixed
    // here.
    EXPECT_EQ(cases, 4);
}

TEST(EnvelopeGraphMenu, PointSwitchesWriteEveryItemWhateverItHad)
{
    Scene s;
    s.Fill({{0.1, 0.2, MEnvelopeItem::Locked}, {0.4, 0.5, FX | FY}, {0.7, 0.4, 0}, {0.9, 0.1, 0}});
    // The first two points get opposite states, whatever NewPointFlags contains. A handler that
    // flipped the flag instead of writing it would leave them different.
    s.P(0).flags = static_cast<unsigned char>(s.P(0).flags & ~MEnvelopeItem::SymmetricSmoothing);
    s.P(1).flags = static_cast<unsigned char>(s.P(1).flags | MEnvelopeItem::SymmetricSmoothing);
    s.Pick({0, 1, 2});
    MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);

    // Lock sides on from the first point's off state: all three listed.
    menu.GetLockSidesButton()->SetSwitched(true);
    MOnNotifyParams none = From(&menu);
    menu.OnLockSidesChange(none);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s.P(i).HasFlag(MEnvelopeItem::SymmetricSmoothing)) << i;
    // The fourth point was not picked. It may carry the flag only if new points start with it.
    EXPECT_FALSE(s.P(3).HasFlag(MEnvelopeItem::SymmetricSmoothing) &&
                 !(MEnvelopeItem::NewPointFlags & MEnvelopeItem::SymmetricSmoothing));

    // The lock box locks fixed points too and can unlock them again.
    MCheckBoxWithInfo& locked = *menu.GetLockedBox();
    locked.SetCheck(MTypeStorage<char, char>(char(1)));
    MOnNotifyParams lock = From(&locked);
    menu.OnLockChange(lock);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s.P(i).HasFlag(MEnvelopeItem::Locked)) << i;
    locked.SetCheck(MTypeStorage<char, char>(char(0)));
    menu.OnLockChange(lock);
    // The loop runs over all four points, so it also shows that the unpicked one was not locked
    // along the way.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(s.P(i).HasFlag(MEnvelopeItem::Locked)) << i;

    // Faster smoothing, the integral curvature and both resets.
    s.P(1).curvature = 0.5;
    s.P(1).curvatureX = 0.25;
    s.P(2).smoothX1 = 0.1;
    s.P(2).smoothX2 = 0.2;
    menu.GetFasterSmoothingButton()->SetSwitched(true);
    menu.OnSmoothnessCheckChange(none);
    menu.GetIntegralCurvatureButton()->SetSwitched(false);
    menu.OnIntegralCurvature(none);
    menu.OnClearCurvature(none);
    menu.OnClearSmoothing(none);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s.P(i).smoothingType, MEnvelopeSmoothingType::Mode2) << i;
        EXPECT_FALSE(s.P(i).HasFlag(MEnvelopeItem::WholeRepetitions)) << i;
        EXPECT_EQ(s.P(i).curvature, 0.0);
        EXPECT_EQ(s.P(i).curvatureX, 0.0);
        EXPECT_EQ(s.P(i).smoothX1, 0.0);
        EXPECT_EQ(s.P(i).smoothX2, 0.0);
    }
    // The unpicked point keeps its smoothing type, although the three picked ones changed.
    EXPECT_EQ(s.P(3).smoothingType, MEnvelopeSmoothingType::Mode1);
    // The seven handler calls give one report each: lock sides, lock on, lock off, smoothing,
    // integral curvature and the two resets. They arrive at once, as the queue is not pumped in
    // this test.
    EXPECT_EQ(s.log.items, std::vector<int>(7, -1));
}

TEST(EnvelopeGraphMenu, CurvatureSelectorSetsBothPointsOfASegment)
{
    Scene s;
    s.Fill({{0.1, 0.2, 0}, {0.4, 0.5, 0}, {0.7, 0.4, 0}});
    s.Pick({0, 1});
    MEnvelopeItemType::Enum const untouched = s.P(2).type;
    MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
    // Entry 10 of the list is Saw. Both picked points receive it, the third keeps the type noted
    // before.
    menu.GetCurvatureSelector()->Select(10);
    s.rig.Pump();
    EXPECT_EQ(s.P(0).type, MEnvelopeItemType::Saw);
    EXPECT_EQ(s.P(1).type, MEnvelopeItemType::Saw);
    EXPECT_EQ(s.P(2).type, untouched);
    EXPECT_EQ(s.log.items, std::vector<int>{-1});
}

TEST(EnvelopeGraphMenu, UnitsMenuStoresTheChosenOverride)
{
    struct Case
    {
        char const* button;
        int before;
        long long choice;
        int after;
        int checked;
    };
    // A choice of -2 is no item: the menu closes without one.
    Case const cases[] = {
        {"SnapX", 0, 3, 3, 0}, {"SnapY", 7, 0, 0, 7}, {"SnapX", 5, -2, 5, 5}, {"SnapY", 2, 16, 16, -1}};
    for (Case const& c : cases)
    {
        Scene s;
        s.Fill({{0.1, 0.2, 0}, {0.9, 0.5, 0}});
        bool const x = std::string(c.button) == "SnapX";
        (x ? s.env().overrideUnitsX : s.env().overrideUnitsY) = c.before;
        s.PickAll();
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
        std::vector<std::string> texts;
        int checked = -1;
        // The function runs while the menu is shown: it notes the texts and the checked entry,
        // then returns the value to choose.
        MChooseInMenus(s.System(),
                       [&](MMenu& shown)
                       {
                           for (int i = 0; i < shown.GetItemCount(); ++i)
                           {
                               MMenuItem* item = shown.GetMenuItem(i);
                               texts.push_back(MTestText::Str(item->Text));
                               if (item->Icon == MStdIcon::CheckBoxOn)
                                   checked = int(item->Value);
                               else
                                   EXPECT_EQ(item->Icon, MStdIcon::CheckBoxOff);
                           }
                           return c.choice;
                       });
        MOnNotifyParams params = From(MDialogScript::Find(menu, c.button));
        menu.OnUnitsOverride(params);
        // The step refers to variables of this round of the loop, so it must not stay behind for a
        // later menu.
        s.System().modalStep = nullptr;
        // "Disable" plus the numbers 3 to 16 make 1 + 14 = 15 entries.
        ASSERT_EQ(texts.size(), 15u);
        EXPECT_EQ(texts.front(), "Disable");
        EXPECT_EQ(texts[1], "3");
        EXPECT_EQ(texts.back(), "16");
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(x ? s.env().overrideUnitsX : s.env().overrideUnitsY, c.after) << c.button << c.choice;
        // The other axis started at 0 and has to stay there, which shows that the handler took the
        // axis from the control it was given. No point moved, so nothing is reported either.
        EXPECT_EQ(x ? s.env().overrideUnitsY : s.env().overrideUnitsX, 0);
        EXPECT_TRUE(s.log.items.empty());
    }
}

TEST(EnvelopeGraphMenu, StepSequencerRebuildsTheEnvelopeOnOk)
{
    for (bool ok : {true, false})
    {
        Scene s;
        // A base level other than 0 or 0.5 makes it visible where the untouched steps and the base
        // line get their value.
        s.env().baseLevel = 0.3;
        s.Fill({{0.0, 0.2, FX}, {0.4, 0.7, 0}, {1.0, 0.5, 0}});
        s.PickAll();
        MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
        MDialogScript script(s.System());
        int offered = 0;
        double offeredValue = 0;
        double range[3] = {0, 0, 0};
        // Runs inside the step editor, before Ok or Cancel is clicked. It first notes what the
        // editor offered and then overwrites the count and the levels as a user's drawing would.
        script.Call(
            [&](MControl& window)
            {
                auto& stepEditor = dynamic_cast<MStepSequencerEditor&>(window);
                offered = s.graph.stepCount;
                offeredValue = s.graph.stepValues[5];
                range[0] = stepEditor.GetGraph().minValue;
                range[1] = stepEditor.GetGraph().maxValue;
                range[2] = stepEditor.GetGraph().baseValue;
                // Four steps drawn.
                s.graph.stepCount = 4;
                double const levels[4] = {0.1, 0.9, 0.4, 0.6};
                for (int i = 0; i < 4; ++i)
                    (*stepEditor.GetGraph().values)[i] = levels[i];
            });
        script.Click(ok ? "Ok" : "Cancel");
        MOnNotifyParams params = From(MDialogScript::Find(menu, "StepSequencer"));
        menu.OnStepSequencer(params);
        EXPECT_EQ(offered, 8);
        // The step levels pass through single precision, so 0.3 comes back as about 0.3000000119
        // and the expected value needs the same conversion. The base value of the graph keeps full
        // precision.
        EXPECT_DOUBLE_EQ(offeredValue, double(float(0.3)));
        EXPECT_EQ(range[0], 0.0);
        EXPECT_EQ(range[1], 1.0);
        EXPECT_DOUBLE_EQ(range[2], 0.3);
        if (!ok)
        {
            ASSERT_EQ(s.Count(), 3);
            EXPECT_DOUBLE_EQ(s.P(1).x, 0.4);
            EXPECT_TRUE(s.log.items.empty());
            // The script had already set the count to 4, so Cancel must put the old number back as
            // well as leave the points alone.
            EXPECT_EQ(s.graph.stepCount, 8);
            continue;
        }
        // Four steps start at i / 4, and a fifth point at 1 repeats the last level, 0.6, so the
        // final step reaches the end of the range.
        double const xs[5] = {0, 0.25, 0.5, 0.75, 1}, ys[5] = {0.1, 0.9, 0.4, 0.6, 0.6};
        ASSERT_EQ(s.Count(), 5);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(s.P(i).x, xs[i], 1e-12) << i;
            EXPECT_NEAR(s.P(i).y, ys[i], 1e-12) << i;
            EXPECT_EQ(s.P(i).type, MEnvelopeItemType::Stairs) << i;
            EXPECT_EQ(s.P(i).curvature, 0.0);
        }
        // The old first point had a fixed x and the old last one did not; the rebuilt ends show
        // the same.
        EXPECT_TRUE(s.P(0).HasFlag(FX));
        EXPECT_FALSE(s.P(4).HasFlag(FX));
        EXPECT_EQ(s.log.items, std::vector<int>{-1});
        // The three old items are gone, so the list has to name the five new points.
        EXPECT_EQ(s.items.GetCount(), 5);
        EXPECT_EQ(s.graph.stepCount, 4);
        EXPECT_DOUBLE_EQ(s.graph.stepValues[1], 0.9);
    }
}

TEST(EnvelopeGraphMenu, StepSequencerOkClosesTheWindowAndCancelLeavesItOpen)
{
    for (bool ok : {true, false})
    {
        Scene s;
        s.Fill({{0.0, 0.2, 0}, {0.4, 0.7, 0}, {1.0, 0.5, 0}});
        s.PickAll();
        std::vector<std::string> windows;
        {
            MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
            MDialogScript script(s.System());
            // The steps are played in order across both windows. Pumping inside the context window
            // opens the step editor from within that call, so the next two steps act on the inner
            // window and the last one is meant for the outer window again.
            script.Click("Step sequencer");
            // The click's queued handler opens the step editor from here.
            script.Call([&](MControl&) { s.rig.Pump(); });
            script.Call([&](MControl&) { s.graph.stepCount = 4; });
            script.Click(ok ? "Ok" : "Cancel");
            // Only reached when the context window is still open.
            script.CloseBox();
            menu.ExecuteMenu();
            // The names are copied out here because the script ends with this block.
            for (MDialogScript::Seen const& seen : script.seen)
                windows.push_back(seen.name);
        }
        // Ok ends the context window from the handler (with "ok") before
        // the script's close box comes; after Cancel only the close box
        // ends it.
        std::vector<std::string> const ends = s.System().Calls("EndModal EnvelopeMenu");
        ASSERT_EQ(ends.size(), ok ? 2u : 1u);
        if (ok)
        {
            EXPECT_EQ(ends[0], "EndModal EnvelopeMenu 1");
        }
        std::vector<std::string> const expected = {"EnvelopeMenu", "EnvelopeStepSequencerEditor"};
        EXPECT_EQ(windows, expected);
        // Ok gives four steps and the closing point, 5 in all, with one report; Cancel keeps the
        // three points and reports nothing.
        EXPECT_EQ(s.Count(), ok ? 5 : 3);
        EXPECT_EQ(s.log.items.size(), ok ? 1u : 0u);
    }
}

TEST(EnvelopeGraphMenu, ClosingCommandsApplyWhenTheWindowEnds)
{
    struct Case
    {
        char const* click;
        int count;
        int events;
    };
    // Clear keeps the fixed ends; Insert puts a point at the click; the
    // close button applies nothing.
    Case const cases[] = {{"Clear points", 2, 1}, {"Insert points", 5, 1}, {"Close", 4, 0}};
    for (Case const& c : cases)
    {
        Scene s;
        s.Fill({{0.0, 0.2, FX}, {0.3, 0.7, 0}, {0.6, 0.4, 0}, {1.0, 0.5, FX}});
        s.PickAll();
        {
            // The click lies at 0.45, between the points at 0.3 and 0.6, so an inserted point
            // becomes index 2 of five.
            MEnvelopeGraphMenu menu(*s.editor, s.graph, s.At(0.45, 0.8), s.items, 1);
            MDialogScript script(s.System());
            script.Click(c.click);
            // The call returns only when the window has ended, and by then the chosen command must
            // have been applied. The count is therefore checked without pumping the queue.
            menu.ExecuteMenu();
            ASSERT_EQ(script.seen.size(), 1u);
            EXPECT_EQ(script.seen[0].name, "EnvelopeMenu");
        }
        ASSERT_EQ(s.Count(), c.count) << c.click;
        EXPECT_EQ(int(s.log.items.size()), c.events) << c.click;
        // The fixed end points have to survive whichever way the window is closed.
        EXPECT_DOUBLE_EQ(s.P(0).x, 0.0);
        EXPECT_DOUBLE_EQ(s.P(s.Count() - 1).x, 1.0);
        if (c.count == 5)
        {
            EXPECT_NEAR(s.P(2).x, 0.45, 1e-9);
            EXPECT_NEAR(s.P(2).y, 0.8, 1e-9);
            // The new point must not stay attached to the pointer, or later movement could drag
            // it.
            EXPECT_FALSE(s.graph.contacts[0].Holds());
        }
    }
}

TEST(EnvelopeGraphMenu, PresetLoadedThroughTheWindowKeepsItsSwitches)
{
    Scene s;
    s.Fill({{0.1, 0.2, 0}, {0.9, 0.5, 0}});
    s.env().drawingMode = 1;
    s.env().snapToGridX = 1;
    s.env().snapToGridY = 0;
    MXmlItem preset;
    // The preset is taken while the switches are 1, 1, 0. They are then reversed before the window
    // is built, so that boxes and preset disagree in all three.
    ASSERT_TRUE(s.graph.SavePreset(preset, 0, *s.editor, 1, MStringT<60>()));
    s.env().drawingMode = 0;
    s.env().snapToGridX = 0;
    s.env().snapToGridY = 1;
    s.PickAll();
    MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
    EXPECT_EQ(menu.GetDrawingModeBox()->GetCheck(), 0);
    // Loading goes through the window, whose boxes still show the old state. Both sides are
    // checked afterwards: the envelope must hold the preset's values, and the boxes must follow
    // it, not write their old values back.
    ASSERT_TRUE(menu.GetPresetManager().LoadPreset(preset, &menu));
    EXPECT_EQ(s.env().drawingMode, 1);
    EXPECT_EQ(s.env().snapToGridX, 1);
    EXPECT_EQ(s.env().snapToGridY, 0);
    EXPECT_EQ(menu.GetDrawingModeBox()->GetCheck(), 1);
    EXPECT_EQ(menu.GetSnapXBox()->GetCheck(), 1);
    EXPECT_EQ(menu.GetSnapYBox()->GetCheck(), 0);
    // The items name the loaded points.
    ASSERT_EQ(s.items.GetCount(), s.Count());
    for (int i = 0; i < s.Count(); ++i)
        EXPECT_EQ(s.items[i], &s.P(i));

    // A switch of the window still reaches the envelope.
    menu.GetDrawingModeBox()->SetCheck(MTypeStorage<char, char>(char(0)));
    MOnNotifyParams params = From(menu.GetDrawingModeBox());
    // The handler is called for one box, and the X grid switch must still be 1 after it. A box
    // left at its old state could undo that.
    menu.OnGlobalChange(params);
    EXPECT_EQ(s.env().drawingMode, 0);
    EXPECT_EQ(s.env().snapToGridX, 1);
}

TEST(EnvelopeGraphMenu, RightReleaseRunsTheWindowOnTheContextItems)
{
    Scene s;
    s.Fill({{0.1, 0.2, 0}, {0.5, 0.6, 0}, {0.9, 0.3, 0}});
    MDialogScript script(s.System());
    // The click's queued handler runs while the window is still open.
    script.Click("Mirror Y");
    script.Call([&](MControl&) { s.rig.Pump(); });
    script.CloseBox();
    V const at = s.At(0.5, 0.6);
    // At gives a place inside the editor, while injected mouse events use window coordinates, so
    // the editor's position is added.
    V const pos{at.x + s.editor->WindowPosition.x, at.y + s.editor->WindowPosition.y};
    s.rig.Inject(MSystemEventParams::RightPress, pos);
    // The window opens and runs to its end inside this call, which is why the script was filled
    // before. The result 1 says that the event was taken.
    EXPECT_EQ(s.rig.Inject(MSystemEventParams::RightRelease, pos), 1);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Point properties");
    // Only the point under the pointer was mirrored.
    EXPECT_DOUBLE_EQ(s.P(0).y, 0.2);
    // The middle point goes from 0.6 to 1 - 0.6 = 0.4. Its neighbours keep their levels, so the
    // window worked on the point that was hit and not on the whole envelope.
    EXPECT_NEAR(s.P(1).y, 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(s.P(2).y, 0.3);
}

TEST(EnvelopeGraphMenu, TheGraphDocumentsTheWindowUnlessTheModeIsTwo)
{
    for (int mode : {1, 2})
    {
        Scene s;
        s.Fill({{0.1, 0.2, 0}, {0.5, 0.6, 0}, {0.9, 0.3, 0}});
        s.P(1).flags = static_cast<unsigned char>(s.P(1).flags | MEnvelopeItem::Selected);
        // The window's picture needs texts that take room.
        ASSERT_TRUE(s.rig.LoadFonts());
        s.System().screenshotSize = {1600, 600};
        // The folder is made beforehand, as the picture of the window is to be stored in it.
        std::string const images = s.rig.gui.dataHome.Root() + "/doc/images";
        std::filesystem::create_directories(images);
        MMemoryStream stream;
        MDocumentationContext context;
        context.output = &stream;
        context.imagesFolder = MTestText::Owned(images);
        context.level = 1;
        // This setting is global, so the old value is kept and put back below. The catch lets the
        // test reach that line even when the page breaks off with an exception.
        std::int32_t const saved = MWindows::EnableDocumentation;
        MWindows::EnableDocumentation = mode;
        // The test style draws no picture for the preset buttons of the
        // caption, so the page ends there; what comes before it is the
        // window's.
        try
        {
            s.editor->ForwardGenerateDoc(context);
        }
        catch (MException const&)
        {
        }
        MWindows::EnableDocumentation = saved;
        // The stream is raw bytes without a closing zero, so its length is passed along.
        std::string const out(reinterpret_cast<char const*>(stream.GetData()), std::size_t(stream.GetSize()));
        bool const documented = mode != 2;
        EXPECT_EQ(out.find("<h1>Envelope graph menu</h1>") != std::string::npos, documented) << out;
        EXPECT_EQ(out.find("opens with the right mouse button in the graph") != std::string::npos, documented) << out;
        EXPECT_EQ(out.find("images/EnvelopeMenu.png") != std::string::npos, documented) << out;
        EXPECT_TRUE(s.log.items.empty());
        // The window made for the page must be gone afterwards; none of its type may remain in the
        // list of windows.
        for (int i = 0; i < MWindows::Instance->Windows.GetCount(); ++i)
            EXPECT_EQ(dynamic_cast<MEnvelopeGraphMenu*>(MWindows::Instance->Windows[i]), nullptr);
    }
}
// The four curve tools sit in the window; the evaluator replaces every
// point, and a point control used afterwards acts on the new points, never
// on the items the window held before.
TEST(EnvelopeGraphMenu, ToolsThatReplaceThePointsLeaveNoStaleItems)
{
    Scene s;
    s.Fill({{0.1, 0.2, 0}, {0.4, 0.5, 0}, {0.7, 0.4, 0}});
    // Two of three points are picked, so a list left as it was would point at items that no longer
    // exist once the points are replaced.
    s.Pick({0, 1});
    MEnvelopeGraphMenu menu(*s.editor, s.graph, V{0, 0}, s.items, 1);
    for (char const* text : {"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio"})
        EXPECT_NE(Button(menu, text), nullptr) << text;

    MDialogScript script(s.System());
    // The expression is typed, then the queue is pumped twice so that work queued by the first
    // round runs as well. The points are replaced while the evaluator is open; Cancel here closes
    // it and the 16 points remain.
    script.Type("x")
        .Call(
            [&](MControl&)
            {
                s.rig.Pump();
                s.rig.Pump();
            })
        .Click("Cancel");
    MOnNotifyParams none = From(&menu);
    menu.OnExpression(none);
    ASSERT_EQ(s.Count(), 16) << "the evaluator's default count";
    // Only addresses are compared, so an old pointer would be noticed without being followed. An
    // empty list passes too.
    for (int i = 0; i < menu.GetItems().GetCount(); ++i)
    {
        bool found = false;
        for (int j = 0; j < s.Count(); ++j)
            found = found || menu.GetItems()[i] == &s.P(j);
        EXPECT_TRUE(found) << "item " << i << " is no point of the envelope";
    }
    MCheckBoxWithInfo& locked = *menu.GetLockedBox();
    locked.SetCheck(MTypeStorage<char, char>(char(1)));
    MOnNotifyParams lock = From(&locked);
    menu.OnLockChange(lock);
    for (int j = 0; j < s.Count(); ++j)
    {
        bool const listed = [&]
        {
            for (int i = 0; i < menu.GetItems().GetCount(); ++i)
                if (menu.GetItems()[i] == &s.P(j))
                    return true;
            return false;
        }();
        // The lock must reach exactly the points the window lists: a listed point left unlocked
        // fails, and so does an unlisted one that got locked.
        EXPECT_EQ(s.P(j).HasFlag(MEnvelopeItem::Locked), listed) << j;
    }
}
} // namespace MEnvelopeGraphMenuTest
