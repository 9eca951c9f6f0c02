/*
 * Lays out table rows and their cells: a row divides its width among cells placed side by side,
 * and a cell stacks its items from top to bottom inside its inset. GetConstantWidthCellSum has to
 * run before ComputePercentWidths, because it yields the space already taken and gives valueless
 * percent cells their share. Prepare stores the preparedHeight that a cell's Paint later needs for
 * vertical placement. Intermediate sums are held in 64 bits and clamped when they go back to int.
 */
#include "stml/MSTMLTable.h"

#include "drawer/MDrawer.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace MSTMLTableDetail
{
int Clamped(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Rounds up, for a positive b. Truncation already rounds a negative a upwards: 7 and 2 give (7 +
// 1) / 2 = 4, while -7 and 2 give -3.
long long CeilDiv(long long a, long long b)
{
    return a >= 0 ? (a + b - 1) / b : a / b;
}

// Autosize overrides the width kind, so an autosized cell does not count even if its width still
// says Percent.
bool IsPercentCell(MSTMLTableCell const& cell)
{
    return !cell.autosize && cell.width.kind == MSTMLSize::Percent;
}
} // namespace MSTMLTableDetail

// --- cells --------------------------------------------------------------------

MSTMLTableCell::MSTMLTableCell()
{
    // Without a width attribute a cell stays at Percent 0, the mark for a share the row has yet to
    // hand out.
    width.kind = MSTMLSize::Percent;
    width.value = 0;
}

MSTMLItem* MSTMLTableCell::Duplicate() const
{
    auto copy = std::make_unique<MSTMLTableCell>();
    copy->CopyContainer(*this);
    copy->computedWidth = computedWidth;
    copy->width = width;
    copy->padding = padding;
    copy->borderalpha = borderalpha;
    copy->border = border;
    copy->valign = valign;
    copy->autosize = autosize;
    return copy.release();
}

void MSTMLTableCell::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (A::Is(*a, "width"))
            width.ParseString(A::Text(*a));
        else if (A::Is(*a, "valign"))
            valign = MVerticalObjectLayout::ParseString(A::Text(*a));
        else if (A::Is(*a, "padding"))
            padding = static_cast<std::int16_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "border"))
            border = static_cast<std::int16_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "autosize"))
            autosize = static_cast<std::uint8_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "borderalpha"))
            borderalpha = static_cast<std::uint8_t>(A::Hexadecimal(A::Text(*a)));
    }
    MSTMLItem::ProcessAttributes(attributes);
}

// One inset serves all four sides, so the horizontal conversion applies to the top and bottom as
// well.
int MSTMLTableCell::Inset(MSTMLState& state) const
{
    return MSTMLTableDetail::Clamped(static_cast<long long>(state.drawer.ConvertStandardX(padding)) +
                                     state.drawer.ConvertStandardX(border));
}

// Each item is offered the height the earlier ones left. With size.y = 100 and an inset of 5,
// inner is 90; items of 30 and 40 are offered 90 and 60, and the cell becomes 70 + 10 = 80 high.
// Content beyond 90 is cut to inner, which holds the cell to the offered height.
int MSTMLTableCell::Prepare(MSTMLState& state, MVector2DT<int> size)
{
    namespace D = MSTMLTableDetail;
    long long const m = Inset(state);
    long long const inner = static_cast<long long>(size.y) - 2 * m;
    long long used = 0;
    for (MSTMLItem* item : items)
        used += item->Prepare(state, MVector2DT<int>(D::Clamped(size.x - 2 * m), D::Clamped(inner - used)));
    preparedHeight = D::Clamped(std::min(used, inner) + 2 * m);
    return preparedHeight;
}

int MSTMLTableCell::ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth)
{
    namespace D = MSTMLTableDetail;
    long long const m = Inset(state);
    long long height = 0;
    int widest = 0;
    for (MSTMLItem* item : items)
    {
        int w = 0;
        height += item->ComputeMinimalHeight(state, D::Clamped(width - 2 * m), w);
        widest = std::max(widest, w);
    }
    usedWidth = D::Clamped(widest + 2 * m);
    return D::Clamped(height + 2 * m);
}

