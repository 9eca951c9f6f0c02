/*
 * Draws the tap graph of an early-reflection generator and turns pointer input into changes of the
 * tap parameters. Event keeps one drag record per pointer: a press picks a point or starts a
 * rubber band, moves go to Drag, and the release announces what is still pending and resets the
 * record. Points hold no values of their own, so reading or assigning X and Y goes straight to the
 * bound parameters. Paint also sets the pixel radius that HitTest uses, so the hit area follows
 * the last painting. Paint, GetCursor and the writing part of Drag take the same lock.
 */
#include "reverb/early/MEarlyPointGraph.h"

#include <algorithm>
#include <cmath>

#include "drawer/MDrawer.h"
#include "drawer/MStyleEnums.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "mask/MAlphaOp.h"
#include "core/MStyle.h"
#include "threads/MLock.h"

// Neither index is checked: channel must be 0 or 1 and tap 0 to 63, so channel 1, tap 5 is point
// 69. The parameters' addresses are kept, so they must outlive the list or be bound again. Enabled
// and selected are left as they are.
void MVastcaveEarlyPointList::Bind(int channel, int tap, MVastcavePlugin* module,
                                   MVastcaveEarlyPoint::TimeParameter& time, MVastcaveEarlyPoint::LevelParameter& level)
{
    MVastcaveEarlyPoint& p = points[64 * channel + tap];
    p.module = module;
    p.X.parameter = &time;
    p.Y.parameter = &level;
    p.color = ChannelColor(channel);
}

// A fractional complexity counts its last, partly faded tap: 30.2 enables taps 0 to 30 of the
// first channel, which is 31 points.
void MVastcaveEarlyPointList::EnableTaps(double complexity, bool monophonic)
{
    // NaN and infinity become 0 here, because converting them to int below would be undefined.
    double const rounded = std::isfinite(complexity) ? std::ceil(complexity) : 0.0;
    // Limited while still a double, so that the conversion cannot overflow.
    int const n = static_cast<int>(std::clamp(rounded, 0.0, 64.0));
    for (int t = 0; t < 64; ++t)
    {
        points[t].Enabled = t < n;
        // In monophonic mode one set of taps serves all channels, so the second channel's 64
        // points are switched off whatever the complexity.
        points[64 + t].Enabled = t < n && !monophonic;
    }
}

MVastcaveEarlyPointGraph::MVastcaveEarlyPointGraph()
{
    // Points into this same object, so a memberwise copy of the graph would still refer to the
    // source's list.
    points = &list;
    // Holds the option bits tested below as ChangeAtOnce, PaintPoints and RubberBand.
    pointFlags = 0x7b3f;
}

// The range is fixed. Drag limits values with literal 0, 1 and -1, so a change of these constants
// has to be made there too.
void MVastcaveEarlyPointGraph::GetRange(double& x0, double& x1, double& y0, double& y1)
{
    x0 = MVastcaveEarlyPointList::minX;
    x1 = MVastcaveEarlyPointList::maxX;
    y0 = MVastcaveEarlyPointList::minY;
    y1 = MVastcaveEarlyPointList::maxY;
}

// Compares a square around each point, not a circle. Where points overlap the lowest index wins,
// which is also the one Paint draws last and so on top.
int MVastcaveEarlyPointGraph::HitTest(int x, int y) const
{
    // Integer arithmetic: a radius of 5 gives 15 / 2 = 7 pixels to either side.
    int const tolerance = (pointRadius * 3) / 2;
    for (int i = 0; i < MVastcaveEarlyPointList::PointCount; ++i)
    {
        MVastcaveEarlyPoint const& p = list.points[i];
        if (!p.Enabled)
            continue;
        int const px = int(PixelX(p.X)), py = int(PixelY(p.Y));
        if (std::abs(px - x) <= tolerance && std::abs(py - y) <= tolerance)
            return i;
    }
    return -1;
}

// The handlers have run when this returns, so they may already have changed parameters or the
// selection.
void MVastcaveEarlyPointGraph::Raise(ItemEvent& event, MGraphEditor& editor, int index)
{
    MOnItemParams<int> p(nullptr, &editor, index, index);
    event.ExecuteImmediately(p);
}

