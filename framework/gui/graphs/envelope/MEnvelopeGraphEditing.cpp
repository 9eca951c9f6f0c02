// The envelope graph's editing: presses, drags, strokes, double clicks, the
// wheel and keys, the point operations and the change reports. Every change
// of the envelope runs under its synchronizer in exclusive mode and leaves
// it before the change event fires, so that listeners may take it again.
#include "graphs/envelope/MEnvelopeGraph.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraphMenu.h"
#include "core/MStyle.h"
#include "threads/MLock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MEnvelopeGraphEditingDetail
{
using E = MSystemEventParams;
constexpr std::uint8_t Command = E::FlagCommand;
constexpr std::uint8_t Alt = E::FlagOption;
constexpr std::uint8_t Shift = E::FlagShift;
// Axis ranges per pixel in a precise drag: on an axis 2 wide, 50 pixels move a point by 2 * 50 *
// 0.0001 = 0.01.
constexpr double PreciseStep = 0.0001;
// Curvature per pixel for a handle that moves by steps. The span from -1 to 1 takes 400 pixels,
// and ten times as many with the precise step below.
constexpr double HandleStep = 0.005;
constexpr double PreciseHandleStep = 0.0005;
// Smoothing width per wheel notch; widths run from 0 to 1, so 20 notches cover the whole span.
constexpr double WheelStep = 0.05;
constexpr unsigned char Fixed = MEnvelopeItem::FixedX | MEnvelopeItem::FixedY;
constexpr unsigned char Protected = Fixed | MEnvelopeItem::Locked;

int Trunc(double v)
{
    // Cuts toward zero, so columns -0.9 and 0.9 both give 0. The strokes use it to find the column
    // a point lies in.
    return int(std::trunc(v));
}

int Round(double v)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(v + 0.5));
}

// Three standard units of the editor's window style in pixels: the reach
// of a stroke step beyond the pointer.
int StrokeReach(MGraphEditor& editor)
{
    MStyle* const style = editor.GetWindowStyle();
    return style != nullptr ? style->ConvertStandardX(3) : 3;
}

bool Inside(MRectT<int> const& rect, MVector2DT<int> p)
{
    // All four edges count as inside, so a pointer exactly on x2 or y2 still hits.
    return p.x >= rect.x1 && p.x <= rect.x2 && p.y >= rect.y1 && p.y <= rect.y2;
}

// The stroke interval of columns from lastX to x; sameLow is the low end
// when both are the same column (x - r for drawing, x for erasing).
void StrokeInterval(int x, int lastX, int r, int sameLow, int& low, int& high)
{
    // Moving right, the interval starts one column past lastX, because the previous step has dealt
    // with that column and may have put its stroke point there. With r = 3, a step from 10 to 15
    // gives 11 to 18.
    if (lastX < x)
    {
        low = lastX + 1;
        high = x + r;
    }
    else if (lastX == x)
    {
        low = sameLow;
        high = x + r;
    }
    else
    {
        // The mirror case: a step from 15 to 10 with r = 3 gives 7 to 14, again leaving out column
        // lastX.
        low = x - r;
        high = lastX - 1;
    }
}

// Compares addresses, not values, so a point can be found again after its index changed and two
// points with equal coordinates stay distinct. The pointer is not dereferenced.
int IndexOf(MEnvelope::PointList const& items, MEnvelopeItem const* item)
{
    for (int i = 0; i < items.GetCount(); ++i)
        if (&items.Point(i) == item)
            return i;
    return -1;
}

// A step of a value limited so that the value stays inside lo .. hi.
double LimitedStep(double value, double step, double lo, double hi)
{
    // With value 0.95, step 0.1 and limits 0 and 1 the result is 0.05. The limits are ordered
    // first because std::clamp needs low <= high and a range may run backwards. A value already
    // outside gets a step that brings it back to the limit.
    return std::clamp(value + step, std::min(lo, hi), std::max(lo, hi)) - value;
}
} // namespace MEnvelopeGraphEditingDetail

double MEnvelopeGraph::SnapX(MGraphEditor& theEditor, double value) const
{
    // The editor's grid works on the fraction of the axis: in a range of 20 to 120, value 45 is
    // passed on as 0.25, and a returned 0.3 becomes 50. The division needs a range of some width,
    // so callers test HasUsableRange first.
    double const range = envelope->maxX - envelope->minX;
    return envelope->minX + theEditor.SnapToGridX((value - envelope->minX) / range) * range;
}

double MEnvelopeGraph::SnapY(MGraphEditor& theEditor, double value) const
{
    double const range = envelope->maxY - envelope->minY;
    return envelope->minY + theEditor.SnapToGridY((value - envelope->minY) / range) * range;
}

void MEnvelopeGraph::Report(int item)
{
    {
        // The inner scope ends the lock before the event below fires; a listener that takes the
        // synchronizer itself would otherwise run while this method still holds it.
        MLockerT<1> const locker(envelope->synchronizer);
        envelope->AdvanceChangeCounter();
    }
    MOnItemParams<int> record(nullptr, editor, item, item);
    envelope->onPointChanged.ExecuteImmediately(record);
}

void MEnvelopeGraph::FlushPending(Contact& contact)
{
    if (!contact.changed)
        return;
    // Cleared before the event, so that a listener leading back here does not send the same report
    // twice.
    contact.changed = 0;
    Report(-1);
}

