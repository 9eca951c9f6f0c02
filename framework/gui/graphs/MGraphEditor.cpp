/*
 * Shows a list of borrowed graphs over one shared view and turns mouse, wheel and keys into
 * zooming and scrolling. The view is held as fractions of the whole range with Y growing upwards,
 * while the vertical zoomer counts from the top. A gesture changes the zoomers first; the view is
 * then read back from them, the layout recomputed and the graphs told. Input the zoom gestures
 * leave goes to the graphs in list order, then to wheel and key handling, and last to the base
 * control.
 */
#include "graphs/MGraphEditor.h"

#include "controls/MScrollBar.h"
#include "controls/MZoomer.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "graphs/MZoomState.h"
#include "help/MDocumentationContext.h"
#include "layouts/MLayoutCorner.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MLocale.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MGraphEditorBehaviour
{
constexpr double Tolerance = 1e-10;
constexpr std::uint8_t Command = MSystemEventParams::FlagCommand;
constexpr std::uint8_t Alt = MSystemEventParams::FlagOption;
constexpr std::uint8_t Shift = MSystemEventParams::FlagShift;

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

// The steps of a wheel event: whole notches of 120, at least one.
int WheelSteps(int delta)
{
    // A delta of 300 gives 2 and the remaining 60 is dropped; a small delta of -30 counts as a
    // full step of -1.
    if (std::abs(delta) >= 120)
        return delta / 120;
    return delta > 0 ? 1 : (delta < 0 ? -1 : 0);
}

// Writes the page and position a gesture asks for; the zoomer limits them
// again (without telling anybody) when something changed.
void Request(MZoomer& zoomer, double page, double position)
{
    // Page and position are both in place before the limits are applied. As nobody is told, the
    // callers read the view back with TakeViewFromZoomers.
    bool changed = false;
    if (zoomer.PageSize != page)
    {
        zoomer.PageSize = page;
        changed = true;
    }
    if (zoomer.Position != position)
    {
        zoomer.Position = position;
        changed = true;
    }
    if (changed)
        zoomer.Actualise(0);
}

// Names follow the place in the list (graph0, graph1), so stored state meets its graph again only
// if the graphs are added in the same order.
MStringT<60> StateName(int index)
{
    MStringT<60> name("graph");
    name << MStringT<60>(index);
    return name;
}
} // namespace MGraphEditorBehaviour

MGraphEditor::MGraphEditor(MControl& parent, MStringT<60> const& id)
    : MControlWithForwardGenerateDocCallback<MControl>(parent, id)
{
    ControlType = MControlType::Display;
    cornerLayout = new MLayoutCorner(*this);
    MSet<char> const buttons(char(1 << MZoomer::ZoomInButtonBit | 1 << MZoomer::ZoomOutButtonBit |
                                  1 << MZoomer::ZoomDefaultButtonBit | 1 << MZoomer::ZoomLockButtonBit));
    zoomerX = new MZoomer(*this, MStringT<60>("ZoomerX"), MOrientation::Horizontal, 0, 1, buttons, 1e-8);
    zoomerX->OnChange.Add(this, &MGraphEditor::OnZoom);
    cornerLayout->AddToTarget(*zoomerX, MStringT<60>("bottom"));
    zoomerY = new MZoomer(*this, MStringT<60>("ZoomerY"), MOrientation::Vertical, 0, 1, buttons, 1e-8);
    zoomerY->OnChange.Add(this, &MGraphEditor::OnZoom);
    cornerLayout->AddToTarget(*zoomerY, MStringT<60>("right"));
}

MGraphEditor::~MGraphEditor()
{
    // A graph that has since been added to another editor is left untouched. For the others editor
    // becomes null, so their destructor returns early instead of reaching into this object.
    for (MGraph* graph : graphs)
        if (graph->editor == this)
        {
            graph->editor = nullptr;
            graph->overlayPainter = nullptr;
        }
    graphs.Clear(false, true);
    Invalidate();
}

