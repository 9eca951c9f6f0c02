/*
 * Turns an envelope's points into a list of closed-form pieces ordered by their end position, then
 * evaluates that list on demand. A compile copies and sorts the points, adds a piece for each
 * segment between a leading and a trailing constant, fills in the smooth segments that depend on
 * their neighbours, rounds corners, and finally swaps the finished list in. Evaluation looks up
 * the piece for a position through the cached index and position, and hands whole runs of
 * positions to that piece. A curve must have been compiled or assigned before evaluation, because
 * the lookups index the list without checking that it is empty.
 */
#include "envelopes/MEnvelopeComputer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/MException.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

namespace
{
using MEnvelopeTolerance::Epsilon;
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Holds the envelope's synchronizer in shared mode for a scope. With wait
// clear it makes one try and holds nothing when the try fails.
class SharedHold
{
public:
    SharedHold(MSynchronizer* s, bool wait) : synchronizer(s)
    {
        // An envelope without a synchronizer counts as held: there is nothing to enter, and
        // nothing to exit later.
        if (synchronizer == nullptr)
            return;
        entered = synchronizer->Enter(wait, 0, false);
        // A failed wait throws, while a failed single try just leaves entered false for the caller
        // to test with IsHolding.
        if (!entered && wait)
            MThrowCouldNotAcquireLock();
    }
    ~SharedHold()
    {
        if (entered)
            synchronizer->Exit(0);
    }
    // A copy would exit the synchronizer a second time for a single entry.
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

    bool IsHolding() const { return synchronizer == nullptr || entered; }

private:
    MSynchronizer* synchronizer;
    bool entered = false;
};

MVector2DT<double> At(const MEnvelopeItem& p)
{
    return {p.x, p.y};
}

// The "Mode 2" shape for the unit square: a fourth-order ease, reflected
// through the square's centre for negative curvatures.
MInterpolation::FourthOrder UnitFourthOrder(double c)
{
    MInterpolation::FourthOrder f;
    f.offset = 0.0;
    // On both branches the coefficients add up to 1 and the constant is 0, so the shape runs from
    // 0 to 1. For c = 0.5 it is 0.5 t^4 + 0.5 t; for c = -0.5 it is -0.5 t^4 + 2 t^3 - 3 t^2 + 2.5
    // t, which is the first one turned about (0.5, 0.5).
    f.c4 = c;
    if (c > 0.0)
    {
        f.c3 = 0.0;
        f.c2 = 0.0;
        f.c1 = 1.0 - c;
    }
    else
    {
        f.c3 = -4.0 * c;
        f.c2 = 6.0 * c;
        f.c1 = 1.0 - 3.0 * c;
    }
    f.c0 = 0.0;
    return f;
}

MInterpolation::FourthOrder FittedFourthOrder(double c, MVector2DT<double> from, MVector2DT<double> to)
{
    MInterpolation::FourthOrder f = UnitFourthOrder(c);
    f.MoveToRect(from, to);
    return f;
}

// The "Smooth 2" slope at b between its neighbours a and c: the mean of the
// two secants when b has distinct neighbours on both sides and lies above
// the lower of them, else 0.
double NeighbourSlope(MVector2DT<double> a, MVector2DT<double> b, MVector2DT<double> c)
{
    // For (0, 0), (1, 1), (2, 3) the secants are 1 and 2, giving 1.5. A point at or below its
    // lower neighbour gets slope 0, so the curve lies flat in a valley. The distance tests also
    // keep the divisions away from zero when a neighbour is the point itself.
    if (std::fabs(b.x - a.x) >= 1e-6 && std::fabs(c.x - b.x) >= 1e-6 && std::min(a.y, c.y) < b.y - Epsilon)
        return 0.5 * ((c.y - b.y) / (c.x - b.x) + (b.y - a.y) / (b.x - a.x));
    return 0.0;
}
} // namespace

MEnvelopeComputer::MEnvelopeComputer(MEnvelope& envelope)
{
    // The lists release their storage themselves when this throws.
    Initialize(envelope, 0, 0);
}