void MEnvelopeGraph::SetChanged(Contact& contact, char)
{
    // Deferred mode: each edit advances the counter at once, so readers of the counter see the
    // change, while the event waits until FlushPending or MiddleRelease finds the mark set.
    if (!notifyEachPoint)
    {
        {
            MLockerT<1> const locker(envelope->synchronizer);
            envelope->AdvanceChangeCounter();
        }
        contact.changed = 1;
        return;
    }
    // The indices are gathered under the lock and reported after it, since Report takes the lock
    // itself and fires the event outside it.
    MStaticList<int, 0> selected;
    {
        MLockerT<0> const locker(envelope->synchronizer);
        for (int i = 0; i < envelope->items.GetCount(); ++i)
            if (envelope->items.Point(i).HasFlag(MEnvelopeItem::Selected))
                selected.Add(i);
    }
    int const index = contact.index;
    // A line drag changes both ends of its segment, so index and index + 1 are reported whatever
    // the selection is. With fewer than two selected points the held index alone goes out; it is
    // -1 after an erasing stroke, which stands for the whole envelope.
    if (contact.kind == KindLine || selected.GetCount() < 2)
    {
        Report(index);
        if (contact.kind == KindLine)
            Report(index + 1);
        return;
    }
    for (int i = 0; i < selected.GetCount(); ++i)
        Report(selected[i]);
}

int MEnvelopeGraph::Event(MGraphEditor& theEditor, MSystemEventParams const& event)
{
    namespace D = MEnvelopeGraphEditingDetail;
    // The handlers below use the envelope without testing it, so this check has to come before all
    // of them.
    if (envelope == nullptr)
        return 0;
    // Handled before the contact number is looked at, because losing the focus ends the drags of
    // all contacts, not just the one in the event.
    if (event.type == D::E::FocusLost)
    {
        // A drag cut short still reports what it changed.
        for (Contact& contact : contacts)
        {
            // The order matters: Reset clears the changed mark without reporting, so the pending
            // report has to go out first.
            FlushPending(contact);
            contact.Reset();
        }
        theEditor.Invalidate();
        return 0;
    }
    // Contact numbers beyond the drag states are not this graph's.
    if (event.contact < 0 || event.contact >= ContactCount)
        return 0;
    int const c = event.contact;
    Contact& contact = contacts[c];
    MVector2DT<int> const pos = event.pos;
    // Other flag bits are dropped here, so the handlers can test the modifiers as a whole, as
    // Wheel does.
    std::uint8_t const modifiers = event.flags & (D::Command | D::Alt | D::Shift);
    switch (event.type)
    {
    case D::E::LeftPress:
        return LeftPress(theEditor, c, pos, modifiers);
    case D::E::RightPress:
        // Whatever this contact still held or owed is settled first. Without Command the press is
        // left to others, and the context window waits for the release.
        FlushPending(contact);
        contact.Reset();
        if (!(modifiers & D::Command))
            return 0;
        // The anchor is where the stroke stands: Move passes its column as lastX of the next step.
        // Passing pos.x as lastX here makes the press a step on a single column.
        contact.anchor = pos;
        DeletePoints(theEditor, c, pos.x, pos.y, pos.x);
        return 1;
    case D::E::MiddlePress:
        contact.anchor = pos;
        ReplacePoints(theEditor, c, pos.x, pos.y, pos.x);
        return 1;
    case D::E::LeftRelease:
        return LeftRelease(theEditor, c, modifiers);
    case D::E::RightRelease:
        // With Command or Shift the release ends an erasing stroke and sends the report it owes,
        // so no context window opens.
        if (modifiers & (D::Command | D::Shift))
            return MiddleRelease(c);
        {
            // The context window of what lies under the pointer (inside a
            // host still open when the release returns).
            MPointerList<MEnvelopeItem, 0> items;
            char insertAllowed = 1;
            // The list receives pointers to the envelope's own points, not copies, and is handed
            // on to the menu.
            GetContextItems(theEditor, c, pos, items, insertAllowed);
            MEnvelopeGraphMenu::Open(theEditor, *this, pos, std::move(items), insertAllowed);
            return 1;
        }
    case D::E::MiddleRelease:
        return MiddleRelease(c);
    case D::E::LeftDoubleClick:
        return DoubleClick(theEditor, c, pos);
    case D::E::MouseMove:
        return Move(theEditor, c, pos, modifiers);
    case D::E::Wheel:
        return Wheel(theEditor, c, pos, event.wheel, modifiers);
    case D::E::KeyUp:
        return KeyUp(theEditor, event.key, modifiers);
    default:
        return 0;
    }
}

