// The splitter on the control test rig: sharing space in proportion after
// raising sizes to their minima, the minimum repair in list order, layouts
// of the cells, separator drags bounded by both neighbours, crossings,
// cursors, cells from a definition and sizes kept as proportions through
// the saved state.
#include "controls/MSplitter.h"

#include "core/MControlType.h"
#include "support/gui/MControlTestRig.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace MSplitterTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;
using RowCol = MSplitter::RowCol;

// Pairs each size with the minimum at the same index. The loop runs over sizes and does not check
// the length of minima, so both lists must be equally long.
std::vector<RowCol> List(std::vector<double> sizes, std::vector<int> minima)
{
    std::vector<RowCol> list;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        list.push_back(RowCol{sizes[i], minima[i]});
    return list;
}

TEST(Splitter, SpaceIsSharedInProportionAfterMinimaThenRepairedInListOrder)
{
    struct Case
    {
        char const* what;
        int space;
        std::vector<double> sizes;
        std::vector<int> minima;
        std::vector<double> expected;
    };
    // Traced: {5, 5} with minima {50, 10} counts as weights 50 and 10 of 60, so 200 splits into
    // 166.67 and 33.33. With minima {60, 60} in 100 both get 50 and neither has room to give, so
    // both stay below their minimum. With no space even the raising to the minima is left out.
    Case const cases[] = {
        {"proportional", 600, {100, 200}, {10, 10}, {200, 400}},
        {"weights below minima count as minima", 200, {5, 5}, {50, 10}, {200.0 * 50 / 60, 200.0 * 10 / 60}},
        // 10 -> 30; weight 120: 25, 37.5, 37.5; the deficit 5 comes from the
        // first entry with room.
        {"repair in list order", 100, {10, 45, 45}, {30, 5, 5}, {30, 32.5, 37.5}},
        {"shortage not covered stays", 100, {0, 0}, {60, 60}, {50, 50}},
        {"no space: unchanged", 0, {3, 4}, {10, 10}, {3, 4}},
        {"exact fit", 300, {100, 200}, {10, 10}, {100, 200}},
    };
    for (Case const& c : cases)
    {
        std::vector<RowCol> list = List(c.sizes, c.minima);
        // Works in place: the sizes are the weights going in and the shared pixels coming out.
        MSplitter::DistributeSpace(c.space, list);
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_NEAR(list[i].Size, c.expected[i], 1e-9) << c.what << " " << i;
    }
}

// A splitter that fills the rig's window, gaps of 4 + 2 x 2 = 8 pixels.
struct Scene
{
    // Unlike a scene that is ready to use, this one leaves rig.Initialize() to the test, so that
    // sizes set on Columns and Rows beforehand enter the first layout as weights.
    explicit Scene(V size, V count) : rig(size)
    {
        rig.gui.style.Metrics[MStyleMetrics::VSplitterSize] = 4;
        rig.gui.style.Metrics[MStyleMetrics::HSplitterSize] = 4;
        splitter = new MSplitter(*rig.Window, MStringT<60>("S"), 0);
        splitter->Set(MControl::ControlFlag::AutoSize, false);
        splitter->Size = size;
        splitter->SetCount(count);
        // Children are stored row by row, so child r * count.x + c sits in column c of row r. In a
        // 2 x 2 scene Rect(3) is the lower right cell.
        for (int r = 0; r < count.y; ++r)
            for (int c = 0; c < count.x; ++c)
            {
                auto* child = new MControl(*splitter, MStringT<60>("C"));
                child->LayoutPlacement = 16; // fill the cell
                child->Set(MControl::ControlFlag::AutoSize, false);
                children.push_back(child);
                splitter->SetCell(V(c, r), child);
            }
    }
    // Points are window coordinates, which match the splitter's own because it fills the window.
    // Only the change from one point to the other counts, not the place inside the gap where the
    // press landed.
    void Drag(V from, V to)
    {
        rig.Inject(E::LeftPress, from, E::FlagLeftButton);
        rig.Inject(E::MouseMove, to, E::FlagLeftButton);
        rig.Inject(E::LeftRelease, to);
    }
    MRectT<int> Rect(int i) const
    {
        MControl const& c = *children[std::size_t(i)];
        // Gives the last pixel inside the child, hence the - 1: position 208 with width 400 ends
        // at 607.
        return MRectT<int>(c.Position.x, c.Position.y, c.Position.x + c.Size.x - 1, c.Position.y + c.Size.y - 1);
    }
    MControlTestRig rig;
    MSplitter* splitter = nullptr;
    std::vector<MControl*> children;
};