// The handlers run later through the global processor, so the graph may have moved on by then;
// they get the index, not the point's values.
void MVastcaveEarlyPointGraph::Queue(ItemEvent& event, MGraphEditor& editor, int index)
{
    event.Execute(&MEventProcessor::Global, MOnItemParams<int>(&MEventProcessor::Global, &editor, index, index));
}

// Without ChangeAtOnce the change is a bit in the pointer's record. LeftRelease turns each set bit
// into one event, however many moves set it.
void MVastcaveEarlyPointGraph::Changed(MGraphEditor& editor, S::DragState& slot, int index)
{
    if ((pointFlags & S::ChangeAtOnce) != 0)
        Raise(OnPointChange, editor, index);
    else
        slot.pending.set(std::size_t(index));
}

void MVastcaveEarlyPointGraph::PaintPointAxisLines(MGraphEditor&, MDrawer& drawer, Point&, MRectT<int>,
                                                   MVector2DT<int> p, MColor, MColor pointColor)
{
    // A level may lie on either side of zero, so the ends are sorted before the bar is filled.
    int const zero = S::Nearest(PixelY(0.0));
    drawer.FillRectangle({p.x, std::min(zero, p.y), p.x, std::max(zero, p.y)}, pointColor, MColorOp::AlphaBlend);
}