MEnvelopeComputer& MEnvelopeComputer::operator=(const MEnvelopeComputer& other)
{
    // Without this test a self-assignment would clear the items it is about to copy.
    if (this == &other)
        return *this;
    lastX = other.lastX;
    lastIndex = other.lastIndex;
    minX = other.minX;
    maxX = other.maxX;
    silentFrom = other.silentFrom;
    if (other.items.GetCount() <= items.GetCapacity())
    {
        // Reuses the storage this computer already has: voices start from a
        // shared curve on the audio thread.
        items.Clear();
        for (int i = 0; i < other.items.GetCount(); ++i)
            items.Add(other.items[i]);
    }
    else
        items = other.items;
    seenCounter = -1;
    // No envelope has a null address, so the unchanged test in Initialize cannot match until a
    // compile has succeeded.
    seenEnvelope = nullptr;
    return *this;
}

void MEnvelopeComputer::ReserveForPoints(int pointCount)
{
    // A compile of n points makes at most 2n + 1 pieces and 2n pending
    // entries (see Compile); the finished curve and the one being built
    // trade places, so both get the room.
    const int pieces = 2 * pointCount + 1;
    for (ItemList* list : {&items, &spare})
        if (pieces > list->GetCapacity())
            list->AllocateSpecific(pieces);
    if (2 * pointCount > pending.GetCapacity())
        pending.AllocateSpecific(2 * pointCount);
}

bool MEnvelopeComputer::Initialize(MEnvelope& envelope, char ignoreBound, char force)
{
    // Only a computer without any curve (the constructor's compile) waits
    // for the synchronizer; every later call keeps its curve while the
    // envelope is held elsewhere, so the audio thread never waits here.
    SharedHold hold(envelope.synchronizer, items.IsEmpty());
    if (!hold.IsHolding())
        return false;
    // The cache and the range are refreshed even when the curve turns out to be unchanged, so the
    // next lookup starts again from the first piece.
    lastIndex = 0;
    lastX = envelope.minX;
    minX = envelope.minX;
    maxX = envelope.maxX;
    // A change counter of 0 never counts as unchanged, so such an envelope is compiled on each
    // call that gets the hold.
    if (force == 0 && envelope.changeCounter != 0 && envelope.changeCounter == seenCounter && &envelope == seenEnvelope)
        return false;
    Compile(envelope, ignoreBound);
    // Taken over only now: a compile that threw is tried again next time.
    seenCounter = envelope.changeCounter;
    seenEnvelope = &envelope;
    return true;
}

void MEnvelopeComputer::Publish()
{
    std::swap(items, spare);
    // The old index may lie beyond the end of a shorter new curve, so lookups restart at the first
    // piece.
    lastIndex = 0;
}

void MEnvelopeComputer::Compile(MEnvelope& envelope, char ignoreBound)
{
    // Also drops the pieces of an earlier compile that threw halfway.
    spare.Clear();
    pending.Clear();
    const int n = envelope.items.GetCount();
    // The product is formed in 64 bits so the comparison cannot overflow, and the limit on n keeps
    // 2n and 2n + 1 within int.
    if (static_cast<long long>(pending.GetCapacity()) < 2LL * n && n < (1 << 28))
        pending.AllocateSpecific(2 * n);
    if (n == 0)
    {
        // Without points the curve is level halfway between the limits: a range of 0 to 1 gives
        // 0.5 everywhere.
        spare.Add(ItemConstant(Far, (envelope.minY + envelope.maxY) / 2.0));
        Publish();
        return;
    }
    if (n == 1)
    {
        spare.Add(ItemConstant(Far, envelope.items.Point(0).y));
        Publish();
        return;
    }
    if (static_cast<long long>(spare.GetCapacity()) < 2LL * n + 1 && n < (1 << 28))
        spare.AllocateSpecific(2 * n + 1);
    CopyPoints(envelope, ignoreBound);

    // With this leading constant at index 0, piece i ends at point i and piece i + 1 starts there.
    // ResolvePending and Round rely on that numbering; three points give pieces 0 to 3.
    spare.Add(ItemConstant(points.Point(0).x, points.Point(0).y));
    for (int i = 1; i < n; ++i)
        AddSegment(i);
    spare.Add(ItemConstant(Far, points.Point(n - 1).y));
    // Has to come before Round: the pending entries hold piece indices, which insertions would
    // shift, and Round reads values and slopes from the finished smooth pieces.
    ResolvePending();
    const double silence = Round(Far);
    Publish();
    // Stored after the swap, so an exception during the build leaves the old silence position
    // together with the old curve.
    silentFrom = silence;
}