// Finds where to go on after a call that may have changed the list. In A, B, C with B called at 1
// the answer is 2; if A left meanwhile, B is found at 0 and the answer is 1, again C; if B left,
// index 1 now holds C. The pointer is compared but not followed, so its graph may be destroyed.
int MGraphEditor::NextIndex(int index, MGraph* called) const
{
    if (index < graphs.GetCount() && graphs[index] == called)
        return index + 1;
    for (int i = 0; i < graphs.GetCount(); ++i)
        if (graphs[i] == called)
            return i + 1;
    return index;
}

// --- the view --------------------------------------------------------------

double MGraphEditor::FractionX(int x) const
{
    // With a field from 41 to 241 and a view of 0.25 to 0.75, x = 141 gives 0.25 + 0.5 * 100 / 200
    // = 0.5. Nothing is clamped: a point outside the field gives a fraction outside the view.
    int const pixels = field.x2 - field.x1;
    if (pixels == 0)
        return viewMinX;
    return viewMinX + (viewMaxX - viewMinX) * double(x - field.x1) / double(pixels);
}

double MGraphEditor::FractionY(int y) const
{
    // Measured from the bottom edge, as pixels grow downwards and fractions upwards: field.y2
    // gives viewMinY and field.y1 gives viewMaxY.
    int const pixels = field.y2 - field.y1;
    if (pixels == 0)
        return viewMinY;
    return viewMinY + (viewMaxY - viewMinY) * double(field.y2 - y) / double(pixels);
}

bool MGraphEditor::InField(MVector2DT<int> point) const
{
    return point.x >= field.x1 && point.x <= field.x2 && point.y >= field.y1 && point.y <= field.y2;
}

void MGraphEditor::TakeViewFromZoomers()
{
    // The vertical axis is mirrored: a zoomerY position of 0.1 with page 0.3 becomes a view of 0.6
    // to 0.9. ActualiseState and ApplyZoomRectangle do the reverse with 1 - maximum.
    viewMinX = zoomerX->Position;
    viewMaxX = zoomerX->Position + zoomerX->PageSize;
    viewMinY = 1 - (zoomerY->Position + zoomerY->PageSize);
    viewMaxY = 1 - zoomerY->Position;
    Actualise();
    for (int i = 0; i < graphs.GetCount();)
    {
        MGraph* const graph = graphs[i];
        graph->Zoomed(*this);
        i = NextIndex(i, graph);
    }
}

void MGraphEditor::OnZoom(MOnNotifyParams&)
{
    TakeViewFromZoomers();
}

MRectT<int> MGraphEditor::CalculateSpaces() const
{
    // The rectangle holds margins, not corners: left, top, right, bottom. Without a style and with
    // just AxisX and AxisY set they are 41, 5, 5 and 17; with none of the four flags the field
    // fills the client area.
    if (!(flags & (AxisX | AxisY | AxisY2 | FieldEdges)))
        return {0, 0, 0, 0};
    MStyle* const style = GetWindowStyle();
    int const h = style != nullptr ? style->ConvertStandardY(12) : 12;
    int const w = style != nullptr ? style->ConvertStandardX(36) : 36;
    return {HasFlag(AxisY) ? w + 5 : 5, 5, HasFlag(AxisY2) ? w + 5 : 5, HasFlag(AxisX) ? h + 5 : 5};
}

void MGraphEditor::ActualiseState()
{
    MRectT<int> const s = CalculateSpaces();
    MRectT<int> const c = ClientRect;
    // For a client area of 0, 0 to 400, 300 and margins 41, 5, 5, 17 the field is 41, 5 to 395,
    // 283 and the overlay area 39, 0 to 400, 285.
    field = {c.x1 + s.x1, c.y1 + s.y1, c.x2 - s.x2, c.y2 - s.y2};
    frame = {field.x1 - 2, field.y1 - 2, field.x2 + 2, field.y2 + 2};
    overlayArea = {field.x1 - 2, c.y1, c.x2, field.y2 + 2};
    for (MZoomer* zoomer : {zoomerY, zoomerX})
    {
        bool const on = HasFlag(zoomer == zoomerX ? ZoomerXOn : ZoomerYOn);
        if (zoomer->Has(ControlFlag::Visible) != on)
            zoomer->SetVisible(char(on));
    }
    // Writes the view back to the zoomers. OnChange leads here again by way of OnZoom and
    // TakeViewFromZoomers, so a call that notified would recurse.
    if (HasFlag(ZoomerXOn))
        zoomerX->SetAll(0, 1, viewMinX, viewMaxX - viewMinX, 0);
    if (HasFlag(ZoomerYOn))
        zoomerY->SetAll(0, 1, 1 - viewMaxY, viewMaxY - viewMinY, 0);
    for (int i = 0; i < graphs.GetCount();)
    {
        MGraph* const graph = graphs[i];
        graph->Zoomed(*this);
        // NextIndex leaves i one past the graph while it is still listed, so the test below
        // compares graphs[i - 1] by address before the pointer is followed.
        i = NextIndex(i, graph);
        // The graph may have gone in its Zoomed.
        if (i > 0 && graphs.GetCount() >= i && graphs[i - 1] == graph && graph->overlayPainter != nullptr)
        {
            graph->overlayPainter->Position = {overlayArea.x1, overlayArea.y1};
            graph->overlayPainter->Size = {overlayArea.x2 - overlayArea.x1 + 1, overlayArea.y2 - overlayArea.y1 + 1};
        }
    }
}

