/*
 * Keeps controls in a row-major table of cells, measures the space the table needs and places the
 * controls in an area. Adding fills the cell at currentColumn and currentRow, and a new row is
 * made once that position has passed the last one. GetSizeOrMinSize measures and ExecuteLayout
 * places, both as a chain of steps that share the scratch tables rows and columnFigures, so the
 * order of the steps matters. Placing works out its columns from the row heights and plasticOnly
 * flags that the pass before left behind, and only then replaces them. Sums run in long long and
 * go through Saturate where an int is needed.
 */
#include "layouts/MLayoutGrid.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MLayoutGridRules
{
using CF = MControl::ControlFlag;
using MLayoutArithmetic::Saturate;

constexpr MStringKey Columns("columns");
constexpr MStringKey VerticalFill("verticalfill");
constexpr MStringKey HSpan("hspan");
constexpr MStringKey VSpan("vspan");

// The spans as the passes read them (the public readers' bodies, inlined
// into the passes).
inline int ColumnSpanOf(MControl const& control)
{
    // The 16-bit unsigned cast drops the row span and the signed cast restores the sign: an
    // ExtraSpace of 0x0002FFFF reads as column span -1.
    return std::int16_t(std::uint16_t(std::uint32_t(control.ExtraSpace)));
}

inline int RowSpanOf(MControl const& control)
{
    return std::int16_t(std::uint16_t(std::uint32_t(control.ExtraSpace) >> 16));
}

inline bool Plastic(MControl const& control)
{
    return control.Has(CF::Plastic);
}

// The width a plastic control takes for a row's height, and the value the
// rows of plastic controls take from a column's width (the same axis
// arguments, fed with the width).
inline int PlasticWidth(MControl& control, long long height)
{
    return MLayoutPlasticExtent(control, 1, Saturate(height));
}
} // namespace MLayoutGridRules

// --- Structure -------------------------------------------------------------------

MLayoutGrid::MLayoutGrid(MControl& owner, int columns, int) : MLayout(owner), columns(std::max(0, columns))
{
    // The parameter hides the member here, and only the member has been raised to at least 0,
    // hence this->. The passes index columnFigures by column, so its count must follow columns.
    columnFigures.SetCountZeroIfChanged(this->columns);
    AddRow();
}

MLayoutGrid::~MLayoutGrid() = default;

int MLayoutGrid::GetColumnSpan(MControl const& control)
{
    return MLayoutGridRules::ColumnSpanOf(control);
}

int MLayoutGrid::GetRowSpan(MControl const& control)
{
    return MLayoutGridRules::RowSpanOf(control);
}

void MLayoutGrid::SetColumnSpan(MControl& control, int span)
{
    std::uint32_t const word = std::uint32_t(control.ExtraSpace);
    // The span is cut to 16 bits before it is merged. Without that cast a negative span would set
    // the upper half too and overwrite the row span.
    control.ExtraSpace = std::int32_t((word & 0xFFFF0000u) | std::uint16_t(span));
}

void MLayoutGrid::SetRowSpan(MControl& control, int span)
{
    std::uint32_t const word = std::uint32_t(control.ExtraSpace);
    // With column span 3 already stored, a row span of 2 gives 0x00020003.
    control.ExtraSpace = std::int32_t((word & 0x0000FFFFu) | std::uint32_t(std::uint16_t(span)) << 16);
}

void MLayoutGrid::AddRow()
{
    rows.Add(Row());
    // Each new row brings its full set of empty cells, which keeps the cell count at columns times
    // rows. CellAt relies on that when it computes an index.
    cells.AddMultiple(columns, static_cast<MControl*>(nullptr));
    // Filling goes on in the new row even if the row before was not full; the cells skipped there
    // stay empty.
    currentColumn = 0;
    currentRow = rows.GetCount() - 1;
}