// A pixel or metric width is a floor under the content's own minimum. A percentage depends on the
// row and is dealt with there.
int MSTMLTableCell::ComputeTotallyMinimalWidth(MSTMLState& state)
{
    int widest = MSTMLContainer::ComputeTotallyMinimalWidth(state);
    if (width.kind == MSTMLSize::Pixels)
        widest = std::max(widest, state.drawer.ConvertStandardX(width.value));
    else if (width.kind == MSTMLSize::Metric)
        widest = std::max(widest, state.drawer.GetMetrics(static_cast<MStyleMetrics::Enum>(width.metric)));
    return MSTMLTableDetail::Clamped(widest + 2ll * Inset(state));
}

int MSTMLTableCell::ComputeTotallyMinimalHeight(MSTMLState& state)
{
    return MSTMLTableDetail::Clamped(MSTMLContainer::ComputeTotallyMinimalHeight(state) + 2ll * Inset(state));
}

void MSTMLTableCell::Paint(MSTMLState& state, MRectT<int> rect, char inverted)
{
    namespace D = MSTMLTableDetail;
    char const flag = InvertRect(state, rect, inverted, state.drawer.ConvertStandardX(border), borderalpha);
    long long const m = Inset(state);
    long long const y0 = rect.y1 + m;
    // Chosen so that bottom-aligned content ends on the last inner row. For a rect from 0 to 99,
    // an inset of 5 and a prepared height of 40, t is -29: Bottom starts at 99 - 5 - 29 = 65 and
    // fills 65 to 94, Center starts at (99 - 29 + 1) / 2 = 35. The maximum with y0 keeps content
    // taller than the cell from starting above the inset.
    long long const t = 2 * m + 1 - preparedHeight;
    long long y = y0;
    if (valign == MVerticalObjectLayout::Bottom)
        y = std::max(y0, rect.y2 - m + t);
    else if (valign == MVerticalObjectLayout::Center)
        y = std::max(y0, (static_cast<long long>(rect.y1) + rect.y2 + t + 1) / 2);
    PaintItems(state, D::Clamped(rect.x1 + m), D::Clamped(y), D::Clamped(rect.x2 - m), flag);
}

// --- rows ---------------------------------------------------------------------

MSTMLTableRow::MSTMLTableRow() = default;
MSTMLTableRow::~MSTMLTableRow() = default;

MSTMLItem* MSTMLTableRow::Duplicate() const
{
    auto copy = std::make_unique<MSTMLTableRow>();
    copy->CopyItemFields(*this);
    for (MSTMLTableCell const* cell : cells)
        copy->cells.Add(static_cast<MSTMLTableCell*>(cell->Duplicate()));
    copy->height = height;
    copy->padding = padding;
    copy->borderalpha = borderalpha;
    copy->border = border;
    copy->cellspaces = cellspaces;
    return copy.release();
}

// The border alpha is read as hexadecimal, so 80 means 128, while padding, border and cellspaces
// are decimal. Unlike a cell, the row does not pass the list on to MSTMLItem.
void MSTMLTableRow::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (A::Is(*a, "height"))
            height.ParseString(A::Text(*a));
        else if (A::Is(*a, "padding"))
            padding = static_cast<std::int16_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "border"))
            border = static_cast<std::int16_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "cellspaces"))
            cellspaces = static_cast<std::int16_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "borderalpha"))
            borderalpha = static_cast<std::uint8_t>(A::Hexadecimal(A::Text(*a)));
    }
}

int MSTMLTableRow::Inset(MSTMLState& state) const
{
    return MSTMLTableDetail::Clamped(static_cast<long long>(state.drawer.ConvertStandardX(padding)) +
                                     state.drawer.ConvertStandardX(border));
}

