// The selector on the control test rig: items from a value's available
// values or added one by one, the cells of rows and grids, the user's
// selection by clicks and the arrow keys, the saved index, the minimal size
// and the painting of the selected and hovered cells.
#include "controls/MSelector.h"

#include "core/MControlType.h"
#include "core/MMeasuringDrawer.h"
#include "core/MWindows.h"
#include "definitions/MControlXmlLoader.h"
#include "events/MEvent.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestStyle.h"
#include "threads/MThread.h"
#include "values/MValueEnum.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace MSelectorTest
{
using Ev = MSystemEventParams;
using Priority = MValueEnumT<MThread::Priority>;

// Counts calls and ignores the event's parameters. The count is never reset, so the tables below
// hold running totals and not the number of events per step.
struct Counter : MEventTarget
{
    int n = 0;
    void OnNotify(MOnNotifyParams&) { ++n; }
};

// A selector of 120 x 40 at (10, 10) with count plain items, or over a
// value; the change events counted after the rig's queue ran.
struct Scene
{
    // With a value, pass a count of 0: the selector fills its items from the value, and the loop
    // here would add plain ones on top. The mode, column count, size and listener are all set
    // before rig.Initialize(), so the first layout already uses them.
    explicit Scene(int count, MValue* value = nullptr, bool grid = false, int columns = 1, bool fonts = false)
        : rig({200, 80}), selector(*new MSelector(*rig.Window, MStringT<60>("S"), value, 1, 1))
    {
        if (fonts)
        {
            EXPECT_TRUE(rig.LoadFonts());
        }
        // Each item's text is its own index, "0", "1" and so on.
        for (int i = 0; i < count; ++i)
            selector.AddItem(MContent(MTestText::Owned(std::to_string(i)), MSet<char>(MContent::SingleLineCentred)));
        selector.GridMode = grid;
        selector.ColumnCount = columns;
        // Without this the selector could take a size of its own, and the cell rectangles and
        // click points in the tests rely on exactly 120 x 40.
        selector.Set(MControl::ControlFlag::AutoSize, false);
        selector.Position = {10, 10};
        selector.Size = {120, 40};
        selector.OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
    }
    // Takes a point relative to the selector, moves it into window coordinates and returns the
    // rig's answer to the event. The pump comes before the return so that a queued change event
    // has reached the counter when the test reads changes.n.
    int Send(int type, MVector2DT<int> at = {0, 0}, int key = 0)
    {
        Ev e;
        e.type = type;
        e.pos = {at.x + selector.WindowPosition.x, at.y + selector.WindowPosition.y};
        e.key = key;
        // Only a left press carries the button flag; moves, releases and keys go out with no
        // flags.
        e.flags = type == Ev::LeftPress ? Ev::FlagLeftButton : 0;
        int const answer = rig.Inject(e);
        rig.Pump();
        return answer;
    }
    // The order of these members matters: they are initialised as declared, and the selector is
    // created on rig.Window, so rig has to stay ahead of selector.
    MControlTestRig rig;
    Counter changes;
    MSelector& selector;
};

TEST(Selector, StartsAsTheTypeAndFieldsSay)
{
    Scene s(0);
    MSelector& sel = s.selector;
    EXPECT_EQ(sel.ControlType, MControlType::Selector);
    EXPECT_TRUE(sel.Has(MControl::ControlFlag::HoverHighlight));
    // An empty selector also reports index 0, so Selected alone does not prove that an item
    // exists. Hover is different and uses -1 for no item.
    EXPECT_EQ(sel.Selected, 0);
    EXPECT_EQ(sel.Hover, -1);
    EXPECT_FALSE(sel.GridMode);
    EXPECT_EQ(sel.ItemMargin, 2);
    EXPECT_EQ(sel.SelectionAlpha, -1);
    EXPECT_EQ(sel.SelectionColorize, -1);
    EXPECT_EQ(sel.GetCursor({3, 3}, nullptr), MStdCursor::Link);
}

// Items from a value: one per available value, the index of its ratio
// (nearest of (n - 1) x ratio), one value giving index 0 whatever its ratio.
TEST(Selector, ItemsFromAValueTakeTheIndexOfItsRatio)
{
    struct Case
    {
        int count;
        double ratio;
        // Worked: 7 values at 0.5 give 6 x 0.5 = 3. The two cases with 5 values are exact ties, 4
        // x 0.625 = 2.5 giving 2 and 4 x 0.875 = 3.5 giving 4, so a half goes to the even index.
        // With no values the index is still 0.
        int index;
    } const cases[] = {{1, 1.0, 0}, {1, 0.7, 0}, {7, 0.5, 3}, {7, 1.0, 6}, {5, 0.625, 2}, {5, 0.875, 4}, {0, 0.3, 0}};
    for (Case const& c : cases)
    {
        MControlTestRig rig;
        auto* value = new MStandInValue(c.count, true, c.ratio);
        // Declared after the rig, so it is destroyed before the window it was created on.
        MSelector selector(*rig.Window, MStringT<60>("S"), value, 1, 1);
        EXPECT_EQ(selector.GetItemCount(), c.count) << c.count << " " << c.ratio;
        EXPECT_EQ(selector.Selected, c.index) << c.count << " " << c.ratio;
        for (MSelector::Item const& item : selector.Items)
        {
            // The fatal form ends the test here, before the next line would dereference a null
            // pointer.
            ASSERT_NE(item.Content.GetData(), nullptr);
            EXPECT_EQ(item.Content.GetData()->Alignment, MAlignment::Center);
        }
    }
}

// The cells tile the client rectangle: n in a row, or c columns of
// (n - 1 + c) / c rows, the last row filled from the left.
TEST(Selector, CellsTileRowsAndGrids)
{
    // Rectangles include their last pixel, so 0 to 39 is 40 wide. Five items in 3 columns need (5
    // - 1 + 3) / 3 = 2 rows of 20, and two items in 4 columns need one row with cells of 30, half
    // of it empty. Seven in a row get 120 / 7 = 17 pixels each, and the last takes the pixel left
    // over: 102 to 119 is 18 wide.
    struct Case
    {
        int count;
        bool grid;
        int columns;
        std::vector<MRectT<int>> cells;
    } const cases[] = {
        {3, false, 1, {{0, 0, 39, 39}, {40, 0, 79, 39}, {80, 0, 119, 39}}},
        {5, true, 3, {{0, 0, 39, 19}, {40, 0, 79, 19}, {80, 0, 119, 19}, {0, 20, 39, 39}, {40, 20, 79, 39}}},
        {2, true, 4, {{0, 0, 29, 39}, {30, 0, 59, 39}}},
        {7,
         false,
         1,
         {{0, 0, 16, 39},
          {17, 0, 33, 39},
          {34, 0, 50, 39},
          {51, 0, 67, 39},
          {68, 0, 84, 39},
          {85, 0, 101, 39},
          {102, 0, 119, 39}}},
    };
    for (Case const& c : cases)
    {
        Scene s(c.count, nullptr, c.grid, c.columns);
        // Stops the test before Items is indexed with a count that does not match.
        ASSERT_EQ(s.selector.GetItemCount(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            MRectT<int> const& cell = s.selector.Items[i].Cell;
            MRectT<int> const& want = c.cells[i];
            EXPECT_TRUE(cell.x1 == want.x1 && cell.y1 == want.y1 && cell.x2 == want.x2 && cell.y2 == want.y2)
                << c.count << " item " << i << ": " << cell.x1 << "," << cell.y1 << "-" << cell.x2 << "," << cell.y2;
        }
        // Compares two truth values, so it fails both when a grid answers something other than 3
        // and when a plain row answers 3. A grid with a single row counts as a grid too.
        EXPECT_EQ(s.selector.DetectResizability() == 3, c.grid) << c.count;
    }
}

// Clicks and the arrow keys: the change event only for a new index, the
// arrows stopping at the ends, their key ups swallowed.
TEST(Selector, ClicksAndArrowsSelectAndStopAtTheEnds)
{
    Scene s(5, nullptr, true, 3);
    // The steps run on one scene, each starting from the selection the step before it left, so
    // they cannot be reordered alone. Cells are 40 x 20: (50, 30) lies in item 4, at 40 to 79 by
    // 20 to 39, and (100, 30) in the sixth cell, which has no item.
    struct Step
    {
        char const* what;
        int type;
        MVector2DT<int> at;
        int key;
        int selected, changes;
    } const steps[] = {
        {"click item 4", Ev::LeftPress, {50, 30}, 0, 4, 1},
        {"click item 4 again", Ev::LeftPress, {45, 25}, 0, 4, 1},
        {"right at the last", Ev::KeyDown, {}, Ev::KeyArrowRight, 4, 1},
        {"left", Ev::KeyDown, {}, Ev::KeyArrowLeft, 3, 2},
        {"click item 0", Ev::LeftPress, {5, 5}, 0, 0, 3},
        {"left at the first", Ev::KeyDown, {}, Ev::KeyArrowLeft, 0, 3},
        {"right", Ev::KeyDown, {}, Ev::KeyArrowRight, 1, 4},
        {"click the empty cell", Ev::LeftPress, {100, 30}, 0, 1, 4},
    };
    for (Step const& step : steps)
    {
        // The answer is 1 even for steps that change nothing, such as an arrow at either end or a
        // click on the empty cell.
        EXPECT_EQ(s.Send(step.type, step.at, step.key), 1) << step.what;
        EXPECT_EQ(s.selector.Selected, step.selected) << step.what;
        EXPECT_EQ(s.changes.n, step.changes) << step.what;
    }
    EXPECT_EQ(s.Send(Ev::KeyUp, {}, Ev::KeyArrowLeft), 1);
    EXPECT_EQ(s.Send(Ev::KeyUp, {}, Ev::KeyArrowRight), 1);
    // x = 90 is in the third column and y = 5 in the first row, hence item 2. Hovering follows the
    // mouse and leaves Selected alone.
    s.Send(Ev::MouseMove, {90, 5});
    EXPECT_EQ(s.selector.Hover, 2);
    s.Send(Ev::MouseLeave, {300, 300});
    EXPECT_EQ(s.selector.Hover, -1);
}

// A bound value follows the selection and is followed by it.
TEST(Selector, TheValueFollowsTheSelectionAndTheSelectionTheValue)
{
    auto* value = new Priority();
    Scene s(0, value);
    ASSERT_EQ(s.selector.GetItemCount(), 7);
    EXPECT_EQ(s.selector.Selected, 0);
    // Seven items share 120 pixels, so x = 5 falls into item 0, which is already selected.
    s.Send(Ev::LeftPress, {5, 5});
    s.Send(Ev::LeftRelease, {5, 5});
    EXPECT_EQ(s.changes.n, 0) << "the selected item again";
    s.Send(Ev::KeyDown, {}, Ev::KeyArrowRight);
    EXPECT_EQ(value->GetIndex(), 1);
    EXPECT_EQ(s.changes.n, 1);
    // Changes the value behind the selector's back. Actualise then makes the selector read it
    // again, and the counter has to stay at 1 because the user selected nothing.
    value->SetAvailableValue(5);
    s.selector.Actualise();
    s.rig.Pump();
    EXPECT_EQ(s.selector.Selected, 5);
    EXPECT_EQ(s.changes.n, 1) << "a refresh from the value fires nothing";
    // The right release resets to the default ("Normal") and selects it.
    // Command with the right release resets at once (without it the
    // default menu opens).
    Ev release;
    release.type = Ev::RightRelease;
    release.pos = {s.selector.WindowPosition.x + 5, s.selector.WindowPosition.y + 5};
    // Picks the flags that give the immediate reset under either setting of RightClickDefault:
    // none when it is true, Command when it is false. The index is 5 before the reset, so reaching
    // 3 shows that it happened.
    release.flags = MWindows::RightClickDefault ? 0 : Ev::FlagCommand;
    EXPECT_EQ(s.selector.Event(release), 1);
    s.rig.Pump();
    EXPECT_EQ(value->GetIndex(), 3);
    EXPECT_EQ(s.selector.Selected, 3);
}

// Four values allow the indices 0 to 3, so a saved 9 becomes 3 and a saved -4 becomes 0. The
// clamped index must also reach the bound value, or the two would disagree after loading.
TEST(Selector, SavedIndexIsClampedWrittenBackAndFiresNothing)
{
    auto* value = new MValueEnumT<MCaptionType>();
    Scene s(0, value);
    ASSERT_EQ(s.selector.GetItemCount(), 4);
    struct Case
    {
        // Keep 2 as the last case: the scene is shared by all of them, and the save at the end
        // expects the index this one leaves.
        int saved, selected;
    } const cases[] = {{9, 3}, {-4, 0}, {2, 2}};
    for (Case const& c : cases)
    {
        MXmlItem state;
        state.SetAttribute(MStringAndHashT<24>(MStringT<60>("selected")), MVariant(c.saved));
        s.selector.LoadState(state);
        s.rig.Pump();
        EXPECT_EQ(s.selector.Selected, c.selected) << c.saved;
        EXPECT_EQ(value->GetIndex(), c.selected) << c.saved;
    }
    // The loads moved the index from 0 to 3, to 0 and to 2, so the zero comes from loading staying
    // silent and not from an unchanged selection.
    EXPECT_EQ(s.changes.n, 0);
    MXmlItem saved;
    EXPECT_EQ(s.selector.SaveState(saved), 1);
    ASSERT_TRUE(saved.HasAttribute(MStringAndHashT<24>(MStringT<60>("selected"))));
    // GetAttribute takes no name and reads the attribute that the HasAttribute call just before it
    // found, so the two have to stay together.
    EXPECT_EQ(saved.GetAttribute().GetInt32(), 2);
}

TEST(Selector, MinimalSizeIsTheSquareOrTheLargestItemTimesColumnsAndRows)
{
    {
        Scene s(0);
        s.rig.gui.style.StandardScale = 3;
        // Starting from -1 shows that the call writes both results.
        int w = -1, h = -1;
        s.selector.GetMinimalClientAreaSize(w, h);
        EXPECT_EQ(w, 48);
        EXPECT_EQ(h, 48);
    }
    for (bool grid : {false, true})
    {
        // The column count is 3 in both rounds; the plain row has to ignore it and count all 5
        // items.
        Scene s(5, nullptr, grid, 3);
        // Borders of their own give the items sizes without fonts.
        for (int i = 0; i < 5; ++i)
            s.selector.Items[i].Content.Edit().SetBorderSize({3 + 2 * i, 5 - i});
        // The borders run from {3, 5} on item 0 to {11, 1} on item 4, so the largest width and the
        // largest height come from different items and each axis needs its own maximum.
        int widest = 0, tallest = 0;
        MMeasureWithDrawer(s.selector, MWithoutStyle::PlainDrawer,
                           [&](MDrawer& drawer)
                           {
                               for (MSelector::Item const& item : s.selector.Items)
                               {
                                   int iw = 0, ih = 0;
                                   item.Content.GetSize(drawer, iw, ih);
                                   widest = std::max(widest, iw);
                                   tallest = std::max(tallest, ih);
                               }
                           });
        // Were every measured size zero, the checks below would compare only the added 2 pixels
        // per cell and show little.
        ASSERT_GT(tallest, 0);
        int w = 0, h = 0;
        s.selector.GetMinimalClientAreaSize(w, h);
        // Five items in 3 columns make 2 rows, a plain row is 5 by 1. The 2 added to each cell
        // equals the default ItemMargin.
        EXPECT_EQ(w, (grid ? 3 : 5) * (widest + 2)) << grid;
        EXPECT_EQ(h, (grid ? 2 : 1) * (tallest + 2)) << grid;
    }
}

// The selected cell: flat with "SelectorGradient" 0, else a vertical double
// gradient whose middle moves the brightest channel by g; the hovered cell
// at (alpha x 30 + 30) >> 8.
TEST(Selector, PaintsTheSelectedCellFlatOrAsAGradientAndTheHoverFaintly)
{
    struct Case
    {
        int gradient;
        // The other channels keep their ratio to the brightest one and alpha stays. With g = 40,
        // 200 falls to 160, a factor of 0.8, so 100 and 50 become 80 and 40. With g = 100, 100
        // rises to 200 and 50 doubles to 100. Black has no ratio to keep, so all three channels
        // rise by 40. The flat case never reads its middle colour.
        MColor selection, middle;
    } const cases[] = {
        {0, MColor(200, 100, 50, 160), MColor()},
        {40, MColor(0, 0, 0, 200), MColor(40, 40, 40, 200)},
        {40, MColor(200, 100, 50, 160), MColor(160, 80, 40, 160)},
        {100, MColor(100, 50, 0, 255), MColor(200, 100, 0, 255)},
        {200, MColor(250, 10, 0, 90), MColor(50, 2, 0, 90)},
    };
    for (Case const& c : cases)
    {
        Scene s(3);
        s.rig.gui.style.Metrics[MStyleMetrics::SelectorGradient] = c.gradient;
        s.rig.gui.style.SelectorColor = c.selection;
        // Set directly, without a mouse event. It differs from the selected item 0, so both kinds
        // of cell are painted in one pass.
        s.selector.Hover = 2;
        MRecordingDrawer drawer(s.rig.gui.style, &s.selector, MControlState::Enabled);
        s.selector.Paint(drawer);
        std::vector<MRecordedCall> const fills = drawer.Of("fill");
        std::vector<MRecordedCall> const gradients = drawer.Of("gradient");
        MRectT<int> const& cell0 = s.selector.Items[0].Cell;
        // The hovered cell is a fill in both branches and is painted last. A flat selection
        // therefore gives two fills, a gradient selection one fill and two gradients, and
        // fills.back() below is the hovered cell either way.
        if (c.gradient == 0)
        {
            ASSERT_EQ(fills.size(), 2u) << c.gradient;
            EXPECT_EQ(fills[0].colour, c.selection);
            EXPECT_EQ(fills[0].dest.x1, cell0.x1);
            EXPECT_EQ(fills[0].dest.x2, cell0.x2);
            EXPECT_TRUE(gradients.empty());
        }
        else
        {
            ASSERT_EQ(fills.size(), 1u) << c.gradient;
            ASSERT_EQ(gradients.size(), 2u) << "two halves of the doubled gradient";
            EXPECT_EQ(gradients[0].colour, c.selection) << c.gradient;
            EXPECT_EQ(gradients[0].colour2, c.middle) << c.gradient;
            EXPECT_EQ(gradients[0].flags, int(MOrientation::Vertical));
            EXPECT_EQ(gradients[0].dest.y1, cell0.y1);
            EXPECT_EQ(gradients[1].dest.y2, cell0.y2);
        }
        MColor hover = c.selection;
        // The product is computed as int and cannot overflow the byte. Alpha 160 gives 4830 >> 8 =
        // 18, and alpha 255 gives 7680 >> 8 = exactly 30.
        hover.A = std::uint8_t((c.selection.A * 30 + 30) >> 8);
        EXPECT_EQ(fills.back().colour, hover) << c.gradient;
        EXPECT_EQ(fills.back().dest.x1, s.selector.Items[2].Cell.x1);
    }
}

// The definition element builds a selector without a value whose items are
// the "item" children, on single centred lines.
TEST(Selector, TheDefinitionElementBuildsItsItems)
{
    MControlTestRig rig;
    char const xml[] = R"(<selector id="Mode"><item>Slow</item><item>Fast</item><other/><item>Off</item></selector>)";
    MMemoryStream stream;
    // The - 1 keeps the string's closing zero out of the document. Writing leaves the stream at
    // its end, so the seek is needed before it can be read.
    stream.Write(xml, sizeof(xml) - 1);
    stream.Seek(0, MStream::FromStart);
    MXmlItem element;
    MControlXmlLoader::ReadDocument(stream, element);
    MControlXmlLoader::Creator* creator = MControlXmlLoader::Get().GetCreator(element);
    ASSERT_NE(creator, nullptr);
    // The test takes no control from Create and finds the new one by position: it must be the only
    // one added, at the end of the window's list.
    int const before = rig.Window->SubControls.GetCount();
    creator->Create(*rig.Window, element, 0);
    ASSERT_EQ(rig.Window->SubControls.GetCount(), before + 1);
    auto* selector = dynamic_cast<MSelector*>(rig.Window->SubControls[before]);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->Value, nullptr);
    // Four children, three items: the "other" element is passed over without leaving a gap, and
    // the rest keep their order.
    ASSERT_EQ(selector->GetItemCount(), 3);
    char const* const texts[] = {"Slow", "Fast", "Off"};
    for (int i = 0; i < 3; ++i)
    {
        MContent const& content = selector->Items[i].Content;
        EXPECT_TRUE(content.GetText() == MStringT<60>(texts[i])) << i;
        EXPECT_EQ(content.GetTextFlags(), MContent::SingleLineCentred);
        EXPECT_EQ(content.GetData()->Alignment, MAlignment::Center);
    }
}
} // namespace MSelectorTest
