/*
 * Shows a row or grid of items with one selected, and keeps the selected index in step with an
 * optional value. Selection runs both ways: Select pushes a user's choice into the value and runs
 * OnChange, while Actualise pulls a changed value into the selection without it. InitializeControl
 * gives the items their cells, which painting and hit testing then share, so a change of items
 * needs a new Initialize before either is right.
 */
#include "controls/MSelector.h"

#include <algorithm>
#include <cmath>

#include "core/MControlType.h"
#include "core/MMeasuringDrawer.h"
#include "drawer/MDrawer.h"
#include "drawer/MStyleEnums.h"
#include "geometry/MOrientation.h"
#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"

namespace
{
// Shared by SaveState and LoadState so that both use the same name.
MStringAndHashT<24> const SelectorSelectedKey{MStringT<60>("selected")};
} // namespace

MSelector::MSelector(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, char addItems)
    : MControlValue(parent, id, value, ownsValue)
{
    ControlType = MControlType::Selector;
    // The selected cell follows the press at once.
    Set(ControlFlag::HoverHighlight, true);
    if (value != nullptr && addItems != 0)
        AddItemsFromValue(*value);
}

MSelector::~MSelector() = default;

// Appends one item per available value and maps the value's ratio to an index: with 5 values a
// ratio of 0.3 gives 1.2, so index 1. The index counts the value's own entries, so it matches
// Items only if the list was empty before.
void MSelector::AddItemsFromValue(MValue& value)
{
    int const count = value.GetAvailableValueCount();
    for (int i = 0; i < count; ++i)
        AddItem(value.GetAvailableValueContent(i));
    Selected = count >= 2 ? int(std::nearbyint((count - 1) * value.GetRatio())) : 0;
}

// The new item gets its cell at the next InitializeControl, not here.
void MSelector::AddItem(MContent const& content)
{
    Item item;
    item.Content = content;
    item.Content.Edit().Alignment = MAlignment::Center;
    Items.push_back(item);
}

// With rebuild zero the present items and selection stay, and only the value behind them is
// exchanged.
void MSelector::SetValue(MValue* value, char owns, char rebuild)
{
    if (rebuild != 0)
        Items.clear();
    // Passing the current pointer again must not delete it, as it is stored and used right below;
    // such a call can still change the ownership.
    if (OwnsValue && Value != value)
        delete Value;
    Value = value;
    OwnsValue = owns;
    if (value != nullptr && rebuild != 0)
        AddItemsFromValue(*value);
    Initialize();
}

void MSelector::SetValue(MValue* value, char owns)
{
    SetValue(value, owns, 1);
}

void MSelector::LoadDefinition(MXmlItem& item)
{
    MControlContent::LoadDefinition(item);
    for (MXmlItem* child = item.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == MStringT<60>("item"))
            AddItem(MContent(child->GetValue().GetString(), MSet<char>(MContent::SingleLineCentred)));
}

void MSelector::GetMinimalClientAreaSize(int& width, int& height)
{
    int const count = GetItemCount();
    // Also guards the division below, where the column count outside grid mode is the item count.
    if (count == 0)
    {
        MStyle* const style = GetWindowStyle();
        width = height = style != nullptr ? style->ConvertStandardX(16) : 16;
        return;
    }
    int widest = 0;
    int tallest = 0;
    MMeasureWithDrawer(*this, MWithoutStyle::PlainDrawer,
                       [&](MDrawer& drawer)
                       {
                           for (Item const& i : Items)
                           {
                               int w = 0;
                               int h = 0;
                               i.Content.GetSize(drawer, w, h);
                               widest = std::max(widest, w);
                               tallest = std::max(tallest, h);
                           }
                       });
    // At least one column, so a ColumnCount of 0 cannot divide by zero. InitializeControl repeats
    // this calculation, and the two must agree or the cells will not fit the measured size.
    int const columns = GridMode ? std::max(1, ColumnCount) : count;
    // Rounds up: 7 items in 3 columns give (7 - 1 + 3) / 3 = 3 rows.
    int const rows = (count - 1 + columns) / columns;
    // Cells share one size, so the widest and the tallest item set it for all, with the margin
    // added once per cell.
    width = columns * (widest + ItemMargin);
    height = rows * (tallest + ItemMargin);
}