void MLayoutGrid::Advance()
{
    // currentRow may end up one past the last row. The row itself is made by the next Add or
    // OmitOneField, so a grid filled exactly to its end gets no empty row below. With no columns,
    // every call moves on one row.
    if (++currentColumn >= columns)
    {
        currentColumn = 0;
        ++currentRow;
    }
}

void MLayoutGrid::OmitOneField()
{
    if (currentRow == rows.GetCount())
        AddRow();
    Advance();
}

void MLayoutGrid::Add(MControl& control)
{
    // A control belongs to one layout at a time, so it leaves its old one before this grid looks
    // for a cell.
    if (control.Layout != nullptr)
        control.Layout->Delete(control);
    if (currentRow == rows.GetCount())
        AddRow();
    // Without columns (or after the columns were made fewer behind the
    // current position) there is no cell to take: the control is only
    // recorded.
    int const index = currentColumn + currentRow * columns;
    // Both tests are needed: a column beyond the row's end could still give an index inside the
    // table, but in a later row.
    if (currentColumn < columns && index < cells.GetCount())
    {
        // The displaced control is unregistered while it still holds the cell, so
        // UnregisterControl finds and empties that cell before the new control takes it.
        if (MControl* const previous = cells[index])
            UnregisterControl(*previous);
        cells[index] = &control;
    }
    RegisterControl(control);
    // ExtraSpace may still hold spans from earlier use, so both halves are set anew. Advance 0 is
    // passed because the step past the control's own cell follows below.
    SetHSpan(control, 1, 0);
    SetRowSpan(control, 1);
    Advance();
}

void MLayoutGrid::SetHSpan(MControl& control, int span, char advance)
{
    SetColumnSpan(control, span);
    // Counting starts at 1 because Add has already stepped past the control's own cell. The cells
    // are skipped from the current position, so this must follow the Add of the same control
    // before anything else is added.
    if (advance != 0)
        for (int i = 1; i < span; ++i)
            OmitOneField();
}

void MLayoutGrid::UnregisterControl(MControl& control)
{
    MLayout::UnregisterControl(control);
    // Only the cell is emptied: the other controls keep their places and the fill position does
    // not move back. A control stored without a cell simply matches nothing.
    for (int i = 0; i < cells.GetCount(); ++i)
        if (cells[i] == &control)
        {
            cells[i] = nullptr;
            break;
        }
}

void MLayoutGrid::CheckDefinitionSize(long long columns, long long rows)
{
    // Taking at least one column bounds the row count of a grid without columns as well. The
    // product is formed in long long, so large values from a definition cannot overflow it;
    // exactly MaxDefinitionCells cells still pass.
    if (std::max(columns, 1LL) * rows > MaxDefinitionCells)
        throw MException(MStringT<60>("The grid of the GUI definition is too large."));
}

void MLayoutGrid::MakeCells()
{
    // Controls added earlier lose their cells here but stay registered. The passes walk the cells,
    // so such controls are no longer measured or placed.
    cells.Clear(false, true);
    cells.AddMultiple(columns * rows.GetCount(), static_cast<MControl*>(nullptr));
    columnFigures.SetCountZeroIfChanged(columns);
}

void MLayoutGrid::LoadDefinition(MXmlItem& element)
{
    namespace K = MLayoutGridRules;
    MLayout::LoadDefinition(element);
    if (element.HasAttribute(K::Columns))
    {
        int const value = std::max(0, element.GetAttribute().GetInt32());
        // The check comes before columns is changed, so a throw leaves the old column count and
        // cells in place.
        CheckDefinitionSize(value, rows.GetCount());
        columns = value;
        MakeCells();
    }
    if (element.HasAttribute(K::VerticalFill))
        verticalFill = std::uint8_t(element.GetAttribute().GetInt8() & 1);
}

