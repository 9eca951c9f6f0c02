/*
 * Shows an envelope in a graph editor, finds what lies under the pointer and keeps the envelope's
 * lifetime and saved state. Paint copies the envelope into snapshot under a short lock and points
 * the evaluator at that copy; the later paint steps read only the copy and share their numbers
 * through PaintFrame. The hit tests lock the live envelope instead, and HitTest tries them in a
 * fixed order. Drawing and hit testing use the same handle and rod formulas, so a change to one
 * side needs the same change on the other.
 */
#include "graphs/envelope/MEnvelopeGraph.h"

#include "color/MColor.h"
#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "geometry/MLineParams.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MLocale.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MEnvelopeGraphDetail
{
constexpr std::uint8_t Command = MSystemEventParams::FlagCommand;
constexpr std::uint8_t Alt = MSystemEventParams::FlagOption;
// Segments narrower than this in X count as vertical, where a value at the middle X would say
// nothing about the middle of the line.
constexpr double OnCurveTolerance = 0.00001;

// Rectangles that do not overlap give one with x2 below x1 or y2 below y1, so callers have to test
// the result.
MRectT<int> Intersect(MRectT<int> const& a, MRectT<int> const& b)
{
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), so shapes do not change size when
// they scroll past pixel 0.
int Round(double v)
{
    return int(std::floor(v + 0.5));
}

// Truncated toward zero, as the hit tests take pixel positions.
int Trunc(double v)
{
    return int(std::trunc(v));
}

// A radius in standard units as pixels of the editor's window style.
int RadiusX(MGraphEditor& editor, int units, char wide)
{
    // Without a style the units are taken as pixels. The hit tests use this radius for vertical
    // distances too; wide doubles it.
    MStyle* const style = editor.GetWindowStyle();
    int const r = style != nullptr ? style->ConvertStandardX(units) : units;
    return wide ? 2 * r : r;
}

MColor WithAlpha(MColor color, int alpha)
{
    color.A = std::uint8_t(alpha);
    return color;
}

// Black on bright colours, the channels raised to white on dark ones.
MColor ContrastOf(MColor color)
{
    // The largest channel decides: (200, 100, 50) becomes black, while (100, 50, 0) is scaled by
    // 255 / 100 to (255, 127, 0).
    int const m = std::max({int(color.R), int(color.G), int(color.B)});
    int const t = m < 128 ? 255 : 0;
    auto channel = [m, t](int c)
    {
        // Black has no channel to scale and would divide by zero, so it becomes white directly.
        return std::uint8_t(m == 0 ? t : c * t / m);
    };
    return MColor(channel(color.R), channel(color.G), channel(color.B), color.A);
}

int CursorOfKind(int kind)
{
    switch (kind)
    {
    case MEnvelopeGraph::KindRectangle:
        return MStdCursor::Arrow;
    case MEnvelopeGraph::KindCurvature:
        return MStdCursor::Link;
    case MEnvelopeGraph::KindLine:
        return MStdCursor::ArrowUD;
    case MEnvelopeGraph::KindRodLeft:
    case MEnvelopeGraph::KindRodRight:
        return MStdCursor::ArrowLR;
    default:
        return MStdCursor::Move;
    }
}

// Asked by both the painting and the hit test, so that exactly the handles that are drawn can be
// grabbed.
bool HasCurvature(MEnvelopeItem const& item)
{
    return (MEnvelopeItemType::GetInfo(item.type).flags &
            (MEnvelopeItemType::Info::FreeX | MEnvelopeItemType::Info::Adjustable)) != 0;
}

// Restores a drawer's clip when it goes out of scope.
struct ClipRestore
{
    MDrawer& drawer;
    MRectT<int> saved;
    ~ClipRestore() { drawer.SetClipRect(saved); }
};
} // namespace MEnvelopeGraphDetail

MEnvelopeGraph::MEnvelopeGraph()
{
    xUnits.Initialize(0, 10, 1);
    yUnits.Initialize(0, 10, 1);
    // The evaluator is initialized from *envelope, so the envelope has to exist first.
    CreateEnvelope();
    computer.Initialize(*envelope, 1, 0);
}

MEnvelopeGraph::~MEnvelopeGraph()
{
    // The editor may outlive the graph. Only pointers that still lead into this graph are cleared;
    // one that has been set to something else stays.
    if (editor != nullptr)
    {
        if (editor->xAxisOverride == &xUnits)
            editor->xAxisOverride = nullptr;
        if (editor->yAxisOverride == &yUnits)
            editor->yAxisOverride = nullptr;
        if (editor->paintSynchronizer == &lock)
            editor->paintSynchronizer = nullptr;
    }
    if (ownsEnvelope)
        delete envelope;
}