// Works in layers: stems and dots from the last point to the first, then the rubber band, then the
// text of the held point.
void MVastcaveEarlyPointGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    MRectT<int> const oldClip = drawer.GetClipRect();
    MRectT<int> const& f = editor.field;
    // The editor's field cut with the clip already set, so nothing is drawn outside either. An
    // empty result returns before the clip is touched.
    MRectT<int> const clip(std::max(f.x1, oldClip.x1), std::max(f.y1, oldClip.y1), std::min(f.x2, oldClip.x2),
                           std::min(f.y2, oldClip.y2));
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    // Puts the old clip back on leaving the function, also when a call below throws.
    struct Restore
    {
        MDrawer& drawer;
        MRectT<int> rect;
        ~Restore() { drawer.SetClipRect(rect); }
    } restore{drawer, oldClip};

    MColor const base = GetColorValue(editor, drawer);
    int const a = base.A;
    MStyle* const style = editor.GetWindowStyle();
    int const pointAlpha = style != nullptr ? style->GetMetrics(MStyleMetrics::PointGraphAlpha) : 230;
    int const axisAlpha = style != nullptr ? style->GetMetrics(MStyleMetrics::PointGraphAxisAlpha) : 25;
    // Kept in the member for HitTest. Without a style the standard size is used unscaled, like the
    // fallback alphas above.
    pointRadius = style != nullptr ? style->ConvertStandardX(pointRadiusStandard) : pointRadiusStandard;
    int const r = pointRadius;
    auto const op = MColorOp::AlphaBlend;

    // Held to the end of the function, so Drag cannot move points halfway through a picture. The
    // text callbacks at the end run under it too.
    MLockerT<0> held(Synchronizer(), true, 0);
    // Adding 1 before the shift keeps full alpha exact: 231 * 255 >> 8 is 230, and a
    // half-transparent base of 128 gives 115.
    int const q = ((pointAlpha + 1) * a) >> 8;
    MColor const guide(base.R, base.G, base.B, std::uint8_t(((a + 1) * axisAlpha) >> 8));
    S::DragState const& mouse = dragStates[0];
    // Downwards, so that the first channel's points, 0 to 63, end up over the second's.
    for (int i = MVastcaveEarlyPointList::PointCount - 1; i >= 0; --i)
    {
        Point& p = At(i);
        if (!p.Enabled)
            continue;
        MVector2DT<int> const at(S::Nearest(PixelX(p.X)), S::Nearest(PixelY(p.Y)));
        // Passes the held point's pixel position to the editor; this follows the first pointer's
        // record only.
        if (mouse.point == i)
            editor.cursorPos = at;
        MColor c = p.color.A != 0 ? p.color : MColor(base.R, base.G, base.B, std::uint8_t(a));
        c.A = std::uint8_t((q * (c.A + 1)) >> 8);
        PaintPointAxisLines(editor, drawer, p, clip, at, guide, c);
        // The option hides dots and selection rings, but the stems above are already drawn.
        if ((pointFlags & S::PaintPoints) == 0)
            continue;
        if (p.selected)
        {
            int const ro = drawer.ConvertStandardX(8) + r;
            MVector2DT<int> const size(2 * ro + 1, 2 * ro + 1);
            // The mask is built again only when its size changes, not for each selected point.
            // With r = 5 and a converted margin of 8, ro is 13 and the mask 27 by 27.
            if (ringMask.Width != size.x || ringMask.Height != size.y)
            {
                ringMask.Create(size);
                ringMask.Fill(0);
                ringMask.FillCircle(MVector2DT<int>(ro, ro), ro, MAlphaOp::Set{255});
                // Cuts the dot's area out of the disc, so the translucent ring does not blend
                // under the dot.
                ringMask.FillCircle(MVector2DT<int>(ro, ro), r, MAlphaOp::Set{0});
            }
            MColor const ring(c.R, c.G, c.B, std::uint8_t(((c.A + 1) * 60) >> 8));
            drawer.AlphaMask({at.x - ro, at.y - ro, at.x + ro, at.y + ro}, ringMask, MVector2DT<int>(0, 0), ring, op);
        }
        drawer.FillCircle(at, r, c, op);
    }
    if (mouse.selecting)
    {
        // The corners are kept as graph values and converted at each painting. The pointer may
        // have gone in any direction, hence the sorting below.
        int const x1 = S::Nearest(PixelX(selectionStart.x)), x2 = S::Nearest(PixelX(selectionEnd.x));
        int const y1 = S::Nearest(PixelY(selectionStart.y)), y2 = S::Nearest(PixelY(selectionEnd.y));
        MRectT<int> const box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        MColor const green = drawer.GetColor(MStdColor::Green);
        drawer.FillRectangle(box, MColor(green.R, green.G, green.B, std::uint8_t((green.A * 50 + 50) >> 8)), op);
        drawer.Rectangle(box, MColor(3, 0, 0, 255), op);
    }
    if (mouse.point >= 0 && mouse.point < MVastcaveEarlyPointList::PointCount)
    {
        Point& p = At(mouse.point);
        // The graph's own text function takes precedence over the editor's position text.
        MStringT<60> text = pointTextFunction != nullptr
                                ? pointTextFunction(this, p)
                                : editor.positionCallback(&editor, MVector2DT<double>(double(p.X), double(p.Y)));
        editor.PaintCursorText(drawer, text, MColor(0, 0, 0, 0));
    }
}

// A held point decides first, without a hit test, so the cursor stays the same when the pointer
// runs ahead of a point stopped at its limit.
int MVastcaveEarlyPointGraph::GetCursor(MGraphEditor&, MVector2DT<int> position, MCursor**)
{
    if (dragStates[0].point >= 0)
        return MStdCursor::Hollow;
    MLockerT<0> held(Synchronizer(), true, 0);
    return HitTest(position.x, position.y) >= 0 ? MStdCursor::Move : -1;
}