void MLayoutGrid::LoadControlDefinition(MControl& control, MXmlItem& element)
{
    namespace K = MLayoutGridRules;
    if (element.HasAttribute(K::HSpan))
    {
        int const span = element.GetAttribute().GetInt32();
        if (span > 1)
        {
            // The rows the advance reaches: the cells it leaves empty lie
            // in them.
            long long const last = static_cast<long long>(currentColumn) + span - 2;
            long long const perRow = std::max(columns, 1);
            // This runs before the loop below, so a huge span throws before any row is made for
            // it.
            CheckDefinitionSize(columns, std::max<long long>(rows.GetCount(), currentRow + last / perRow + 1));
        }
        SetHSpan(control, span, 0);
        for (int i = 1; i < span; ++i)
            OmitOneField();
    }
    if (element.HasAttribute(K::VSpan))
        SetRowSpan(control, element.GetAttribute().GetInt32());
}

// --- Measuring -----------------------------------------------------------------------

inline bool MLayoutGrid::Counted(int row, int column) const
{
    // A hidden control keeps its cell but counts as if the cell were empty. SpanAt and RowSpanAt
    // dereference the cell, so call them only after this has returned true.
    MControl const* const c = CellAt(row, column);
    return c != nullptr && c->Has(MControl::ControlFlag::Visible);
}

inline int MLayoutGrid::SpanAt(int row, int column) const
{
    // In a grid of 4 columns, a span of 3 stored on a control in column 3 is read as 1, so that
    // control is then treated as a single-column one. The stored span itself is not changed, and a
    // span of 0 or less passes through as it is.
    return std::min(MLayoutGridRules::ColumnSpanOf(*CellAt(row, column)), columns - column);
}

inline int MLayoutGrid::RowSpanAt(int row, int column) const
{
    return std::min(MLayoutGridRules::RowSpanOf(*CellAt(row, column)), rows.GetCount() - row);
}

void MLayoutGrid::GetSizeOrMinSize(MControl&, int&, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                                   int& gapLeft, int& gapTop, int& gapRight, int&, SizeComputer& computer)
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    bool const any = controls.GetCount() > 0;
    long long const rowSpacing = any ? GetSpacing(MStyleMetrics::DefLayoutSpace) : 0;
    long long const columnSpacing = any ? GetSpacing(MStyleMetrics::DefGridLayoutSpace) : 0;

    // Rows come first because the width of a plastic control is derived from its row's height.
    bool const counted = MeasureRowsToSize(computer);
    // Leaving here keeps the caller's figures as they were, and the steps below may take the
    // address of the first column.
    if (nRows == 0 || nColumns == 0 || !counted)
        return;
    int smallestSpan = 0, largestSpan = 0;
    int const usedColumns = MeasureColumnsToSize(computer, smallestSpan, largestSpan);
    WidenSpannedColumnsToSize(computer, smallestSpan, largestSpan);
    ProportionRatioColumns();
    // This has to wait until the column widths are settled, and it must precede the height total
    // below.
    MeasurePlasticOnlyRows();

    // The grid's width and height, spacing included.
    Column const* const figures = &columnFigures[0];
    long long totalWidth = (usedColumns - 1) * columnSpacing;
    for (int c = 0; c < nColumns; ++c)
        totalWidth += figures[c].width;
    long long totalHeight = 0;
    // Each row with a height adds one spacing and the surplus one is removed after the loop.
    // Heights 20, 0 and 30 with spacing 5 give 25 + 35 - 5 = 55.
    for (int r = 0; r < nRows; ++r)
        if (rows[r].height > 0)
            totalHeight += rows[r].height + rowSpacing;
    totalHeight = std::max(0LL, totalHeight - rowSpacing);

    // The rows take their height from the top of the area, as a top strip
    // does; the inner area is at least as wide as the grid.
    long long const taken = totalHeight + rowSpacing;
    usedHeight = Saturate(usedHeight + taken);
    long long const inner = innerMinHeight - taken;
    gapLeft = gapRight = 0;
    // The strip includes the spacing below the last row, and gapTop reports how much of that
    // spacing the inner minimum does not call for. With 60 taken and spacing 5, a minimum of 100
    // leaves 40 and gap 0, a minimum of 57 leaves 0 and gap 3, and a minimum of 0 leaves 0 and gap
    // 5.
    gapTop = Saturate(std::max(0LL, std::min(rowSpacing, -inner)));
    innerMinHeight = Saturate(std::max(0LL, inner));
    innerMinWidth = Saturate(std::max<long long>(innerMinWidth, totalWidth));
}