void MEnvelopeGraph::CreateEnvelope()
{
    // Allocated before the old envelope is deleted, so a failing allocation leaves the graph with
    // a valid one.
    MEnvelope* const created = new MEnvelope();
    if (ownsEnvelope)
        delete envelope;
    envelope = created;
    ownsEnvelope = 1;
}

// With owned 0 the caller must keep other alive while the graph uses it; otherwise the graph
// deletes it. Passing the graph's own envelope with 0 hands its ownership to the caller.
void MEnvelopeGraph::SetEnvelope(MEnvelope& other, char owned)
{
    // Handing the graph its own envelope keeps it alive.
    if (ownsEnvelope && envelope != &other)
        delete envelope;
    envelope = &other;
    ownsEnvelope = owned;
}

MEnvelope* MEnvelopeGraph::GetPresetEnvelope()
{
    return envelope;
}

MSynchronizer* MEnvelopeGraph::GetPresetEnvelopeLock()
{
    return envelope != nullptr ? envelope->synchronizer : nullptr;
}

void MEnvelopeGraph::PresetEnvelopeLoaded()
{
    if (envelope == nullptr)
        return;
    // No single point stands for a loaded preset, hence -1 instead of an index.
    Report(-1);
}

void MEnvelopeGraph::GetRange(double& minimumX, double& maximumX, double& minimumY, double& maximumY)
{
    minimumX = envelope->minX;
    maximumX = envelope->maxX;
    minimumY = envelope->minY;
    maximumY = envelope->maxY;
}

bool MEnvelopeGraph::HasUsableRange() const
{
    return envelope != nullptr && HasUsableRange(*envelope);
}

bool MEnvelopeGraph::HasUsableRange(MEnvelope const& env)
{
    // An empty range would divide by zero in the pixel mapping, and an infinite one would yield no
    // usable positions. A range with max below min passes, which is why later code orders the two
    // ends itself.
    return env.maxX != env.minX && env.maxY != env.minY && std::isfinite(env.maxX - env.minX) &&
           std::isfinite(env.maxY - env.minY);
}

bool MEnvelopeGraph::Immovable(MEnvelopeItem const& item) const
{
    // A point fixed on one axis alone can still move along the other and does not count.
    return item.HasFlag(MEnvelopeItem::Locked) ||
           (item.HasFlag(MEnvelopeItem::FixedX) && item.HasFlag(MEnvelopeItem::FixedY));
}

void MEnvelopeGraph::Zoomed(MGraphEditor& theEditor)
{
    // The envelope's range may have changed since the last call, so it is copied before the base
    // class works with the view.
    GetRange(minX, maxX, minY, maxY);
    MGraphWithRanges<MEnvelopeGraphBase>::Zoomed(theEditor);
    UpdateUnits(theEditor);
}

void MEnvelopeGraph::UpdateUnits(MGraphEditor& theEditor)
{
    // The destructor clears this again, but only if it is still this graph's lock.
    if (theEditor.paintSynchronizer == nullptr)
        theEditor.paintSynchronizer = &lock;
    // The unit renderers are changed and attached under the same lock, so that a holder of it
    // finds either the old units or the new ones.
    MLockerT<1> const locker(theEditor.paintSynchronizer);
    int const unitsX = envelope->overrideUnitsX;
    // An override of 12 gives the units 1 to 12; 2 or 101 lies outside the limits and is ignored.
    // A valid override wins over grid snapping on this axis.
    if (unitsX >= 3 && unitsX <= 100)
    {
        xUnits.Initialize(1, unitsX, 1);
        theEditor.xAxisOverride = &xUnits;
    }
    else if (theEditor.snapX.GetCount() == 0 && envelope->snapToGridX)
    {
        xUnits.Initialize(1, 5, 1);
        theEditor.xAxisOverride = &xUnits;
    }
    else
        theEditor.xAxisOverride = nullptr;
    // The order differs from X: without snap positions in the editor, snapToGridY gives 5 units
    // even if overrideUnitsY is 12. With snap positions only the override counts.
    int const unitsY = theEditor.snapY.GetCount() != 0 ? envelope->overrideUnitsY
                       : envelope->snapToGridY         ? 5
                                                       : envelope->overrideUnitsY;
    if (unitsY >= 3 && unitsY <= 100)
    {
        yUnits.Initialize(1, unitsY, 1);
        theEditor.yAxisOverride = &yUnits;
    }
    else
        theEditor.yAxisOverride = nullptr;
}