void MGraphEditor::InitializeControl()
{
    MControl::InitializeControl();
    ActualiseState();
}

void MGraphEditor::Actualise()
{
    Invalidate();
    ActualiseState();
}

void MGraphEditor::GetMinimalClientAreaSize(int& width, int& height)
{
    // The graphs share one field, so the largest need in each direction counts, not the sum.
    // Heights below 30 are raised to 30 before the margins are added.
    int gw = 0, gh = 0;
    for (int i = 0; i < graphs.GetCount();)
    {
        MGraph* const graph = graphs[i];
        MVector2DT<int> const size = graph->GetMinClientSize(*this);
        gw = std::max(gw, size.x);
        gh = std::max(gh, size.y);
        i = NextIndex(i, graph);
    }
    MRectT<int> const s = CalculateSpaces();
    width = std::max(gw, labelSpacingX) + s.x1 + s.x2;
    height = std::max(gh, 30) + s.y1 + s.y2;
}

// --- graphs, callbacks, state binding --------------------------------------

void MGraphEditor::AddGraph(MGraph& graph, char takeRange)
{
    // The graph is listed and knows its editor before its methods run. Only the first graph in the
    // list may set the editor's range.
    graphs.Add(&graph);
    graph.editor = this;
    if (takeRange && graphs.GetCount() == 1)
        graph.GetRange(rangeMinX, rangeMaxX, rangeMinY, rangeMaxY);
    // The layer is decided at this moment: setting OwnLayer on a graph already shown creates no
    // painter here. Later layouts move the painter in ActualiseState.
    if (MWindows::EnableGPU == 0 && graph.Has(MGraph::OwnLayer) && graph.overlayPainter == nullptr)
    {
        graph.overlayPainter = new MGraph::MOverlayPainter(*this, graph);
        graph.overlayPainter->Position = {overlayArea.x1, overlayArea.y1};
        graph.overlayPainter->Size = {overlayArea.x2 - overlayArea.x1 + 1, overlayArea.y2 - overlayArea.y1 + 1};
    }
    graph.Zoomed(*this);
    Invalidate();
}

void MGraphEditor::SetXUnitCallback(UnitCallback callback)
{
    // Null selects the percent text, so the stored pointer can be called without a test; the
    // setters below work alike.
    xUnitCallback = callback != nullptr ? callback : &PercentsUnitNameCallback;
}

void MGraphEditor::SetYUnitCallback(UnitCallback callback)
{
    yUnitCallback = callback != nullptr ? callback : &PercentsUnitNameCallback;
}

void MGraphEditor::SetY2UnitCallback(UnitCallback callback)
{
    y2UnitCallback = callback != nullptr ? callback : &PercentsUnitNameCallback;
}

void MGraphEditor::SetPositionCallback(PositionCallback callback)
{
    positionCallback = callback != nullptr ? callback : &DefaultPositionNameCallback;
}

MStringT<60> MGraphEditor::GetXUnitText(double value)
{
    return xUnitCallback(this, value);
}

MStringT<60> MGraphEditor::GetYUnitText(double value)
{
    return yUnitCallback(this, value);
}

