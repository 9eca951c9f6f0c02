#include "controls/MSplitter.h"

#include <algorithm>
#include <cmath>

#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

namespace
{
MStringAndHashT<24> const SplitterBackgroundKey{MStringT<60>("background")};
MStringAndHashT<24> const SplitterColumnsKey{MStringT<60>("columns")};
MStringAndHashT<24> const SplitterRowsKey{MStringT<60>("rows")};

// "row{0}" or "columns{0}" formatted with the index.
MStringAndHashT<24> SplitterStateKey(char const* pattern, std::size_t index)
{
    return MStringAndHashT<24>(MStringFormatter(MStringT<60>(pattern)).arg(static_cast<long long>(index)));
}

bool SplitterUsableSize(double size)
{
    return std::isfinite(size) && size >= 0;
}
} // namespace

MSplitter::MSplitter(MControl& parent, MStringT<60> const& id, char background) : MPanel(parent, id, background)
{
    ControlType = background != 0 ? MControlType::Panel : MControlType::NoBackground;
    Set(ControlFlag::HoverHighlight, true);
}

MSplitter::~MSplitter() = default;

int MSplitter::Metric(int which)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? style->GetMetrics(MStyleMetrics::Enum(which)) : 0;
}

int MSplitter::ColumnGap()
{
    return Metric(MStyleMetrics::VSplitterSize) + 2 * SeparatorMargin;
}

int MSplitter::RowGap()
{
    return Metric(MStyleMetrics::HSplitterSize) + 2 * SeparatorMargin;
}

void MSplitter::Relayout()
{
    if (!Window->Has(ControlFlag::Initialized))
        return;
    if (Window == this)
        FirstInitialize();
    else if (Has(ControlFlag::Visible))
    {
        Invalidate();
        InitializeAllControls();
    }
}

void MSplitter::SetCount(MVector2DT<int> const& count)
{
    std::size_t const columns = std::size_t(std::max(0, count.x));
    std::size_t const rows = std::size_t(std::max(0, count.y));
    std::vector<Cell> cells(columns * rows);
    for (std::size_t r = 0; r < std::min(rows, Rows.size()); ++r)
        for (std::size_t c = 0; c < std::min(columns, Columns.size()); ++c)
            cells[r * columns + c] = Cells[r * Columns.size() + c];
    Cells = std::move(cells);
    Rows.resize(rows);
    Columns.resize(columns);
    Relayout();
}

void MSplitter::SetCell(MVector2DT<int> const& cell, MControl* control)
{
    if (cell.x < 0 || cell.y < 0 || std::size_t(cell.x) >= Columns.size() || std::size_t(cell.y) >= Rows.size())
        return;
    At(cell.x, cell.y).Control = control;
    if (control == nullptr)
        return;
    if (Columns[std::size_t(cell.x)].Size <= 1e-10)
        Columns[std::size_t(cell.x)].Size = control->LayoutRatio.x;
    if (Rows[std::size_t(cell.y)].Size <= 1e-10)
        Rows[std::size_t(cell.y)].Size = control->LayoutRatio.y;
}

void MSplitter::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    if (item.HasAttribute(SplitterBackgroundKey))
        ControlType = item.GetAttribute().GetInt32() != 0 ? MControlType::Control : MControlType::NoBackground;
    int const columns = item.HasAttribute(SplitterColumnsKey) ? item.GetAttribute().GetInt32() : 1;
    int const rows = item.HasAttribute(SplitterRowsKey) ? item.GetAttribute().GetInt32() : 1;
    SetCount(MVector2DT<int>(columns, rows));
    if (columns <= 0)
        return;
    int index = 0;
    for (std::size_t r = 0; r < Rows.size(); ++r)
        for (std::size_t c = 0; c < Columns.size(); ++c, ++index)
            if (index < SubControls.GetCount())
                SetCell(MVector2DT<int>(int(c), int(r)), SubControls[index]);
}

void MSplitter::ComputeMinimalSizes()
{
    for (Cell& cell : Cells)
        if (cell.Control != nullptr)
        {
            cell.MinimalWidth = cell.Control->MinimalSize.x + 2 * cell.Control->EffectiveLayoutBorder.x;
            cell.MinimalHeight = cell.Control->MinimalSize.y + 2 * cell.Control->EffectiveLayoutBorder.y;
        }
        else
            cell.MinimalWidth = cell.MinimalHeight = 1;
    for (std::size_t r = 0; r < Rows.size(); ++r)
    {
        int largest = 0;
        for (std::size_t c = 0; c < Columns.size(); ++c)
            largest = std::max(largest, At(int(c), int(r)).MinimalHeight);
        Rows[r].MinimalSize = 1 + largest;
    }
    for (std::size_t c = 0; c < Columns.size(); ++c)
    {
        int largest = 0;
        for (std::size_t r = 0; r < Rows.size(); ++r)
            largest = std::max(largest, At(int(c), int(r)).MinimalWidth);
        Columns[c].MinimalSize = 1 + largest;
    }
}