TEST(Splitter, CellsAreLaidOutFromTheSharedSizesWithGapsBetween)
{
    Scene s(V(608, 50), V(2, 1));
    // The window is 608 wide and one gap takes 8, so 600 pixels are shared 1 : 2 into 200 and 400.
    // The second column starts at 200 + 8 = 208.
    s.splitter->Columns[0].Size = 100;
    s.splitter->Columns[1].Size = 200;
    s.rig.Initialize();
    ASSERT_EQ(s.splitter->ClientRect.x1, 0);
    EXPECT_NEAR(s.splitter->Columns[0].Size, 200, 1e-9);
    EXPECT_NEAR(s.splitter->Columns[1].Size, 400, 1e-9);
    EXPECT_EQ(s.Rect(0), MRectT<int>(0, 0, 199, 49));
    EXPECT_EQ(s.Rect(1), MRectT<int>(208, 0, 607, 49));
    int column = 0, row = 0;
    // x = 200 is the first pixel of the gap and 208 the first one after it. The row index is -1
    // because a single row has no gap.
    s.splitter->GetSplitterIndices(200, 10, column, row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, -1);
    s.splitter->GetSplitterIndices(208, 10, column, row, 0);
    EXPECT_EQ(column, -1) << "the gap is 8 pixels";
    EXPECT_EQ(s.splitter->GetCursor(V(203, 10), nullptr), int(MStdCursor::ArrowLR));
}

// Separator at 200..207; both columns have the minimal size 1 + 0.
TEST(Splitter, ADragStopsAtEitherNeighboursMinimumAndKeepsTheSum)
{
    struct Case
    {
        int to;
        double left;
    };
    // The start is 200 | 400. Moving from 203 to 303 adds 100 and gives 300. Far to the right the
    // left column stops at 600 - 1 = 599, as its neighbour keeps 1 pixel, and far to the left it
    // stops at its own minimum of 1.
    for (Case c : {Case{203, 200}, Case{303, 300}, Case{5000, 599}, Case{-50, 1}})
    {
        Scene s(V(608, 50), V(2, 1));
        s.splitter->Columns[0].Size = 1;
        s.splitter->Columns[1].Size = 2;
        s.rig.Initialize();
        s.Drag(V(203, 10), V(c.to, 10));
        EXPECT_NEAR(s.splitter->Columns[0].Size, c.left, 1e-9) << c.to;
        EXPECT_NEAR(s.splitter->Columns[0].Size + s.splitter->Columns[1].Size, 600, 1e-9);
        EXPECT_EQ(s.splitter->DraggedColumn, -1) << "released";
        EXPECT_EQ(s.Rect(0).x2, int(c.left) - 1) << "laid out again";
    }
}

TEST(Splitter, ACrossingDragsBothAndShowsTheSizeCursor)
{
    // Space 200 x 100 per axis: columns 100 | 100, rows 50 | 50.
    Scene s(V(208, 108), V(2, 2));
    // No sizes were set, so equal columns and rows result. The gaps are then at x 100 to 107 and y
    // 50 to 57, and (103, 53) lies in both.
    s.rig.Initialize();
    EXPECT_EQ(s.splitter->GetCursor(V(103, 53), nullptr), int(MStdCursor::Size));
    EXPECT_EQ(s.splitter->GetCursor(V(103, 20), nullptr), int(MStdCursor::ArrowLR));
    EXPECT_EQ(s.splitter->GetCursor(V(20, 53), nullptr), int(MStdCursor::ArrowUD));
    s.rig.Inject(E::LeftPress, V(103, 53), E::FlagLeftButton);
    EXPECT_EQ(s.splitter->DraggedColumn, 0);
    EXPECT_EQ(s.splitter->DraggedRow, 0);
    // The move is +30 in x and -10 in y, so the sizes become 130 and 40 and the lower right cell
    // starts at (130 + 8, 40 + 8). No release is sent: the layout has to follow while the button
    // is still held.
    s.rig.Inject(E::MouseMove, V(133, 43), E::FlagLeftButton);
    EXPECT_NEAR(s.splitter->Columns[0].Size, 130, 1e-9);
    EXPECT_NEAR(s.splitter->Rows[0].Size, 40, 1e-9);
    EXPECT_EQ(s.Rect(3), MRectT<int>(138, 48, 207, 107));
}

TEST(Splitter, APressAwayFromTheSeparatorsIsHandledAndChangesNothing)
{
    Scene s(V(208, 108), V(2, 2));
    s.rig.Initialize();
    MSystemEventParams press;
    press.type = E::LeftPress;
    press.pos = V(20, 20);
    press.flags = E::FlagLeftButton;
    EXPECT_EQ(s.splitter->Event(press), 1);
    // The same event object is reused, so the left button flag is still set. A move with the
    // button held must not begin a drag when the press missed the separators.
    press.type = E::MouseMove;
    press.pos = V(60, 60);
    EXPECT_EQ(s.splitter->Event(press), 1);
    EXPECT_EQ(s.splitter->DraggedColumn, -1);
    EXPECT_NEAR(s.splitter->Columns[0].Size, 100, 1e-9);
    EXPECT_NEAR(s.splitter->Rows[0].Size, 50, 1e-9);
}

