// The item order editor on the control test rig: adding items (twelve at
// most, the order's count following), the selection's storage rules, the
// layout of the slots, the painting order and alphas, the minimal size and
// the event table (press and drag swap at once and write the order value
// during the drag, double click toggles or presses, keys move the
// selection only).
#include "controls/MOrder12Editor.h"

#include "core/MControlType.h"
#include "core/MDrawerUsingStyle.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace MOrder12EditorTestFile
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using R = MRectT<int>;

class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// An editor whose items can be switched off, for the toggle and the
// disabled painting.
class SwitchingEditor : public MOrder12Editor
{
public:
    using MOrder12Editor::MOrder12Editor;
    bool IsItemEnabled(int position) override { return enabled[GetOrder().Positions[position]]; }
    bool SetItemEnabled(int position, char on) override
    {
        bool& e = enabled[GetOrder().Positions[position]];
        bool const changed = e != (on != 0);
        e = on != 0;
        return changed && switching;
    }
    bool enabled[12] = {true, true, true, true, true, true, true, true, true, true, true, true};
    bool switching = true;
};

// Fills recorded in order: rectangle and colour.
struct Fill
{
    R rect;
    MColor color;
};
class RecordingDrawer : public MDrawerUsingStyle<MDrawer>
{
public:
    void FillRectangle(R rect, MColor color, MColorOp::Enum) override { fills.push_back({rect, color}); }
    std::vector<Fill> fills;
};

// An editor of 90 x 20 at (10, 10) in a 200 x 60 window with three items
// and no gap: slots of 30 pixels, x 0..29, 30..59, 60..89 (control
// coordinates; the window adds 10).
template <class Editor = MOrder12Editor>
struct Fixture
{
    explicit Fixture(int items = 3)
        : rig({200, 60}), value(new MStandInValue(0, false, 0.0)),
          editor(*new Editor(*rig.Window, MStringT<60>("Order"), value))
    {
        owned.reset(value);
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Position = {10, 10};
        editor.Size = {90, 20};
        editor.ItemGap = 0;
        for (int i = 0; i < items; ++i)
            editor.AddItem(MContent(), MColor(200, 40, 40, 255));
        editor.OnChange.Add(&changes, &Counter::OnNotify);
        editor.OnOrderNotify.Add(&notifies, &Counter::OnNotify);
        rig.Initialize();
        editor.LayoutItems();
    }
    int Send(int type, V local, std::uint8_t flags = 0, int key = 0)
    {
        Ev e;
        e.type = type;
        e.pos = {local.x + 10, local.y + 10};
        e.flags = flags;
        e.key = key;
        return rig.Inject(e);
    }
    std::vector<int> Positions() { return {editor.GetOrder().Positions, editor.GetOrder().Positions + 3}; }
    MControlTestRig rig;
    MStandInValue* value;
    std::unique_ptr<MStandInValue> owned;
    Editor& editor;
    Counter changes;
    Counter notifies;
};

TEST(Order12Editor, ConstructionMakesADisplayWithAnEmptyValuePart)
{
    Fixture<> f(0);
    EXPECT_EQ(f.editor.ControlType, MControlType::Display);
    EXPECT_TRUE(f.editor.Has(MControl::ControlFlag::HoverHighlight));
    EXPECT_FALSE(f.editor.Has(MControl::ControlFlag::AllowUpperCase));
    EXPECT_EQ(f.editor.Value, nullptr);
    EXPECT_EQ(f.editor.MaxValue, nullptr);
    EXPECT_EQ(f.editor.DetectResizability(), 1);
    f.editor.EditorOptions |= MOrder12Editor::EditorOption::Vertical;
    EXPECT_EQ(f.editor.DetectResizability(), 2);
    MCursor* cursor = nullptr;
    EXPECT_EQ(f.editor.GetCursor({1, 1}, &cursor), MStdCursor::Arrow);
}

TEST(Order12Editor, TwelveItemsAtMostAndTheOrderCountFollows)
{
    Fixture<> f(0);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_TRUE(f.editor.AddItem(MContent(), MColor()));
        EXPECT_EQ(f.editor.GetOrder().Count, i + 1);
    }
    EXPECT_FALSE(f.editor.AddItem(MContent(), MColor())) << "a thirteenth item has no position";
    EXPECT_EQ(f.editor.GetItemCount(), 12);
    EXPECT_EQ(f.editor.GetItem(0).Content.GetData()->Alignment, 0) << "centred";
}