int MSelector::DetectResizability()
{
    return GridMode ? 3 : MControlValue::DetectResizability();
}

void MSelector::InitializeControl()
{
    MControlValue::InitializeControl();
    int const count = GetItemCount();
    if (count == 0)
        return;
    MRectT<int> const& r = ClientRect;
    int const w = r.x2 - r.x1 + 1;
    int const h = r.y2 - r.y1 + 1;
    int const columns = GridMode ? std::max(1, ColumnCount) : count;
    int const rows = (count - 1 + columns) / columns;
    for (int i = 0; i < count; ++i)
    {
        int const column = i % columns;
        int const row = i / columns;
        // Multiplying before dividing makes each cell end one pixel before the next begins, and
        // spreads the remainder: a width of 100 in 3 columns starting at 0 gives 0 to 32, 33 to 65
        // and 66 to 99. With fewer pixels than columns some cells come out empty, with x2 below
        // x1.
        Items[i].Cell = MRectT<int>(r.x1 + w * column / columns, r.y1 + h * row / rows,
                                    r.x1 - 1 + w * (column + 1) / columns, r.y1 - 1 + h * (row + 1) / rows);
    }
}

// Moves the brightest channel by g, down for bright colours and up for dark ones, and scales the
// others alike to keep the hue. With g 40, (200, 100, 50) becomes (160, 80, 40). Black has no hue
// to scale and becomes a grey of level g.
MColor MSelector::GradientMiddle(MColor color, int g)
{
    int const m = std::max({int(color.R), int(color.G), int(color.B)});
    int const t = m >= 128 ? std::max(m - g, 0) : std::min(m + g, 255);
    auto const scaled = [m, t](int channel)
    {
        return std::uint8_t(m == 0 ? t : channel * t / m);
    };
    return MColor(scaled(color.R), scaled(color.G), scaled(color.B), color.A);
}

void MSelector::Paint(MDrawer& drawer)
{
    MStyle* const style = GetWindowStyle();
    MColor const selection = style != nullptr ? style->GetSelectorColor(*this) : MColor();
    int const gradient = drawer.GetMetrics(MStyleMetrics::SelectorGradient);
    for (int i = 0; i < GetItemCount(); ++i)
    {
        MRectT<int> const& cell = Items[i].Cell;
        // Skips the empty cells that a too small client area produces.
        if (cell.x2 < cell.x1 || cell.y2 < cell.y1)
            continue;
        if (i == Selected)
        {
            if (gradient != 0)
                drawer.FillRectangleGradientDouble(cell, selection, GradientMiddle(selection, gradient),
                                                   MOrientation::Vertical, MColorOp::AlphaBlend);
            else
                drawer.FillRectangle(cell, selection, MColorOp::AlphaBlend);
        }
        else if (i == Hover)
        {
            MColor faint = selection;
            // About an eighth of the selection's alpha: 255 gives (7650 + 30) >> 8 = 30.
            faint.A = std::uint8_t((selection.A * 30 + 30) >> 8);
            drawer.FillRectangle(cell, faint, MColorOp::AlphaBlend);
        }
        // Painted after the fill so that the content lies on top of it.
        Items[i].Content.Paint(drawer, cell, nullptr, 255);
    }
}

// Needs a value; callers test for null first. The index counts the value's entries, which may
// outnumber the items, so it is clamped before being stored.
int MSelector::IndexOfValue() const
{
    int const count = Value->GetAvailableValueCount();
    return count >= 2 ? int(std::nearbyint((count - 1) * Value->GetRatio())) : 0;
}

int MSelector::Clamped(int index) const
{
    // The max comes last so that an empty list gives 0 and not -1.
    return std::max(0, std::min(index, GetItemCount() - 1));
}