int MEnvelopeGraph::LeftPress(MGraphEditor& theEditor, int c, MVector2DT<int> pos, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    Contact& contact = contacts[c];
    // A press before the release of an earlier one still reports its edit.
    FlushPending(contact);
    // The contact is cleared before the area test below, so a press outside the client area also
    // ends what the contact held before.
    contact.Reset();
    contact.anchor = pos;
    if (!D::Inside(theEditor.ClientRect, pos))
        return 0;
    // The stroke leaves the contact's index at -1, which is how Move later knows to go on drawing
    // instead of dragging an object.
    if ((modifiers & D::Command) || envelope->drawingMode)
    {
        ReplacePoints(theEditor, c, pos.x, pos.y, pos.x);
        return 1;
    }
    Hit hit;
    bool group = false;
    {
        // The hit test and the selection test share one lock, so the index still names the same
        // point when its flags are read. HitTest takes the lock too, so the synchronizer must
        // allow nesting on one thread.
        MLockerT<0> const locker(envelope->synchronizer);
        hit = HitTest(theEditor, char(c > 0), pos, true);
        if (hit.kind == KindPoint)
            group =
                envelope->items.Point(hit.index).HasFlag(MEnvelopeItem::Selected) && envelope->GetSelectedCount() >= 2;
    }
    switch (hit.kind)
    {
    case KindPoint:
        // Pressing one of three selected points drags all three. Pressing an unselected point, or
        // the only selected one, clears the selection and drags that point alone.
        if (group)
            contact.kind = KindSelection;
        else
        {
            contact.kind = KindPoint;
            MLockerT<1> const locker(envelope->synchronizer);
            envelope->ClearSelection();
            theEditor.Invalidate();
        }
        contact.index = hit.index;
        break;
    case KindCurvature:
    case KindRodLeft:
    case KindRodRight:
    case KindLine:
        contact.kind = hit.kind;
        contact.index = hit.index;
        break;
    default:
    {
        contact.kind = KindRectangle;
        // An index of 0 names no point here; it keeps Move from taking the contact for an idle
        // one, which it recognizes by a negative index.
        contact.index = 0;
        // Elements 0 and 1 stay at the pressed corner, 2 and 3 follow the pointer. They are
        // envelope values, not pixels, so they can be compared with the points directly on
        // release.
        selectionRect[0] = selectionRect[2] = ValueX(pos.x);
        selectionRect[1] = selectionRect[3] = ValueY(pos.y);
        // Shift keeps the points selected so far, and the release then adds those in the rectangle
        // to them.
        if (!(modifiers & D::Shift))
        {
            MLockerT<1> const locker(envelope->synchronizer);
            envelope->ClearSelection();
        }
        theEditor.Invalidate();
        break;
    }
    }
    return 1;
}

int MEnvelopeGraph::LeftRelease(MGraphEditor& theEditor, int c, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    Contact& contact = contacts[c];
    // Nothing held means that a stroke, or no edit at all, ends here; MiddleRelease reports the
    // stroke if it changed something.
    if (!contact.Holds())
        return MiddleRelease(c);
    // Remembered before the contact is made idle. The contact is released before any event fires,
    // so listeners find it holding nothing.
    int const kind = contact.kind;
    contact.index = -1;
    contact.kind = KindPoint;
    contact.cursorHidden = 0;
    if (kind == KindRectangle)
    {
        MLockerT<1> const locker(envelope->synchronizer);
        if (!(modifiers & D::Shift))
            envelope->ClearSelection();
        // The drag may have gone in any direction, so the corners are sorted: from (0.8, 0.2) to
        // (0.3, 0.6) becomes 0.3 to 0.8 by 0.2 to 0.6.
        double const x1 = std::min(selectionRect[0], selectionRect[2]);
        double const x2 = std::max(selectionRect[0], selectionRect[2]);
        double const y1 = std::min(selectionRect[1], selectionRect[3]);
        double const y2 = std::max(selectionRect[1], selectionRect[3]);
        selectionRect[0] = x1;
        selectionRect[1] = y1;
        selectionRect[2] = x2;
        selectionRect[3] = y2;
        constexpr double e = MEnvelopeTolerance::Epsilon;
        for (int i = 0; i < envelope->items.GetCount(); ++i)
        {
            MEnvelopeItem& p = envelope->items.Point(i);
            // The tolerance lets a point on an edge count as inside despite rounding. The flag is
            // added and none is removed, so with Shift the earlier selection survives.
            if (x1 <= p.x + e && p.x <= x2 + e && y1 <= p.y + e && p.y <= y2 + e)
                p.flags |= MEnvelopeItem::Selected;
        }
    }
    theEditor.Invalidate();
    // Reports the whole envelope, since a drag may have moved many points. A rectangle leaves no
    // mark of its own, so plain selecting sends no change.
    FlushPending(contact);
    return 1;
}

int MEnvelopeGraph::MiddleRelease(int c)
{
    Contact& contact = contacts[c];
    // Returning 0 tells the caller that the release had no edit to finish.
    if (!contact.changed)
        return 0;
    contact.changed = 0;
    // Once a stroke has put a point the index is -1, so listeners are told about the whole
    // envelope.
    Report(contact.index);
    return 1;
}

int MEnvelopeGraph::DoubleClick(MGraphEditor& theEditor, int c, MVector2DT<int> pos)
{
    namespace D = MEnvelopeGraphEditingDetail;
    Contact& contact = contacts[c];
    if (!D::Inside(theEditor.ClientRect, pos))
        return 0;
    // The meanings are tried in order: delete a point, straighten a segment, remove smoothing,
    // insert a point. DeletePoint refuses fixed and locked points, which then pass on to the later
    // tests.
    if (DeletePoint(theEditor, c, pos.x, pos.y))
    {
        // Reported here; the release owes nothing more.
        contact.changed = 0;
        Report(-1);
        return 1;
    }
    char const wide = char(c > 0);
    int item = -1;
    {
        // One exclusive lock covers both hit tests and the change they lead to, so the index found
        // is still right when it is used. The report has to wait until this scope ends.
        MLockerT<1> const locker(envelope->synchronizer);
        int const segment = PointCurvatureAtPos(theEditor, wide, pos);
        if (segment >= 0 && !envelope->items.Point(segment).HasFlag(MEnvelopeItem::Locked))
        {
            MEnvelopeItem& p = envelope->items.Point(segment);
            // Zero is the middle of the span from -1 to 1 that DragCurvature allows.
            p.curvatureX = 0;
            p.curvature = 0;
            item = segment;
        }
        else
        {
            char leftSide = 0;
            int const point = PointWidthAtPos(theEditor, wide, pos, leftSide);
            if (point >= 0 && !envelope->items.Point(point).HasFlag(MEnvelopeItem::Locked))
            {
                MEnvelopeItem& p = envelope->items.Point(point);
                p.smoothX1 = 0;
                p.smoothX2 = 0;
                item = point;
            }
            else
                envelope->ClearSelection();
        }
    }
    if (item >= 0)
    {
        theEditor.Invalidate();
        Report(item);
        return 1;
    }
    // A step of 0 turns off the thinning of stroke points. The contact holds the new point
    // afterwards, so moving before the release drags it.
    PutPoint(theEditor, c, pos.x, pos.y, 0, 1);
    return 1;
}