// Returns 1 for input that concerned a point or a running drag, otherwise 0. Starting a rubber
// band returns 0, although the moves that follow return 1.
int MVastcaveEarlyPointGraph::Event(MGraphEditor& editor, MSystemEventParams const& e)
{
    using E = MSystemEventParams;
    if (e.type == E::FocusLost)
    {
        for (S::DragState& slot : dragStates)
            slot.Reset();
        return 0;
    }
    // Records exist for 16 pointers only; others are not ours to track.
    if (e.type > E::FocusLost || e.contact < 0 || e.contact >= S::PointerCount)
        return 0;
    S::DragState& slot = dragStates[e.contact];
    // Other flag bits are dropped, so the test for no modifiers below sees these three keys alone.
    std::uint8_t const mods = e.flags & (S::Command | S::Alt | S::Shift);
    MRectT<int> const& f = editor.field;
    bool const inside = e.pos.x >= f.x1 && e.pos.y >= f.y1 && e.pos.x <= f.x2 && e.pos.y <= f.y2;
    // Counted before a press changes the selection; the double-click and Drag branches rely on it.
    int selectedCount = 0;
    for (Point const& p : list.points)
        selectedCount += p.selected ? 1 : 0;
    switch (e.type)
    {
    case E::LeftPress:
    {
        // Reset before the test for the field, so that a press outside it also ends whatever the
        // record held.
        slot.Reset();
        if (!inside)
            return 0;
        int const hit = HitTest(e.pos.x, e.pos.y);
        if (hit >= 0)
        {
            slot.point = hit;
            // Drag measures the first move from here.
            slot.position = e.pos;
            if (currentBandTarget != nullptr)
                *currentBandTarget = hit;
            // Shift toggles the point. A plain press on an unselected point selects it alone,
            // while one on a selected point keeps the group, so that the group can be dragged.
            bool const was = At(hit).selected != 0;
            if (mods & S::Shift)
                At(hit).selected = !was;
            else if (!was)
                for (int i = 0; i < MVastcaveEarlyPointList::PointCount; ++i)
                    At(i).selected = i == hit;
            if (OnPointPress.GetHandlerCount() > 0)
                Queue(OnPointPress, editor, hit);
            // Announced on the press itself, whatever ChangeAtOnce says and before anything has
            // moved.
            Raise(OnPointChange, editor, hit);
            // The handlers get a pointer to this copy, so the caller's constant event cannot be
            // altered.
            MSystemEventParams copy = e;
            MOnSystemEventParams press(nullptr, &editor, hit, &copy);
            OnPointSystemEvent.ExecuteImmediately(press);
            if (!was)
                Raise(OnPointSelect, editor, hit);
            editor.InvalidateGraphImmediately(*this);
            return 1;
        }
        // A press on empty ground clears the selection even with a modifier held; the rubber band
        // needs none held.
        for (Point& p : list.points)
            p.selected = 0;
        if ((pointFlags & S::RubberBand) != 0 && mods == 0)
        {
            slot.selecting = true;
            selectionStart = selectionEnd = MVector2DT<double>(ValueX(e.pos.x), ValueY(e.pos.y));
        }
        editor.InvalidateGraphImmediately(*this);
        return 0;
    }
    case E::RightPress:
        slot.Reset();
        // Remembered for the release, which counts as a click only on the same point.
        rightClickIndex = inside ? HitTest(e.pos.x, e.pos.y) : -1;
        return rightClickIndex >= 0 ? 1 : 0;
    case E::LeftRelease:
    {
        int handled = slot.point >= 0 ? 1 : 0;
        if (handled)
            editor.InvalidateGraphImmediately(*this);
        // The pressed point is announced even if it never moved. The test below is one condition,
        // so a point that is both pending and pressed gets one event.
        int const pressed = currentBandTarget != nullptr ? *currentBandTarget : -1;
        for (int i = 0; i < MVastcaveEarlyPointList::PointCount; ++i)
            if (slot.pending.test(std::size_t(i)) || i == pressed)
            {
                Raise(OnPointChange, editor, i);
                handled = 1;
            }
        if (currentBandTarget != nullptr)
            *currentBandTarget = -1;
        if (bandListenTarget != nullptr)
            *bandListenTarget = 0;
        // Last, because the loop above still reads the pending bits.
        slot.Reset();
        return handled;
    }
    case E::RightRelease:
        if (!inside || rightClickIndex < 0)
            return 0;
        if (HitTest(e.pos.x, e.pos.y) == rightClickIndex && OnPointRightClick.GetHandlerCount() > 0)
            Queue(OnPointRightClick, editor, rightClickIndex);
        return 1;
    case E::LeftDoubleClick:
    {
        slot.Reset();
        int const hit = inside ? HitTest(e.pos.x, e.pos.y) : -1;
        if (hit < 0)
            return 0;
        Raise(OnPointDoubleClick, editor, hit);
        // The hit point has its own event, so the change goes to the other selected points.
        // Without ChangeAtOnce their bits wait in the freshly reset record for the release.
        if (selectedCount > 1)
            for (int i = 0; i < MVastcaveEarlyPointList::PointCount; ++i)
                if (i != hit && At(i).selected)
                    Changed(editor, slot, i);
        editor.InvalidateGraphImmediately(*this);
        return 1;
    }
    case E::MouseMove:
        return Drag(editor, slot, e, selectedCount);
    default:
        return 0;
    }
}