// Every row's height from its cells of one row; a row of plastic controls
// only waits for its columns' widths. Whether any cell is counted.
bool MLayoutGrid::MeasureRowsToSize(SizeComputer& computer)
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    bool counted = false;
    for (int r = 0; r < nRows; ++r)
    {
        Row& row = rows[r];
        // The flag holds until a single-row control that is not plastic turns up, so a row without
        // counted controls keeps it too.
        row.plasticOnly = 1;
        long long height = 0;
        for (int c = 0; c < nColumns; ++c)
        {
            if (!Counted(r, c))
                continue;
            // Set before the row-span test, so a grid holding only controls that span rows still
            // goes on to the later steps.
            counted = true;
            MControl& control = *CellAt(r, c);
            if (RowSpanAt(r, c) > 1)
                continue;
            height = std::max<long long>(height, computer.GetH(control));
            if (!Plastic(control))
                row.plasticOnly = 0;
        }
        row.height = Saturate(height);
    }
    return counted;
}

// Every column's width and ratio from its cells of one column, and the
// narrowest and widest span met. The number of columns in use.
int MLayoutGrid::MeasureColumnsToSize(SizeComputer& computer, int& smallestSpan, int& largestSpan)
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    Column* const figures = &columnFigures[0];
    smallestSpan = 0;
    largestSpan = 0;
    int usedColumns = 0;
    bool spanMet = false;
    for (int c = 0; c < nColumns; ++c)
    {
        Column& column = figures[c];
        column = Column();
        for (int r = 0; r < nRows; ++r)
        {
            // Rows flagged plasticOnly are passed over because their height is to follow from the
            // column widths; letting them set widths as well would make the two depend on each
            // other.
            if (rows[r].plasticOnly != 0 || !Counted(r, c))
                continue;
            MControl& control = *CellAt(r, c);
            int const span = SpanAt(r, c);
            smallestSpan = spanMet ? std::min(smallestSpan, span) : span;
            largestSpan = spanMet ? std::max(largestSpan, span) : span;
            spanMet = true;
            column.used = true;
            if (span != 1)
                continue;
            // A plastic control contributes a width derived from its row's height, but no ratio.
            if (Plastic(control))
                column.width = std::max<long long>(column.width, PlasticWidth(control, rows[r].height));
            else
            {
                column.width = std::max<long long>(column.width, computer.GetW(control));
                column.ratio = std::max(column.ratio, control.LayoutRatio.x);
            }
        }
        usedColumns += column.used ? 1 : 0;
    }
    return usedColumns;
}