int MEnvelopeGraph::Move(MGraphEditor& theEditor, int c, MVector2DT<int> pos, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    using F = MControl::ControlFlag;
    Contact& contact = contacts[c];
    // Repaints on plain hovering as well, before it is known whether anything is held.
    theEditor.Invalidate();
    // No object is held, so the move either continues a stroke or is mere hovering. The anchor
    // still has the column of the previous step and is moved on only after the step has used it.
    if (contact.index < 0)
    {
        bool const command = (modifiers & D::Command) != 0;
        if (theEditor.Has(F::MiddlePressed) || (theEditor.Has(F::LeftPressed) && (command || envelope->drawingMode)))
            ReplacePoints(theEditor, c, pos.x, pos.y, contact.anchor.x);
        else if (theEditor.Has(F::RightPressed) && command)
            DeletePoints(theEditor, c, pos.x, pos.y, contact.anchor.x);
        else
            return 0;
        contact.anchor = pos;
        return 1;
    }
    // Cleared on each move and set again by the drag methods in precise mode, so pressing or
    // letting go of a modifier switches modes in the middle of a drag.
    contact.cursorHidden = 0;
    Drag(theEditor, contact, pos, modifiers);
    if (contact.cursorHidden)
    {
        // In precise mode the pointer goes back to the anchor, so the next move measures a fresh
        // distance instead of counting this one again. The anchor takes the position the call
        // returns.
        if (pos != contact.anchor)
            contact.anchor = theEditor.SetCursorPos(contact.anchor, pos, char(c > 0));
    }
    else
        contact.anchor = pos;
    // A selection rectangle edits no points, so it must not count as a change.
    if (contact.kind != KindRectangle)
        SetChanged(contact, 0);
    return 1;
}

void MEnvelopeGraph::Drag(MGraphEditor& theEditor, Contact& contact, MVector2DT<int> pos, std::uint8_t modifiers)
{
    // Only the graph's own rectangle is written, so this path needs no envelope lock.
    if (contact.kind == KindRectangle)
    {
        selectionRect[2] = ValueX(pos.x);
        selectionRect[3] = ValueY(pos.y);
        return;
    }
    MLockerT<1> const locker(envelope->synchronizer);
    // Snapping and the conversion from pixels divide by the ranges, so the drag methods below rely
    // on this test.
    if (!HasUsableRange())
        return;
    switch (contact.kind)
    {
    case KindPoint:
    case KindSelection:
        DragPoint(theEditor, contact, pos, modifiers);
        break;
    case KindCurvature:
        DragCurvature(contact, pos, modifiers);
        break;
    case KindLine:
        DragLine(theEditor, contact, pos, modifiers);
        break;
    case KindRodLeft:
    case KindRodRight:
        DragRod(contact, pos);
        break;
    default:
        break;
    }
}

void MEnvelopeGraph::DragPoint(MGraphEditor& theEditor, Contact& contact, MVector2DT<int> pos, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    MEnvelope::PointList& items = envelope->items;
    // The list may have become shorter since the press; the contact then lets go instead of
    // reading past the end.
    if (contact.index >= items.GetCount())
    {
        contact.index = -1;
        return;
    }
    MEnvelopeItem& p = items.Point(contact.index);
    if (Immovable(p))
        return;
    bool const moveX = !p.HasFlag(MEnvelopeItem::FixedX);
    bool const moveY = !p.HasFlag(MEnvelopeItem::FixedY);
    double const rangeX = envelope->maxX - envelope->minX;
    double const rangeY = envelope->maxY - envelope->minY;
    double stepX = 0, stepY = 0;
    if (modifiers & (D::Command | D::Shift))
    {
        // Precise: the pointer stays at the anchor, each move counts its
        // distance from it, and no step leaves the range.
        contact.cursorHidden = 1;
        // Only the held point limits the step; in a group the others take the same step. The Y
        // step below counts anchor minus pointer, because pixel rows grow downward while moving up
        // raises the value.
        if (moveX)
            stepX = D::LimitedStep(p.x, rangeX * (pos.x - contact.anchor.x) * D::PreciseStep, envelope->minX,
                                   envelope->maxX);
        if (moveY)
            stepY = D::LimitedStep(p.y, rangeY * (contact.anchor.y - pos.y) * D::PreciseStep, envelope->minY,
                                   envelope->maxY);
    }
    else
    {
        // Alt snaps both axes even when the envelope's own grid switches are off.
        bool const alt = (modifiers & D::Alt) != 0;
        double targetX = ValueX(pos.x), targetY = ValueY(pos.y);
        if (alt || envelope->snapToGridX)
            targetX = SnapX(theEditor, targetX);
        if (alt || envelope->snapToGridY)
            targetY = SnapY(theEditor, targetY);
        // A single point takes the target directly and both steps stay 0, so the additions further
        // down change nothing for it.
        if (contact.kind == KindPoint)
        {
            // The repair brings the point into the range.
            if (moveX)
                p.x = targetX;
            if (moveY)
                p.y = targetY;
        }
        else
        {
            // The step is the way from the held point to the clamped target: held at 0.4 with
            // target 0.7, a point at 0.1 goes to 0.4. Only the held point is limited here; the
            // repair below deals with the others.
            if (moveX)
                stepX = std::clamp(targetX, std::min(envelope->minX, envelope->maxX),
                                   std::max(envelope->minX, envelope->maxX)) -
                        p.x;
            if (moveY)
                stepY = std::clamp(targetY, std::min(envelope->minY, envelope->maxY),
                                   std::max(envelope->minY, envelope->maxY)) -
                        p.y;
        }
    }
    if (contact.kind == KindPoint)
    {
        p.x += stepX;
        p.y += stepY;
    }
    else
        for (int i = 0; i < items.GetCount(); ++i)
        {
            // The held point is moved by this loop too, as one of the selected. A point fixed in
            // one axis still follows in the other.
            MEnvelopeItem& q = items.Point(i);
            if (!q.HasFlag(MEnvelopeItem::Selected) || q.HasFlag(MEnvelopeItem::Locked))
                continue;
            if (!q.HasFlag(MEnvelopeItem::FixedX))
                q.x += stepX;
            if (!q.HasFlag(MEnvelopeItem::FixedY))
                q.y += stepY;
        }
    envelope->Repair();
    // The repair may change the order, so the held point is looked up again by address. If it is
    // gone the index becomes -1 and the contact holds nothing.
    contact.index = D::IndexOf(items, &p);
}