// Takes no lock, so it works on the live envelope under the caller's lock as well as on the
// snapshot. A point must follow segment, because segment + 1 is read unchecked.
void MEnvelopeGraph::GetCurvaturePos(MEnvelope& env, MEnvelopeComputer& evaluator, int segment, double& x, double& y)
{
    MEnvelopeItem const& p = env.items.Point(segment);
    MEnvelopeItem const& q = env.items.Point(segment + 1);
    if (MEnvelopeItemType::GetInfo(p.type).flags & MEnvelopeItemType::Info::HandleOnCurve)
    {
        if (std::fabs(p.x - q.x) >= MEnvelopeGraphDetail::OnCurveTolerance)
        {
            x = (p.x + q.x) / 2;
            y = evaluator.Get(x);
        }
        else
        {
            x = p.x;
            y = (p.y + q.y) / 2;
        }
        return;
    }
    // Curvature runs from -1 at the left point's value to 1 at the right one's, with 0 in the
    // middle. Between heights 0.2 and 0.8 a curvature of 0.5 gives (1.5 * 0.8 + 0.5 * 0.2) / 2 =
    // 0.65.
    x = ((p.curvatureX + 1) * q.x + (1 - p.curvatureX) * p.x) / 2;
    y = ((p.curvature + 1) * q.y + (1 - p.curvature) * p.y) / 2;
}

void MEnvelopeGraph::GetCurvaturePos(int segment, double& x, double& y)
{
    MLockerT<0> const locker(envelope->synchronizer);
    GetCurvaturePos(*envelope, computer, segment, x, y);
}

// The pointers lead into the envelope's own list and last only until its points change. No lock is
// taken here, so the caller has to keep the points in place while using them.
void MEnvelopeGraph::GetSelectedItems(MPointerList<MEnvelopeItem, 0>& items)
{
    items.Clear();
    int const n = envelope->items.GetCount();
    for (int i = 0; i < n; ++i)
        if (envelope->items.Point(i).HasFlag(MEnvelopeItem::Selected))
            items.Add(&envelope->items.Point(i));
    // An empty selection stands for the whole envelope, so the list is empty only when there are
    // no points.
    if (items.GetCount() == 0)
        for (int i = 0; i < n; ++i)
            items.Add(&envelope->items.Point(i));
}

int MEnvelopeGraph::PointAtPos(MGraphEditor& theEditor, char wide, MVector2DT<int> position)
{
    namespace D = MEnvelopeGraphDetail;
    // HitTest calls this while it holds the same lock shared, so nested shared holds must stay
    // possible; the same goes for the other position tests.
    MLockerT<0> const locker(envelope->synchronizer);
    if (!HasUsableRange())
        return -1;
    int const r = D::RadiusX(theEditor, 6, wide);
    for (int i = 0; i < envelope->items.GetCount(); ++i)
    {
        MEnvelopeItem const& p = envelope->items.Point(i);
        // The area is a square around the point, not a circle. Where points overlap, the first in
        // list order is found.
        if (std::abs(D::Trunc(PixelX(p.x)) - position.x) <= r && std::abs(D::Trunc(PixelY(p.y)) - position.y) <= r)
            return i;
    }
    return -1;
}

int MEnvelopeGraph::PointCurvatureAtPos(MGraphEditor& theEditor, char wide, MVector2DT<int> position)
{
    namespace D = MEnvelopeGraphDetail;
    MLockerT<0> const locker(envelope->synchronizer);
    if (!HasUsableRange())
        return -1;
    int const r = D::RadiusX(theEditor, 4, wide);
    // The last point starts no segment, and writing i + 1 also keeps an empty list out of the
    // loop.
    for (int i = 0; i + 1 < envelope->items.GetCount(); ++i)
    {
        if (!D::HasCurvature(envelope->items.Point(i)))
            continue;
        double x = 0, y = 0;
        GetCurvaturePos(*envelope, computer, i, x, y);
        if (std::abs(D::Trunc(PixelX(x)) - position.x) <= r && std::abs(D::Trunc(PixelY(y)) - position.y) <= r)
            return i;
    }
    return -1;
}

int MEnvelopeGraph::PointWidthAtPos(MGraphEditor& theEditor, char wide, MVector2DT<int> position, char& leftSide)
{
    namespace D = MEnvelopeGraphDetail;
    MLockerT<0> const locker(envelope->synchronizer);
    int const n = envelope->items.GetCount();
    // A single point has no neighbour to smooth towards, so it has no rod, neither here nor in
    // PaintPoints.
    if (n < 2 || !HasUsableRange())
        return -1;
    int const rx = D::RadiusX(theEditor, 8, wide);
    int const ry = D::RadiusX(theEditor, 6, wide);
    for (int i = 0; i < n; ++i)
    {
        MEnvelopeItem const& p = envelope->items.Point(i);
        if (std::abs(D::Trunc(PixelY(p.y)) - position.y) > ry)
            continue;
        double left = 0, right = 0;
        // The extremes are the farthest X values the rod may reach, and smoothX1 and smoothX2 are
        // the used shares of the way there. A point at 0.5 with left extreme 0.2 and smoothX1 0.5
        // has its left end at 0.35.
        envelope->items.GetSmoothWidthExtremes(i, left, right);
        double const w2 = p.HasFlag(MEnvelopeItem::SymmetricSmoothing) ? p.smoothX1 : p.smoothX2;
        int const a = D::Trunc(PixelX(p.x + (left - p.x) * p.smoothX1));
        int const b = D::Trunc(PixelX(p.x + (right - p.x) * w2));
        int const px = D::Trunc(PixelX(p.x));
        // The first part keeps a rod of zero length within reach; the second accepts the drawn
        // length, with the ends ordered in case the axis runs backwards.
        if (std::abs(px - position.x) <= rx || (position.x >= std::min(a, b) && position.x <= std::max(a, b)))
        {
            // Written only on a hit. A position exactly on the point counts as the right side.
            leftSide = char(position.x < PixelX(p.x));
            return i;
        }
    }
    return -1;
}