void MSplitter::GetMinimalClientAreaSize(int& width, int& height)
{
    ComputeMinimalSizes();
    int w = Columns.empty() ? 0 : int(Columns.size() - 1) * ColumnGap();
    for (RowCol const& c : Columns)
        w += c.MinimalSize;
    int h = Rows.empty() ? 0 : int(Rows.size() - 1) * RowGap();
    for (RowCol const& r : Rows)
        h += r.MinimalSize;
    width = std::max(0, w);
    height = std::max(0, h);
}

int MSplitter::DetectResizability()
{
    if (Rows.empty() || Columns.empty())
        return 0;
    int bits = 0;
    for (Cell const& cell : Cells)
        if (cell.Control != nullptr && cell.Control->Has(ControlFlag::Visible))
        {
            if (cell.Control->LayoutRatio.x > 0)
                bits |= 1;
            if (cell.Control->LayoutRatio.y > 0)
                bits |= 2;
        }
    return bits;
}

void MSplitter::DistributeSpace(int space, std::vector<RowCol>& list)
{
    if (space < 1)
        return;
    double weight = 0;
    for (RowCol& e : list)
    {
        e.Size = std::max(e.Size, double(e.MinimalSize));
        weight += std::max(e.Size, 1.0);
    }
    if (weight != double(space))
        for (RowCol& e : list)
            e.Size = std::max(1.0, std::min(double(space), e.Size * space / weight));
    double deficit = 0;
    double surplus = 0;
    for (RowCol const& e : list)
    {
        double const d = std::trunc(e.Size - e.MinimalSize);
        if (d < 0)
            deficit -= d;
        else
            surplus += d;
    }
    if (!(deficit > 0 && deficit <= surplus))
        return;
    for (RowCol& e : list)
    {
        double const d = std::trunc(e.Size - e.MinimalSize);
        if (d < 0)
            e.Size = e.MinimalSize;
        else
        {
            double const give = std::min(d, deficit);
            e.Size -= give;
            deficit -= give;
        }
    }
}

void MSplitter::InitializeControl()
{
    MControl::InitializeControl();
    ComputeMinimalSizes();
    int const width = ClientRect.x2 - ClientRect.x1 + 1;
    int const height = ClientRect.y2 - ClientRect.y1 + 1;
    if (!Columns.empty())
        DistributeSpace(width - int(Columns.size() - 1) * ColumnGap(), Columns);
    if (!Rows.empty())
        DistributeSpace(height - int(Rows.size() - 1) * RowGap(), Rows);
    int x = ClientRect.x1;
    for (std::size_t c = 0; c < Columns.size(); ++c)
    {
        int const x2 = int(std::trunc(x - 1 + Columns[c].Size));
        int y = ClientRect.y1;
        for (std::size_t r = 0; r < Rows.size(); ++r)
        {
            int const y2 = int(std::trunc(y - 1 + Rows[r].Size));
            if (MControl* control = At(int(c), int(r)).Control)
                control->LayoutItself(MRectT<int>(x, y, x2, y2));
            y = y2 + RowGap() + 1;
        }
        x = x2 + ColumnGap() + 1;
    }
}

void MSplitter::GetSplitterIndices(int x, int y, int& column, int& row, char grab)
{
    column = -1;
    row = -1;
    if (x < ClientRect.x1 || x > ClientRect.x2 || y < ClientRect.y1 || y > ClientRect.y2)
        return;
    int const columnGap = ColumnGap();
    int p = ClientRect.x1;
    for (std::size_t i = 0; i + 1 < Columns.size(); ++i)
    {
        int const start = p + int(std::trunc(Columns[i].Size));
        p = start + columnGap;
        if (x >= start && x < p)
        {
            column = int(i);
            if (grab)
                GrabX = x - start;
            break;
        }
    }
    int const rowGap = RowGap();
    int q = ClientRect.y1;
    for (std::size_t i = 0; i + 1 < Rows.size(); ++i)
    {
        int const start = q + int(std::trunc(Rows[i].Size));
        q = start + rowGap;
        if (y >= start && y < q)
        {
            row = int(i);
            if (grab)
                GrabY = y - start;
            break;
        }
    }
}