void MEnvelopeGraph::DragCurvature(Contact& contact, MVector2DT<int> pos, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    MEnvelope::PointList& items = envelope->items;
    // The handle belongs to the segment that starts at the held index, so the last point has none.
    if (contact.index + 1 >= items.GetCount())
        return;
    MEnvelopeItem& p = items.Point(contact.index);
    MEnvelopeItem const& q = items.Point(contact.index + 1);
    std::int32_t const flags = MEnvelopeItemType::GetInfo(p.type).flags;
    bool const freeX = (flags & MEnvelopeItemType::Info::FreeX) != 0;
    bool const adjustable = (flags & MEnvelopeItemType::Info::Adjustable) != 0;
    // The sign follows the direction of the segment: on a falling or level one moving up raises
    // the curvature, on a rising one moving down does. Ten pixels down on a rising segment give s
    // = 10, a change of 0.05 at the normal step.
    int const s = p.y >= q.y ? contact.anchor.y - pos.y : pos.y - contact.anchor.y;
    int const ax = contact.anchor.x - pos.x;
    if (modifiers & (D::Command | D::Shift))
    {
        contact.cursorHidden = 1;
        // Steps add up from move to move. This works because Move returns the pointer to the
        // anchor in this mode, so each distance is counted once.
        if (freeX)
            p.curvatureX += ax * D::PreciseHandleStep;
        if (adjustable)
            p.curvature += s * D::PreciseHandleStep;
    }
    else if (flags & MEnvelopeItemType::Info::HandleOnCurve)
    {
        // Also relative, but here the anchor follows the pointer, so each move adds just the
        // distance since the last one.
        if (freeX)
            p.curvatureX += ax * D::HandleStep;
        if (adjustable)
            p.curvature += s * D::HandleStep;
    }
    else
    {
        // On the chord: the handle follows the pointer (a segment of no
        // width or height keeps that value).
        if (freeX && q.x != p.x)
            p.curvatureX = (ValueX(pos.x) - p.x) * 2 / (q.x - p.x) - 1;
        // Maps the segment to -1 at its start, 0 in the middle and 1 at its end. From p.y = 1 to
        // q.y = 0 a pointer at 0.25 gives -0.75 * 2 / -1 - 1 = 0.5, so falling segments need no
        // special case.
        if (adjustable && q.y != p.y)
            p.curvature = (ValueY(pos.y) - p.y) * 2 / (q.y - p.y) - 1;
    }
    // Needed in all modes: steps can add up past the ends, and on the chord the pointer can leave
    // the segment.
    p.curvatureX = std::clamp(p.curvatureX, -1.0, 1.0);
    p.curvature = std::clamp(p.curvature, -1.0, 1.0);
    // The other selected points take the resulting values, not the step, so differing curvatures
    // become equal on the first move. Locked points keep theirs.
    if (p.HasFlag(MEnvelopeItem::Selected) && envelope->GetSelectedCount() >= 2)
        for (int i = 0; i < items.GetCount(); ++i)
        {
            MEnvelopeItem& o = items.Point(i);
            if (&o != &p && o.HasFlag(MEnvelopeItem::Selected) && !o.HasFlag(MEnvelopeItem::Locked))
            {
                o.curvatureX = p.curvatureX;
                o.curvature = p.curvature;
            }
        }
}

void MEnvelopeGraph::DragLine(MGraphEditor& theEditor, Contact& contact, MVector2DT<int> pos, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    MEnvelope::PointList& items = envelope->items;
    if (contact.index + 1 >= items.GetCount())
        return;
    double shift = 0;
    // Only Command makes a line drag precise; Shift has no effect here, unlike in the point and
    // handle drags.
    if (modifiers & D::Command)
    {
        contact.cursorHidden = 1;
        shift = (envelope->maxY - envelope->minY) * (contact.anchor.y - pos.y) * D::PreciseStep;
    }
    else
    {
        // Prepared anew on each move, because the previous move shifted the points the curve is
        // computed from.
        computer.Initialize(*envelope, 1, 1);
        double x = ValueX(pos.x), t = ValueY(pos.y);
        if (envelope->snapToGridX)
            x = SnapX(theEditor, x);
        if (envelope->snapToGridY)
            t = SnapY(theEditor, t);
        // The distance from the curve to the pointer at the same X: with the curve at 0.3 and the
        // pointer at 0.45, the ends go up by 0.15 and the line follows the pointer.
        shift = t - computer.Get(x);
    }
    for (int i : {contact.index, contact.index + 1})
    {
        MEnvelopeItem& p = items.Point(i);
        if (!p.HasFlag(MEnvelopeItem::FixedY | MEnvelopeItem::Locked))
            p.y += shift;
    }
    // Only Y values changed, so the held index is kept without the search DragPoint needs.
    envelope->Repair();
}

