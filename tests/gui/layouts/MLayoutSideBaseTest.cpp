// The row and column engine of the side and client layouts, through the
// client layouts, which place over the whole area they get: fixed lengths
// and spacings first, ratio shares of the rest taken in turn, caps,
// hidden, plastic, kept-proportion and collapsed controls, extra space and
// reversed rows. Spacing 2 (the rig's style); every cell is a closed form.
#include "layouts/MLayoutSideBase.h"

#include "layouts/MLayoutClient.h"
#include "support/gui/MLayoutTestRig.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace MLayoutSideBaseTest
{
using namespace MLayoutTestRig;

enum Flags : unsigned
{
    None = 0,
    Hidden = 1,
    Constant = 2,  // not resizable: capped by its minimal size
    KeepRatio = 4, // keeps the proportion of its minimal size (x flag only)
    Fill = 8,      // inherits enabling: a reversed row's filler
    Collapsed = 16,
    IsPlastic = 32
};

struct Item
{
    V size;
    V ratio;
    unsigned flags = None;
    V minimal = {0, 0};
    int space = 0;
    int border = 0; // along the axis
    int maximal = 2147483647;
};

// The cell along the axis, first and last pixel.
using Span = std::pair<int, int>;

struct Case
{
    char const* name;
    int length;
    bool reversed;
    std::vector<Item> items;
    std::vector<Span> cells; // of the visible items, in list order
};

// Builds the items as controls of a client layout along axis, lays the
// layout out over (0, 0) to length along the axis and 20 across, and
// compares each visible control's cell.
void Check(Rig& rig, int axis, Case const& c)
{
    MLayoutClient& layout = axis == 0 ? static_cast<MLayoutClient&>(*new MLayoutHorizontal(*rig.window))
                                      : static_cast<MLayoutClient&>(*new MLayoutVertical(*rig.window));
    layout.reversed = c.reversed ? 1 : 0;
    std::vector<MControl*> visible;
    for (Item const& item : c.items)
    {
        MControl& control = (item.flags & IsPlastic) != 0
                                ? Rig::Setup(*new Plastic(*rig.window), item.size, item.ratio, {0, 0})
                                : rig.Control(item.size, item.ratio);
        (axis == 0 ? control.EffectiveLayoutBorder.x : control.EffectiveLayoutBorder.y) = item.border;
        control.MinimalSize = item.minimal;
        control.CollapsedSize = {0, 8};
        control.OwnCollapsed = (item.flags & Collapsed) != 0 ? 1 : 0;
        control.Set(CF::Visible, (item.flags & Hidden) == 0);
        control.Set(CF::IgnoreParentEnable, (item.flags & Fill) != 0);
        control.Set(CF::KeepRatioX, (item.flags & KeepRatio) != 0);
        control.Set(axis == 0 ? WF::ResizableX : WF::ResizableY, (item.flags & Constant) == 0);
        (axis == 0 ? control.MaximalSize.x : control.MaximalSize.y) = item.maximal;
        layout.Add(control);
        control.ExtraSpace = item.space;
        if ((item.flags & Hidden) == 0)
            visible.push_back(&control);
    }
    R const area = axis == 0 ? R(0, 0, c.length - 1, 19) : R(0, 0, 19, c.length - 1);
    EXPECT_EQ(layout.ExecuteLayout(*rig.window, area), R(0, 0, -1, -1)) << c.name;
    ASSERT_EQ(visible.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < visible.size(); ++i)
    {
        R const cell = CellOf(*visible[i]);
        Span const along = axis == 0 ? Span(cell.x1, cell.x2) : Span(cell.y1, cell.y2);
        Span const across = axis == 0 ? Span(cell.y1, cell.y2) : Span(cell.x1, cell.x2);
        EXPECT_EQ(along, c.cells[i]) << c.name << ", control " << i;
        EXPECT_EQ(across, Span(0, 19)) << c.name << ", control " << i;
    }
    rig.window->ClearLayouts();
}

class Fixture : public ::testing::Test
{
protected:
    Rig rig;
};

using SideEngine = Fixture;

TEST_F(SideEngine, RowsTakeFixedLengthsAndSpacingsFirstAndShareTheRestByRatio)
{
    Case const cases[] = {
        // 103 less two spacings: 101 to share, 50 and 51.
        {"two shares of 101", 103, false, {{{0, 0}, {100, 0}}, {{0, 0}, {100, 0}}}, {{0, 49}, {52, 102}}},
        // The fixed control (20 and its borders) and three spacings come off
        // first: 101 are shared again.
        {"a fixed control beside them",
         127,
         false,
         {{{0, 0}, {100, 0}}, {{0, 0}, {100, 0}}, {{20, 5}, {0, 0}, None, {0, 0}, 0, 1}},
         {{0, 49}, {52, 102}, {105, 126}}},
        {"each share of what is left, the last gets the remainder",
         104,
         false,
         {{{0, 0}, {100, 0}}, {{0, 0}, {200, 0}}, {{0, 0}, {100, 0}}},
         {{0, 24}, {27, 76}, {79, 103}}},
        {"a hidden control takes nothing",
         103,
         false,
         {{{0, 0}, {100, 0}}, {{30, 5}, {0, 0}, Hidden}, {{0, 0}, {100, 0}}},
         {{0, 49}, {52, 102}}},
        // 30 standard units of minimal width are 60 pixels.
        {"a constant-size control is capped at its converted minimal width",
         303,
         false,
         {{{0, 0}, {100, 0}, Constant, {30, 5}}, {{0, 0}, {100, 0}}},
         {{0, 59}, {62, 302}}},
        {"a resizable one at its converted maximal width",
         303,
         false,
         {{{0, 0}, {100, 0}, None, {30, 5}, 0, 0, 40}, {{0, 0}, {100, 0}}},
         {{0, 79}, {82, 302}}},
        {"extra space after a control",
         100,
         false,
         {{{10, 5}, {0, 0}, None, {}, 5}, {{10, 5}, {0, 0}, None, {}, 7}},
         {{0, 9}, {17, 26}}},
        {"a single visible control takes the whole row",
         50,
         false,
         {{{10, 5}, {0, 0}, None, {}, 5}, {{10, 5}, {0, 0}, Hidden}},
         {{0, 49}}},
        // Reversed: from the right edge, the last control first; the first
        // one, inheriting enabling, fills what is left up to the left edge.
        {"a reversed caption row",
         100,
         true,
         {{{5, 5}, {0, 0}, Fill}, {{10, 5}, {0, 0}}, {{10, 5}, {0, 0}}},
         {{0, 75}, {78, 87}, {90, 99}}},
        // Kept proportion: 40 x 20 in a row 20 high is 40 wide; the row takes
        // only the last spacing off before the shares.
        {"a control keeping its proportion",
         200,
         false,
         {{{0, 0}, {100, 0}, KeepRatio, {40, 20}}, {{0, 0}, {100, 0}, None, {30, 5}}},
         {{0, 39}, {42, 199}}},
        // ... and no wider than leaves the minimal widths of those after it.
        {"a control keeping its proportion in a short row",
         60,
         false,
         {{{0, 0}, {100, 0}, KeepRatio, {40, 20}}, {{0, 0}, {100, 0}, None, {30, 5}}},
         {{0, 27}, {30, 59}}},
        // The plastic control: 20 high less the frame of 2 x 2 is 16, twice
        // that 32, with the frame of 1 x 2 34 wide.
        {"a plastic control", 100, false, {{{0, 0}, {0, 0}, IsPlastic}, {{0, 0}, {100, 0}}}, {{0, 33}, {36, 99}}},
        // A collapsed control in a row keeps its ratio.
        {"a collapsed control in a row shares",
         103,
         false,
         {{{0, 0}, {100, 0}, Collapsed}, {{0, 0}, {100, 0}}},
         {{0, 49}, {52, 102}}},
    };
    for (Case const& c : cases)
        Check(rig, 0, c);
}

TEST_F(SideEngine, ColumnsTakeCollapsedControlsAtTheirCollapsedHeight)
{
    Case const cases[] = {
        // Collapsed height 8 and borders 1: 10, not a share.
        {"a collapsed control",
         100,
         false,
         {{{0, 0}, {0, 100}, Collapsed, {}, 0, 1}, {{0, 0}, {0, 100}}},
         {{0, 9}, {12, 99}}},
        {"extra space", 100, false, {{{5, 10}, {0, 0}, None, {}, 5}, {{5, 10}, {0, 0}}}, {{0, 9}, {17, 26}}},
        // Filling belongs to rows: in a column the first control keeps its
        // height.
        {"a reversed column", 100, true, {{{5, 10}, {0, 0}, Fill}, {{5, 10}, {0, 0}}}, {{78, 87}, {90, 99}}},
        {"two shares of 101", 103, false, {{{0, 0}, {0, 100}}, {{0, 0}, {0, 100}}}, {{0, 49}, {52, 102}}},
        // The plastic control: 20 wide less the frame of 1 x 2 is 18, half
        // that 9, with the frame of 2 x 2 13 high.
        {"a plastic control", 100, false, {{{0, 0}, {0, 0}, IsPlastic}, {{0, 0}, {0, 100}}}, {{0, 12}, {15, 99}}},
    };
    for (Case const& c : cases)
        Check(rig, 1, c);
}

TEST_F(SideEngine, MeasureSumsRatiosFixedAndPlasticLengthsOfTheVisibleControls)
{
    auto& layout = *new MLayoutHorizontal(*rig.window);
    MControl& ratio = rig.Control({10, 10}, {150, 0});
    MControl& fixed = rig.Control({30, 10}, {0, 0}, {2, 0});
    MControl& hidden = rig.Control({50, 10}, {100, 0});
    hidden.Set(CF::Visible, false);
    auto& plastic = MLayoutTestRig::Rig::Setup(*new MLayoutTestRig::Plastic(*rig.window), {0, 0}, {40, 0}, {0, 3});
    auto& plasticFixed = MLayoutTestRig::Rig::Setup(*new MLayoutTestRig::Plastic(*rig.window), {0, 0}, {0, 0}, {});
    for (MControl* c : {&ratio, &fixed, &hidden, &plastic, &plasticFixed})
        layout.Add(*c);
    fixed.ExtraSpace = 5;
    MLayout::CurrentSizeComputer current;
    int ratioSum = -1, fixedSum = -1, plasticRatioSum = -1, plasticFixedSum = -1;
    EXPECT_EQ(layout.CalculateLayoutTotalSize<0>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, 30, current), 4);
    EXPECT_EQ(ratioSum, 150 + 40);
    // 30 + 2 x 2, then four spacings and the extra space.
    EXPECT_EQ(fixedSum, 34 + 4 * 2 + 5);
    // Cross 30 less the borders 2 x 3 and the frame 2 x 2: 20, so 40 + 2
    // wide; without borders 26, so 52 + 2 wide. Each is stored as its width.
    EXPECT_EQ(plasticRatioSum, 42);
    EXPECT_EQ(plasticFixedSum, 54);
    EXPECT_EQ(plastic.Size.x, 42);
    EXPECT_EQ(plasticFixed.Size.x, 54);

    auto& empty = *new MLayoutHorizontal(*rig.window);
    EXPECT_EQ(empty.CalculateLayoutTotalSize<0>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, 30, current), 0);
    EXPECT_EQ(ratioSum | fixedSum | plasticRatioSum | plasticFixedSum, 0);
}