void MSelector::Actualise()
{
    Invalidate();
    ActualiseContent();
    // Initialize lays the control out again, which actualises it once more.
    if (Value == nullptr || actualising)
        return;
    int const index = IndexOfValue();
    if (index == Selected)
        return;
    // Set around Initialize because that call comes back into this method; without the flag a
    // persisting difference would recurse.
    actualising = true;
    Selected = Clamped(index);
    Value->SetAvailableValue(Selected);
    Initialize();
    actualising = false;
}

void MSelector::Select(int index)
{
    if (index == Selected)
        return;
    // Stored before the value and the layout are updated, so that the Actualise started by
    // Initialize compares against the new index. OnChange runs last and its handler finds
    // selection, value and cells already up to date.
    Selected = Clamped(index);
    if (Value != nullptr)
        Value->SetAvailableValue(Selected);
    Initialize();
    ExecuteOnChange();
}

int MSelector::ItemAt(MVector2DT<int> point) const
{
    for (int i = 0; i < GetItemCount(); ++i)
    {
        MRectT<int> const& c = Items[i].Cell;
        if (point.x >= c.x1 && point.x <= c.x2 && point.y >= c.y1 && point.y <= c.y2)
            return i;
    }
    return -1;
}

void MSelector::SetHover(int index)
{
    // Mouse moves arrive here one after another; repainting is needed only when another cell is
    // reached.
    if (index == Hover)
        return;
    Hover = index;
    Invalidate();
}

int MSelector::Event(MSystemEventParams const& event)
{
    using Ev = MSystemEventParams;
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    MRectT<int> const& r = ClientRect;
    bool const inside = point.x >= r.x1 && point.x <= r.x2 && point.y >= r.y1 && point.y <= r.y2;
    switch (event.type)
    {
    case Ev::LeftPress:
        if (!inside)
            break;
        if (int const hit = ItemAt(point); hit >= 0)
            Select(hit);
        // The cell is looked up again because Select has laid the items out anew and run OnChange.
        SetHover(ItemAt(point));
        return 1;
    case Ev::MouseMove:
        SetHover(ItemAt(point));
        return 1;
    case Ev::RightRelease:
        if (!Default(&event))
            return 1;
        // Once Default has returned true, the selection is read back from the value. Select does
        // nothing when the index is unchanged, so OnChange runs only if the item differs.
        if (Value != nullptr)
            Select(IndexOfValue());
        return 1;
    case Ev::MouseLeave:
        SetHover(-1);
        break;
    case Ev::KeyDown:
        if (event.key == Ev::KeyArrowRight)
        {
            // Selection stops at the ends without wrapping, but the key is still taken there.
            if (Selected < GetItemCount() - 1)
                Select(Selected + 1);
            return 1;
        }
        if (event.key == Ev::KeyArrowLeft)
        {
            if (Selected > 0)
                Select(Selected - 1);
            return 1;
        }
        break;
    case Ev::KeyUp:
        if (event.key == Ev::KeyArrowRight || event.key == Ev::KeyArrowLeft)
            return 1;
        break;
    default:
        break;
    }
    return MControl::Event(event);
}

int MSelector::GetCursor(MVector2DT<int>, MCursor**)
{
    // Gives only the id; the cursor pointer is not written.
    return MStdCursor::Link;
}

char MSelector::SaveState(MXmlItem& item)
{
    // Calls MControl directly, passing over MControlValue, because the index stands for the value
    // here.
    MControl::SaveState(item);
    item.SetAttribute(SelectorSelectedKey, MVariant(Selected));
    return 1;
}

void MSelector::LoadState(MXmlItem& item)
{
    if (!item.HasAttribute(SelectorSelectedKey))
    {
        // State without an index is left to MControlValue.
        MControlValue::LoadState(item);
        return;
    }
    // Read before MControl::LoadState, whose own lookups could change which attribute GetAttribute
    // refers to. The items must already exist: a saved index of 7 with 4 items becomes 3.
    int const index = Clamped(item.GetAttribute().GetInt32());
    MControl::LoadState(item);
    if (index == Selected)
        return;
    Selected = index;
    if (Value != nullptr)
        Value->SetAvailableValue(Selected);
    // Restoring does not run OnChange, unlike Select.
    Initialize();
}