MStringT<60> MGraphEditor::DefaultPositionNameCallback(MGraphEditor* editor, MVector2DT<double> const& position)
{
    MStringT<60> text = editor->GetXUnitText(position.x);
    text << MStringT<60>("\n") << editor->GetYUnitText(position.y);
    return text;
}

void MGraphEditor::SetZoomState(MZoomState& state)
{
    if (zoomerX != nullptr)
    {
        // The view members are bound to the state, and the zoomer gets the address of the lock
        // byte, not its value. InitializeControl then carries the view to the zoomers, the
        // opposite direction to TakeViewFromZoomers.
        viewMinX.Bind(state.MinX);
        viewMaxX.Bind(state.MaxX);
        zoomerX->SetLocked(MTypeStorage<char, char>(&state.LX), 0);
    }
    if (zoomerY != nullptr)
    {
        viewMinY.Bind(state.MinY);
        viewMaxY.Bind(state.MaxY);
        zoomerY->SetLocked(MTypeStorage<char, char>(&state.LY), 0);
    }
    InitializeControl();
}

void MGraphEditor::MakePlain()
{
    SetFlag(ZoomerXOn, false);
    zoomerX->SetVisible(0);
    SetFlag(ZoomerYOn, false);
    zoomerY->SetVisible(0);
    flags &= ~std::uint32_t(AxisX | AxisY | AxisY2 | FieldEdges);
}

void MGraphEditor::InvalidateGraphImmediately(MGraph& graph)
{
    if (graph.overlayPainter != nullptr)
        graph.overlayPainter->Invalidate();
    else
        Invalidate();
}

// --- snapping ----------------------------------------------------------------

double MGraphEditor::Snap(MStaticList<double, 0>& list, char& ready, double value)
{
    using MGraphEditorBehaviour::Tolerance;
    // No lines means no grid, and the value passes through. The test must come before 0 and 1 are
    // added, or an empty list would start snapping to the ends.
    if (list.IsEmpty())
        return value;
    if (!ready)
    {
        // The binary search rests on this sort. A nonempty list now has at least three entries, so
        // n - 2 is a valid index. Lines added later are sorted in only if ready is cleared.
        list.Add(0.0);
        list.Add(1.0);
        std::sort(list.begin(), list.end());
        ready = 1;
    }
    int const n = list.GetCount();
    int index;
    if (value < list[0] - Tolerance)
        index = 0;
    else if (value > list[n - 1] + Tolerance)
        index = n - 2;
    else
    {
        // The last line at or below the value.
        int low = 0, high = n - 1;
        while (low < high)
        {
            int const middle = (low + high + 1) / 2;
            if (list[middle] <= value + Tolerance)
                low = middle;
            else
                high = middle - 1;
        }
        index = std::min(low, n - 2);
    }
    double const a = list[index], b = list[index + 1];
    // 0.4 is 0.15 from 0.25 and 0.1 from 0.5, so 0.5 wins; a tie goes to the upper line.
    return std::fabs(value - a) < std::fabs(value - b) ? a : b;
}

double MGraphEditor::SnapToGridX(double value)
{
    return Snap(snapX, snapXReady, value);
}

double MGraphEditor::SnapToGridY(double value)
{
    return Snap(snapY, snapYReady, value);
}

// --- zooming and scrolling -------------------------------------------------

void MGraphEditor::Zoom(MVector2DT<int> point, int axes, bool in)
{
    double const fx = FractionX(point.x), fy = FractionY(point.y);
    auto step = [in](MZoomer& zoomer, double at, char force)
    {
        if (in)
            zoomer.ZoomInAtPos(at, 0, force);
        else
            zoomer.ZoomOutAtPos(at, 0, force);
    };
    // Beside the field the pointer picks the axis, and neither axes nor the zoomer flags are
    // asked: left of it Y, below it X, the lower left corner Y. 1 - fy turns the upward fraction
    // into the zoomer's downward one.
    if (point.x < field.x1)
        step(*zoomerY, 1 - fy, 1);
    else if (point.y > field.y2)
        step(*zoomerX, fx, 1);
    else
    {
        if ((axes & 1) && HasFlag(ZoomerXOn))
            step(*zoomerX, fx, 0);
        if ((axes & 2) && HasFlag(ZoomerYOn))
            step(*zoomerY, 1 - fy, 0);
    }
    TakeViewFromZoomers();
}