int MEnvelopeGraph::LineAtPos(MGraphEditor& theEditor, char wide, MVector2DT<int> position)
{
    namespace D = MEnvelopeGraphDetail;
    MLockerT<0> const locker(envelope->synchronizer);
    int const n = envelope->items.GetCount();
    if (n < 2 || !HasUsableRange())
        return -1;
    double const x = ValueX(position.x);
    double const v = computer.Get(x);
    // Only the vertical distance at the pointer's column is measured, so a steep segment is hit in
    // few places beside its line.
    if (std::abs(D::Trunc(PixelY(v)) - position.y) > D::RadiusX(theEditor, 2, wide))
        return -1;
    int const segment = envelope->GetSegmentIndex(x);
    // Positions before the first segment or after the last one have a curve value but no line to
    // drag.
    return segment >= 0 && segment < n - 1 ? segment : -1;
}

MEnvelopeGraph::Hit MEnvelopeGraph::HitTest(MGraphEditor& theEditor, char wide, MVector2DT<int> position,
                                            bool skipLocked)
{
    // Held across all four tests, so an index found by one of them still names the same point when
    // its flags are read.
    MLockerT<0> const locker(envelope->synchronizer);
    auto locked = [this](int i)
    {
        return envelope->items.Point(i).HasFlag(MEnvelopeItem::Locked);
    };
    // Small targets come before large ones: a point also lies on its rod and on its line and could
    // not be grabbed if those were asked first.
    int index = PointAtPos(theEditor, wide, position);
    // With skipLocked a blocked target does not end the search; what lies beneath it can still be
    // found.
    if (index >= 0 && !(skipLocked && Immovable(envelope->items.Point(index))))
        return {KindPoint, index};
    index = PointCurvatureAtPos(theEditor, wide, position);
    if (index >= 0 && !(skipLocked && locked(index)))
        return {KindCurvature, index};
    char leftSide = 0;
    index = PointWidthAtPos(theEditor, wide, position, leftSide);
    if (index >= 0 && !(skipLocked && locked(index)))
        return {leftSide ? KindRodLeft : KindRodRight, index};
    index = LineAtPos(theEditor, wide, position);
    // Dragging a line involves both of its points, so one locked end is enough to rule it out.
    if (index >= 0 && !(skipLocked && (locked(index) || locked(index + 1))))
        return {KindLine, index};
    return {};
}

int MEnvelopeGraph::GetCursor(MGraphEditor& theEditor, MVector2DT<int> position, MCursor**)
{
    namespace D = MEnvelopeGraphDetail;
    Contact const& mouse = contacts[0];
    // A running drag keeps the cursor of what it grabbed, even when the pointer has moved off it.
    if (mouse.Holds())
        return mouse.cursorHidden ? int(MStdCursor::Hollow) : D::CursorOfKind(mouse.kind);
    int const buttons = theEditor.GetButtons();
    if (buttons & D::Alt)
        return -1;
    if (envelope->drawingMode)
        return MStdCursor::Pen;
    // Locked targets are skipped, so they do not show a drag cursor.
    Hit const hit = HitTest(theEditor, 0, position, true);
    if (hit.kind >= 0)
        return D::CursorOfKind(hit.kind);
    return (buttons & D::Command) ? int(MStdCursor::Pen) : int(MStdCursor::Arrow);
}

MStringT<60> MEnvelopeGraph::PointText(MGraphEditor& theEditor, MEnvelopeItem& item)
{
    if (pointNameCallback != nullptr)
        return pointNameCallback(this, &item);
    // The point goes to its pixel and back through the editor's view and range, so the text is in
    // the editor's units even where they differ from the envelope's. A quarter into the field,
    // with the view 0.5 to 1 and the range 0 to 200, gives 0.625 and then 125.
    MRectT<int> const& field = theEditor.field;
    double const w = field.x2 - field.x1, h = field.y2 - field.y1;
    double const fx = w != 0 ? (PixelX(item.x) - field.x1) / w : 0.0;
    // Measured from the lower edge, since pixel rows grow downwards while values grow upwards. A
    // field without height gives 0 instead of a division by zero.
    double const fy = h != 0 ? (field.y2 - PixelY(item.y)) / h : 0.0;
    double const vx = theEditor.viewMinX + fx * (theEditor.viewMaxX - theEditor.viewMinX);
    double const vy = theEditor.viewMinY + fy * (theEditor.viewMaxY - theEditor.viewMinY);
    MVector2DT<double> const value(theEditor.rangeMinX + vx * (theEditor.rangeMaxX - theEditor.rangeMinX),
                                   theEditor.rangeMinY + vy * (theEditor.rangeMaxY - theEditor.rangeMinY));
    return theEditor.positionCallback(&theEditor, value);
}

