/*
 * Shows a short list of items in a row or column and lets the user reorder them by dragging.
 * OrderInUse holds the order twice, as Positions, which gives the item at each place, and as
 * Number, which is exchanged with OrderValue as a ratio. Paint reads the order from the value,
 * lays the slots out into the items' Rect and draws them; hit tests and dragging then work on
 * those rectangles, so they depend on an earlier layout. Selection, hit tests and moves count in
 * places, while GetItem takes an item index, and Positions leads from one to the other.
 */
#include "controls/MOrder12Editor.h"

#include <algorithm>

#include "core/MMeasuringDrawer.h"
#include "core/MControlType.h"
#include "core/MRenderer.h"
#include "drawer/MDrawer.h"
#include "drawer/MRectangleDrawParams.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "values/MValue.h"

namespace
{
using Ev = MSystemEventParams;

} // namespace

// The base class is given no value; the order is kept in OrderValue, which may be null, and then
// lives in OrderInUse alone.
MOrder12Editor::MOrder12Editor(MControl& parent, MStringT<60> const& id, MValue* orderValue)
    : MControlValue(parent, id, nullptr, 0), OrderValue(orderValue)
{
    ControlType = MControlType::Display;
    Set(ControlFlag::HoverHighlight, true);
    Set(ControlFlag::AllowUpperCase, false);
}

MOrder12Editor::~MOrder12Editor() = default;

// Returns false and adds nothing once MOrder12::MaxCount items are in. The order's count is
// brought in line straight after each added item.
bool MOrder12Editor::AddItem(MContent const& content, MColor color)
{
    if (GetItemCount() >= MOrder12::MaxCount)
        return false;
    auto item = std::make_unique<Item>();
    item->Content = content;
    item->Content.Edit().Alignment = 0;
    item->Color = color;
    Items.push_back(std::move(item));
    SyncCount();
    return true;
}

void MOrder12Editor::SyncCount()
{
    if (OrderInUse->Count != GetItemCount())
        OrderInUse->SetCount(GetItemCount());
}

// A bound argument makes SelectedPlace point at the caller's variable, which must then outlive its
// use here; a plain value is written through the present pointer; an empty argument goes back to
// the editor's own variable. If nothing would change it returns early, without clamping or
// notifying.
void MOrder12Editor::SetSelected(MTypeStorage<int, int> const& selected, char notify)
{
    if (selected.IsBound())
    {
        if (SelectedPlace == selected.GetVariable())
            return;
        SelectedPlace = selected.GetVariable();
    }
    else if (selected.HoldsValue())
    {
        if (*SelectedPlace == selected.GetValue())
            return;
        *SelectedPlace = selected.GetValue();
    }
    else
    {
        if (SelectedPlace == &SelectedOwn)
            return;
        SelectedPlace = &SelectedOwn;
    }
    // The clamp also writes into a bound variable: with 4 items, 9 becomes 3 and -1 becomes 0. An
    // empty list is handled apart, because std::clamp must not get an upper bound below the lower
    // one.
    int const n = GetItemCount();
    *SelectedPlace = n == 0 ? 0 : std::clamp(*SelectedPlace, 0, n - 1);
    SelectedSet = true;
    ReinitializeAfterChoice();
    if (notify)
        OnChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

// Without a value the order in OrderInUse stands. Number is set first, as UpdateIndices gets no
// argument and has to work from the order's own state.
void MOrder12Editor::GetDataFromValue()
{
    if (OrderValue == nullptr)
        return;
    OrderInUse->Number = MOrder12::NumberFromRatio(OrderValue->GetRatio());
    OrderInUse->UpdateIndices();
}

bool MOrder12Editor::IsItemEnabled(int)
{
    return true;
}

// Refuses the change, which makes Event treat a double click like a plain press.
bool MOrder12Editor::SetItemEnabled(int, char)
{
    return false;
}

int MOrder12Editor::DetectResizability()
{
    return IsVertical() ? 2 : 1;
}

void MOrder12Editor::InitializeControl()
{
    MControl::InitializeControl();
    Actualise();
}

int MOrder12Editor::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::Arrow;
}