void MEnvelopeComputer::CopyPoints(MEnvelope& envelope, char ignoreBound)
{
    const int n = envelope.items.GetCount();
    const bool bound = ignoreBound == 0 && envelope.HasFlag(MEnvelope::ParameterBound);
    points.Clear();
    double previous = -Far;
    bool unsorted = false;
    for (int i = 0; i < n; ++i)
    {
        MEnvelopeItem& copy = points.Add(envelope.items.Point(i));
        if (bound && i < MEnvelope::BoundPointCount)
        {
            // Position, height, curvature and smoothing widths come from the bound point. Type,
            // flags, curvatureX and smoothing type stay those of the envelope's own point.
            const MEnvelopeItem& value = envelope.boundPoints[i];
            copy.x = value.x;
            copy.y = value.y;
            copy.curvature = value.curvature;
            copy.smoothX1 = value.smoothX1;
            copy.smoothX2 = value.smoothX2;
        }
        if (copy.x < previous)
            unsorted = true;
        else
            previous = copy.x;
    }
    const int b = MEnvelope::BoundPointCount;
    if (unsorted || (n > b && points.Point(b).x < points.Point(b - 1).x))
        points.SortPoints();
}

// Adds exactly one piece, whichever branch is taken, which keeps piece indices in step with point
// indices. The type of the start point p decides the shape, and the order of the tests matters.
void MEnvelopeComputer::AddSegment(int i)
{
    const int n = points.GetCount();
    const MEnvelopeItem& p = points.Point(i - 1);
    const MEnvelopeItem& q = points.Point(i);
    // Handled first because the branches below divide by the segment's length.
    if (std::fabs(q.x - p.x) <= 1e-8)
    {
        spare.Add(ItemConstant(q.x, p.y)); // a vertical jump
        return;
    }
    if (MEnvelopeItemType::IsRepeating(p.type))
    {
        AddRepeatingSegment(p, q);
        return;
    }
    // Tested before the flat case: a smooth segment between equal heights can still bow, since its
    // end slopes come from its surroundings.
    if (p.type == MEnvelopeItemType::Smooth1 || p.type == MEnvelopeItemType::Smooth2)
    {
        // Resolved once every other segment exists.
        MEnvelopeComputerItemToInitialize entry;
        entry.index = spare.GetCount();
        entry.type = p.type;
        // At either end of the envelope the missing neighbour is replaced by the segment's own
        // point, which makes NeighbourSlope return 0 there.
        entry.a = At(points.Point(std::max(i - 2, 0)));
        entry.b = At(p);
        entry.c = At(q);
        entry.d = At(points.Point(std::min(i + 1, n - 1)));
        pending.Add(entry);
        // Reserves the slot at entry.index. An end of -Far marks it as unresolved, and
        // ResolvePending tests for that value.
        spare.Add(ItemConstant(-Far, 0.0));
        return;
    }
    if (std::fabs(p.y - q.y) < Epsilon)
    {
        spare.Add(ItemConstant(q.x, p.y));
        return;
    }
    // A control point moved sideways bends the segment even when its curvature is 0, so this has
    // to come before the straight-line test.
    if (p.type == MEnvelopeItemType::Free1 && std::fabs(p.curvatureX) >= Epsilon)
    {
        AddShapedSegment(p, q);
        return;
    }
    if (std::fabs(p.curvature) < Epsilon)
    {
        const double slope = (q.y - p.y) / (q.x - p.x);
        // The line is stored by its height at x = 0: from (1, 2) to (3, 6) the slope is 2 and the
        // intercept 0.
        spare.Add(ItemLinear(q.x, p.y - slope * p.x, slope));
        return;
    }
    AddShapedSegment(p, q);
}