void MGraphEditor::ZoomIn(MVector2DT<int> point, int axes)
{
    Zoom(point, axes, true);
}

void MGraphEditor::ZoomOut(MVector2DT<int> point, int axes)
{
    Zoom(point, axes, false);
}

void MGraphEditor::ApplyZoomRectangle()
{
    using MGraphEditorBehaviour::Tolerance;
    // The rectangle may be drawn in any direction, so its ends are ordered first. A press without
    // movement has no extent and leaves the zoom as it was.
    if (dragStartX > dragEndX)
        std::swap(dragStartX, dragEndX);
    if (dragStartY > dragEndY)
        std::swap(dragStartY, dragEndY);
    if (std::fabs(dragEndX - dragStartX) < Tolerance || std::fabs(dragEndY - dragStartY) < Tolerance)
        return;
    // A drag from 0.6, 0.8 to 0.2, 0.5 asks for page 0.4 at 0.2 on X and page 0.3 at 1 - 0.8 = 0.2
    // on Y, a view of 0.5 to 0.8.
    MGraphEditorBehaviour::Request(*zoomerX, dragEndX - dragStartX, dragStartX);
    MGraphEditorBehaviour::Request(*zoomerY, dragEndY - dragStartY, 1 - dragEndY);
    TakeViewFromZoomers();
}

void MGraphEditor::DragScroll(MVector2DT<int> point)
{
    double const fx = FractionX(point.x), fy = FractionY(point.y);
    // Keeps the grabbed fraction under the pointer: grabbed at 0.5 and now over 0.45, the X
    // position grows by 0.05. Y has the opposite sign because its zoomer counts downwards.
    MGraphEditorBehaviour::Request(*zoomerX, zoomerX->PageSize, zoomerX->Position + dragStartX - fx);
    MGraphEditorBehaviour::Request(*zoomerY, zoomerY->PageSize, zoomerY->Position + fy - dragStartY);
    TakeViewFromZoomers();
    // If a zoomer stopped at a limit, the pointer is now over another fraction than the one
    // grabbed. Taking it anew makes a drag back scroll at once.
    dragStartX = FractionX(point.x);
    dragStartY = FractionY(point.y);
}

// --- events and cursor -------------------------------------------------------

int MGraphEditor::Event(MSystemEventParams const& event)
{
    namespace B = MGraphEditorBehaviour;
    using E = MSystemEventParams;
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    bool const zoomerOn = (flags & (ZoomerXOn | ZoomerYOn)) != 0;
    std::uint8_t const modifiers = event.flags & (B::Command | B::Alt | B::Shift);
    switch (event.type)
    {
    case E::LeftPress:
        // Alt without Shift starts a gesture, and Command chooses scrolling over the rectangle.
        // Later moves look at the drag flag alone, so Alt may be let go meanwhile.
        if (zoomerOn && (modifiers & B::Alt) && !(modifiers & B::Shift) && InField(point))
        {
            dragStartX = dragEndX = FractionX(point.x);
            dragStartY = dragEndY = FractionY(point.y);
            SetFlag((modifiers & B::Command) ? ScrollDrag : ZoomRectDrag, true);
            Invalidate();
            return 1;
        }
        break;
    case E::LeftRelease:
        if (zoomerOn)
        {
            Invalidate();
            // The end of a scroll is not taken here and still reaches the graphs. A rectangle ends
            // at the last mouse move, as the release position is not read.
            SetFlag(ScrollDrag, false);
            if (HasFlag(ZoomRectDrag))
            {
                SetFlag(ZoomRectDrag, false);
                ApplyZoomRectangle();
                return 1;
            }
        }
        break;
    case E::LeftDoubleClick:
    case E::RightDoubleClick:
        if (zoomerOn && modifiers == B::Alt && InField(point))
        {
            if (event.type == E::LeftDoubleClick)
                ZoomOut(point, 3);
            else
                ZoomIn(point, 3);
            return 1;
        }
        break;
    case E::MouseMove:
        if (zoomerOn)
        {
            if (flags & (PositionText | CursorLineX | CursorLineY))
                Invalidate();
            if (HasFlag(ScrollDrag))
            {
                DragScroll(point);
                return 1;
            }
            if (HasFlag(ZoomRectDrag))
            {
                dragEndX = FractionX(point.x);
                dragEndY = FractionY(point.y);
                Invalidate();
                return 1;
            }
        }
        break;
    default:
        break;
    }
    if (!field.IsEmpty())
    {
        // Graphs work in editor pixels.
        MSystemEventParams local = event;
        // Just the copy is shifted; WheelAndKeys and the base control get the event with its
        // original position.
        local.pos = point;
        for (int i = 0; i < graphs.GetCount();)
        {
            MGraph* const graph = graphs[i];
            if (graph->TakesInput())
                if (int const result = graph->Event(*this, local))
                    return result;
            i = NextIndex(i, graph);
        }
    }
    return WheelAndKeys(event, point);
}