void MOrder12Editor::GetMinimalClientAreaSize(int& width, int& height)
{
    // Zeroed first, so the size stays (0, 0) if the measuring is skipped for lack of a style.
    width = height = 0;
    int const n = GetItemCount();
    MMeasureWithDrawer(*this, MWithoutStyle::Skip,
                       [&](MDrawer& drawer)
                       {
                           int maxW = 0;
                           int maxH = 0;
                           for (auto const& item : Items)
                           {
                               int w = 0;
                               int h = 0;
                               item->Content.GetSize(drawer, w, h);
                               maxW = std::max(maxW, w);
                               maxH = std::max(maxH, h);
                           }
                           // Each item gets the room of the widest and the tallest one. If the
                           // conversions leave the numbers as they are, 3 items in a row with a
                           // largest width of 40 need (40 + 12) * 3 + 8 * 2 = 172 across.
                           int const m = 3 * drawer.ConvertStandardX(4);
                           int const gapX = drawer.ConvertStandardX(8);
                           int const gapY = drawer.ConvertStandardY(8);
                           // No items have no gaps between them.
                           int const gaps = std::max(n - 1, 0);
                           if (IsVertical())
                           {
                               width = maxW + m + gapX;
                               height = (maxH + m) * n + gapY * gaps;
                           }
                           else
                           {
                               width = (maxW + m) * n + gapX * gaps;
                               height = maxH + m + gapY;
                           }
                       });
}

void MOrder12Editor::LayoutItems()
{
    // The smaller of the two counts is used, so neither Items nor Positions is read past its end.
    int const n = std::min(GetItemCount(), OrderInUse->Count);
    if (n <= 0)
        return;
    MStyle* const style = GetWindowStyle();
    bool const vertical = IsVertical();
    int const g =
        style == nullptr ? ItemGap : (vertical ? style->ConvertStandardY(ItemGap) : style->ConvertStandardX(ItemGap));
    MRectT<int> const c = ClientRect;
    // The gaps are taken off first, and each slot then gets its share of what is left. With a
    // width of 102, 3 items and a gap of 8, 86 remain and the slots become 28, 29 and 29, so
    // rounding leaves no unused strip at the end.
    int left = (vertical ? c.GetHeight() : c.GetWidth()) - (n - 1) * g;
    int at = vertical ? c.y1 : c.x1;
    for (int p = 0; p < n; ++p)
    {
        int const size = left / (n - p);
        left -= size;
        MRectT<int> const slot =
            vertical ? MRectT<int>(c.x1, at, c.x2, at + size - 1) : MRectT<int>(at, c.y1, at + size - 1, c.y2);
        // The slot belongs to the place, but it is stored with the item standing there, so the
        // rectangles are out of date after a move until the next layout.
        int const item = OrderInUse->Positions[p];
        if (item >= 0 && item < GetItemCount())
            GetItem(item).Rect = slot;
        at += size + g;
    }
}

MColor MOrder12Editor::ShapeColor(MDrawer& drawer)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? style->GetColor(MStdColor::Shape, this, GetControlState())
                            : drawer.GetColor(MStdColor::Shape);
}