TEST(Order12Editor, SetSelectedBindsWritesOrGoesBackAndClamps)
{
    {
        // One GUI module at a time: each fixture in its own scope.
        Fixture<> empty(0);
        empty.editor.SetSelected(MTypeStorage<int, int>(5), 0);
        EXPECT_EQ(empty.editor.GetSelected(), 0) << "no items: 0";
    }

    Fixture<> f;
    f.editor.SetSelected(MTypeStorage<int, int>(7), 1);
    EXPECT_EQ(f.editor.GetSelected(), 2);
    EXPECT_EQ(f.rig.Pump(), 1) << "the change event is queued";
    int outside = 1;
    f.editor.SetSelected(MTypeStorage<int, int>(&outside), 0);
    EXPECT_EQ(f.editor.GetSelected(), 1);
    f.editor.SetSelected(MTypeStorage<int, int>(-4), 0);
    EXPECT_EQ(outside, 0) << "written where the selection lives, clamped";
    f.editor.SetSelected(MTypeStorage<int, int>(0), 1);
    EXPECT_EQ(f.rig.Pump(), 0) << "equal: nothing more";
    f.editor.SetSelected(MTypeStorage<int, int>(), 0);
    EXPECT_EQ(f.editor.SelectedPlace, &f.editor.SelectedOwn);
    EXPECT_EQ(f.editor.GetSelected(), 2) << "back to its own";
}

TEST(Order12Editor, SlotsDifferByAPixelAtMostTheLastOnesLarger)
{
    struct Row
    {
        int width, gap, items;
        std::vector<R> slots;
    } const rows[] = {
        {10, 0, 3, {{0, 0, 2, 19}, {3, 0, 5, 19}, {6, 0, 9, 19}}},
        {90, 0, 3, {{0, 0, 29, 19}, {30, 0, 59, 19}, {60, 0, 89, 19}}},
        {20, 2, 3, {{0, 0, 4, 19}, {7, 0, 11, 19}, {14, 0, 19, 19}}},
    };
    for (Row const& r : rows)
    {
        Fixture<> f(r.items);
        f.editor.Size = {r.width, 20};
        f.editor.ItemGap = r.gap;
        f.rig.Window->InitializeAllControls();
        f.editor.ClientRect = R(0, 0, r.width - 1, 19);
        f.editor.LayoutItems();
        for (int i = 0; i < r.items; ++i)
            EXPECT_EQ(f.editor.GetItem(i).Rect, r.slots[i]) << r.width << " #" << i;
    }
    Fixture<> column;
    column.editor.EditorOptions |= MOrder12Editor::EditorOption::Vertical;
    column.editor.ClientRect = R(0, 0, 9, 9);
    column.editor.LayoutItems();
    EXPECT_EQ(column.editor.GetItem(2).Rect, R(0, 6, 9, 9));
}

TEST(Order12Editor, TheMinimalSizeAddsBordersAndGaps)
{
    int w = 0;
    int h = 0;
    {
        Fixture<> empty(0);
        empty.editor.GetMinimalClientAreaSize(w, h);
        EXPECT_EQ(w, 0) << "no items: no gaps either";
        EXPECT_EQ(h, 12 + 8);
    }
    Fixture<> f;
    int cw = 0;
    int ch = 0;
    RecordingDrawer measure;
    measure.Style = &f.rig.gui.style;
    f.editor.GetItem(0).Content.GetSize(measure, cw, ch);
    f.editor.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, (cw + 12) * 3 + 8 * 2);
    EXPECT_EQ(h, ch + 12 + 8);
    f.editor.EditorOptions |= MOrder12Editor::EditorOption::Vertical;
    f.editor.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, cw + 12 + 8);
    EXPECT_EQ(h, (ch + 12) * 3 + 8 * 2);
}

TEST(Order12Editor, PaintingPutsTheSelectedItemLastAtItsAlphas)
{
    Fixture<SwitchingEditor> f;
    f.editor.EditorOptions = 0; // no frame: one fill per item
    f.editor.enabled[2] = false;
    f.editor.SetSelected(MTypeStorage<int, int>(1), 0);
    f.editor.ItemBackgroundAlpha = 100;
    RecordingDrawer d;
    d.Style = &f.rig.gui.style;
    f.editor.Paint(d);
    ASSERT_EQ(d.fills.size(), 3u);
    EXPECT_EQ(d.fills[0].rect, R(0, 0, 29, 19));
    EXPECT_EQ(d.fills[1].rect, R(60, 0, 89, 19));
    EXPECT_EQ(d.fills[2].rect, R(30, 0, 59, 19)) << "the selected one last";
    EXPECT_EQ(d.fills[0].color, MColor(200, 40, 40, (256 * 100) >> 8));
    int const disabled = (256 * 80) >> 8;
    EXPECT_EQ(d.fills[1].color.A, ((disabled + 1) * 100) >> 8);
    EXPECT_EQ(d.fills[2].color.A, (256 * 160) >> 8);
}

TEST(Order12Editor, AGreyItemTakesTheStyleShapeColour)
{
    Fixture<> f(1);
    f.editor.GetItem(0).Color = MColor(90, 90, 90, 255);
    f.editor.EditorOptions = 0;
    f.rig.gui.style.ColorAnswer = [](MStdColor::Enum c, MControl*, MControlState::Set)
    {
        return c == MStdColor::Shape ? MColor(10, 20, 30, 128) : MColor(0, 0, 0, 255);
    };
    RecordingDrawer d;
    d.Style = &f.rig.gui.style;
    f.editor.Paint(d);
    ASSERT_EQ(d.fills.size(), 1u);
    EXPECT_EQ(d.fills[0].color, MColor(10, 20, 30, (129 * 160) >> 8));
}