// Cells that span columns widen the columns they cover, narrowest spans
// first.
void MLayoutGrid::WidenSpannedColumnsToSize(SizeComputer& computer, int smallestSpan, int largestSpan)
{
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    Column* const figures = &columnFigures[0];
    // Going from narrow to wide lets a wide span see what the narrower ones have already added, so
    // it adds only what is still lacking. Spans below 2 were handled with the single columns.
    for (int s = std::max(2, smallestSpan); s <= largestSpan; ++s)
        for (int c = 0; c < nColumns; ++c)
            for (int r = 0; r < nRows; ++r)
            {
                if (rows[r].plasticOnly != 0 || !Counted(r, c) || SpanAt(r, c) != s)
                    continue;
                MControl& control = *CellAt(r, c);
                long long const w = computer.GetW(control);
                long long widths = 0, fixedWidths = 0, ratios = 0;
                int firstRatio = -1;
                for (int k = c; k < c + s; ++k)
                {
                    widths += figures[k].width;
                    if (figures[k].ratio != 0)
                    {
                        ratios += figures[k].ratio;
                        if (firstRatio < 0)
                            firstRatio = k;
                    }
                    else
                        fixedWidths += figures[k].width;
                }
                if (firstRatio >= 0)
                {
                    long long upToFirstRatio = 0;
                    for (int k = c; k <= firstRatio; ++k)
                        upToFirstRatio += figures[k].width;
                    if (upToFirstRatio < w)
                    {
                        // The ratio columns share what the fixed ones leave of the control's
                        // width. With w = 200, a fixed column of 50 and ratios 1 and 2, the share
                        // is 150, split into 50 and 100; a column that is already wider keeps its
                        // width.
                        long long const share = w - fixedWidths;
                        for (int k = c; k < c + s; ++k)
                            if (figures[k].ratio != 0)
                                figures[k].width = std::max(figures[k].width, figures[k].ratio * share / ratios);
                    }
                }
                else if (widths < w)
                {
                    // With no width to take proportions from, the first column takes the whole
                    // width and the control's ratio.
                    if (widths == 0)
                    {
                        figures[c].width = w;
                        figures[c].ratio = std::max(figures[c].ratio, control.LayoutRatio.x);
                    }
                    else
                    {
                        // The shortfall in proportion to the widths; the
                        // column that uses the last of them takes the rest.
                        long long d = w - widths, g = widths;
                        for (int k = c; k < c + s && g > 0; ++k)
                        {
                            long long const old = figures[k].width;
                            long long const add = old * d / g;
                            figures[k].width += add;
                            d -= add;
                            g -= old;
                        }
                    }
                }
            }
}

// Ratio columns in proportion to their ratios, none narrower than its own.
void MLayoutGrid::ProportionRatioColumns()
{
    using namespace MLayoutGridRules;
    int const nColumns = columns;
    Column* const figures = &columnFigures[0];
    long long ratioSum = 0;
    for (int c = 0; c < nColumns; ++c)
        ratioSum += figures[c].ratio;
    if (ratioSum > 0)
    {
        // m is the total for the ratio columns at which the most demanding one gets its width.
        // With ratios 1 and 3 and widths 50 and 90, the candidates are 200 and 120; m = 200 gives
        // widths 50 and 150. Fixed columns are not touched.
        long long m = 0;
        for (int c = 0; c < nColumns; ++c)
            if (figures[c].ratio > 0)
                m = std::max(m, Saturate(figures[c].width) * ratioSum / figures[c].ratio);
        for (int c = 0; c < nColumns; ++c)
            if (figures[c].ratio > 0)
                figures[c].width = static_cast<long long>(figures[c].ratio) * Saturate(m) / ratioSum;
    }
}

// --- Placing ---------------------------------------------------------------------------

MRectT<int> MLayoutGrid::ExecuteLayout(MControl&, MRectT<int> area)
{
    int const nRows = rows.GetCount();
    if (nRows == 0)
        return area;
    bool const any = controls.GetCount() > 0;
    long long const rowSpacing = any ? GetSpacing(MStyleMetrics::DefLayoutSpace) : 0;
    long long const columnSpacing = any ? GetSpacing(MStyleMetrics::DefGridLayoutSpace) : 0;

    // This must run before MeasureRowsToPlace, because it reads the row heights and flags of the
    // pass before, which that step overwrites.
    bool const spanning = MeasureColumnsToPlace();
    // Spanning is reported only when a counted cell exists, so the widening step can rely on there
    // being a column.
    if (spanning)
        WidenSpannedColumnsToPlace();
    bool const somePlasticOnly = MeasureRowsToPlace();
    // The corners of the area are inclusive, hence the + 1: y1 = 0 and y2 = 99 make a height of
    // 100.
    if ((verticalFill & 1) != 0)
        FillRowsToHeight(area.y2 - static_cast<long long>(area.y1) + 1, rowSpacing);
    if (columns > 0)
        ShareWidthAmongRatioColumns(area.x2 - static_cast<long long>(area.x1) + 1, columnSpacing);
    // Rows of plastic controls only come after the ratio columns have their final width. Their
    // height is set anew here, replacing what the measuring or the vertical fill gave them.
    if (somePlasticOnly)
        MeasurePlasticOnlyRows();
    long long const y = PlaceCells(area, rowSpacing, columnSpacing);

    // The area left below the rows.
    return {area.x1, MLayoutGridRules::Saturate(y), area.x2, area.y2};
}

