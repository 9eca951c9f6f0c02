// Side layouts (strips cut off an edge of the free area) and client
// layouts (the whole free area): strips, returned areas, the size protocol
// with its gaps, plastic strips, resizability, the side error and a window
// laid out end to end. Spacing 2, standard units of 2 pixels, frames of
// 1 x 2 (the rig's style).
#include "layouts/MLayoutSide.h"

#include "layouts/MLayoutClient.h"
#include "runtime/MException.h"
#include "support/gui/MLayoutTestRig.h"

#include <gtest/gtest.h>

#include <string>

namespace MLayoutSideTest
{
using namespace MLayoutTestRig;

// The eight integers of the size protocol.
struct Sizes
{
    int usedWidth = 0, usedHeight = 0, innerMinWidth = 0, innerMinHeight = 0;
    int gapLeft = 0, gapTop = 0, gapRight = 0, gapBottom = 0;

    void MinOf(MLayout& layout, MControl& owner)
    {
        layout.GetMinSize(owner, usedWidth, usedHeight, innerMinWidth, innerMinHeight, gapLeft, gapTop, gapRight,
                          gapBottom);
    }
    void SizeOf(MLayout& layout, MControl& owner)
    {
        layout.GetSize(owner, usedWidth, usedHeight, innerMinWidth, innerMinHeight, gapLeft, gapTop, gapRight,
                       gapBottom);
    }
    bool operator==(Sizes const&) const = default;
};

void PrintTo(Sizes const& s, std::ostream* out)
{
    *out << "used " << s.usedWidth << " x " << s.usedHeight << ", inner " << s.innerMinWidth << " x "
         << s.innerMinHeight << ", gaps " << s.gapLeft << " " << s.gapTop << " " << s.gapRight << " " << s.gapBottom;
}

MLayoutSide& MakeSide(MControl& owner, int side)
{
    switch (side)
    {
    case MSide::Left:
        return *new MLayoutLeft(owner);
    case MSide::Right:
        return *new MLayoutRight(owner);
    case MSide::Top:
        return *new MLayoutTop(owner);
    case MSide::Bottom:
        return *new MLayoutBottom(owner);
    default:
        return *new MLayoutSide(owner, MSide::Enum(side));
    }
}

class Fixture : public ::testing::Test
{
protected:
    Rig rig;
    MControl& window = *rig.window;
};

using SideLayout = Fixture;

// a: 30 x 10 with borders 1 x 2, b: 20 x 6, and a hidden 50 x 50 that
// counts for nothing. The strip is as thick as a with its borders (14
// high, 32 wide); the cells have the strip's full thickness.
TEST_F(SideLayout, EachSideCutsAStripAsThickAsItsThickestVisibleControl)
{
    struct Case
    {
        int side;
        R cellA, cellB, rest;
    } const cases[] = {
        {MSide::Top, {10, 20, 41, 33}, {44, 20, 63, 33}, {10, 36, 209, 119}},
        {MSide::Bottom, {10, 106, 41, 119}, {44, 106, 63, 119}, {10, 20, 209, 103}},
        {MSide::Left, {10, 20, 41, 33}, {10, 36, 41, 41}, {44, 20, 209, 119}},
        {MSide::Right, {178, 20, 209, 33}, {178, 36, 209, 41}, {10, 20, 175, 119}},
    };
    for (auto const& c : cases)
    {
        MLayoutSide& layout = MakeSide(window, c.side);
        MControl& a = rig.Control({30, 10}, {0, 0}, {1, 2});
        MControl& b = rig.Control({20, 6});
        MControl& hidden = rig.Control({50, 50});
        hidden.Set(CF::Visible, false);
        layout.Add(a);
        layout.Add(hidden);
        layout.Add(b);
        EXPECT_EQ(layout.ExecuteLayout(window, R(10, 20, 209, 119)), c.rest) << c.side;
        EXPECT_EQ(CellOf(a), c.cellA) << c.side;
        EXPECT_EQ(CellOf(b), c.cellB) << c.side;
        window.ClearLayouts();
    }
}

TEST_F(SideLayout, AStripOfHiddenControlsTakesNothingAndASingleControlTheWholeStrip)
{
    MLayoutTop& top = *new MLayoutTop(window);
    R const area(0, 0, 99, 99);
    EXPECT_EQ(top.ExecuteLayout(window, area), area);
    MControl& hidden = rig.Control({20, 10});
    hidden.Set(CF::Visible, false);
    top.Add(hidden);
    EXPECT_EQ(top.ExecuteLayout(window, area), area);
    Sizes sizes;
    sizes.gapTop = 5;
    Sizes const before = sizes;
    sizes.MinOf(top, window);
    EXPECT_EQ(sizes, before);

    // One visible control: its space and ratio have no effect.
    MControl& only = rig.Control({20, 10}, {100, 0});
    top.Add(only);
    only.ExtraSpace = 7;
    EXPECT_EQ(top.ExecuteLayout(window, area), R(0, 12, 99, 99));
    EXPECT_EQ(RectOf(only), R(0, 0, 99, 9));
}

// The size protocol: a top strip, then a left strip, then a bottom strip,
// each lowering the inner minimum by what it takes and leaving its spacing
// as the gap towards the free area.
TEST_F(SideLayout, StripsAddTheirThicknessAndSpacingAndRaiseTheInnerMinimum)
{
    MLayoutTop& top = *new MLayoutTop(window);
    MControl& a = rig.Control({0, 0}, {100, 100});
    a.MinimalSize = {30, 10};
    MControl& b = rig.Control({25, 0}, {0, 100});
    b.MinimalSize = {20, 14};
    top.Add(a);
    top.Add(b);
    // 14 thick; the row needs b's 25 and two spacings, and a's 30 for its
    // share of 100 in 100, less the last spacing: 57.
    Sizes sizes;
    sizes.innerMinHeight = 5;
    sizes.MinOf(top, window);
    Sizes expected;
    expected.usedHeight = 16;
    expected.innerMinWidth = 57;
    expected.gapTop = 2;
    EXPECT_EQ(sizes, expected);

    // A left strip 40 wide (a control of minimal 40 x 70): it needs 70 in
    // height and takes 42 of the width.
    MLayoutLeft& left = *new MLayoutLeft(window);
    MControl& c = rig.Control({0, 0}, {100, 100});
    c.MinimalSize = {40, 70};
    left.Add(c);
    sizes.MinOf(left, window);
    expected.usedWidth = 42;
    expected.innerMinWidth = 15;
    expected.innerMinHeight = 70;
    expected.gapTop = 0;
    expected.gapLeft = 0;
    EXPECT_EQ(sizes, expected);

    // A bottom strip of 80 x 69 leaves one pixel of the inner height: the
    // gap is that pixel, not the whole spacing.
    MLayoutBottom& bottom = *new MLayoutBottom(window);
    MControl& d = rig.Control({0, 0}, {100, 100});
    d.MinimalSize = {80, 69};
    bottom.Add(d);
    sizes.MinOf(bottom, window);
    expected.usedHeight = 16 + 71;
    expected.innerMinHeight = 0;
    expected.innerMinWidth = 80;
    expected.gapLeft = 0;
    expected.gapBottom = 1;
    EXPECT_EQ(sizes, expected);

    // GetSize measures the current sizes: b is now 90 high.
    b.Size = {25, 90};
    Sizes current;
    current.SizeOf(top, window);
    EXPECT_EQ(current.usedHeight, 92);
}

TEST_F(SideLayout, ClientLayoutsUseTheAreaUpAndReportTheirNeedsWithoutGaps)
{
    MLayoutVertical& vertical = *new MLayoutVertical(window);
    Sizes sizes;
    sizes.gapLeft = 3;
    sizes.gapBottom = 4;
    Sizes const before = sizes;
    sizes.MinOf(vertical, window);
    EXPECT_EQ(sizes, before); // empty: not even the gaps change
    EXPECT_EQ(vertical.ExecuteLayout(window, R(0, 0, 9, 9)), R(0, 0, -1, -1));

    MControl& a = rig.Control({0, 0}, {100, 100});
    a.MinimalSize = {30, 20};
    MControl& b = rig.Control({0, 5}, {100, 0});
    b.MinimalSize = {50, 5};
    vertical.Add(a);
    vertical.Add(b);
    sizes.innerMinWidth = 100;
    sizes.MinOf(vertical, window);
    Sizes expected;
    // 50 wide and a spacing; a column of b's 5, two spacings and a's 20
    // for its share, less the last spacing.
    expected.usedWidth = 52;
    expected.innerMinWidth = 48;
    expected.innerMinHeight = 27;
    EXPECT_EQ(sizes, expected);

    MLayoutHorizontal& horizontal = *new MLayoutHorizontal(window);
    MControl& c = rig.Control({0, 0}, {100, 100});
    c.MinimalSize = {30, 20};
    horizontal.Add(c);
    Sizes row;
    row.SizeOf(horizontal, window);
    expected = Sizes();
    expected.usedHeight = 22;
    expected.innerMinWidth = 30;
    EXPECT_EQ(row, expected);
}

// A lone plastic control's thickness follows from the strip's length: the
// area's width when laid out, the owner's minimal client width (standard
// units) when measured.
TEST_F(SideLayout, ALonePlasticControlTakesTheThicknessItsProportionAsks)
{
    MLayoutTop& top = *new MLayoutTop(window);
    auto& plastic = Rig::Setup(*new MLayoutTestRig::Plastic(window), {0, 0}, {100, 100}, {0, 0});
    top.Add(plastic);
    // 42 wide less the frame 2 x 1: 40, half that 20, with the frame 2 x 2
    // 24 high.
    EXPECT_EQ(top.ExecuteLayout(window, R(0, 0, 41, 99)), R(0, 26, 41, 99));
    EXPECT_EQ(plastic.MinimalSize.y, 24);
    EXPECT_EQ(RectOf(plastic), R(0, 0, 41, 23));

    window.MinimalClientSize = {31, 0};
    Sizes sizes;
    sizes.MinOf(top, window);
    // 31 units are 62 pixels: 60 of client, 30 high, 34 with the frame.
    EXPECT_EQ(plastic.MinimalSize.y, 34);
    EXPECT_EQ(sizes.usedHeight, 36);

    MLayoutLeft& left = *new MLayoutLeft(window);
    auto& tall = Rig::Setup(*new MLayoutTestRig::Plastic(window), {0, 0}, {100, 100}, {0, 0});
    left.Add(tall);
    // 24 high less the frame: 20, twice that 40, 42 wide.
    EXPECT_EQ(left.ExecuteLayout(window, R(0, 0, 99, 23)), R(44, 0, 99, 23));
    EXPECT_EQ(tall.MinimalSize.x, 42);
}

TEST_F(SideLayout, ResizabilityComesFromVisibleControlsWithARatioAlongTheStrip)
{
    struct Case
    {
        int side;
        V ratio;
        int own;
        bool visible;
        int expected;
    } const cases[] = {
        {MSide::Top, {100, 0}, 3, true, 1},   {MSide::Bottom, {100, 0}, 2, true, 0},
        {MSide::Top, {0, 100}, 3, true, 0},   {MSide::Top, {100, 0}, 1, false, 0},
        {MSide::Left, {0, 100}, 3, true, 2},  {MSide::Right, {100, 0}, 3, true, 0},
        {MSide::Right, {0, 100}, 1, true, 0},
    };
    for (auto const& c : cases)
    {
        MLayoutSide& layout = MakeSide(window, c.side);
        auto& control = Rig::Setup(*new MLayoutTestRig::Resizing(window, c.own), {10, 10}, c.ratio, {0, 0});
        control.Set(CF::Visible, c.visible);
        layout.Add(control);
        EXPECT_EQ(layout.DetectResizability(), c.expected) << c.side << " " << c.own;
        window.ClearLayouts();
    }

    MLayoutVertical& vertical = *new MLayoutVertical(window);
    vertical.Add(Rig::Setup(*new MLayoutTestRig::Resizing(window, 3), {10, 10}, {100, 0}, {0, 0}));
    EXPECT_EQ(vertical.DetectResizability(), 1);
    vertical.Add(Rig::Setup(*new MLayoutTestRig::Resizing(window, 2), {10, 10}, {0, 100}, {0, 0}));
    EXPECT_EQ(vertical.DetectResizability(), 3);
}

TEST_F(SideLayout, ASideOutsideZeroToThreeThrowsOnceTheLayoutHoldsAControl)
{
    MLayoutSide& layout = MakeSide(window, 4);
    R const area(0, 0, 99, 99);
    Sizes sizes;
    EXPECT_EQ(layout.ExecuteLayout(window, area), area);
    sizes.MinOf(layout, window);
    EXPECT_EQ(sizes, Sizes());

    auto& plastic = Rig::Setup(*new MLayoutTestRig::Plastic(window), {5, 6}, {100, 100}, {0, 0});
    plastic.Position = {1, 2};
    plastic.MinimalSize = {7, 8};
    layout.Add(plastic);
    for (int call = 0; call < 3; ++call)
    {
        try
        {
            if (call == 0)
                layout.ExecuteLayout(window, area);
            else if (call == 1)
                sizes.MinOf(layout, window);
            else
                sizes.SizeOf(layout, window);
            ADD_FAILURE() << "call " << call << " did not throw";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(e.GetMessage(), MStringT<60>("Invalid side-layout direction.")) << call;
        }
        EXPECT_EQ(RectOf(plastic), R(1, 2, 5, 7));
        EXPECT_EQ(plastic.MinimalSize, V(7, 8));
        EXPECT_EQ(sizes, Sizes());
    }
}

// A window with a top strip of two controls and a client control: its
// minimal size from the strip's needs and the client's, then the pass.
TEST_F(SideLayout, AWindowIsMeasuredAndLaidOutThroughItsStripAndClientControl)
{
    MLayoutTop& top = *new MLayoutTop(window);
    auto& a = *new MLayoutTestRig::Sized(window, {20, 6});
    auto& b = *new MLayoutTestRig::Sized(window, {10, 8});
    auto& client = *new MLayoutTestRig::Sized(window, {30, 30});
    top.Add(a);
    top.Add(b);
    window.SetClientLayout(&client);
    window.Size = {100, 80};
    window.FirstInitialize();
    // a 22 x 10 and b 12 x 12 with their frames: the strip is 12 high and
    // needs 4 + 44 - 2 = 46 in width; the client 32 x 34 below it.
    EXPECT_EQ(a.MinimalSize, V(22, 10));
    EXPECT_EQ(b.MinimalSize, V(12, 12));
    EXPECT_EQ(window.MinimalSize, V(46 + 2, 14 + 34 + 4));
    EXPECT_EQ(RectOf(a), R(1, 2, 48, 13));
    EXPECT_EQ(RectOf(b), R(51, 2, 98, 13));
    EXPECT_EQ(RectOf(client), R(1, 16, 98, 77));
    EXPECT_EQ(window.ClientRect, R(1, 16, 98, 77));
}
} // namespace MLayoutSideTest