void MEnvelopeGraph::DragRod(Contact& contact, MVector2DT<int> pos)
{
    MEnvelope::PointList& items = envelope->items;
    if (items.GetCount() < 2 || contact.index >= items.GetCount())
        return;
    MEnvelopeItem& p = items.Point(contact.index);
    double left = 0, right = 0;
    // Gives how far the smoothing can reach on each side; the stored widths are fractions of these
    // distances.
    items.GetSmoothWidthExtremes(contact.index, left, right);
    double const e = contact.kind == KindRodLeft ? left : right;
    // A rod with no room has no length to divide by, so its width stays as it is.
    if (e == p.x)
        return;
    // The same formula serves both sides because the signs cancel. With the point at 0.5, a right
    // end of 0.9 and a left end of 0.1, pointers at 0.6 and 0.4 both give 0.25. Crossing the point
    // gives 0, passing the end gives 1.
    double const w = std::clamp((ValueX(pos.x) - p.x) / (e - p.x), 0.0, 1.0);
    // std::clamp lets NaN through, since comparisons with it are false, so it is caught here
    // before it is stored.
    if (std::isnan(w))
        return;
    bool const both = p.HasFlag(MEnvelopeItem::SymmetricSmoothing);
    if (contact.kind == KindRodLeft || both)
        p.smoothX1 = w;
    if (contact.kind == KindRodRight || both)
        p.smoothX2 = w;
    if (p.HasFlag(MEnvelopeItem::Selected) && envelope->GetSelectedCount() >= 2)
        for (int i = 0; i < items.GetCount(); ++i)
        {
            MEnvelopeItem& o = items.Point(i);
            if (&o != &p && o.HasFlag(MEnvelopeItem::Selected) && !o.HasFlag(MEnvelopeItem::Locked))
            {
                // Both widths are copied, even if only one side was dragged. They are fractions,
                // so the rods can still differ in length where the neighbours are nearer or
                // farther.
                o.smoothX1 = p.smoothX1;
                o.smoothX2 = p.smoothX2;
            }
        }
}

int MEnvelopeGraph::Wheel(MGraphEditor& theEditor, int c, MVector2DT<int> pos, int amount, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    if ((modifiers & (D::Command | D::Alt | D::Shift)) || envelope->drawingMode)
        return 0;
    char leftSide = 0;
    int const index = PointWidthAtPos(theEditor, char(c > 0), pos, leftSide);
    if (index < 0)
        return 0;
    // Amounts below a full notch of 120 count as one step by their sign, so fine wheels still act:
    // 30 gives 0.05. Larger ones count whole notches: 300 / 120 = 2.5 is cut to 2 and gives 0.10.
    double const step = amount >= -119 && amount <= 119 ? (amount > 0   ? D::WheelStep
                                                           : amount < 0 ? -D::WheelStep
                                                                        : 0.0)
                                                        : std::trunc(amount / 120.0) * D::WheelStep;
    int selected = 0;
    {
        MLockerT<1> const locker(envelope->synchronizer);
        // The hit test ran before this lock was taken, so the index is checked again against the
        // current list.
        if (index >= envelope->items.GetCount())
            return 0;
        selected = envelope->GetSelectedCount();
        // The selection moves together only if the pointed point belongs to it; otherwise just
        // that point changes.
        bool const group = selected > 0 && envelope->items.Point(index).HasFlag(MEnvelopeItem::Selected);
        for (int i = 0; i < envelope->items.GetCount(); ++i)
        {
            MEnvelopeItem& p = envelope->items.Point(i);
            if (group ? !p.HasFlag(MEnvelopeItem::Selected) : i != index)
                continue;
            p.smoothX1 = std::clamp(p.smoothX1 + step, 0.0, 1.0);
            // A symmetric point copies the left width instead of stepping its own right one, which
            // makes the sides equal even if they differed before.
            p.smoothX2 =
                p.HasFlag(MEnvelopeItem::SymmetricSmoothing) ? p.smoothX1 : std::clamp(p.smoothX2 + step, 0.0, 1.0);
        }
    }
    // Repainted first: a listener may take the editor down.
    theEditor.Invalidate();
    // With fewer than two selected points the report names the pointed point, otherwise the whole
    // envelope.
    Report(selected < 2 ? index : -1);
    return 1;
}

int MEnvelopeGraph::KeyUp(MGraphEditor& theEditor, int key, std::uint8_t modifiers)
{
    namespace D = MEnvelopeGraphEditingDetail;
    if (key == 'A')
    {
        if (!(modifiers & D::Command))
            return 0;
        {
            MLockerT<1> const locker(envelope->synchronizer);
            // Selecting changes flags only, so the view is repainted but no change is reported.
            envelope->SelectAll();
        }
        theEditor.Invalidate();
        return 1;
    }
    if (key != D::E::KeyDelete)
        return 0;
    {
        MLockerT<1> const locker(envelope->synchronizer);
        // With nothing selected the key counts as unused and is returned to the caller.
        if (envelope->GetSelectedCount() == 0)
            return 0;
        envelope->DeleteSelection();
    }
    theEditor.Invalidate();
    Report(-1);
    return 1;
}

