#pragma once

#include <algorithm>

#include "containers/MVector2D.h"
#include "geometry/MRect.h"

// The arithmetic of a pop-up menu's size, apart from the menu: the extra
// width of sub-menu arrows and check boxes, the row height, and how the
// rows spread over columns so that a long menu fits its screen and a text
// wider than the screen is wrapped to it. The item texts are measured by
// the caller's callables, so that the menu and the tests (with plain
// numbers) share one implementation. Pure functions; any thread.
namespace MMenuLayout
{
// What the menu's rows and columns come to.
struct Result
{
    // The row height (the menu's item height setting afterwards, in pixels).
    int RowHeight = 0;
    int Columns = 1;
    int ColumnWidth = 0;
    MVector2DT<int> Size;
};

// The width every item gets beside its content: the sub-menu arrow (gap
// and the "right" icon) when any item has a sub-menu, a check box with its
// margins when the items show check boxes.
inline int ExtraWidth(bool hasSubMenus, int arrowGap, int rightIconWidth, bool itemChecks, int checkBoxSize, int margin)
{
    int extra = 0;
    if (hasSubMenus)
        extra = arrowGap + rightIconWidth;
    if (itemChecks)
        extra += checkBoxSize + 2 * margin;
    return extra;
}

// The row height to start from: the item height setting (already converted
// to pixels), at least the font height.
inline int StartRowHeight(int itemHeight, int fontHeight)
{
    return std::max(itemHeight, fontHeight);
}

inline int ScreenWidth(MRectT<int> const& screen)
{
    return screen.x2 - screen.x1 + 1;
}

inline int ScreenHeight(MRectT<int> const& screen)
{
    return screen.y2 - screen.y1 + 1;
}

// One column, every item at its natural size: naturalSize(i) answers item
// i's content size (width, height).
template <class NaturalSize>
Result Natural(int count, int extra, int rowHeight, NaturalSize&& naturalSize)
{
    int width = extra + 1;
    int r = rowHeight;
    for (int i = 0; i < count; ++i)
    {
        MVector2DT<int> const size = naturalSize(i);
        width = std::max(width, size.x + extra);
        r = std::max(r, size.y);
    }
    Result result;
    result.RowHeight = r;
    result.Columns = 1;
    result.ColumnWidth = width;
    result.Size = {width, r * count};
    return result;
}

// Rows and columns on screen: widthAt(i, height) answers item i's content
// width for a row of that height, wrappedAt(i, width) its content
// (width, height) when wrapped at width. rowHeight is the starting row
// height r, minimum the style's least row height m, columns the menu's
// current column count.
template <class WidthAt, class WrappedAt>
Result Columns(int count, int extra, int rowHeight, int minimum, int columns, MRectT<int> const& screen,
               WidthAt&& widthAt, WrappedAt&& wrappedAt)
{
    int const screenWidth = ScreenWidth(screen);
    int width = extra + 1;
    int lineHeight = rowHeight - 2;
    // The width pass: an item wider than the screen leaves the width to the
    // wrapped texts alone.
    for (int i = 0; i < count; ++i)
    {
        int const w = widthAt(i, rowHeight - 2) + extra;
        if (w > screenWidth)
        {
            width = 1;
            lineHeight = 1;
            break;
        }
        width = std::max(width, w);
    }
    // The height pass: every text wrapped at the screen width.
    for (int i = 0; i < count; ++i)
    {
        MVector2DT<int> const wrapped = wrappedAt(i, screenWidth - extra);
        width = std::max(width, wrapped.x + extra);
        lineHeight = std::max(lineHeight, wrapped.y);
    }
    Result result;
    result.RowHeight = std::max({lineHeight + 2, minimum, rowHeight});
    result.ColumnWidth = width + 4;
    int const fitting = std::max(1, ScreenHeight(screen) / std::max(1, result.RowHeight));
    int spread = std::max(columns, (count + fitting - 1) / fitting);
    spread = std::min(spread, screenWidth / std::max(1, result.ColumnWidth));
    result.Columns = std::max(1, spread);
    result.Size = {result.ColumnWidth * result.Columns,
                   (count + result.Columns - 1) / result.Columns * result.RowHeight};
    return result;
}
} // namespace MMenuLayout