TEST(Splitter, TheDefinitionFillsCellsRowByRowAndColumnsZeroLeavesNone)
{
    struct Case
    {
        int columns, rows;
        std::size_t cells;
        int filled;
    };
    // There are always three children. A 2 x 1 splitter has no cell for the third, 0 x 1 has no
    // cells at all, and 2 x 2 keeps its fourth cell empty with a null Control.
    for (Case c : {Case{2, 1, 2, 2}, Case{0, 1, 0, 0}, Case{2, 2, 4, 3}})
    {
        MControlTestRig rig;
        auto* splitter = new MSplitter(*rig.Window, MStringT<60>("S"), 0);
        for (int i = 0; i < 3; ++i)
            new MControl(*splitter, MStringT<60>("C"));
        MXmlItem item(MStringT<60>("splitter"));
        item.SetAttribute(MStringAndHashT<24>("columns"), MVariant(c.columns));
        item.SetAttribute(MStringAndHashT<24>("rows"), MVariant(c.rows));
        item.SetAttribute(MStringAndHashT<24>("background"), MVariant(1));
        splitter->LoadDefinition(item);
        EXPECT_EQ(splitter->ControlType, int(MControlType::Control));
        ASSERT_EQ(splitter->Cells.size(), c.cells);
        int filled = 0;
        for (std::size_t i = 0; i < c.cells; ++i)
        {
            // SubControls holds three children, so a fourth cell has nothing to be compared with;
            // the count of filled cells covers it.
            if (i < 3)
            {
                EXPECT_EQ(splitter->Cells[i].Control, splitter->SubControls[int(i)]) << i;
            }
            filled += splitter->Cells[i].Control != nullptr;
        }
        EXPECT_EQ(filled, c.filled);
    }
}

TEST(Splitter, SavedSizesAreProportionsInASplitterOfAnotherSize)
{
    MXmlItem state(MStringT<60>("S"));
    {
        Scene wide(V(808, 50), V(2, 1));
        // 808 less the gap of 8 leaves 800, shared 1 : 3 into 200 and 600. These laid out sizes
        // are what gets saved, not the 1 and 3 set here.
        wide.splitter->Columns[0].Size = 1;
        wide.splitter->Columns[1].Size = 3;
        wide.rig.Initialize();
        EXPECT_TRUE(wide.splitter->SaveState(state));
    }
    ASSERT_TRUE(state.HasAttribute(MStringAndHashT<24>("columns0")));
    EXPECT_DOUBLE_EQ(state.GetAttribute().GetDouble(), 200);
    EXPECT_TRUE(state.HasAttribute(MStringAndHashT<24>("columns1")));
    // The keys differ in form: "columns" plus the index for columns, but "row" plus the index for
    // rows.
    EXPECT_TRUE(state.HasAttribute(MStringAndHashT<24>("row0")));
    Scene narrow(V(408, 50), V(2, 1));
    // Loading comes before Initialize, so 200 and 600 act as weights for the 400 pixels of this
    // splitter and turn into 100 and 300.
    narrow.splitter->LoadState(state);
    narrow.rig.Initialize();
    EXPECT_NEAR(narrow.splitter->Columns[0].Size, 100, 1e-9);
    EXPECT_NEAR(narrow.splitter->Columns[1].Size, 300, 1e-9);
    EXPECT_EQ(narrow.Rect(1), MRectT<int>(108, 0, 407, 49));
}

TEST(Splitter, ASavedSizeThatIsNotAFiniteNonNegativeNumberIsIgnored)
{
    // Each saved size is judged by itself: the column keeps its 7 while the good row size from the
    // same state is still taken. Nothing is laid out here, so no sharing of space changes the
    // numbers and they can be compared exactly.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -5.0})
    {
        MControlTestRig rig;
        MSplitter splitter(*rig.Window, MStringT<60>("S"), 0);
        splitter.SetCount(V(1, 1));
        splitter.Columns[0].Size = 7;
        MXmlItem state(MStringT<60>("S"));
        state.SetAttribute(MStringAndHashT<24>("columns0"), MVariant(bad));
        state.SetAttribute(MStringAndHashT<24>("row0"), MVariant(12.5));
        splitter.LoadState(state);
        EXPECT_EQ(splitter.Columns[0].Size, 7) << bad;
        EXPECT_EQ(splitter.Rows[0].Size, 12.5);
    }
}
} // namespace MSplitterTest