TEST_F(SideEngine, DistributeRatioFindsTheSmallestLengthThatGivesEachRatioControlItsOwn)
{
    auto& layout = *new MLayoutVertical(*rig.window);
    MControl& a = rig.Control({0, 20}, {0, 100});
    MControl& b = rig.Control({0, 30}, {0, 300});
    MControl& collapsed = rig.Control({0, 500}, {0, 100});
    collapsed.OwnCollapsed = 1;
    MControl& hidden = rig.Control({0, 900}, {0, 100});
    hidden.Set(CF::Visible, false);
    for (MControl* c : {&a, &b, &collapsed, &hidden})
        layout.Add(*c);
    MLayout::CurrentSizeComputer current;
    // 20 x 400 / 100 = 80 beats 30 x 400 / 300 = 40; the collapsed and the
    // hidden control are no ratio controls; less the last spacing.
    EXPECT_EQ(layout.DistributeRatio<1>(17, 400, current), 17 + 80 - 2);
    EXPECT_EQ(layout.DistributeRatio<1>(1, 0, current), 0);
    EXPECT_EQ(layout.DistributeRatio<0>(7, 0, current), 5);
    auto& empty = *new MLayoutVertical(*rig.window);
    EXPECT_EQ(empty.DistributeRatio<1>(7, 100, current), 7);
}

// Sizes, spaces and ratios come from definitions a user may edit; their
// sums are held within 2^24 of 0, which leaves the control tree room for
// its own sums (the sanitizer tree would stop at an overflow).
TEST_F(SideEngine, SizesOfDefinitionsBeyondTheIntRangeSaturateInsteadOfOverflowing)
{
    auto& layout = *new MLayoutHorizontal(*rig.window);
    for (int i = 0; i < 3; ++i)
    {
        MControl& control = rig.Control({2000000000, 10}, {i == 0 ? 0 : 2000000000, 0}, {2000000000, 0});
        layout.Add(control);
        control.MinimalSize = {2000000000, 2000000000};
        control.ExtraSpace = 2000000000;
    }
    layout.layoutSpace = 2000000000;
    int v[8] = {};
    layout.GetMinSize(*rig.window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(v[1], 1 << 24);
    EXPECT_GE(v[2], 0);
    EXPECT_LE(v[2], 1 << 24);
    EXPECT_EQ(v[3], 0);
}
} // namespace MLayoutSideBaseTest