TEST(Order12Editor, TheDraggedItemIsPaintedAtTheDragPositionInsideTheClient)
{
    Fixture<> f;
    f.editor.EditorOptions = 0;
    f.Send(Ev::LeftPress, {65, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.editor.GetSelected(), 2);
    EXPECT_EQ(f.editor.DragPosition, 60);
    EXPECT_EQ(f.editor.GrabOffset, -5);
    f.Send(Ev::MouseMove, {85, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.editor.DragPosition, 80);
    RecordingDrawer d;
    d.Style = &f.rig.gui.style;
    f.editor.Paint(d);
    ASSERT_EQ(d.fills.size(), 3u);
    EXPECT_EQ(d.fills[2].rect, R(60, 0, 89, 19)) << "shifted back against the far edge";
}

TEST(Order12Editor, DraggingAcrossASlotSwapsAtOnceAndWritesTheValue)
{
    Fixture<> f;
    EXPECT_EQ(f.Send(Ev::LeftPress, {10, 5}, Ev::FlagLeftButton), 1);
    f.rig.Pump();
    EXPECT_EQ(f.changes.count, 0) << "already selected: no change";
    f.Send(Ev::MouseMove, {25, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.Positions(), (std::vector<int>{0, 1, 2})) << "still over its own slot";
    f.Send(Ev::MouseMove, {40, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.Positions(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(f.editor.GetSelected(), 1) << "the selection follows the item";
    ASSERT_EQ(f.value->ratios.size(), 1u) << "before the release";
    EXPECT_EQ(f.value->ratios[0], 1.0 / 479001599.0);
    EXPECT_EQ(f.notifies.count, 1);
    f.Send(Ev::MouseMove, {75, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.Positions(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(f.editor.GetOrder().Number, 4);
    EXPECT_EQ(f.value->ratios.back(), 4.0 / 479001599.0);
    f.Send(Ev::LeftRelease, {75, 5}, 0);
    EXPECT_EQ(f.editor.DragPosition, -1);
    f.Send(Ev::MouseMove, {10, 5}, 0);
    EXPECT_EQ(f.notifies.count, 2) << "no drag after the release";
    f.rig.Pump();
    EXPECT_EQ(f.changes.count, 0) << "moves only notify";
}

TEST(Order12Editor, PaintReadsTheOrderFromTheValue)
{
    Fixture<> f;
    f.value->ratio = 5.0 / 479001599.0;
    RecordingDrawer d;
    d.Style = &f.rig.gui.style;
    f.editor.Paint(d);
    EXPECT_EQ(f.Positions(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(f.editor.GetItem(2).Rect, R(0, 0, 29, 19));
}

TEST(Order12Editor, DoubleClickTogglesOrActsAsAPress)
{
    Fixture<SwitchingEditor> f;
    EXPECT_EQ(f.Send(Ev::LeftDoubleClick, {45, 5}, Ev::FlagLeftButton), 1);
    EXPECT_FALSE(f.editor.enabled[1]);
    EXPECT_EQ(f.editor.DragPosition, -1);
    EXPECT_EQ(f.rig.Pump(), 1);
    f.editor.switching = false;
    f.Send(Ev::LeftRelease, {45, 5}, 0);
    EXPECT_EQ(f.Send(Ev::LeftDoubleClick, {75, 5}, Ev::FlagLeftButton), 1);
    EXPECT_EQ(f.editor.GetSelected(), 2) << "a press: selected";
    EXPECT_EQ(f.editor.DragPosition, 60) << "and a drag started";
}

TEST(Order12Editor, ADoubleClickOnThePlainEditorIsAPress)
{
    Fixture<> plain;
    plain.Send(Ev::LeftDoubleClick, {45, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(plain.editor.GetSelected(), 1);
    EXPECT_EQ(plain.editor.DragPosition, 30);
}

TEST(Order12Editor, ArrowKeysMoveOnlyTheSelection)
{
    Fixture<> f;
    f.editor.SetFocus();
    EXPECT_EQ(f.Send(Ev::KeyDown, {0, 0}, 0, Ev::KeyArrowLeft), 1);
    EXPECT_EQ(f.editor.GetSelected(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.Send(Ev::KeyDown, {0, 0}, 0, Ev::KeyArrowRight), 1);
    EXPECT_EQ(f.Send(Ev::KeyUp, {0, 0}, 0, Ev::KeyArrowRight), 1);
    EXPECT_EQ(f.editor.GetSelected(), 2);
    EXPECT_EQ(f.rig.Pump(), 2);
    EXPECT_EQ(f.Positions(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(f.value->ratios.empty());
}

TEST(Order12Editor, PressesOutsideTheItemsArePassedOn)
{
    Fixture<> f(0);
    f.Send(Ev::LeftPress, {10, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.editor.DragPosition, -1);
    f.Send(Ev::MouseMove, {40, 5}, Ev::FlagLeftButton);
    EXPECT_EQ(f.notifies.count, 0);
}

} // namespace MOrder12EditorTestFile