// Columns from the current sizes and the previous pass's rows (in cell
// order: the figures are sums and maxima). Whether a cell spans columns.
bool MLayoutGrid::MeasureColumnsToPlace()
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    Column* const figures = nColumns > 0 ? &columnFigures[0] : nullptr;
    for (int c = 0; c < nColumns; ++c)
        figures[c] = Column();
    bool spanning = false;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
        {
            if (!Counted(r, c))
                continue;
            int const span = SpanAt(r, c);
            // Noted before the plasticOnly test, so a spanning cell in such a row also triggers
            // the widening step.
            spanning = spanning || span >= 2;
            if (rows[r].plasticOnly != 0)
                continue;
            MControl& control = *CellAt(r, c);
            // Coverage is counted over the whole span. It later decides which columns are followed
            // by a spacing.
            for (int k = c; k < c + span; ++k)
                ++figures[k].coverage;
            if (span > 1)
                continue;
            Column& column = figures[c];
            if (Plastic(control))
                column.width = std::max<long long>(column.width, PlasticWidth(control, rows[r].height));
            else if (control.LayoutRatio.x != 0)
                column.ratio = std::max(column.ratio, control.LayoutRatio.x);
            else
            {
                long long const size =
                    control.IsCollapsed() ? std::max(control.Size.x, control.CollapsedSize.x) : control.Size.x;
                // The border lies on both sides: a size of 80 with a border of 4 asks for 88.
                column.width = std::max(column.width, size + 2LL * control.EffectiveLayoutBorder.x);
            }
        }
    return spanning;
}

// Cells that span columns widen the columns they cover, column by column,
// each column's rows in order.
void MLayoutGrid::WidenSpannedColumnsToPlace()
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    Column* const figures = &columnFigures[0];
    for (int c = 0; c < nColumns; ++c)
        for (int r = 0; r < nRows; ++r)
        {
            if (!Counted(r, c))
                continue;
            int const s = SpanAt(r, c);
            if (s < 2)
                continue;
            MControl& control = *CellAt(r, c);
            // A spanning control asks for its minimal width, not its current one; a plastic one
            // asks for the width that goes with its row's height.
            long long const f = Plastic(control) ? PlasticWidth(control, rows[r].height) : control.MinimalSize.x;
            long long g = 0, ratios = 0, fixedWidths = 0;
            int highest = 0;
            for (int k = c; k < c + s; ++k)
            {
                g += figures[k].width;
                ratios += figures[k].ratio;
                highest = k == c ? figures[k].ratio : std::max(highest, figures[k].ratio);
                if (figures[k].ratio == 0)
                    fixedWidths += figures[k].width;
            }
            int const own = control.LayoutRatio.x;
            if (own < 1 && g < f)
            {
                if (highest < 1)
                {
                    // All covered columns are fixed, so they grow equally and the first takes the
                    // remainder. If 10 are lacking over 3 columns, each gets 3 and the first 1
                    // more.
                    long long const each = (f - g) / s;
                    for (int k = c; k < c + s; ++k)
                        figures[k].width += each;
                    figures[c].width += (f - g) - each * s;
                }
                else
                {
                    long long const share = f - fixedWidths;
                    for (int k = c; k < c + s; ++k)
                        if (figures[k].ratio != 0 && ratios != 0)
                            figures[k].width = std::max(figures[k].width, share * figures[k].ratio / ratios);
                }
            }
            else if (own >= 1 && highest < own)
                figures[c].ratio = own;
        }
}