int MSplitter::Event(MSystemEventParams const& event)
{
    MVector2DT<int> const local(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    switch (event.type)
    {
    case MSystemEventParams::LeftPress:
    {
        int column = -1;
        int row = -1;
        GetSplitterIndices(local.x, local.y, column, row, 1);
        if (column < 0 && row < 0)
            return 1;
        DraggedColumn = column;
        DraggedRow = row;
        Invalidate();
        return 1;
    }
    case MSystemEventParams::LeftRelease:
        DraggedColumn = -1;
        DraggedRow = -1;
        Invalidate();
        return 1;
    case MSystemEventParams::MouseMove:
    {
        if ((event.flags & MSystemEventParams::FlagLeftButton) == 0 || (DraggedColumn < 0 && DraggedRow < 0))
            return 1;
        auto const drag = [](std::vector<RowCol>& list, int index, int wanted)
        {
            RowCol& a = list[std::size_t(index)];
            RowCol& b = list[std::size_t(index) + 1];
            double const total = std::trunc(a.Size + b.Size);
            double const size = std::max(double(a.MinimalSize), std::min(double(wanted), total - b.MinimalSize));
            a.Size = size;
            b.Size = total - size;
        };
        if (DraggedColumn >= 0 && std::size_t(DraggedColumn) + 1 < Columns.size())
        {
            int before = 0;
            for (int k = 0; k < DraggedColumn; ++k)
                before += int(std::trunc(Columns[std::size_t(k)].Size + ColumnGap()));
            drag(Columns, DraggedColumn, local.x - ClientRect.x1 - GrabX - before);
        }
        if (DraggedRow >= 0 && std::size_t(DraggedRow) + 1 < Rows.size())
        {
            int before = 0;
            for (int k = 0; k < DraggedRow; ++k)
                before += int(std::trunc(Rows[std::size_t(k)].Size + RowGap()));
            drag(Rows, DraggedRow, local.y - ClientRect.y1 - GrabY - before);
        }
        Relayout();
        return 1;
    }
    default:
        return MControl::Event(event);
    }
}

int MSplitter::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    int column = DraggedColumn;
    int row = DraggedRow;
    if (column < 0 && row < 0)
        GetSplitterIndices(position.x, position.y, column, row, 0);
    if (column >= 0 && row >= 0)
        return MStdCursor::Size;
    if (column >= 0)
        return MStdCursor::ArrowLR;
    if (row >= 0)
        return MStdCursor::ArrowUD;
    return MControl::GetCursor(position, cursor);
}

void MSplitter::Paint(MDrawer& drawer)
{
    MControl::Paint(drawer);
    MStyle* const style = GetWindowStyle();
    if (style == nullptr)
        return;
    int const vSize = Metric(MStyleMetrics::VSplitterSize);
    int const hSize = Metric(MStyleMetrics::HSplitterSize);
    int p = ClientRect.x1;
    for (std::size_t i = 0; i + 1 < Columns.size(); ++i)
    {
        int const x = p + int(std::trunc(Columns[i].Size)) + SeparatorMargin;
        style->PaintSplitter(*this, drawer, MRectT<int>(x, ClientRect.y1, x + vSize - 1, ClientRect.y2),
                             MOrientation::Vertical, char(int(i) == DraggedColumn));
        p += int(std::trunc(Columns[i].Size)) + ColumnGap();
    }
    int q = ClientRect.y1;
    for (std::size_t i = 0; i + 1 < Rows.size(); ++i)
    {
        int const y = q + int(std::trunc(Rows[i].Size)) + SeparatorMargin;
        style->PaintSplitter(*this, drawer, MRectT<int>(ClientRect.x1, y, ClientRect.x2, y + hSize - 1),
                             MOrientation::Horizontal, char(int(i) == DraggedRow));
        q += int(std::trunc(Rows[i].Size)) + RowGap();
    }
}

bool MSplitter::HasHelpInfo() const
{
    return true;
}

char MSplitter::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    for (std::size_t i = 0; i < Rows.size(); ++i)
        item.SetAttribute(SplitterStateKey("row{0}", i), MVariant(Rows[i].Size));
    for (std::size_t j = 0; j < Columns.size(); ++j)
        item.SetAttribute(SplitterStateKey("columns{0}", j), MVariant(Columns[j].Size));
    return 1;
}

void MSplitter::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    auto const load = [&item](std::vector<RowCol>& list, char const* word)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (item.HasAttribute(SplitterStateKey(word, i)))
            {
                double const size = item.GetAttribute().GetDouble();
                if (SplitterUsableSize(size))
                    list[i].Size = size;
            }
    };
    load(Rows, "row{0}");
    load(Columns, "columns{0}");
}