void MEnvelopeGraph::PutPoint(MGraphEditor& theEditor, int c, int x, int y, int dx, char onLine)
{
    namespace D = MEnvelopeGraphEditingDetail;
    if (c < 0 || c >= ContactCount)
        return;
    Contact& contact = contacts[c];
    {
        MLockerT<1> const locker(envelope->synchronizer);
        MEnvelope::PointList& items = envelope->items;
        // Both tests come before anything is allocated or changed, so a refused insertion leaves
        // the envelope and the contact as they were.
        if (items.GetCount() >= maxPoints || !HasUsableRange())
            return;
        double px = ValueX(x);
        if (envelope->snapToGridX)
            px = SnapX(theEditor, px);
        int at = 0;
        // Goes past points with the same X, so a new point lands behind its equals: with points at
        // 0, 0.5, 0.5 and 1, a new one at 0.5 gets index 3.
        while (at < items.GetCount() && items.Point(at).x <= px)
            ++at;
        double py = 0;
        // Taking the curve's own value keeps the point on the curve instead of at the pointer's
        // row. A Y grid overrules this, since the value must then lie on the grid.
        if (onLine && !envelope->snapToGridY && LineAtPos(theEditor, 0, MVector2DT<int>(x, y)) >= 0)
            py = computer.Get(px);
        else
        {
            py = ValueY(y);
            if (envelope->snapToGridY)
                py = SnapY(theEditor, py);
        }
        auto* item = new MEnvelopeItem(px, py, 0);
        // Before the first point there is no predecessor, so the settings come from the point that
        // was first until now.
        if (items.GetCount() > 0)
            item->CopySettings(items.Point(at > 0 ? at - 1 : 0));
        items.Insert(at, item);
        envelope->RepairFull();
        contact.kind = KindPoint;
        // The full repair may move or drop the new point, so its index is taken only afterwards;
        // the checks below depend on it.
        contact.index = D::IndexOf(items, item);
        if (contact.index < 0)
            return;

        // A stroke keeps its corners only: the previous stroke point goes
        // when it lies within half a pixel of the line from the point
        // beyond it to the new one (fixed and locked points stay).
        auto redundant = [&](int middle, int far)
        {
            MEnvelopeItem const& b = items.Point(middle);
            MEnvelopeItem const& a = items.Point(far);
            if (b.HasFlag(D::Protected))
                return false;
            // Measured in pixels, so the half-pixel limit means the same to the eye at any zoom.
            double const ax = PixelX(a.x), ay = PixelY(a.y);
            // The far point lies in the pointer's column, so the line is vertical and the division
            // below would be by zero.
            if (ax == x)
                return false;
            // The line's row at the middle point's column. From (0, 0) to a pointer at (10, 10), a
            // middle point at column 5 and row 5.3 is 0.3 off the line and goes.
            double const line = ay + (y - ay) * (PixelX(b.x) - ax) / (x - ax);
            return std::fabs(PixelY(b.y) - line) < 0.5;
        };
        int const i = contact.index;
        // A negative dx is a stroke to the right, so its previous point lies left of the new one
        // and deleting it moves the new point down by one index. For a stroke to the left the
        // previous point lies after it and the index stays.
        if (dx < 0 && i >= 2 && redundant(i - 1, i - 2))
        {
            items.Delete(i - 1);
            contact.index = i - 1;
        }
        else if (dx > 0 && i + 2 < items.GetCount() && redundant(i + 1, i + 2))
            items.Delete(i + 1);
    }
    theEditor.Invalidate();
    // Called after the lock scope, because this may fire the change event at once.
    SetChanged(contact, 0);
}

bool MEnvelopeGraph::DeletePoint(MGraphEditor& theEditor, int c, int x, int y)
{
    namespace D = MEnvelopeGraphEditingDetail;
    if (c < 0 || c >= ContactCount)
        return false;
    {
        MLockerT<1> const locker(envelope->synchronizer);
        if (envelope->items.GetCount() <= minPoints)
            return false;
        // Count, hit test and deletion share one lock, so the index cannot go stale in between.
        int const index = PointAtPos(theEditor, char(c > 0), MVector2DT<int>(x, y));
        if (index < 0 || envelope->items.Point(index).HasFlag(D::Protected))
            return false;
        envelope->items.Delete(index);
        envelope->RepairFull();
    }
    theEditor.Invalidate();
    SetChanged(contacts[c], 0);
    return true;
}

void MEnvelopeGraph::DeletePoints(MGraphEditor& theEditor, int c, int x, int, int lastX)
{
    namespace D = MEnvelopeGraphEditingDetail;
    if (c < 0 || c >= ContactCount)
        return;
    int const r = D::StrokeReach(theEditor);
    int low = 0, high = 0;
    // On a press, where both columns are equal, the interval starts at x itself: with x = 10 and r
    // = 3 it covers 10 to 13.
    D::StrokeInterval(x, lastX, r, x, low, high);
    bool deleted = false;
    {
        MLockerT<1> const locker(envelope->synchronizer);
        if (HasUsableRange())
        {
            MEnvelope::PointList& items = envelope->items;
            // Runs backwards, so a deletion does not shift the points still to be visited.
            for (int i = items.GetCount() - 1; i >= 0; --i)
            {
                MEnvelopeItem const& p = items.Point(i);
                int const column = D::Trunc(PixelX(p.x));
                if (column >= low && column <= high && !p.HasFlag(D::Protected))
                {
                    items.Delete(i);
                    deleted = true;
                }
            }
            envelope->RepairFull();
        }
    }
    theEditor.Invalidate();
    // A stroke over empty columns repaints but leaves no report owed.
    if (deleted)
        SetChanged(contacts[c], 0);
}