// Rows from the current sizes. Whether a row holds plastic controls only.
bool MLayoutGrid::MeasureRowsToPlace()
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    bool somePlasticOnly = false;
    for (int r = 0; r < nRows; ++r)
    {
        Row& row = rows[r];
        row.plasticOnly = 1;
        row.ratio = 0;
        long long height = 0;
        for (int c = 0; c < nColumns; ++c)
        {
            // A control spanning several rows affects neither the height nor the ratio nor the
            // flag of its first row; it takes the height that the rows it covers end up with.
            if (!Counted(r, c) || RowSpanAt(r, c) > 1)
                continue;
            MControl& control = *CellAt(r, c);
            long long const size = control.IsCollapsed() ? control.CollapsedSize.y : control.Size.y;
            height = std::max(height, size + 2LL * control.EffectiveLayoutBorder.y);
            row.ratio = std::max(row.ratio, control.LayoutRatio.y);
            if (!Plastic(control))
                row.plasticOnly = 0;
        }
        row.height = Saturate(height);
        somePlasticOnly = somePlasticOnly || row.plasticOnly != 0;
    }
    return somePlasticOnly;
}

// Vertical fill: the ratio rows share the height the others leave.
void MLayoutGrid::FillRowsToHeight(long long areaHeight, long long rowSpacing)
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    long long free = areaHeight;
    long long rowRatios = 0;
    int countedRows = 0;
    for (int r = 0; r < nRows; ++r)
    {
        // A ratio row's own height is not subtracted, since the loop below replaces it. It still
        // counts for the spacing, even with a height of 0.
        if (rows[r].ratio == 0)
            free -= rows[r].height;
        else
            rowRatios += rows[r].ratio;
        if (rows[r].ratio != 0 || rows[r].height >= 1)
            ++countedRows;
    }
    free -= rowSpacing * (countedRows - 1);
    for (int r = 0; r < nRows && rowRatios > 0; ++r)
        if (rows[r].ratio != 0)
        {
            // Taking each share from what remains spreads the rounding: 100 over three rows of
            // ratio 1 gives 33, then 67 / 2 = 33, then 34. If the fixed rows already exceed the
            // area, free is negative and the ratio rows get 0 or less, which PlaceCells leaves
            // out.
            long long const height = static_cast<long long>(Saturate(free)) * rows[r].ratio / rowRatios;
            rows[r].height = Saturate(height);
            free -= height;
            rowRatios -= rows[r].ratio;
        }
}

// The ratio columns share the width the others leave.
void MLayoutGrid::ShareWidthAmongRatioColumns(long long areaWidth, long long columnSpacing)
{
    using namespace MLayoutGridRules;
    int const nColumns = columns;
    Column* const figures = &columnFigures[0];
    int usedColumns = 0;
    long long ratioSum = 0;
    for (int c = 0; c < nColumns; ++c)
    {
        usedColumns += figures[c].coverage >= 1 ? 1 : 0;
        ratioSum += figures[c].ratio;
    }
    long long free = areaWidth - std::max(usedColumns - 1, 0) * columnSpacing;
    for (int c = 0; c < nColumns; ++c)
        if (figures[c].ratio == 0)
            free -= figures[c].width;
    long long remaining = ratioSum;
    for (int c = 0; c < nColumns && remaining > 0; ++c)
        if (figures[c].ratio != 0)
        {
            // Here a column keeps its width as a minimum, and the columns after it share what is
            // left. With 100 free, ratios 1 and 1 and widths 70 and 0, the first keeps 70 and the
            // second gets 30.
            figures[c].width =
                std::max(figures[c].width, static_cast<long long>(Saturate(free)) * figures[c].ratio / remaining);
            free -= figures[c].width;
            remaining -= figures[c].ratio;
        }
}