// Points hold the square roots of the gains, so both coordinates are squared before they are
// formatted: 0.5 is shown as the volume of 0.25.
MStringT<60> MEnvelopeGraph::PointNameCallbackGainInOut(MEnvelopeGraph*, MEnvelopeItem* item)
{
    return MStringFormatter(MStringT<60>("In : {0}\nOut : {1}"))
        .arg(MVOLUMETOSTRING(item->x * item->x))
        .arg(MVOLUMETOSTRING(item->y * item->y))
        .GetString();
}

// What one paint works out before it draws, shared by its steps.
struct MEnvelopeGraph::PaintFrame
{
    MGraphEditor& editor;
    MDrawer& drawer;
    // The caller's clip, that clip within the editor's frame, and that
    // within the field.
    MRectT<int> saved;
    MRectT<int> clip;
    MRectT<int> area;
    // The graph's colour, and the line colour drawn from it.
    MColor color;
    MColor drawColor;
    // The curve's value at every column of area, left to right.
    std::vector<double> samples;

    // No check is made: column must lie between area.x1 and area.x2, both included.
    double SampleAt(int column) const { return samples[std::size_t(column - area.x1)]; }
};

// The rectangle a selecting drag spans, in envelope values widened by the
// tolerance; shown only while a contact drags one.
struct MEnvelopeGraph::SelectionBox
{
    bool shown = false;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    bool Contains(MEnvelopeItem const& p) const { return shown && p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
};

void MEnvelopeGraph::Paint(MGraphEditor& theEditor, MDrawer& drawer)
{
    namespace D = MEnvelopeGraphDetail;
    if (envelope == nullptr)
        return;
    MRectT<int> const saved = drawer.GetClipRect();
    // Two clips are needed: the frame limits what is drawn, while the smaller field below sets the
    // columns that are sampled.
    MRectT<int> const clip = D::Intersect(saved, theEditor.frame);
    if (clip.IsEmpty())
        return;
    // Declared before the clip is changed, so each return below hands the drawer back with the
    // caller's clip.
    D::ClipRestore const restore{drawer, saved};
    drawer.SetClipRect(clip);
    MRectT<int> const area = D::Intersect(clip, theEditor.field);
    int const w = area.x2 - area.x1;
    // A width of 0 goes on, because x2 is itself a column and one sample is left to draw.
    if (w < 0)
        return;
    // Must come before the steps below, which read snapshot and the evaluator set up for it.
    if (!TakeSnapshot())
        return;

    MColor const color = GetColorValue(theEditor, drawer);
    // Scales the colour's own alpha by about 200 / 256: 255 becomes 200, and 0 stays 0.
    PaintFrame frame{theEditor, drawer, saved, clip, area, color, D::WithAlpha(color, ((color.A + 1) * 200) >> 8), {}};
    SampleColumns(frame);

    if (fillArea)
        PaintFill(frame);
    PaintCurve(frame);
    // A graph that is drawn freely or cannot be edited shows the curve alone, without points,
    // handles or text.
    if (snapshot.drawingMode || !Has(Editable))
        return;
    SelectionBox const box = PaintSelectionRectangle(drawer);
    PaintPoints(frame, box);
    PaintCurvatureHandles(frame);
    ShowCursorText(theEditor);
}

bool MEnvelopeGraph::TakeSnapshot()
{
    {
        // The lock covers the copying only, so other threads do not have to wait for the drawing.
        MLockerT<0> const locker(envelope->synchronizer);
        if (envelope->items.GetCount() == 0)
            return false;
        snapshot = *envelope;
        snapshot.baseLevel = envelope->baseLevel;
    }
    // From here on the evaluator describes the curve being painted; the hit tests read their curve
    // values from the same evaluator.
    computer.Initialize(snapshot, 1, 0);
    return HasUsableRange(snapshot);
}

void MEnvelopeGraph::SampleColumns(PaintFrame& frame)
{
    MRectT<int> const& area = frame.area;
    int const w = area.x2 - area.x1;
    // One sample more than the width, as the columns at both edges are included.
    frame.samples.assign(std::size_t(w) + 1, 0.0);
    double const start = ValueX(area.x1);
    double const step = (ValueX(area.x1 + w) - start) / (w + 1);
    computer.GetIncreasing(frame.samples.data(), start, step, w + 1);
}

void MEnvelopeGraph::PaintFill(PaintFrame const& frame)
{
    namespace D = MEnvelopeGraphDetail;
    MDrawer& drawer = frame.drawer;
    MRectT<int> const& area = frame.area;
    MEnvelope& env = snapshot;
    drawer.SetClipRect(area);
    fillPolygon.Clear(true);
    for (int k = 0; k <= area.x2 - area.x1; ++k)
    {
        // The bounds are ordered first because std::clamp requires the lower one not to exceed the
        // upper one, and the range may run backwards.
        double const v =
            std::clamp(frame.samples[std::size_t(k)], std::min(env.minY, env.maxY), std::max(env.minY, env.maxY));
        fillPolygon.Add(MVector2DT<double>(area.x1 + k, PixelY(v)));
    }
    MColor const fill = D::WithAlpha(frame.color, ((frame.color.A + 1) * 100) >> 8);
    // The area is filled between the curve and the base level, which need not be the lower edge of
    // the field.
    drawer.PaintHorizontalGraph(fillPolygon, D::Round(PixelY(env.baseLevel)), fill, fill, MColorOp::AlphaBlend,
                                MVector2DT<int>(0, 0));
    // The curve drawn next may use the whole frame, not just the field.
    drawer.SetClipRect(frame.clip);
}

void MEnvelopeGraph::PaintCurve(PaintFrame const& frame)
{
    MDrawer& drawer = frame.drawer;
    MRectT<int> const& area = frame.area;
    MEnvelope& env = snapshot;
    int const n = env.items.GetCount();
    bool const editable = Has(Editable);
    MLineParams line;
    line.Color = frame.drawColor;
    line.Width = drawer.ConvertStandardX(2);
    line.Op = MColorOp::AlphaBlend;
    // Each segment is a stroke of its own, ended by LineFinish. Fewer than two points give no
    // stroke at all.
    for (int i = 0; i + 1 < n; ++i)
    {
        MEnvelopeItem const& p = env.items.Point(i);
        MEnvelopeItem const& q = env.items.Point(i + 1);
        int c0 = int(std::floor(PixelX(p.x) + 0.5));
        int c1 = int(std::floor(PixelX(q.x) + 0.5));
        if (c0 >= frame.editor.field.x2 || c1 < 0)
            continue;
        int const original = c0;
        // Keeps SampleAt inside its samples. Paint has already left when area.x1 exceeds area.x2,
        // so the bounds are in order.
        c0 = std::clamp(c0, area.x1, area.x2);
        c1 = std::clamp(c1, area.x1, area.x2);
        // A point usually lies between two columns, where the sample misses its exact height. An
        // unclamped start therefore uses the point itself, so that the line meets the dot; a
        // clamped start has no point there and takes the sample.
        if (c0 == original && editable)
            drawer.LineToF(MVector2DT<double>(c0, PixelY(p.y)), line);
        else
            drawer.LineToF(MVector2DT<double>(c0, PixelY(frame.SampleAt(c0))), line);
        for (int c = c0 + 1; c <= c1; ++c)
            drawer.LineToF(MVector2DT<double>(c, PixelY(frame.SampleAt(c))), line);
        // Ends on the exact point for the same reason; the clip cuts off whatever lies outside.
        if (editable)
            drawer.LineToF(MVector2DT<double>(PixelX(q.x), PixelY(q.y)), line);
        drawer.LineFinish();
    }
}

MEnvelopeGraph::SelectionBox MEnvelopeGraph::PaintSelectionRectangle(MDrawer& drawer)
{
    namespace D = MEnvelopeGraphDetail;
    SelectionBox box;
    // Any contact may drag the rectangle, not just the mouse in contacts[0].
    for (Contact const& contact : contacts)
        box.shown = box.shown || contact.kind == KindRectangle;
    if (!box.shown)
        return box;
    int const x1 = D::Round(PixelX(selectionRect[0])), y1 = D::Round(PixelY(selectionRect[1]));
    int const x2 = D::Round(PixelX(selectionRect[2])), y2 = D::Round(PixelY(selectionRect[3]));
    // The corners are stored as start and end of the drag, which may run in any direction, so they
    // are ordered for the pixels here and for the values below.
    MRectT<int> const r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    MColor const green = drawer.GetColor(MStdColor::Green);
    drawer.FillRectangle(r, D::WithAlpha(green, ((green.A + 1) * 50) >> 8), MColorOp::AlphaBlend);
    drawer.Rectangle(r, MColor(3, 0, 0, 255), MColorOp::AlphaBlend);
    // Widened so that a point lying exactly on the border is not lost to rounding.
    box.x1 = std::min(selectionRect[0], selectionRect[2]) - MEnvelopeTolerance::Epsilon;
    box.x2 = std::max(selectionRect[0], selectionRect[2]) + MEnvelopeTolerance::Epsilon;
    box.y1 = std::min(selectionRect[1], selectionRect[3]) - MEnvelopeTolerance::Epsilon;
    box.y2 = std::max(selectionRect[1], selectionRect[3]) + MEnvelopeTolerance::Epsilon;
    return box;
}

void MEnvelopeGraph::PaintPoints(PaintFrame const& frame, SelectionBox const& box)
{
    namespace D = MEnvelopeGraphDetail;
    MDrawer& drawer = frame.drawer;
    MEnvelope& env = snapshot;
    int const n = env.items.GetCount();
    MColor const drawColor = frame.drawColor;
    // Dots and rods follow the editor's overlay area, not the frame clip of the curve, and stay
    // within the caller's clip.
    drawer.SetClipRect(D::Intersect(frame.saved, frame.editor.overlayArea));
    int const dot = drawer.ConvertStandardX(3);
    int const bar = drawer.ConvertStandardX(3);
    int const reach = drawer.ConvertStandardX(8);
    int const capW = drawer.ConvertStandardX(3);
    int const capH = drawer.ConvertStandardY(10);
    for (int i = 0; i < n; ++i)
    {
        MEnvelopeItem const& p = env.items.Point(i);
        int const px = D::Round(PixelX(p.x)), py = D::Round(PixelY(p.y));
        // The smoothing rod, capped at both ends.
        if (n > 1)
        {
            double left = 0, right = 0;
            env.items.GetSmoothWidthExtremes(i, left, right);
            double const w2 = p.HasFlag(MEnvelopeItem::SymmetricSmoothing) ? p.smoothX1 : p.smoothX2;
            // Each side reaches at least 8 units, the distance PointWidthAtPos accepts, so a point
            // without smoothing still shows a rod to grab.
            int const a = std::min(D::Round(PixelX(p.x + (left - p.x) * p.smoothX1)), px - reach);
            int const b = std::max(D::Round(PixelX(p.x + (right - p.x) * w2)), px + reach);
            // Centred, with both edges included: a bar of 3 at row 50 covers rows 49 to 51.
            int const top = py - bar / 2;
            drawer.FillRectangle(MRectT<int>(a, top, b, top + bar - 1), drawColor, MColorOp::AlphaBlend);
            int const capTop = py - capH / 2;
            for (int end : {a, b})
            {
                int const capLeft = end - capW / 2;
                drawer.FillRectangle(MRectT<int>(capLeft, capTop, capLeft + capW - 1, capTop + capH - 1), drawColor,
                                     MColorOp::AlphaBlend);
            }
        }
        // The dot: green when selected, red when it cannot move.
        MColor const dotColor = p.HasFlag(MEnvelopeItem::Selected) || box.Contains(p) ? MColor(0, 255, 0, 255)
                                : Immovable(p)                                        ? MColor(255, 0, 0, 255)
                                                                                      : drawColor;
        drawer.FillCircle(MVector2DT<int>(px, py), dot, dotColor, MColorOp::AlphaBlend);
    }
}

void MEnvelopeGraph::PaintCurvatureHandles(PaintFrame const& frame)
{
    namespace D = MEnvelopeGraphDetail;
    MDrawer& drawer = frame.drawer;
    MEnvelope& env = snapshot;
    int const n = env.items.GetCount();
    // PaintPoints has left its own clip set on the drawer.
    drawer.SetClipRect(frame.clip);
    MColor const contrast = D::ContrastOf(frame.drawColor);
    int const handle = drawer.ConvertStandardX(4);
    for (int i = 0; i + 1 < n; ++i)
    {
        if (!D::HasCurvature(env.items.Point(i)))
            continue;
        double x = 0, y = 0;
        GetCurvaturePos(env, computer, i, x, y);
        // Truncated like the hit test, so the drawn centre is the one PointCurvatureAtPos measures
        // from.
        MVector2DT<int> const centre(D::Trunc(PixelX(x)), D::Trunc(PixelY(y)));
        drawer.FillCircle(centre, handle, contrast, MColorOp::AlphaBlend);
        drawer.Circle(centre, handle, frame.drawColor, MColorOp::AlphaBlend);
    }
}

void MEnvelopeGraph::ShowCursorText(MGraphEditor& theEditor)
{
    MEnvelope& env = snapshot;
    int const n = env.items.GetCount();
    Contact const& mouse = contacts[0];
    MStringT<60> text;
    if (mouse.Holds())
    {
        // A contact's index belongs to the live envelope, while the texts come from the snapshot,
        // which may hold fewer points.
        auto valid = [n](int i)
        {
            return i >= 0 && i < n;
        };
        switch (mouse.kind)
        {
        case KindRectangle:
            text = MStringFormatter(MStringT<60>("{0}, {1}\n{2}, {3}"))
                       .arg(theEditor.GetXUnitText(selectionRect[0]))
                       .arg(theEditor.GetYUnitText(selectionRect[1]))
                       .arg(theEditor.GetXUnitText(selectionRect[2]))
                       .arg(theEditor.GetYUnitText(selectionRect[3]))
                       .GetString();
            break;
        case KindPoint:
        case KindSelection:
            if (valid(mouse.index))
                text = PointText(theEditor, env.items.Point(mouse.index));
            break;
        case KindCurvature:
            if (valid(mouse.index))
                text = env.items.Point(mouse.index).GetCurvatureString();
            break;
        case KindLine:
            // The text names both ends, so the following index is checked as well.
            if (valid(mouse.index) && valid(mouse.index + 1))
                text = MStringFormatter(MStringT<60>("A = {0}\nB = {1}"))
                           .arg(PointText(theEditor, env.items.Point(mouse.index)))
                           .arg(PointText(theEditor, env.items.Point(mouse.index + 1)))
                           .GetString();
            break;
        case KindRodLeft:
            if (valid(mouse.index))
                text = Locale.PercentsToString(env.items.Point(mouse.index).smoothX1);
            break;
        case KindRodRight:
            if (valid(mouse.index))
                text = Locale.PercentsToString(env.items.Point(mouse.index).smoothX2);
            break;
        default:
            break;
        }
    }
    else
    {
        // This search runs on the live envelope, so its result is also compared with the
        // snapshot's count before use.
        int const index = PointAtPos(theEditor, 0, theEditor.GetLocalCursorPos());
        if (index >= 0 && index < n)
            text = PointText(theEditor, env.items.Point(index));
    }
    // Without a text the editor's cursor text is left alone, so this graph does not wipe what was
    // set elsewhere.
    if (!text.IsEmpty())
    {
        theEditor.cursorText = text;
        theEditor.cursorTextColor = MColor(0, 0, 0, 0);
        theEditor.cursorTextPos = MVector2DT<int>(0x7FFFFFFF, 0x7FFFFFFF);
    }
}

void MEnvelopeGraph::GetHelpInfo(MXmlItem& item)
{
    auto key = [](char const* name)
    {
        return MStringAndHashT<24>(MStringT<60>(name));
    };
    item.SetAttribute(key(MControl::HelpInfoControlName), MVariant(MStringT<60>("Envelope graph")));
    item.SetAttribute(
        key(MControl::HelpInfoControlAttribute),
        MVariant(MStringT<60>("The envelope has any number of points joined by curves of several types. The "
                              "curvature of each curve can be adjusted by dragging the dot in the middle of the "
                              "arc. The surroundings of each point can be smoothed using the smoothing rod. The "
                              "shape can also be drawn freely in drawing mode, chosen from the context menu.")));
    // Each call appends one sub item, so the order of the calls below is the order of the help
    // entries.
    auto add = [&item](char const* text)
    {
        item.AddSubItem(MStringT<60>(MControl::HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
    };
    add("<control>Left mouse button</control> selects points. Drag a point or the selection, a curvature circle, a "
        "line or a smoothing rod to change it. Hold <shortcut>Shift</shortcut> for precise changes. Hold "
        "<shortcut>Ctrl</shortcut> to create a point and remove the points above and below it.");
    add("<control>Left button double click</control> creates a point. On a point it removes the point, on a "
        "curvature circle it sets the tension to zero and on a smoothing rod it sets its size to zero.");
    add("<control>Right mouse button</control> opens the context window for the object under the mouse or for the "
        "selection. Hold <shortcut>Ctrl</shortcut> to remove the points above and below.");
    add("<control>Middle mouse button drag</control> works like the left button with "
        "<shortcut>Ctrl</shortcut> held.");
    add("<control>Mouse wheel</control> changes the smoothing rod of the point under the mouse.");
    add("<shortcut>Ctrl+A</shortcut> selects all points, <shortcut>Delete</shortcut> deletes the selection.");
}

char MEnvelopeGraph::SaveState(MXmlItem& item)
{
    // An envelope of the caller's is not written here; storing it is up to its owner. The result
    // is 1 in both cases.
    if (ownsEnvelope && envelope != nullptr)
    {
        MXmlStore store(item, true);
        // A shared hold is enough, as storing in this direction only reads the envelope.
        MLockerT<0> const locker(envelope->synchronizer);
        envelope->Store(store, 1);
    }
    return 1;
}

void MEnvelopeGraph::LoadState(MXmlItem& item)
{
    // The same condition as in SaveState, so loading a state cannot overwrite a caller's envelope.
    if (!ownsEnvelope || envelope == nullptr)
        return;
    MXmlStore store(item, false);
    // Store fills the envelope this time, so the hold is exclusive. No change is reported from
    // here, unlike after a loaded preset.
    MLockerT<1> const locker(envelope->synchronizer);
    envelope->Store(store, 1);
}