void MOrder12Editor::PaintItem(MDrawer& drawer, int position, int item, MRectT<int> rect, char selected)
{
    bool const enabled = IsItemEnabled(position);
    Item& it = GetItem(item);
    MColor c = it.Color;
    // Equal channels mean grey, black or white; such a colour is replaced by the shape colour,
    // alpha included.
    if (c.R == c.G && c.G == c.B)
        c = ShapeColor(drawer);
    int a = c.A;
    if (!enabled)
        a = ((a + 1) * 80) >> 8;
    int const b = selected ? SelectedItemBackgroundAlpha : ItemBackgroundAlpha;
    MColor fill = c;
    // Adding 1 lets an alpha of 255 count as full: (255 + 1) * b >> 8 is exactly b. The disabled
    // case above works alike and turns 255 into 80.
    fill.A = static_cast<std::uint8_t>(((a + 1) * b) >> 8);
    drawer.FillRectangle(rect, fill, MColorOp::AlphaBlend);
    if (selected && (EditorOptions & EditorOption::SelectionFrame) != 0)
    {
        std::uint8_t h = 0;
        std::uint8_t s = 0;
        std::uint8_t v = 0;
        c.GetHSV(h, s, v);
        // The frame keeps hue and saturation and moves the brightness by 60 towards the far end:
        // 100 becomes 160 and 200 becomes 140. Splitting at 128 keeps the result within a byte.
        MColor frame = c;
        frame.SetHSV(h, s, static_cast<std::uint8_t>(v < 128 ? v + 60 : v - 60));
        MStyle* const style = GetWindowStyle();
        MRectangleDrawParams params;
        params.Rect = rect;
        params.BorderWidth = style != nullptr ? style->ConvertStandardX(4) : drawer.ConvertStandardX(4);
        params.BorderColor = frame;
        // A transparent fill, so that only the border is drawn over the background painted above.
        params.FillColor = MColor(0, 0, 0, 0);
        params.FillColor2 = params.FillColor;
        drawer.PaintRectangle(params);
    }
    // The alphas are set on a copy of the handle, edited for this painting.
    MContent content = it.Content;
    MContentData& data = content.Edit();
    data.TextAlpha = enabled ? 255 : 80;
    data.ImageAlpha = enabled ? 255 : 80;
    content.Paint(drawer, rect, nullptr, 255);
}

void MOrder12Editor::Paint(MDrawer& drawer)
{
    if (Items.empty())
        return;
    // Read at each painting, so a change of the value from outside shows at the next one. It has
    // to come before LayoutItems, which places the items by Positions.
    GetDataFromValue();
    LayoutItems();
    int const n = std::min(GetItemCount(), OrderInUse->Count);
    int const selected = GetSelected();
    auto paintAt = [&](int p, bool isSelected)
    {
        int const item = OrderInUse->Positions[p];
        if (item < 0 || item >= GetItemCount() || GetItem(item).Rect.IsEmpty())
            return;
        MRectT<int> rect = GetItem(item).Rect;
        // DragPosition is -1 when nothing is dragged. Only this local rectangle follows the
        // pointer; the stored slot stays put for the hit tests. In a client range of 0 to 99, a
        // rectangle from 80 to 109 is pushed back to 70 to 99.
        if (isSelected && DragPosition != -1)
        {
            MRectT<int> const c = ClientRect;
            if (IsVertical())
                rect = MRectT<int>(rect.x1, DragPosition, rect.x2, DragPosition + (rect.y2 - rect.y1));
            else
                rect = MRectT<int>(DragPosition, rect.y1, DragPosition + (rect.x2 - rect.x1), rect.y2);
            // Back inside the client rectangle, keeping the size: the far
            // edge first, then the near one.
            if (rect.x2 > c.x2)
                rect = MRectT<int>(rect.x1 - (rect.x2 - c.x2), rect.y1, c.x2, rect.y2);
            if (rect.x1 < c.x1)
                rect = MRectT<int>(c.x1, rect.y1, rect.x2 + (c.x1 - rect.x1), rect.y2);
            if (rect.y2 > c.y2)
                rect = MRectT<int>(rect.x1, rect.y1 - (rect.y2 - c.y2), rect.x2, c.y2);
            if (rect.y1 < c.y1)
                rect = MRectT<int>(rect.x1, c.y1, rect.x2, rect.y2 + (c.y1 - rect.y1));
        }
        Set(ControlFlag::PaintInverted, true);
        PaintItem(drawer, p, item, rect, isSelected ? 1 : 0);
        Set(ControlFlag::PaintInverted, false);
    };
    for (int p = 0; p < n; ++p)
        if (p != selected)
            paintAt(p, false);
    // Painted last, so that the dragged item lies over its neighbours.
    if (selected >= 0 && selected < n)
        paintAt(selected, true);
}

// Returns a place, not an item index, or -1 in a gap. Only the coordinate along the list counts,
// so a drag that strays sideways out of the control still reorders.
int MOrder12Editor::HitTest(MVector2DT<int> point)
{
    int const n = std::min(GetItemCount(), OrderInUse->Count);
    for (int p = 0; p < n; ++p)
    {
        int const item = OrderInUse->Positions[p];
        if (item < 0 || item >= GetItemCount())
            continue;
        MRectT<int> const& r = GetItem(item).Rect;
        if (IsVertical() ? point.y >= r.y1 && point.y <= r.y2 : point.x >= r.x1 && point.x <= r.x2)
            return p;
    }
    return -1;
}