// Rows of plastic controls only, from their columns' widths.
void MLayoutGrid::MeasurePlasticOnlyRows()
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    Column* const figures = nColumns > 0 ? &columnFigures[0] : nullptr;
    for (int r = 0; r < nRows; ++r)
    {
        if (rows[r].plasticOnly == 0)
            continue;
        long long height = 0;
        // Only single-row controls count, and the width used is that of the control's first
        // column, even if it spans more.
        for (int c = 0; c < nColumns; ++c)
            if (Counted(r, c) && RowSpanAt(r, c) <= 1 && Plastic(*CellAt(r, c)))
                height = std::max<long long>(height, PlasticWidth(*CellAt(r, c), figures[c].width));
        rows[r].height = Saturate(height);
    }
}

// Column edges, then the cells placed row by row; rows of no height are
// left out. The top of what the rows leave below them.
long long MLayoutGrid::PlaceCells(MRectT<int> area, long long rowSpacing, long long columnSpacing)
{
    using namespace MLayoutGridRules;
    int const nRows = rows.GetCount();
    int const nColumns = columns;
    Column* const figures = nColumns > 0 ? &columnFigures[0] : nullptr;

    // After each column, its width and, when a cell covers it, the spacing.
    long long edge = area.x1;
    for (int c = 0; c < nColumns; ++c)
    {
        // From x1 = 10, widths 50 and 30 with spacing 4 give edges 64 and 98. The second cell then
        // runs from 64 to 98 - 4 - 1 = 93, which is 30 wide with inclusive corners.
        edge += figures[c].width + (figures[c].coverage >= 1 ? columnSpacing : 0);
        figures[c].edge = edge;
    }
    auto edgeAfter = [&](int c)
    {
        // Column 0 has no column before it and starts at the area's left side.
        return c < 0 ? static_cast<long long>(area.x1) : figures[std::min(c, nColumns - 1)].edge;
    };

    long long y = area.y1;
    for (int r = 0; r < nRows; ++r)
    {
        // LayoutItself is not called for controls whose first row is left out here, so this pass
        // gives them no new rectangle.
        if (rows[r].height <= 0)
            continue;
        for (int c = 0; c < nColumns; ++c)
        {
            if (!Counted(r, c))
                continue;
            int const span = SpanAt(r, c);
            int const rowSpan = RowSpanAt(r, c);
            // A control over two rows of 20 and 30 with spacing 5, starting at y = 0, ends at -1 +
            // 5 + 50 = 54: it covers the spacing between the rows as well.
            long long bottom = y - 1 + (rowSpan - 1) * rowSpacing;
            for (int k = r; k < r + rowSpan; ++k)
                bottom += rows[k].height;
            long long const left = edgeAfter(c - 1);
            long long const right = edgeAfter(c + span - 1) - columnSpacing - 1;
            CellAt(r, c)->LayoutItself(MRectT<int>(Saturate(left), Saturate(y), Saturate(right), Saturate(bottom)));
        }
        // The spacing is added after the last placed row too, so the area returned to the caller
        // begins one spacing below the grid.
        y += rows[r].height + rowSpacing;
    }
    return y;
}

int MLayoutGrid::DetectResizability()
{
    int result = 0;
    for (int i = 0; i < cells.GetCount(); ++i)
    {
        MControl* const control = cells[i];
        if (control == nullptr || !control->Has(MControl::ControlFlag::Visible))
            continue;
        if (control->LayoutRatio.x >= 1 && (control->DetectResizability() & 1) != 0)
            result |= 1;
        // Ratio rows stretch only through FillRowsToHeight, which runs with verticalFill alone.
        // Without it, a control's vertical resizability has no effect on the grid and is not
        // reported.
        if ((verticalFill & 1) != 0 && control->LayoutRatio.y > 0 && (control->DetectResizability() & 2) != 0)
            result |= 2;
    }
    return result;
}