int MGraphEditor::WheelAndKeys(MSystemEventParams const& event, MVector2DT<int> point)
{
    namespace B = MGraphEditorBehaviour;
    using E = MSystemEventParams;
    bool const arrow = event.key >= E::KeyArrowLeft && event.key <= E::KeyArrowDown;
    switch (event.type)
    {
    case E::Wheel:
    {
        if (event.flags & B::Alt)
            break;
        // Scrolling uses the number of steps, zooming just its sign: three notches scroll by 3 but
        // zoom once. Shift wins over Command. Scrolling relies on the zoomer's OnChange to bring
        // the view along, as no TakeViewFromZoomers follows.
        int const steps = B::WheelSteps(event.wheel);
        if (event.flags & B::Shift)
            zoomerX->Scroll(steps, 1);
        else if (event.flags & B::Command)
            zoomerY->Scroll(steps, 1);
        else if (steps < 0)
            ZoomOut(point, 3);
        else
            ZoomIn(point, 3);
        return 1;
    }
    case E::KeyUp:
        if (arrow)
            return 1;
        break;
    case E::KeyDown:
        if (arrow)
        {
            bool const horizontal = event.key == E::KeyArrowLeft || event.key == E::KeyArrowRight;
            bool const back = event.key == E::KeyArrowLeft || event.key == E::KeyArrowUp;
            MScrollBar* const bar = (horizontal ? zoomerX : zoomerY)->ScrollBar;
            if (bar != nullptr)
                bar->SetPosition(bar->ClampPosition((long long)bar->ScrollPosition +
                                                    (back ? -(long long)bar->Increase : (long long)bar->Increase)),
                                 1);
            return 1;
        }
        break;
    default:
        break;
    }
    return MControl::Event(event);
}

int MGraphEditor::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    // A running drag keeps its cursor whatever the pointer crosses; otherwise the first graph with
    // an opinion decides.
    if (HasFlag(ScrollDrag))
        return MStdCursor::Move;
    if (HasFlag(ZoomRectDrag))
        return MStdCursor::Cross;
    for (int i = 0; i < graphs.GetCount();)
    {
        MGraph* const graph = graphs[i];
        if (graph->TakesInput())
        {
            int const result = graph->GetCursor(*this, position, cursor);
            if (result != -1)
                return result;
        }
        i = NextIndex(i, graph);
    }
    int const buttons = GetButtons();
    if ((buttons & 0x20) && !(buttons & 0x40))
    {
        bool const command = (buttons & 0x10) != 0;
        if (HasFlag(ZoomerXOn))
        {
            if (command)
                return MStdCursor::Move;
            if (HasFlag(ZoomerYOn))
                return MStdCursor::Cross;
        }
        else if (command && HasFlag(ZoomerYOn))
            return MStdCursor::Move;
    }
    // Matches Zoom: left of the field zooming acts on Y, below it on X, and the corner counts as
    // left.
    if (position.x < field.x1)
        return MStdCursor::ArrowUD;
    if (position.y > field.y2)
        return MStdCursor::ArrowLR;
    return MControl::GetCursor(position, cursor);
}

// --- help, documentation, stored state -------------------------------------