void MOrder12Editor::EndDrag()
{
    GrabOffset = 0;
    DragPosition = -1;
}

void MOrder12Editor::Press(MVector2DT<int> point, int position)
{
    SetSelected(MTypeStorage<int, int>(position), 1);
    // A drag already under way keeps its grab point.
    if (DragPosition != -1)
        return;
    MRectT<int> const& r = GetItem(OrderInUse->Positions[position]).Rect;
    // The offset keeps the item under the pointer where it was grabbed: a slot starting at 100
    // pressed at 130 gives -30, and moving the pointer to 150 puts the item at 120.
    DragPosition = IsVertical() ? r.y1 : r.x1;
    GrabOffset = DragPosition - (IsVertical() ? point.y : point.x);
}

int MOrder12Editor::Event(MSystemEventParams const& event)
{
    // Relies on the order of the event types: whatever is numbered after KeyUp goes straight to
    // the base class.
    if (event.type > Ev::KeyUp)
        return MControlValue::Event(event);
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    MRectT<int> const& c = ClientRect;
    bool const inside = point.x >= c.x1 && point.x <= c.x2 && point.y >= c.y1 && point.y <= c.y2 && !Items.empty();
    switch (event.type)
    {
    case Ev::LeftPress:
    {
        int const p = inside ? HitTest(point) : -1;
        if (p < 0)
            break;
        Press(point, p);
        return 1;
    }
    // The drag ends wherever the button is released, and the base class gets the release as well.
    case Ev::LeftRelease:
        EndDrag();
        Invalidate();
        break;
    case Ev::LeftDoubleClick:
    {
        if (!inside)
            break;
        int const p = HitTest(point);
        if (p >= 0 && SetItemEnabled(p, IsItemEnabled(p) ? 0 : 1))
        {
            EndDrag();
            OnChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
            Invalidate();
            return 1;
        }
        // Otherwise a left press.
        if (p < 0)
            break;
        Press(point, p);
        return 1;
    }
    case Ev::MouseMove:
    {
        // A move without a drag is still consumed and doesn't reach the base class.
        if (!Has(ControlFlag::LeftPressed) || DragPosition == -1)
            return 1;
        DragPosition = (IsVertical() ? point.y : point.x) + GrabOffset;
        int const p = HitTest(point);
        int const selected = GetSelected();
        // The order changes as soon as the pointer reaches another slot, not at the release. The
        // selection then follows the item to its new place, with no selection notice.
        if (p >= 0 && p != selected && OrderInUse->Move(selected, p))
        {
            SetSelected(MTypeStorage<int, int>(p), 0);
            // The value must have the new number before the next painting, because Paint reads the
            // order back from it and would otherwise undo the move.
            if (OrderValue != nullptr)
                OrderValue->SetRatio(MOrder12::RatioFromNumber(OrderInUse->Number));
            MOnNotifyParams params(nullptr, this);
            OnOrderNotify.ExecuteImmediately(params);
        }
        Invalidate();
        return 1;
    }
    // The arrow keys move the selection and leave the order alone. At either end they change
    // nothing but are still consumed, and their key-up is claimed too.
    case Ev::KeyDown:
        if (event.key == Ev::KeyArrowLeft)
        {
            if (GetSelected() > 0)
                SetSelected(MTypeStorage<int, int>(GetSelected() - 1), 1);
            return 1;
        }
        if (event.key == Ev::KeyArrowRight)
        {
            if (GetSelected() < GetItemCount() - 1)
                SetSelected(MTypeStorage<int, int>(GetSelected() + 1), 1);
            return 1;
        }
        break;
    case Ev::KeyUp:
        if (event.key == Ev::KeyArrowLeft || event.key == Ev::KeyArrowRight)
            return 1;
        break;
    default:
        break;
    }
    return MControlValue::Event(event);
}
