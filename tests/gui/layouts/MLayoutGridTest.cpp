// The grid layout: cells filled in order, spans, column widths and ratio
// shares, vertical fill, hidden rows, the size protocol and the bounds a
// definition is held to. Row spacing 2, column spacing 3 (the rig's style)
// unless a case says otherwise; every rectangle is a closed form.
#include "layouts/MLayoutGrid.h"

#include "layouts/MLayoutCorner.h"
#include "layouts/MLayoutSide.h"
#include "layouts/MLayoutSwitch.h"

#include "definitions/MControlXmlLoader.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MLayoutTestRig.h"
#include "support/gui/MTestDefinitions.h"
#include "support/realtime/MAllocationTrap.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace MLayoutGridTest
{
using namespace MLayoutTestRig;

std::unique_ptr<MXmlItem> Parse(std::string xml)
{
    std::replace(xml.begin(), xml.end(), '\'', '"');
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// The index of each control's cell, -1 for none.
std::vector<int> CellsOf(MLayoutGrid const& grid, std::vector<MControl*> const& controls)
{
    std::vector<int> out;
    for (MControl* c : controls)
    {
        int at = -1;
        for (int i = 0; i < grid.cells.GetCount(); ++i)
            if (grid.cells[i] == c)
                at = i;
        out.push_back(at);
    }
    return out;
}

struct Sizes
{
    int v[8] = {};
    void MinOf(MLayout& layout, MControl& owner)
    {
        layout.GetMinSize(owner, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
};

class Fixture : public ::testing::Test
{
protected:
    // A control of that size and minimal size with ratio (x, 0).
    MControl& Control(V size, int ratioX = 0, V minimal = {0, 0})
    {
        MControl& c = rig.Control(size, {ratioX, 0});
        c.MinimalSize = minimal;
        return c;
    }

    Rig rig;
    MControl& window = *rig.window;
};

using GridLayout = Fixture;

TEST_F(GridLayout, CellsFillLeftToRightThenRowByRow)
{
    auto& grid = *new MLayoutGrid(window, 3);
    EXPECT_EQ(grid.rows.GetCount(), 1);
    EXPECT_EQ(grid.cells.GetCount(), 3);
    std::vector<MControl*> controls;
    for (int i = 0; i < 7; ++i)
    {
        controls.push_back(&Control({10, 10}));
        grid.Add(*controls.back());
    }
    EXPECT_EQ(grid.rows.GetCount(), 3);
    EXPECT_EQ(CellsOf(grid, controls), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(grid.currentRow, 2);
    EXPECT_EQ(grid.currentColumn, 1);
    EXPECT_EQ(MLayoutGrid::GetColumnSpan(*controls[6]), 1);
    EXPECT_EQ(MLayoutGrid::GetRowSpan(*controls[6]), 1);

    // Unregistering empties the cell; the next Add goes on after the last
    // filled one.
    grid.Delete(*controls[4]);
    EXPECT_EQ(grid.cells[4], nullptr);
    MControl& next = Control({10, 10});
    grid.Add(next);
    EXPECT_EQ(CellsOf(grid, {&next}), std::vector<int>{7});
    EXPECT_EQ(grid.controls.GetCount(), 7);

    // A destroyed control leaves its cell; added again, a control moves.
    delete controls[0];
    EXPECT_EQ(grid.cells[0], nullptr);
    grid.Add(*controls[1]);
    EXPECT_EQ(grid.cells[1], nullptr);
    EXPECT_EQ(CellsOf(grid, {controls[1]}), std::vector<int>{8});
    EXPECT_EQ(grid.controls.GetCount(), 6);
    grid.ExecuteLayout(window, R(0, 0, 99, 99));
}

TEST_F(GridLayout, ASpanAdvancesTheCellsItCoversAndDefinitionsClipItAtTheRowsEnd)
{
    auto& grid = *new MLayoutGrid(window, 3);
    MControl& a = Control({10, 10});
    MControl& wide = Control({10, 10});
    MControl& after = Control({10, 10});
    grid.Add(a);
    grid.Add(wide);
    grid.SetHSpan(wide, 2, 1);
    grid.Add(after);
    EXPECT_EQ(CellsOf(grid, {&a, &wide, &after}), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(MLayoutGrid::GetColumnSpan(wide), 2);

    // "hspan" 4 from column 1 of 3: placed over columns 1 and 2, but the
    // advance wraps three cells into the next row.
    MTestDefinitions::Register();
    window.ClearLayouts();
    window.LoadDefinition(*MLayoutGridTest::Parse("<window><grid columns='3'>"
                                                  "<testcontrol id='a' sizex='10' sizey='5' layoutratiox='0'/>"
                                                  "<testcontrol id='b' hspan='4' sizex='10' sizey='5' "
                                                  "layoutratiox='0'/>"
                                                  "<testcontrol id='c' vspan='2' sizex='10' sizey='5' "
                                                  "layoutratiox='0'/>"
                                                  "</grid></window>"));
    ASSERT_EQ(window.Layouts.GetCount(), 1);
    auto& defined = *dynamic_cast<MLayoutGrid*>(window.Layouts[0]);
    ASSERT_EQ(defined.controls.GetCount(), 3);
    MControl& b = *defined.controls[1];
    MControl& c = *defined.controls[2];
    EXPECT_EQ(CellsOf(defined, {defined.controls[0], &b, &c}), (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(MLayoutGrid::GetColumnSpan(b), 4);
    EXPECT_EQ(MLayoutGrid::GetRowSpan(c), 2);
    EXPECT_EQ(defined.rows.GetCount(), 2);
    // Columns 10, 0 (nothing of its own) and 10 wide; b covers columns 1
    // and 2.
    for (MControl* control : {defined.controls[0], &b, &c})
        control->LayoutPlacement = 16;
    EXPECT_EQ(defined.ExecuteLayout(window, R(0, 0, 99, 99)), R(0, 14, 99, 99));
    EXPECT_EQ(RectOf(b), R(13, 0, 25, 4));
    EXPECT_EQ(RectOf(c), R(16, 7, 25, 11));
}

// Seven controls in three columns with a span and vertical fill:
// columns 30 (fixed), a ratio column and 25 (fixed); the spanning control
// needs 70 over the first two, so the ratio column is at least 40, and
// takes the rest of the width when that is more (139 of 200); the middle
// row, of ratio y, takes the height the others leave.
TEST_F(GridLayout, SevenControlsInThreeColumnsWithASpanAndVerticalFill)
{
    struct Case
    {
        int width;
        R rects[7];
    } const cases[] = {
        {200,
         {{0, 0, 29, 11},
          {33, 0, 171, 11},
          {175, 0, 199, 11},
          {0, 14, 171, 91},
          {175, 14, 199, 91},
          {0, 94, 29, 99},
          {33, 94, 171, 99}}},
        {100,
         {{0, 0, 29, 11},
          {33, 0, 72, 11},
          {76, 0, 100, 11},
          {0, 14, 72, 91},
          {76, 14, 100, 91},
          {0, 94, 29, 99},
          {33, 94, 72, 99}}},
    };
    for (auto const& x : cases)
    {
        auto& grid = *new MLayoutGrid(window, 3);
        grid.verticalFill = 1;
        MControl& a = Control({30, 10});
        MControl& b = Control({20, 12}, 100);
        MControl& c = Control({25, 8});
        MControl& d = Control({70, 14}, 0, {70, 14});
        d.LayoutRatio.y = 100;
        MControl& e = Control({10, 9});
        e.LayoutRatio.y = 100;
        MControl& f = Control({10, 5});
        MControl& g = Control({40, 6}, 100);
        for (MControl* control : {&a, &b, &c, &d})
            grid.Add(*control);
        grid.SetHSpan(d, 2, 1);
        for (MControl* control : {&e, &f, &g})
            grid.Add(*control);
        EXPECT_EQ(CellsOf(grid, {&a, &b, &c, &d, &e, &f, &g}), (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));

        EXPECT_EQ(grid.ExecuteLayout(window, R(0, 0, x.width - 1, 99)), R(0, 102, x.width - 1, 99));
        MControl* const placed[7] = {&a, &b, &c, &d, &e, &f, &g};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(RectOf(*placed[i]), x.rects[i]) << x.width << ", control " << i;
        EXPECT_EQ(grid.rows[1].height, 78);
        window.ClearLayouts();
    }
}

TEST_F(GridLayout, RatioRowsShareTheHeightAndHiddenRowsTakeNoSpacing)
{
    auto& grid = *new MLayoutGrid(window, 1);
    grid.layoutSpace = -1; // rows 1 apart
    grid.verticalFill = 1;
    MControl& top = rig.Control({10, 10}, {100, 100});
    MControl& bottom = rig.Control({10, 10}, {100, 100});
    grid.Add(top);
    grid.Add(bottom);
    EXPECT_EQ(grid.ExecuteLayout(window, R(0, 0, 49, 200)), R(0, 202, 49, 200));
    EXPECT_EQ(RectOf(top), R(0, 0, 49, 99));
    EXPECT_EQ(RectOf(bottom), R(0, 101, 49, 200));

    auto& rows = *new MLayoutGrid(window, 1);
    MControl& first = rig.Control({10, 10});
    MControl& hidden = rig.Control({10, 20});
    MControl& last = rig.Control({10, 10});
    hidden.Set(CF::Visible, false);
    for (MControl* control : {&first, &hidden, &last})
        rows.Add(*control);
    EXPECT_EQ(rows.ExecuteLayout(window, R(0, 0, 49, 99)), R(0, 24, 49, 99));
    EXPECT_EQ(RectOf(first), R(0, 0, 9, 9));
    EXPECT_EQ(RectOf(last), R(0, 12, 9, 21));
    EXPECT_EQ(rows.rows[1].height, 0);
}

// A control of row span 2 reaches over the second row and its spacing; the
// cell below it is filled by the next Add and placed over it.
TEST_F(GridLayout, ARowSpanReservesNothingAndReachesOverTheRowsBelow)
{
    auto& grid = *new MLayoutGrid(window, 2);
    MControl& tall = Control({20, 10});
    MControl& b = Control({20, 10});
    MControl& below = Control({20, 4});
    MControl& c = Control({20, 16});
    for (MControl* control : {&tall, &b, &below, &c})
        grid.Add(*control);
    MLayoutGrid::SetRowSpan(tall, 2);
    EXPECT_EQ(grid.ExecuteLayout(window, R(0, 0, 99, 99)), R(0, 30, 99, 99));
    EXPECT_EQ(RectOf(tall), R(0, 0, 19, 27));
    EXPECT_EQ(RectOf(below), R(0, 12, 19, 27));
    EXPECT_EQ(RectOf(c), R(23, 12, 42, 27));
}

TEST_F(GridLayout, TheMinimalSizeSharesSpansAndRatiosOverTheColumns)
{
    struct Case
    {
        char const* name;
        int columns;
        std::vector<std::pair<V, int>> controls; // minimal size (also the size) and ratio x
        int spanning;                            // index of a control of span 2 or more, else -1
        int span;
        int width, height;
    } const cases[] = {
        // Ratio columns 20 (ratio 100) and 25 (ratio 50) in proportion:
        // 50 and 25; with the fixed 30 and two spacings.
        {"ratio columns in proportion",
         3,
         {{{30, 10}, 0}, {{20, 12}, 100}, {{25, 8}, 50}},
         -1,
         0,
         6 + 30 + 50 + 25,
         12},
        // A control of 150 over all three: the ratio columns share its
        // 150 less the fixed 30, 80 and 40.
        {"a span over ratio columns",
         3,
         {{{30, 10}, 0}, {{20, 12}, 100}, {{25, 8}, 50}, {{150, 14}, 0}},
         3,
         3,
         6 + 30 + 80 + 40,
         12 + 2 + 14},
        // 60 over fixed columns of 10 and 30: the shortfall in proportion,
        // 15 and 45.
        {"a span over fixed columns", 2, {{{10, 10}, 0}, {{30, 10}, 0}, {{60, 10}, 0}}, 2, 2, 3 + 15 + 45, 10 + 2 + 10},
        // Over columns of nothing: the first column takes all, and the
        // control's ratio.
        {"a span over empty columns", 2, {{{50, 10}, 70}}, 0, 2, 50, 10},
    };
    for (auto const& c : cases)
    {
        auto& grid = *new MLayoutGrid(window, c.columns);
        std::vector<MControl*> made;
        for (auto const& [size, ratio] : c.controls)
        {
            made.push_back(&Control(size, ratio, size));
            grid.Add(*made.back());
            if (int(made.size()) - 1 == c.spanning)
                grid.SetHSpan(*made.back(), c.span, 1);
        }
        Sizes sizes;
        sizes.v[3] = 100;
        sizes.MinOf(grid, window);
        int const expected[8] = {0, c.height + 2, c.width, std::max(0, 100 - c.height - 2), 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sizes.v[i], expected[i]) << c.name << " " << i;
        window.ClearLayouts();
    }

    // The gap towards the free area: what is left of the row spacing.
    auto& grid = *new MLayoutGrid(window, 1);
    grid.Add(Control({10, 10}, 0, {10, 10}));
    Sizes sizes;
    sizes.v[3] = 11;
    sizes.MinOf(grid, window);
    EXPECT_EQ(sizes.v[5], 1);
    EXPECT_EQ(sizes.v[3], 0);
}

TEST_F(GridLayout, WithoutColumnsNothingIsPlacedAndTheAreaIsLeftUnchanged)
{
    auto& negative = *new MLayoutGrid(window, -3);
    EXPECT_EQ(negative.columns, 0);
    auto& grid = *new MLayoutGrid(window, 2);
    grid.LoadDefinition(*MLayoutGridTest::Parse("<grid columns='-2'/>"));
    EXPECT_EQ(grid.columns, 0);
    EXPECT_EQ(grid.cells.GetCount(), 0);
    MControl& a = Control({10, 10});
    MControl& b = Control({10, 10});
    a.Position = b.Position = {3, 4};
    for (MLayoutGrid* layout : {&negative, &grid})
    {
        layout->Add(a);
        layout->Add(b);
        EXPECT_EQ(layout->controls.GetCount(), 2);
        EXPECT_EQ(layout->cells.GetCount(), 0);
        R const area(1, 2, 50, 60);
        EXPECT_EQ(layout->ExecuteLayout(window, area), area);
        Sizes sizes;
        sizes.MinOf(*layout, window);
        for (int v : sizes.v)
            EXPECT_EQ(v, 0);
        EXPECT_EQ(RectOf(a), R(3, 4, 12, 13));
        EXPECT_EQ(layout->DetectResizability(), 0);
    }
}

TEST_F(GridLayout, TheGridElementStartsWithOneColumnAndReadsItsAttributes)
{
    MTestDefinitions::Register();
    window.LoadDefinition(
        *MLayoutGridTest::Parse("<window><grid layoutspace='1'><testcontrol/><testcontrol/></grid>"
                                "<grid columns='4' verticalfill='3'><testcontrol/><testcontrol/></grid></window>"));
    ASSERT_EQ(window.Layouts.GetCount(), 2);
    auto& first = *dynamic_cast<MLayoutGrid*>(window.Layouts[0]);
    auto& second = *dynamic_cast<MLayoutGrid*>(window.Layouts[1]);
    EXPECT_EQ(first.columns, 1);
    EXPECT_EQ(first.layoutSpace, 1);
    EXPECT_EQ(first.rows.GetCount(), 2);
    EXPECT_EQ(first.verticalFill, 0);
    EXPECT_EQ(second.columns, 4);
    EXPECT_EQ(second.verticalFill, 1);
    EXPECT_EQ(second.cells.GetCount(), 4);
    EXPECT_EQ(second.cells[1], second.controls[1]);
}

// A definition's columns and spans make cells; beyond 65536 of them the
// definition is refused before anything is made (a span of two billion
// would otherwise add rows for minutes).
TEST_F(GridLayout, ADefinitionCannotMakeAGridOfMoreThanItsBoundOfCells)
{
    MTestDefinitions::Register();
    struct Case
    {
        char const* xml;
        bool refused;
    } const cases[] = {
        {"<window><grid columns='65536'/></window>", false},
        {"<window><grid columns='65537'/></window>", true},
        {"<window><grid columns='2000000000'/></window>", true},
        {"<window><grid columns='256'><testcontrol hspan='65536'/></grid></window>", false},
        {"<window><grid columns='256'><testcontrol hspan='65537'/></grid></window>", true},
        {"<window><grid columns='0'><testcontrol hspan='2000000000'/></grid></window>", true},
        {"<window><grid><testcontrol vspan='2000000000'/></grid></window>", false},
    };
    for (auto const& c : cases)
    {
        window.ClearLayouts();
        while (window.SubControls.GetCount() > 0)
            delete window.SubControls[0];
        bool refused = false;
        try
        {
            window.LoadDefinition(*MLayoutGridTest::Parse(c.xml));
        }
        catch (MException const& e)
        {
            refused = true;
            EXPECT_EQ(e.GetMessage(), MStringT<60>("The grid of the GUI definition is too large.")) << c.xml;
        }
        EXPECT_EQ(refused, c.refused) << c.xml;
        ASSERT_EQ(window.Layouts.GetCount(), 1);
        auto& grid = *dynamic_cast<MLayoutGrid*>(window.Layouts[0]);
        EXPECT_LE(grid.cells.GetCount(), MLayoutGrid::MaxDefinitionCells) << c.xml;
        EXPECT_LE(grid.rows.GetCount(), MLayoutGrid::MaxDefinitionCells) << c.xml;
        grid.ExecuteLayout(window, R(0, 0, 99, 99));
    }
}

// Ratio rows share the free height in proportion to ratios of up to the
// int range: the products of a height and a ratio are formed in 64 bits.
// The heights are the closed form free * ratio / ratios, row by row, of
// what the rows above left.
TEST_F(GridLayout, VerticalFillSharesTheHeightByRatiosOfAnySize)
{
    MTestDefinitions::Register();
    struct Case
    {
        char const* xml;
        int height;
        std::vector<int> rows;
    } const cases[] = {
        {"<window><grid verticalfill='1'><testcontrol layoutratioy='1333333330'/></grid></window>", 100, {100}},
        {"<window><grid verticalfill='1'><testcontrol layoutratioy='2147483647'/></grid></window>", 5000, {5000}},
        // 300 free after the spacing: 300 * 1333333330 / 1999999995 = 200.
        {"<window><grid verticalfill='1'><testcontrol layoutratioy='1333333330'/>"
         "<testcontrol layoutratioy='666666665'/></grid></window>",
         302,
         {200, 100}},
        // A fixed row of 10 leaves 88; 88 * 2147483647 / 2147483648 = 87.
        {"<window><grid verticalfill='1'><testcontrol layoutratioy='2147483647'/>"
         "<testcontrol sizey='10' layoutratioy='0'/><testcontrol layoutratioy='1'/></grid></window>",
         102,
         {87, 10, 1}},
    };
    for (auto const& c : cases)
    {
        window.ClearLayouts();
        while (window.SubControls.GetCount() > 0)
            delete window.SubControls[0];
        window.LoadDefinition(*MLayoutGridTest::Parse(c.xml));
        ASSERT_EQ(window.Layouts.GetCount(), 1) << c.xml;
        auto& grid = *dynamic_cast<MLayoutGrid*>(window.Layouts[0]);
        ASSERT_EQ(grid.rows.GetCount(), static_cast<int>(c.rows.size())) << c.xml;
        grid.ExecuteLayout(window, R(0, 0, 49, c.height - 1));
        int top = 0;
        for (int r = 0; r < grid.rows.GetCount(); ++r)
        {
            EXPECT_EQ(grid.rows[r].height, c.rows[r]) << c.xml << ", row " << r;
            EXPECT_EQ(RectOf(*grid.controls[r]).y1, top) << c.xml << ", row " << r;
            top += c.rows[r] + 2;
        }
    }
}

TEST_F(GridLayout, ResizabilityFromRatioColumnsAndWithVerticalFillRatioRows)
{
    auto& grid = *new MLayoutGrid(window, 2);
    auto& wide = Rig::Setup(*new Resizing(window, 3), {0, 0}, {100, 0}, {0, 0});
    auto& tall = Rig::Setup(*new Resizing(window, 3), {0, 0}, {0, 100}, {0, 0});
    grid.Add(tall);
    EXPECT_EQ(grid.DetectResizability(), 0);
    grid.verticalFill = 1;
    EXPECT_EQ(grid.DetectResizability(), 2);
    grid.Add(wide);
    EXPECT_EQ(grid.DetectResizability(), 3);
    wide.Set(CF::Visible, false);
    EXPECT_EQ(grid.DetectResizability(), 2);
}

// A row of plastic controls only takes its height from its column's width
// through the row's axis arguments (those the columns take widths from
// heights with), fed with the width: a column 50 wide, 50 less the frame
// of 2 x 2 is 46, twice that 92, and the frame of 1 x 2: 94.
TEST_F(GridLayout, ARowOfPlasticControlsTakesItsHeightFromTheColumnWidth)
{
    auto& grid = *new MLayoutGrid(window, 1);
    MControl& ruler = rig.Control({0, 10}, {100, 0});
    auto& plastic = Rig::Setup(*new Plastic(window), {0, 0}, {100, 100}, {0, 0});
    grid.Add(ruler);
    grid.Add(plastic);
    Sizes sizes;
    sizes.MinOf(grid, window);
    EXPECT_EQ(grid.rows[1].plasticOnly, 1);
    EXPECT_EQ(grid.ExecuteLayout(window, R(0, 0, 49, 199)), R(0, 10 + 2 + 94 + 2, 49, 199));
    EXPECT_EQ(RectOf(plastic), R(0, 12, 49, 105));
}

TEST_F(GridLayout, SixtyFourCellsStayInsideTheLayoutAndAPassAllocatesNothing)
{
    auto& grid = *new MLayoutGrid(window, 8);
    for (int i = 0; i < 63; ++i)
        grid.Add(Control({10, 10}, i % 3 == 0 ? 100 : 0, {10, 10}));
    grid.verticalFill = 1;
    EXPECT_EQ(grid.cells.GetCount(), 64);
    auto const* first = reinterpret_cast<unsigned char const*>(&grid.cells[0]);
    auto const* object = reinterpret_cast<unsigned char const*>(&grid);
    EXPECT_TRUE(first >= object && first < object + sizeof(MLayoutGrid));

    Sizes sizes;
    sizes.MinOf(grid, window);
    grid.ExecuteLayout(window, R(0, 0, 399, 299));
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocation trap is not available in this build";
    MAllocationTrap trap;
    sizes.MinOf(grid, window);
    grid.ExecuteLayout(window, R(0, 0, 399, 299));
    grid.DetectResizability();
    EXPECT_EQ(trap.GetCount(), 0);
}

// Measuring and laying out a window of every kind of layout, nested, again
// and again at changing sizes: nothing is allocated once the layouts exist.
TEST_F(GridLayout, AWindowOfNestedLayoutsIsMeasuredAndLaidOutWithoutAllocating)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocation trap is not available in this build";
    auto& top = *new MLayoutTop(window);
    for (int i = 0; i < 5; ++i)
        top.Add(*new Sized(window, {20, 6}));
    auto& left = *new MLayoutLeft(window);
    for (int i = 0; i < 5; ++i)
        left.Add(*new Sized(window, {20, 6}));
    MControl& panel = *new MControl(window, MStringT<60>("Panel"));
    window.SetClientLayout(&panel);
    auto& corner = *new MLayoutCorner(panel);
    for (char const* target : {"corner0", "left", "bottom"})
        corner.LoadControlDefinition(*new Sized(panel, {8, 8}), *Parse(std::string("<c target='") + target + "'/>"));
    auto& pages = *new MLayoutSwitch(panel);
    for (int i = 0; i < 3; ++i)
        pages.Add(*new Sized(panel, {30, 6}));
    auto& grid = *new MLayoutGrid(panel, 3);
    grid.verticalFill = 1;
    for (int i = 0; i < 40; ++i)
        grid.Add(*new Sized(panel, {10 + i % 7, 4}));
    grid.SetHSpan(*grid.controls[3], 2, 0);
    window.Set(CF::Initialized, true);
    window.DetectMinimalSize();
    window.InitializeAllControls();
    rig.style.Initialized.reserve(rig.style.Initialized.size() + 4000);
    MAllocationTrap trap;
    for (int width : {500, 420, 640})
    {
        window.Size = {width, 400};
        rig.style.Initialized.clear();
        window.DetectMinimalSize();
        window.InitializeAllControls();
    }
    EXPECT_EQ(trap.GetCount(), 0);
}
} // namespace MLayoutGridTest