int MVastcaveEarlyPointGraph::Drag(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e,
                                   int selectedCount)
{
    std::uint8_t const mods = e.flags & (S::Command | S::Alt | S::Shift);
    if (slot.point >= 0 && slot.point < MVastcaveEarlyPointList::PointCount)
    {
        int const k = slot.point;
        // Other selected points follow the held one; a held point that a
        // Shift-click just deselected still drags the remaining selection.
        bool const others = selectedCount - (At(k).selected ? 1 : 0) > 0;
        {
            // The lock ends with this block, so the change events below are raised without it.
            MLockerT<1> held(Synchronizer(), true, 1);
            Point& p = At(k);
            double const x0 = p.X, y0 = p.Y;
            if (bandListenTarget != nullptr)
                *bandListenTarget = 0;
            double dx = 0.0, dy = 0.0;
            // Shift holds the time and Alt the level, for the held point and its followers alike.
            if (!(mods & S::Shift))
            {
                // Command drags finely: 10 pixels move the time by 0.005, whatever the zoom.
                double const step = (mods & S::Command) ? 0.0005 : invScaleX;
                double const x = std::clamp(x0 + (e.pos.x - slot.position.x) * step, 0.0, 1.0);
                // The distance really moved after limiting. From 0.98 a pull of 0.05 stops at 1.0,
                // and the followers move by 0.02 as well.
                dx = x - x0;
                p.X = x;
            }
            if (!(mods & S::Alt))
            {
                // Pixel rows grow downwards, so the fine mode subtracts the other way round: 10
                // pixels up add 0.01.
                double const y = (mods & S::Command) ? y0 + (slot.position.y - e.pos.y) * 0.001
                                                     : y0 + (e.pos.y - slot.position.y) * invScaleY;
                double const limited = std::clamp(y, -1.0, 1.0);
                dy = limited - y0;
                p.Y = limited;
            }
            if (others)
                for (int i = 0; i < MVastcaveEarlyPointList::PointCount; ++i)
                {
                    Point& o = At(i);
                    if (i == k || !o.selected)
                        continue;
                    if (!(mods & S::Shift))
                        o.X = std::clamp(double(o.X) + dx, 0.0, 1.0);
                    if (!(mods & S::Alt))
                        o.Y = std::clamp(double(o.Y) + dy, -1.0, 1.0);
                }
        }
        Changed(editor, slot, k);
        if (others)
            for (int i = 0; i < MVastcaveEarlyPointList::PointCount; ++i)
                if (i != k && At(i).selected)
                    Changed(editor, slot, i);
        editor.InvalidateGraphImmediately(*this);
        // Each move is measured from the last one, so pressing or releasing a modifier during a
        // drag causes no jump.
        slot.position = e.pos;
        return 1;
    }
    if (slot.selecting)
    {
        selectionEnd = MVector2DT<double>(ValueX(e.pos.x), ValueY(e.pos.y));
        // The small margin keeps points lying exactly on the box's edge inside despite rounding.
        double const x0 = std::min(selectionStart.x, selectionEnd.x) - 1e-10;
        double const x1 = std::max(selectionStart.x, selectionEnd.x) + 1e-10;
        double const y0 = std::min(selectionStart.y, selectionEnd.y) - 1e-10;
        double const y1 = std::max(selectionStart.y, selectionEnd.y) + 1e-10;
        for (Point& p : list.points)
        {
            double const x = p.X, y = p.Y;
            // Set anew on each move, so points the box no longer covers lose their selection.
            p.selected = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        }
        editor.InvalidateGraphImmediately(*this);
        slot.position = e.pos;
        return 1;
    }
    slot.position = e.pos;
    return 0;
}