// AddSegment has already dealt with vertical and flat segments, so length is above 1e-8 here and
// delta is not negligible.
void MEnvelopeComputer::AddShapedSegment(const MEnvelopeItem& p, const MEnvelopeItem& q)
{
    const double x0 = p.x;
    const double y0 = p.y;
    const double x1 = q.x;
    const double y1 = q.y;
    const double length = x1 - x0;
    const double delta = y1 - y0;
    const double c = p.curvature;
    const double xm = (x0 + x1) / 2.0;
    const double ym = (y0 + y1) / 2.0;
    switch (p.type)
    {
    case MEnvelopeItemType::Mode1:
    {
        // y = a (x - x0)^2 + s (x - x0) + y0, expanded in x.
        const double s = delta * (1.0 - c) / length;
        // Picks a so that the parabola with start slope s ends at y1. From (0, 0) to (2, 4) with c
        // = 0.5, s is 1 and a is 0.5, giving 0.5 x^2 + x, which is 4 at x = 2.
        const double a = (y1 - (s * length + y0)) / (length * length);
        spare.Add(ItemQuadratic(x1, {a, s - 2.0 * a * x0, a * x0 * x0 - s * x0 + y0}));
        return;
    }
    case MEnvelopeItemType::Mode2:
        spare.Add(ItemFourthOrder(x1, FittedFourthOrder(c, At(p), At(q))));
        return;
    case MEnvelopeItemType::Mode3:
    {
        // The power is 1 at c = 0, and opposite curvatures give reciprocal powers: about 4.48 for
        // 0.5 and 0.22 for -0.5.
        const double power = std::exp(3.0 * c);
        spare.Add(ItemExponencial(x1, {-x0, 1.0 / length, y0, delta, power, 1.0 / power}));
        return;
    }
    case MEnvelopeItemType::Free1:
    {
        // Maps both curvatures from -1..1 to a fraction 0..1 of the segment. From (0, 0) to (2,
        // 4), a curvatureX of 0.5 and a c of -0.5 put the control point at (1.5, 1).
        const MVector2DT<double> control(x0 + (p.curvatureX / 2.0 + 0.5) * length, y0 + (c + 1.0) / 2.0 * delta);
        MInterpolation::BezierQuadratic shape;
        shape.Initialize(At(p), control, At(q));
        spare.Add(ItemBezier(x1, shape));
        return;
    }
    case MEnvelopeItemType::Double1:
    {
        const MVector2DT<double> middle(xm, ym);
        MInterpolation::DoubleFourthOrder shape;
        // The halves get opposite curvatures and meet at the middle, so the segment bends one way
        // and then the other.
        shape.first = FittedFourthOrder(c, At(p), middle);
        shape.second = FittedFourthOrder(-c, middle, At(q));
        shape.split = xm;
        spare.Add(ItemDoubleFourthOrder(x1, shape));
        return;
    }
    case MEnvelopeItemType::Double2:
    {
        const double ln2 = std::log(2.0);
        // Chosen so that ((1 + c) / 2) raised to p1 is one half; p2 does the same with -c. At c =
        // 0 both are 1 and the halves form a line, while c = 0.5 gives about 2.41 and 0.5. The
        // floor of 1e-10 avoids dividing by zero inside the logarithm.
        const double p1 = ln2 / std::log(1.0 / std::max(c / 2.0 + 0.5, 1e-10));
        const double p2 = ln2 / std::log(1.0 / std::max(0.5 - c / 2.0, 1e-10));
        MInterpolation::DoubleExponential shape;
        shape.first = {-x0, 1.0 / (xm - x0), y0, ym - y0, p1, 1.0 / p1};
        shape.second = {-xm, 1.0 / (x1 - xm), ym, y1 - ym, p2, 1.0 / p2};
        shape.split = xm;
        spare.Add(ItemDoubleExponential(x1, shape));
        return;
    }
    default:
        throw MException("Invalid control point type.");
    }
}