int MSTMLTableRow::GetConstantWidthCellSum(MSTMLState& state)
{
    namespace D = MSTMLTableDetail;
    long long sum = 0;
    long long percent = 0;
    int waiting = 0;
    for (MSTMLTableCell* cell : cells)
    {
        long long const m = cell->Inset(state);
        if (cell->autosize)
        {
            int used = 0;
            // Called for the used width alone; INT_MAX leaves the content no reason to wrap.
            cell->ComputeMinimalHeight(state, INT_MAX, used);
            cell->computedWidth = D::Clamped(used + 2 * m);
            sum += cell->computedWidth;
        }
        else if (cell->width.kind == MSTMLSize::Percent)
        {
            percent += cell->width.value;
            waiting += cell->width.value == 0;
        }
        else
        {
            long long const w = cell->width.kind == MSTMLSize::Metric
                                    ? state.drawer.GetMetrics(static_cast<MStyleMetrics::Enum>(cell->width.metric))
                                    : state.drawer.ConvertStandardX(cell->width.value);
            cell->computedWidth = D::Clamped(w + 2 * m);
            sum += cell->computedWidth;
        }
    }
    // The share is written into width.value, so a later call finds an ordinary percentage and does
    // not divide again. Dividing what is left by the cells still waiting pushes the rounding to
    // the end: three cells sharing 100 get 33, 33 and 34. If valued cells already take 100 or
    // more, shares come out zero or negative, so the measuring methods must test value > 0 before
    // dividing by it.
    if (waiting > 0)
    {
        long long left = 100 - percent;
        for (MSTMLTableCell* cell : cells)
            if (D::IsPercentCell(*cell) && cell->width.value == 0)
            {
                long long const share = left / waiting;
                cell->width.value = D::Clamped(share);
                left -= share;
                --waiting;
            }
    }
    return D::Clamped(sum);
}

// Each width truncates, so a few pixels can stay unused: a free width of 250 split 33, 33, 34
// gives 82, 82 and 85, or 249.
void MSTMLTableRow::ComputePercentWidths(long long freeWidth)
{
    for (MSTMLTableCell* cell : cells)
        if (MSTMLTableDetail::IsPercentCell(*cell))
            cell->computedWidth = MSTMLTableDetail::Clamped(freeWidth * cell->width.value / 100);
}

int MSTMLTableRow::FixedHeight(MSTMLState& state) const
{
    if (height.kind == MSTMLSize::Metric)
        return state.drawer.GetMetrics(static_cast<MStyleMetrics::Enum>(height.metric));
    // A pixel height of 0 counts as not set. A percentage needs the offered height, which the
    // measuring methods do not have, so it also yields -1 and they go by the content.
    if (height.kind == MSTMLSize::Pixels && height.value != 0)
        return state.drawer.ConvertStandardY(height.value);
    return -1;
}

int MSTMLTableRow::Prepare(MSTMLState& state, MVector2DT<int> size)
{
    namespace D = MSTMLTableDetail;
    long long const fixed = GetConstantWidthCellSum(state);
    long long const m = Inset(state);
    long long const n = cells.GetCount();
    // An empty row has no gaps, hence the test on n, which would otherwise count -1 of them.
    ComputePercentWidths(size.x - 2 * m - fixed - (n > 0 ? n - 1 : 0) * cellspaces);
    int tallest = 0;
    for (MSTMLTableCell* cell : cells)
        tallest =
            std::max(tallest, cell->Prepare(state, MVector2DT<int>(cell->computedWidth, D::Clamped(size.y - 2 * m))));
    long long h = tallest + 2 * m;
    // The height attribute is a minimum that content may exceed. Metric and pixel heights are
    // capped at the offered height, a percentage is taken of it: with size.y = 200, a converted
    // height of 300 counts as 200 and 50 percent as 100.
    if (height.kind == MSTMLSize::Metric)
        h = std::max<long long>(
            h, std::min(state.drawer.GetMetrics(static_cast<MStyleMetrics::Enum>(height.metric)), size.y));
    else if (height.value != 0 && height.kind == MSTMLSize::Percent)
        h = std::max<long long>(h, static_cast<long long>(size.y) * height.value / 100);
    else if (height.value != 0)
        h = std::max<long long>(h, std::min(state.drawer.ConvertStandardY(height.value), size.y));
    preparedHeight = D::Clamped(h);
    return preparedHeight;
}