void MGraphEditor::GetHelpInfo(MXmlItem& item)
{
    namespace B = MGraphEditorBehaviour;
    MControl::GetHelpInfo(item);
    item.SetAttribute(B::Key(HelpInfoControlName), MVariant(MStringT<60>("Graph editor")));
    item.SetAttribute(B::Key(HelpInfoControlAttribute),
                      MVariant(MStringT<60>("Graph editor will show and edit one or more graphs.")));
    auto addItem = [&item](char const* text)
    {
        item.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
    };
    if (flags & (ZoomerXOn | ZoomerYOn))
        addItem("<control>Zoomers</control> below and on the right control the zoom amount and position of the view.");
    if (HasFlag(ZoomerXOn) && HasFlag(ZoomerYOn))
    {
        addItem("<control>Mouse wheel</control> zooms in or out. Hold <shortcut>Shift</shortcut> to move the view "
                "horizontally or <shortcut>Ctrl</shortcut> to move it vertically instead of zooming. "
                "<control>Alt + right button double click</control> zooms in, "
                "<control>Alt + left button double click</control> zooms out.");
        addItem("<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the "
                "selected rectangle if possible.");
        addItem("<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. "
                "This is not possible when zoomed all the way out as there is nothing to scroll.");
    }
    MStringT<60> sections;
    for (int i = 0; i < graphs.GetCount();)
    {
        MGraph* const graph = graphs[i];
        if (graph->Has(MGraph::Visible))
        {
            MXmlItem help(MStringT<60>("help"));
            graph->GetHelpInfo(help);
            MStringT<60> const name = help.GetAttribute(B::Key(HelpInfoControlName), MStringT<60>());
            if (!name.IsEmpty())
            {
                sections << MStringT<60>("<header1>") << name << MStringT<60>("</header1>");
                if (help.HasAttribute(B::Key(HelpInfoControlAttribute)))
                    sections << help.GetAttribute().GetString();
                MXmlItem::IteratorName entry;
                entry.Reset(help, MStringT<60>(HelpInfoControlItemElement));
                while (++entry)
                    sections << MStringT<60>("<li>") << entry->GetValue().GetString() << MStringT<60>("</li>");
            }
        }
        i = NextIndex(i, graph);
    }
    if (!sections.IsEmpty())
    {
        MStringT<60> info = item.GetAttribute(B::Key(HelpInfoInstanceAttribute), MStringT<60>());
        info << sections;
        item.SetAttribute(B::Key(HelpInfoInstanceAttribute), MVariant(info));
    }
}

void MGraphEditor::PrepareGenerateDoc()
{
    MControlWithForwardGenerateDocCallback<MControl>::PrepareGenerateDoc();
    for (int i = 0; i < graphs.GetCount();)
    {
        MGraph* const graph = graphs[i];
        graph->PrepareGenerateDoc(*this);
        i = NextIndex(i, graph);
    }
}

void MGraphEditor::ForwardGenerateDoc(MDocumentationContext& context)
{
    // Graphs are documented one level deeper than the editor and before it; depth is restored for
    // the base call. At 2 just the base runs.
    if (MWindows::EnableDocumentation != 2)
    {
        ++context.depth;
        for (int i = 0; i < graphs.GetCount();)
        {
            MGraph* const graph = graphs[i];
            graph->ForwardGenerateDoc(*this, context);
            i = NextIndex(i, graph);
        }
        --context.depth;
    }
    MControlWithForwardGenerateDocCallback<MControl>::ForwardGenerateDoc(context);
}

char MGraphEditor::SaveState(MXmlItem& item)
{
    char result = MControl::SaveState(item);
    // The |= evaluates each call, so a graph is asked to save even after an earlier one reported
    // something.
    for (int i = 0; i < graphs.GetCount(); ++i)
        result |= graphs[i]->SaveState(*item.GetSubItem(MGraphEditorBehaviour::StateName(i)));
    return result;
}

void MGraphEditor::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    for (int i = 0; i < graphs.GetCount(); ++i)
        if (MXmlItem* const element = item.GetExistingSubItem(MGraphEditorBehaviour::StateName(i)))
            graphs[i]->LoadState(*element);
    // Comes last so that whatever loading changed in the zoomers reaches the view, the layout and
    // the graphs.
    TakeViewFromZoomers();
}