void MEnvelopeComputer::AddRepeatingSegment(const MEnvelopeItem& p, const MEnvelopeItem& q)
{
    const double x0 = p.x;
    const double y0 = p.y;
    const double x1 = q.x;
    const double y1 = q.y;
    const double length = x1 - x0;
    const double delta = y1 - y0;
    const double c = p.curvature;
    const double repetitions = p.GetRepetitions();
    // Saw, Triangles and Sines run from s towards e; a negative curvature
    // turns them round.
    const double s = c < -Epsilon ? y1 : y0;
    const double e = c < -Epsilon ? y0 : y1;
    switch (p.type)
    {
    case MEnvelopeItemType::Stairs:
        if (repetitions <= 1.0)
            spare.Add(ItemConstant(x1, y0));
        else
            spare.Add(ItemStairs(x1, x0, y0, length / repetitions, delta / repetitions));
        return;
    case MEnvelopeItemType::Pulses:
    {
        const bool rising = c > Epsilon;
        // A period holds both levels, hence the factor 2: two repetitions over a length of 8
        // switch level every 2. A positive curvature starts at y1 instead of y0.
        spare.Add(ItemPulses(x1, x0, rising ? y1 : y0, rising ? y0 : y1, length / (2.0 * repetitions)));
        return;
    }
    case MEnvelopeItemType::Saw:
        spare.Add(ItemSaw(x1, x0, s, e - s, repetitions / length));
        return;
    case MEnvelopeItemType::Triangles:
        // Half a period less than the repetitions makes a whole number of them end on e: two
        // repetitions cover 1.5 periods, and the peak lies at half a period.
        spare.Add(ItemTriangles(x1, x0, s, e - s, (repetitions - 0.5) / length));
        return;
    default: // Sines
        // The phase starts at -pi / 2, the trough s. Taking pi off the total makes a whole number
        // of repetitions end on the crest e.
        spare.Add(ItemSines(x1, x0, (s + e) / 2.0, (e - s) / 2.0,
                            (2.0 * std::numbers::pi * repetitions - std::numbers::pi) / length));
        return;
    }
}

void MEnvelopeComputer::ResolvePending()
{
    for (int k = 0; k < pending.GetCount(); ++k)
    {
        const MEnvelopeComputerItemToInitialize& entry = pending[k];
        double startSlope;
        double endSlope;
        if (entry.type == MEnvelopeItemType::Smooth2)
        {
            startSlope = NeighbourSlope(entry.a, entry.b, entry.c);
            endSlope = NeighbourSlope(entry.b, entry.c, entry.d);
        }
        else if (entry.type == MEnvelopeItemType::Smooth1)
        {
            // Both neighbours exist because constants enclose the segments. Entries are resolved
            // from left to right, so the piece before is already final.
            const Item& before = spare[entry.index - 1];
            const Item& after = spare[entry.index + 1];
            startSlope = before.GetDerivativeLeft(entry.b.x);
            // The piece after may still be a placeholder with no slope to offer, so this one ends
            // level. A Smooth1 segment that follows then picks up that end slope as its own start
            // slope.
            endSlope = after.end == -Far ? 0.0 : after.GetDerivativeRight(entry.c.x);
        }
        else
            throw MException("Invalid control point type.");
        MInterpolation::Cubic cubic;
        cubic.InitializeByDerivatives(entry.b, startSlope, entry.c, endSlope);
        spare[entry.index] = ItemCubic(entry.c.x, cubic);
    }
}