int MSTMLTableRow::ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth)
{
    namespace D = MSTMLTableDetail;
    long long const fixed = GetConstantWidthCellSum(state);
    int const fixedHeight = FixedHeight(state);
    if (fixedHeight >= 0)
    {
        // A row of fixed height is not laid out at the given width and reports its smallest width
        // instead.
        usedWidth = ComputeTotallyMinimalWidth(state);
        return fixedHeight;
    }
    long long const m = Inset(state);
    long long const n = cells.GetCount();
    long long used = (n > 0 ? n - 1 : 0) * cellspaces + 2 * m;
    ComputePercentWidths(static_cast<long long>(width) - fixed - used);
    int tallest = 0;
    long long request = 0;
    for (MSTMLTableCell* cell : cells)
    {
        int w = 0;
        tallest = std::max(tallest, cell->ComputeMinimalHeight(state, cell->computedWidth, w));
        // A percent cell asks for the whole free width at which its percentage covers w. Cells of
        // 25 and 30 percent that need 60 and 90 ask for 240 and 300; the larger request satisfies
        // both, so requests are not added up.
        if (!D::IsPercentCell(*cell))
            used += cell->computedWidth;
        else if (cell->width.value > 0)
            request = std::max(request, D::CeilDiv(static_cast<long long>(w) * 100, cell->width.value));
    }
    usedWidth = D::Clamped(used + request);
    return D::Clamped(tallest + 2 * m);
}

int MSTMLTableRow::ComputeTotallyMinimalWidth(MSTMLState& state)
{
    namespace D = MSTMLTableDetail;
    long long const fixed = GetConstantWidthCellSum(state);
    long long widest = 0;
    for (MSTMLTableCell* cell : cells)
        if (D::IsPercentCell(*cell) && cell->width.value > 0)
            widest = std::max(widest, D::CeilDiv(static_cast<long long>(cell->ComputeTotallyMinimalWidth(state)) * 100,
                                                 cell->width.value));
    long long const n = cells.GetCount();
    return D::Clamped(fixed + widest + 2ll * Inset(state) + (n > 0 ? n - 1 : 0) * cellspaces);
}

int MSTMLTableRow::ComputeTotallyMinimalHeight(MSTMLState& state)
{
    // Called for what it writes into the cells; the sum is not needed.
    GetConstantWidthCellSum(state);
    int const fixedHeight = FixedHeight(state);
    if (fixedHeight >= 0)
        return fixedHeight;
    int tallest = 0;
    for (MSTMLTableCell* cell : cells)
        tallest = std::max(tallest, cell->ComputeTotallyMinimalHeight(state));
    return MSTMLTableDetail::Clamped(tallest + 2ll * Inset(state));
}

void MSTMLTableRow::Paint(MSTMLState& state, MRectT<int> rect, char inverted)
{
    namespace D = MSTMLTableDetail;
    char const flag = InvertRect(state, rect, inverted, state.drawer.ConvertStandardX(border), borderalpha);
    long long const fixed = GetConstantWidthCellSum(state);
    long long const m = Inset(state);
    long long const n = cells.GetCount();
    // Worked out again from the painted rectangle, because a measuring call for another width may
    // have overwritten computedWidth since Prepare.
    ComputePercentWidths(static_cast<long long>(rect.x2) - rect.x1 + 1 - 2 * m - fixed -
                         (n > 0 ? n - 1 : 0) * cellspaces);
    long long x = rect.x1 + m;
    for (MSTMLTableCell* cell : cells)
    {
        cell->Paint(state,
                    MRectT<int>(D::Clamped(x), D::Clamped(rect.y1 + m), D::Clamped(x + cell->computedWidth - 1),
                                D::Clamped(rect.y2 - m)),
                    flag);
        // Right edges are inclusive: a cell 50 wide at x = 10 covers 10 to 59, and with a gap of 4
        // the next one starts at 64.
        x += static_cast<long long>(cell->computedWidth) + cellspaces;
    }
}

bool MSTMLTableRow::IsPlastic() const
{
    for (MSTMLTableCell const* cell : cells)
        if (cell->IsPlastic())
            return true;
    return false;
}