void MEnvelopeGraph::ReplacePoints(MGraphEditor& theEditor, int c, int x, int y, int lastX)
{
    namespace D = MEnvelopeGraphEditingDetail;
    if (c < 0 || c >= ContactCount)
        return;
    Contact& contact = contacts[c];
    int const r = D::StrokeReach(theEditor);
    int low = 0, high = 0;
    // Reaches to both sides on a press, unlike erasing: with x = 10 and r = 3 it covers 7 to 13.
    D::StrokeInterval(x, lastX, r, x - r, low, high);
    bool stayed = false, room = false;
    {
        MLockerT<1> const locker(envelope->synchronizer);
        if (!HasUsableRange())
            return;
        if (envelope->snapToGridX)
        {
            // The ends are drawn to the grid and widened by one pixel, so that points on the grid
            // lines at either end are still caught when their columns are cut to whole numbers.
            low = D::Round(PixelX(SnapX(theEditor, ValueX(low)))) - 1;
            high = D::Round(PixelX(SnapX(theEditor, ValueX(high)))) + 1;
        }
        int const left = D::Round(PixelX(envelope->minX)), right = D::Round(PixelX(envelope->maxX));
        // A pointer beyond the envelope's edge still reaches the points on the edge. The bounds
        // are sorted because the left column may be the larger one.
        low = std::clamp(low, std::min(left, right), std::max(left, right));
        high = std::clamp(high, std::min(left, right), std::max(left, right));
        double row = ValueY(y);
        if (envelope->snapToGridY)
            row = SnapY(theEditor, row);
        MEnvelope::PointList& items = envelope->items;
        for (int i = items.GetCount() - 1; i >= 0; --i)
        {
            MEnvelopeItem& p = items.Point(i);
            int const column = D::Trunc(PixelX(p.x));
            if (column < low || column > high)
                continue;
            // With an X grid the swept points stay and only take the row, so the stroke sets
            // values on existing points. A point fixed in Y keeps its value but still counts as
            // stayed, so no new point is put beside it.
            if (envelope->snapToGridX || p.HasFlag(D::Protected))
            {
                stayed = true;
                if (!p.HasFlag(MEnvelopeItem::FixedY))
                    p.y = row;
            }
            else
                items.Delete(i);
        }
        envelope->RepairFull();
        envelope->DeleteDuplicities();
        // Counted after the deletions, so a full envelope can take a stroke point as soon as the
        // sweep has removed one.
        room = items.GetCount() < maxPoints;
    }
    if (!stayed && room)
    {
        // The stroke point; the stroke does not turn into a point drag.
        PutPoint(theEditor, c, x, y, lastX - x, 0);
        // With the index at -1 the next Move continues the stroke; otherwise it would drag the
        // point just put.
        contact.index = -1;
    }
    theEditor.Invalidate();
    // Also covers steps that put no point but gave swept points a new value.
    SetChanged(contact, 0);
}

void MEnvelopeGraph::GetContextItems(MGraphEditor& theEditor, int c, MVector2DT<int> pos,
                                     MPointerList<MEnvelopeItem, 0>& items, char& insertAllowed)
{
    items.Clear();
    insertAllowed = 1;
    // Drawing mode skips the hit test, so the window works on the selection wherever the pointer
    // is.
    if (envelope->drawingMode)
    {
        MLockerT<0> const locker(envelope->synchronizer);
        GetSelectedItems(items);
        return;
    }
    MLockerT<0> const locker(envelope->synchronizer);
    // Locked points are not skipped here, unlike on a left press, so the context window can work
    // on them.
    Hit const hit = HitTest(theEditor, char(c > 0), pos, false);
    MEnvelope::PointList& points = envelope->items;
    switch (hit.kind)
    {
    case KindPoint:
        insertAllowed = 0;
        // A point of a larger selection stands for all of it; any other point is handled alone.
        if (points.Point(hit.index).HasFlag(MEnvelopeItem::Selected) && envelope->GetSelectedCount() > 1)
            GetSelectedItems(items);
        else
            items.Add(&points.Point(hit.index));
        break;
    case KindCurvature:
    case KindRodLeft:
    case KindRodRight:
        items.Add(&points.Point(hit.index));
        break;
    case KindLine:
        items.Add(&points.Point(hit.index));
        items.Add(&points.Point(hit.index + 1));
        break;
    default:
        // Over empty space the window works on the selection, or on all points when none is
        // selected.
        GetSelectedItems(items);
        break;
    }
}

void MEnvelopeGraph::ForwardGenerateDoc(MGraphEditor& theEditor, MDocumentationContext& context)
{
    if (MWindows::EnableDocumentation == 2 || envelope == nullptr)
        return;
    MPointerList<MEnvelopeItem, 0> items;
    {
        MLockerT<0> const locker(envelope->synchronizer);
        GetSelectedItems(items);
    }
    // The menu is built only for its documentation page and not opened, so the position is just
    // the origin.
    MEnvelopeGraphMenu menu(theEditor, *this, MVector2DT<int>(0, 0), items, 1);
    menu.GenerateDocWindow(context, MStringT<60>(), 1);
}