// Rounds the corners and returns where the final stretch of zeros begins, or the given silence if
// there is none. It runs from the last point to the first because an insertion at k + 1 moves only
// later pieces, so pieces k and k + 1 still meet at point k for the points left to do.
double MEnvelopeComputer::Round(double silence)
{
    const int n = points.GetCount();
    bool nonZeroSeen = false;
    for (int k = n - 1; k >= 0; --k)
    {
        const MEnvelopeItem& point = points.Point(k);
        // Points on a vertical jump are left sharp.
        if ((k > 0 && std::fabs(point.x - points.Point(k - 1).x) <= 1e-8) ||
            (k < n - 1 && std::fabs(points.Point(k + 1).x - point.x) <= 1e-8))
            continue;
        // Going backwards, this moves silence to ever earlier zero points until one is not zero:
        // heights 1, 0, 0 at x = 0, 1, 2 give 1.
        if (!nonZeroSeen && std::fabs(point.y) < Epsilon)
            silence = point.x;
        else
            nonZeroSeen = true;
        if (std::fabs(point.smoothX1) < 1e-5 && std::fabs(point.smoothX2) < 1e-5)
            continue;

        double left;
        double right;
        points.GetSmoothWidthExtremes(k, left, right);
        const double w1 = point.smoothX1;
        const double w2 = point.HasFlag(MEnvelopeItem::SymmetricSmoothing) ? point.smoothX1 : point.smoothX2;
        // The widths are fractions of the room on each side: for a point at 2 with a left limit of
        // 1, a w1 of 0.25 puts l at 1.75.
        const double l = point.x + (left - point.x) * w1;
        const double r = point.x + (right - point.x) * w2;
        const double yL = spare[k].Get(l);
        const double yR = spare[k + 1].Get(r);
        // Heights that agree at l, at r and at the point leave no corner worth a piece.
        if (std::fabs(yL - yR) < Epsilon && std::fabs(yL - point.y) < Epsilon)
            continue;
        const double dL = spare[k].GetDerivativeLeft(l);
        const double dR = spare[k + 1].GetDerivativeRight(r);

        Item rounding;
        bool fillet = false;
        if (point.smoothingType == MEnvelopeSmoothingType::Mode1)
        {
            // Where the two tangents meet, measured from l.
            const double width = r - l;
            // Solves yL + dL u = yR + dR (u - width). With width 2, equal heights and slopes 1 and
            // -1, u is 1. Parallel tangents do not meet in one point, and Far makes the next test
            // reject them.
            const double u = std::fabs(dL - dR) < Epsilon ? Far : (dR * width + yL - yR) / (dR - dL);
            // The control point must lie between l and r, otherwise the Bezier curve would double
            // back in x. Rejected cases fall through to the cubic.
            if (!(u < Epsilon || u > width - Epsilon))
            {
                MInterpolation::BezierQuadratic shape;
                shape.Initialize({l, yL}, {l + u, yL + dL * u}, {r, yR});
                rounding = ItemBezier(r, shape);
                fillet = true;
            }
        }
        if (!fillet)
        {
            // Matches height and slope at both ends, so it joins smoothly wherever the tangents
            // meet. It also serves the other smoothing types.
            MInterpolation::Cubic cubic;
            cubic.InitializeByDerivatives({l, yL}, dL, {r, yR}, dR);
            rounding = ItemCubic(r, cubic);
        }
        spare.Insert(k + 1, rounding);
        // The piece on the left now stops at l, the rounding serves l up to r, and the piece after
        // it takes over from r because a piece's start is the end of the one before.
        spare[k].end = l;

        if (!nonZeroSeen && std::fabs(yR) < Epsilon)
            silence = r;
        else
            nonZeroSeen = true;
    }
    return silence;
}

