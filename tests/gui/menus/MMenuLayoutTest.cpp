// The menu size arithmetic with plain numbers for the item texts: extra
// width, the column spread of a menu longer than its screen, and the wrap
// of a text wider than the screen.
#include "menus/MMenuLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace MMenuLayoutTest
{
using V = MVector2DT<int>;
using R = MRectT<int>;

// Items of one natural width and height whose wrapped form, at a width
// below their natural one, takes as many lines of that height as needed.
struct Texts
{
    std::vector<int> widths;
    int line = 16;

    int WidthAt(int i, int) const { return widths[std::size_t(i)]; }
    V WrappedAt(int i, int width) const
    {
        int const w = widths[std::size_t(i)];
        if (w <= width)
            return {w, line};
        int const lines = (w + width - 1) / width;
        return {width, lines * line};
    }
    MMenuLayout::Result Layout(int extra, int rowHeight, int minimum, int columns, R screen) const
    {
        return MMenuLayout::Columns(
            int(widths.size()), extra, rowHeight, minimum, columns, screen,
            [this](int i, int h) { return WidthAt(i, h); }, [this](int i, int w) { return WrappedAt(i, w); });
    }
};

TEST(MMenuLayout, ExtraWidthAddsArrowAndCheckBox)
{
    struct Row
    {
        bool subMenus;
        bool checks;
        int expected;
    } const rows[] = {{false, false, 0}, {true, false, 12 + 9}, {false, true, 13 + 2 * 3}, {true, true, 21 + 19}};
    for (Row const& row : rows)
        EXPECT_EQ(MMenuLayout::ExtraWidth(row.subMenus, 12, 9, row.checks, 13, 3), row.expected)
            << row.subMenus << row.checks;
    EXPECT_EQ(MMenuLayout::StartRowHeight(0, 14), 14);
    EXPECT_EQ(MMenuLayout::StartRowHeight(20, 14), 20);
}

// Twenty rows of 20 pixels on a screen 200 pixels high: 10 rows fit, so
// two columns of W + 4 when the screen holds both, else one.
TEST(MMenuLayout, ALongMenuSpreadsOverTheColumnsTheScreenHolds)
{
    MMenuLayoutTest::Texts texts;
    texts.widths.assign(20, 60);
    struct Row
    {
        int screenWidth;
        int currentColumns;
        int rowHeight;
        int columns;
        int width;
        int height;
    } const rows[] = {
        {1000, 1, 20, 2, 2 * 64, 10 * 20}, // W = 60, C = 64
        {128, 1, 20, 2, 128, 200},         // exactly 2 × C
        {127, 1, 20, 1, 64, 400},          // narrower than 2 × C
        {1000, 3, 20, 3, 3 * 64, 7 * 20},  // the current count is kept when larger
        {40, 1, 34, 1, 0, 0},              // wrapped in two lines, and not even one column fits: 1
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.screenWidth);
        MMenuLayout::Result const r = texts.Layout(0, 20, 10, row.currentColumns, R(0, 0, row.screenWidth - 1, 199));
        EXPECT_EQ(r.RowHeight, row.rowHeight);
        EXPECT_EQ(r.Columns, row.columns);
        if (row.width > 0)
        {
            EXPECT_EQ(r.ColumnWidth, 64);
            EXPECT_EQ(r.Size, V(row.width, row.height));
        }
    }
}

// The row height is the largest of the texts' height + 2, the style's
// minimum and the item height setting; a screen lower than one row still
// holds one.
TEST(MMenuLayout, TheRowHeightIsTheLargestOfTextMinimumAndSetting)
{
    MMenuLayoutTest::Texts texts;
    texts.widths = {30, 40, 50};
    struct Row
    {
        int line;
        int minimum;
        int setting;
        int screenHeight;
        int rowHeight;
        int columns;
    } const rows[] = {
        {16, 10, 12, 300, 18, 1},
        {16, 25, 12, 300, 25, 1},
        {16, 10, 30, 300, 30, 1},
        {16, 10, 12, 10, 18, 3},
    };
    for (Row const& row : rows)
    {
        texts.line = row.line;
        MMenuLayout::Result const r = texts.Layout(5, row.setting, row.minimum, 1, R(0, 0, 999, row.screenHeight - 1));
        EXPECT_EQ(r.RowHeight, row.rowHeight) << row.minimum << " " << row.setting;
        EXPECT_EQ(r.Columns, row.columns);
        EXPECT_EQ(r.ColumnWidth, 50 + 5 + 4);
    }
}

// An item wider than the screen stops the width pass: width and row height
// then come only from the texts wrapped at the screen width minus the
// extra width, here three lines of 16 for a text of 700 on a screen of 300.
TEST(MMenuLayout, ATextWiderThanTheScreenIsWrappedToIt)
{
    MMenuLayoutTest::Texts texts;
    texts.widths = {40, 700, 50};
    int const extra = 20;
    MMenuLayout::Result const r = texts.Layout(extra, 18, 10, 1, R(100, 0, 399, 767));
    EXPECT_EQ(r.RowHeight, 3 * 16 + 2);
    EXPECT_EQ(r.ColumnWidth, 280 + extra + 4);
    EXPECT_EQ(r.Columns, 1);
    EXPECT_EQ(r.Size, V(304, 3 * 50));
    // No text wider than the screen: the widest natural width.
    texts.widths = {40, 200, 50};
    MMenuLayout::Result const narrow = texts.Layout(extra, 18, 10, 1, R(100, 0, 399, 767));
    EXPECT_EQ(narrow.ColumnWidth, 200 + extra + 4);
    EXPECT_EQ(narrow.RowHeight, 18);
}

TEST(MMenuLayout, NaturalLayoutIsOneColumnOfTheLargestItem)
{
    std::vector<V> const sizes = {{30, 10}, {80, 24}, {50, 12}};
    MMenuLayout::Result const r = MMenuLayout::Natural(3, 7, 14, [&sizes](int i) { return sizes[std::size_t(i)]; });
    EXPECT_EQ(r.Columns, 1);
    EXPECT_EQ(r.RowHeight, 24);
    EXPECT_EQ(r.Size, V(87, 72));
    MMenuLayout::Result const empty = MMenuLayout::Natural(0, 7, 14, [&sizes](int i) { return sizes[std::size_t(i)]; });
    EXPECT_EQ(empty.Size, V(8, 0));
}
} // namespace MMenuLayoutTest