template <class T>
void MEnvelopeComputer::GetIncreasing(T* out, double start, double step, int count)
{
    if (count <= 0)
        return;
    if (std::fabs(step) < Epsilon)
    {
        items[FindItem(start)].GetIncreasing(out, start, step, count);
        return;
    }
    // The negated comparison also catches a step that is not a number. The run counting below
    // needs finite, increasing positions.
    if (!(step > 0.0) || !std::isfinite(start) || !std::isfinite(step))
    {
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<T>(Get(start + static_cast<double>(k) * step));
        return;
    }
    const Item* data = items.GetData();
    const int last = items.GetCount() - 1;
    int k = 0;
    while (k < count)
    {
        // Computed from start each time rather than accumulated, so rounding errors do not build
        // up along the run.
        const double x = start + static_cast<double>(k) * step;
        const int i = FindItem(x);
        const int left = count - k;
        int m = left;
        if (i < last)
        {
            // The positions x + t step below the item's end, counted with
            // the same arithmetic the kernels use, so that no position of
            // the run lies outside the item.
            const double upper = data[i].end;
            // With x = 0, step = 0.25 and upper = 1 this gives 4, for 0 to 0.75; the position 1
            // belongs to the next piece.
            const double estimate = std::ceil((upper - x) / step);
            // Compared as a double before the cast, since the estimate can exceed int. At least
            // one position is taken, so the loop always moves on.
            m = estimate >= static_cast<double>(left) ? left : std::max(1, static_cast<int>(estimate));
            while (m > 1 && x + static_cast<double>(m - 1) * step >= upper)
                --m;
            while (m < left && x + static_cast<double>(m) * step < upper)
                ++m;
        }
        data[i].GetIncreasing(out + k, x, step, m);
        // Leaves the cache as if the last position of the run had been looked up on its own.
        lastX = x + static_cast<double>(m - 1) * step;
        k += m;
    }
}

namespace
{
// How many of the count positions from p on lie in [lower, upper), counted
// from the first until one does not, each compared as a double. Four float
// positions at a time where the processor has the two-double compares: the
// same conversions and ordered compares as one by one, so a position that is
// not a number stops the count as it does there.
template <class T>
int CountWithin(const T* p, int count, double lower, double upper) noexcept
{
    int j = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, float>)
    {
        const __m128d low = _mm_set1_pd(lower);
        const __m128d high = _mm_set1_pd(upper);
        for (; j + 4 <= count; j += 4)
        {
            const __m128 x = _mm_loadu_ps(p + j);
            const __m128d first = _mm_cvtps_pd(x);
            const __m128d second = _mm_cvtps_pd(_mm_movehl_ps(x, x));
            const int firstInside = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(first, low), _mm_cmplt_pd(first, high)));
            const int secondInside = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(second, low), _mm_cmplt_pd(second, high)));
            // Bit n is set when position j + n lies inside. A mask of 1011 in binary has two ones
            // from the bottom, so the count stops at j + 2.
            const unsigned inside = static_cast<unsigned>(firstInside | (secondInside << 2));
            if (inside != 15u)
                return j + std::countr_one(inside);
        }
    }
#endif
    // Finishes the last few floats, and does all the work for doubles or without SSE2.
    while (j < count && static_cast<double>(p[j]) >= lower && static_cast<double>(p[j]) < upper)
        ++j;
    return j;
}
} // namespace

template <class T>
void MEnvelopeComputer::GetByIndices(T* out, const T* positions, int count)
{
    const Item* data = items.GetData();
    const int last = items.GetCount() - 1;
    int k = 0;
    while (k < count)
    {
        const int i = FindItem(static_cast<double>(positions[k]));
        // The same half-open range FindItem uses, left open at the outer pieces, which serve
        // everything beyond them.
        const double lower = i > 0 ? data[i - 1].end : -Infinity;
        const double upper = i < last ? data[i].end : Infinity;
        // The first position is counted untested because FindItem chose this piece for it. That
        // keeps the loop moving even for a position that is not a number, which FindItem sends to
        // the first piece.
        const int j = k + 1 + CountWithin(positions + k + 1, count - k - 1, lower, upper);
        // Read before the item writes: out may be positions.
        const double lastPosition = static_cast<double>(positions[j - 1]);
        data[i].GetByIndices(out + k, positions + k, j - k);
        lastX = lastPosition;
        k = j;
    }
}

// The template bodies live in this source file, so other files can link to the float and double
// versions instantiated here.
template void MEnvelopeComputer::GetIncreasing<float>(float*, double, double, int);
template void MEnvelopeComputer::GetIncreasing<double>(double*, double, double, int);
template void MEnvelopeComputer::GetByIndices<float>(float*, const float*, int);
template void MEnvelopeComputer::GetByIndices<double>(double*, const double*, int);
