/*
 * Edits an envelope's points in place and tells evaluators about changes through a counter.
 * Sorting, repair and duplicate removal work on neighbouring points, so they rely on list order,
 * and Repair restores that order last. Scaling and moving refresh the bound copy and advance the
 * counter themselves. Sort, Repair, NormalizeY and the deletions leave the counter to their
 * caller, which advances it once after a series of edits. Points are allocated singly and belong
 * to the list once Add has succeeded.
 */
#include "envelopes/MEnvelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "common/MRand.h"
#include "envelopes/MEnvelopeComputer.h"
#include "memory/MTemp.h"
#include "runtime/MException.h"

namespace
{
using MEnvelopeTolerance::Epsilon;

// The two overloads let one merge sort serve lists that hold points by value and lists that hold
// pointers. With pointers only the slots move, so the points keep their addresses.
const MEnvelopeItem& PointOf(const MEnvelopeItem& p)
{
    return p;
}
const MEnvelopeItem& PointOf(const MEnvelopeItem* p)
{
    return *p;
}

bool IsFixedBoth(const MEnvelopeItem& p)
{
    return p.HasFlag(MEnvelopeItem::FixedX) && p.HasFlag(MEnvelopeItem::FixedY);
}

// Whether b goes in front of a, a being the earlier of the two.
bool ComesBefore(const MEnvelopeItem& b, const MEnvelopeItem& a)
{
    // The tolerance comes first: X values of 0.5 and 0.5 + 1e-11 tie, and only then can a fully
    // fixed later point pass an earlier one that is not.
    if (a.x > b.x + Epsilon)
        return true;
    if (a.x < b.x - Epsilon)
        return false;
    return IsFixedBoth(b) && !IsFixedBoth(a);
}

// Bottom-up merge sort: runs of 1, 2, 4, ... merged pairwise, the earlier
// run winning ties, between data and scratch (count slots each).
template <class Slot>
void MergeSortPoints(Slot* data, Slot* scratch, int count)
{
    Slot* from = data;
    Slot* to = scratch;
    // The width is 64-bit so that doubling it cannot overflow for a large int count.
    for (long long width = 1; width < count; width *= 2)
    {
        for (long long low = 0; low < count; low += 2 * width)
        {
            // Clamping handles the short tail: with 5 points and width 2, the run at 4 gets middle
            // = high = 5, an empty partner, and is just copied across.
            const long long middle = std::min(low + width, static_cast<long long>(count));
            const long long high = std::min(low + 2 * width, static_cast<long long>(count));
            long long i = low;
            long long j = middle;
            long long k = low;
            while (i < middle && j < high)
                to[k++] = ComesBefore(PointOf(from[j]), PointOf(from[i])) ? from[j++] : from[i++];
            while (i < middle)
                to[k++] = from[i++];
            while (j < high)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    // The buffers swap after each pass, so an odd number of passes ends in scratch. Five points
    // take widths 1, 2 and 4, three passes, and must be copied back.
    if (from != data)
        std::copy(from, from + count, data);
}

// The 64-bit checksum of the X values that tells Repair whether any moved.
std::uint64_t XChecksum(const MEnvelope::PointList& points)
{
    // Each step mixes the previous result in, so the order of the points counts as well as their
    // values. Y is left out.
    std::uint64_t h = 0;
    for (int i = 0; i < points.GetCount(); ++i)
        h = (h - 0x123456789ULL) ^ std::bit_cast<std::uint64_t>(points.Point(i).x);
    return h;
}
} // namespace

// --- the point list

template <class List>
void MEnvelopeT<List>::SortPoints()
{
    const int count = this->GetCount();
    if (count < 2)
        return;
    using Slot = typename List::Slot;
    // MTemp takes its size as an int, so the byte count is computed in size_t and checked before
    // the cast. Larger lists use the heap below.
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(Slot);
    if (bytes <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
    {
        // Pooled scratch: no allocation once the pool has a block this big,
        // so the evaluator may sort on the audio thread.
        MTemp temp(static_cast<int>(bytes));
        MergeSortPoints(this->GetData(), temp.Take<Slot>(count), count);
        return;
    }
    Slot* scratch = static_cast<Slot*>(std::malloc(bytes));
    if (scratch == nullptr)
        throw std::bad_alloc();
    MergeSortPoints(this->GetData(), scratch, count);
    std::free(scratch);
}

// For points at 0.2, 0.4 and 1.0, the middle one gets 0.3 to 0.7, or 0.3 to 0.5 with symmetric
// limits. The first gets 0.1 to 0.3, its left side mirrored.
template <class List>
void MEnvelopeT<List>::GetSmoothWidthExtremes(int index, double& left, double& right) const
{
    const int n = this->GetCount();
    if (index < 0 || index >= n)
        throw MException("Index out of range.");
    const double x = Point(index).x;
    if (n < 2)
    {
        left = x;
        right = x;
        return;
    }
    if (Point(index).HasFlag(MEnvelopeItem::SymmetricWidthLimits))
    {
        // The start value is always replaced, because with two or more points at least one
        // neighbour exists.
        double r = 1.7e308;
        if (index > 0)
            r = std::min(r, (x - Point(index - 1).x) / 2.0);
        if (index < n - 1)
            r = std::min(r, (Point(index + 1).x - x) / 2.0);
        left = x - r;
        right = x + r;
        return;
    }
    if (index > 0)
        left = (Point(index - 1).x + x) / 2.0;
    if (index < n - 1)
        right = (x + Point(index + 1).x) / 2.0;
    // Mirroring needs the opposite limit, so it follows both midpoint steps. With at least two
    // points, an end point has had its inner side set by then.
    if (index == 0)
        left = 2.0 * x - right;
    if (index == n - 1)
        right = 2.0 * x - left;
}

// The member bodies are visible only here, so another list type needs its own instantiation line.
template class MEnvelopeT<MList<MEnvelopeItem, 8>>;
template class MEnvelopeT<MStaticList<MEnvelopeItem, 8>>;

// --- the envelope

std::int32_t MEnvelope::DrawChangeCounter()
{
    // The unsigned draw may convert to -1, which is reserved for evaluators that have compiled
    // nothing; 0 takes its place.
    const auto drawn = static_cast<std::int32_t>(MRandT<MRandBase, unsigned int>::Global.Get());
    return drawn == -1 ? 0 : drawn;
}

MEnvelope::MEnvelope() : changeCounter(DrawChangeCounter()) {}

MEnvelope::MEnvelope(std::int32_t counter) : changeCounter(counter) {}

// All flags are taken over, ParameterBound included, unlike in assignment. A new data member must
// be added both here and in operator=.
MEnvelope::MEnvelope(const MEnvelope& other)
    : changeCounter(other.changeCounter), synchronizer(other.synchronizer), boundPoints(other.boundPoints),
      minX(other.minX), maxX(other.maxX), minY(other.minY), maxY(other.maxY), overrideUnitsX(other.overrideUnitsX),
      overrideUnitsY(other.overrideUnitsY), snapToGridX(other.snapToGridX), snapToGridY(other.snapToGridY),
      drawingMode(other.drawingMode), assignable(other.assignable), flags(other.flags), baseLevel(other.baseLevel)
{
    CopyPointsFrom(other);
}

MEnvelope& MEnvelope::operator=(const MEnvelope& other)
{
    // Without this test self-assignment would lose the points, since CopyPointsFrom clears the
    // target before reading the source.
    if (this == &other)
        return *this;
    CopyPointsFrom(other);
    minX = other.minX;
    maxX = other.maxX;
    minY = other.minY;
    maxY = other.maxY;
    overrideUnitsX = other.overrideUnitsX;
    overrideUnitsY = other.overrideUnitsY;
    snapToGridX = other.snapToGridX;
    snapToGridY = other.snapToGridY;
    drawingMode = other.drawingMode;
    baseLevel = other.baseLevel;
    // Bits 1 to 3 travel; the target of an assignment is never bound.
    flags = static_cast<unsigned char>((flags & 0xF0) | (other.flags & 0x0E));
    assignable = 1;
    boundPoints = other.boundPoints;
    changeCounter = DrawChangeCounter();
    return *this;
}

void MEnvelope::CopyPointsFrom(const MEnvelope& other)
{
    items.Clear();
    for (int i = 0; i < other.items.GetCount(); ++i)
    {
        MEnvelopeItem* copy = new MEnvelopeItem(other.items.Point(i));
        try
        {
            items.Add(copy);
        }
        catch (...)
        {
            // A failed Add has not taken ownership, so the copy is freed here. The points added
            // before it stay in the list.
            delete copy;
            throw;
        }
    }
}

void MEnvelope::AdvanceChangeCounter()
{
    // Unsigned arithmetic: after the largest value the counter wraps to the
    // smallest, which the next advance turns into 0.
    changeCounter = changeCounter < -1 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(changeCounter) + 1u);
}

void MEnvelope::RefreshBoundPoints()
{
    // With fewer than 32 points the remaining slots keep their earlier values.
    const int n = std::min(items.GetCount(), BoundPointCount);
    for (int i = 0; i < n; ++i)
        boundPoints[i] = items.Point(i);
}

void MEnvelope::AddEnvelopePoints(double startY, double endY)
{
    items.Clear();
    // Advancing already here makes the emptied list count as a change even if creating a point
    // throws.
    AdvanceChangeCounter();
    const double ys[2] = {startY, endY};
    const double xs[2] = {minX, maxX};
    for (int i = 0; i < 2; ++i)
    {
        MEnvelopeItem* point = new MEnvelopeItem(xs[i], ys[i], 0.0);
        // FixedX holds both ends at the range limits and also keeps DeleteSelection from removing
        // them.
        point->flags = MEnvelopeItem::NewPointFlags | MEnvelopeItem::FixedX;
        try
        {
            items.Add(point);
        }
        catch (...)
        {
            delete point;
            throw;
        }
    }
    AdvanceChangeCounter();
    RefreshBoundPoints();
}

void MEnvelope::Sort()
{
    items.SortPoints();
}

// Works in order: clamp, push movable points right past their predecessors, pull them left before
// their successors, then sort if the clamped X values were out of order.
void MEnvelope::Repair()
{
    const int n = items.GetCount();
    const bool bound = HasFlag(ParameterBound) && n > 0;
    const std::uint64_t before = bound ? XChecksum(items) : 0;

    // Whether the clamped X values still increase; once the order breaks
    // the list is sorted at the end.
    double previous = minX;
    bool unordered = false;
    for (int i = 0; i < n; ++i)
    {
        MEnvelopeItem& p = items.Point(i);
        // Fixed and locked points are clamped too; only the neighbour passes below leave them in
        // place.
        p.x = std::max(std::min(p.x, maxX), minX);
        p.y = std::max(std::min(p.y, maxY), minY);
        if (!unordered)
        {
            if (p.x < previous)
                unordered = true;
            else
                previous = p.x;
        }
    }

    // Either flag alone makes a point a wall that neighbours may not pass.
    constexpr unsigned char walls = MEnvelopeItem::FixedX | MEnvelopeItem::Locked;
    if (n >= 2)
    {
        for (int j = 1; j < n; ++j)
        {
            MEnvelopeItem& p = items.Point(j);
            if (p.HasFlag(walls))
                continue;
            const MEnvelopeItem& previous = items.Point(j - 1);
            // Behind a wall at 0.6, a movable point at 0.5 goes to 0.6 + 1e-10. Behind a movable
            // point it may share the same X.
            const double limit = previous.HasFlag(walls) ? previous.x + 1e-10 : previous.x;
            p.x = std::max(p.x, limit);
        }
        // Runs from the end so that a limit carries back through several movable points: 0.7 and
        // 0.8 before a wall at 0.6 both become 0.6 - 1e-10.
        for (int j = n - 2; j >= 0; --j)
        {
            MEnvelopeItem& p = items.Point(j);
            if (p.HasFlag(walls))
                continue;
            const MEnvelopeItem& next = items.Point(j + 1);
            const double limit = next.HasFlag(walls) ? next.x - 1e-10 : next.x;
            p.x = std::min(p.x, limit);
        }
    }
    // Two walls in the wrong order are untouched by both passes, so only the sort can put them
    // right.
    if (unordered)
        Sort();
    if (bound && XChecksum(items) != before)
        RefreshBoundPoints();
}

void MEnvelope::RepairFull()
{
    // Repair refreshes the bound copy only for a bound envelope whose X values changed; the next
    // step does it regardless.
    Repair();
    RefreshBoundPoints();
    AdvanceChangeCounter();
}

void MEnvelope::NormalizeY(char keepFirst)
{
    const int n = items.GetCount();
    if (n < 2)
        return;
    // The first point takes part in the extremes even when keepFirst preserves its Y.
    double lo = items.Point(0).y;
    double hi = lo;
    for (int i = 1; i < n; ++i)
    {
        lo = std::min(lo, items.Point(i).y);
        hi = std::max(hi, items.Point(i).y);
    }
    // A flat curve stays as it is, since its span would make the scale divide by nearly zero.
    if (!(lo < hi - Epsilon))
        return;
    // On a range of 0 to 1, levels 0.2, 0.4 and 0.6 give a scale of 2.5 and become 0, 0.5 and 1.
    const double s = (maxY - minY) / (hi - lo);
    for (int i = 0; i < n; ++i)
    {
        double& y = items.Point(i).y;
        if (keepFirst != 0)
        {
            if (i > 0)
                y = (y + minY - lo) * s;
        }
        else
            y = (y - lo) * s + minY;
    }
}

// Compares neighbours only, so repeats are found reliably in a sorted list. Points with equal X
// but different Y, a vertical step, both stay.
int MEnvelope::DeleteDuplicities()
{
    int i = 1;
    while (i < items.GetCount())
    {
        const MEnvelopeItem& p = items.Point(i);
        const MEnvelopeItem& previous = items.Point(i - 1);
        // The index stays after a deletion, so the next point is compared with the same survivor
        // and a run of repeats shrinks to one.
        if (std::fabs(p.x - previous.x) < Epsilon && std::fabs(p.y - previous.y) < Epsilon)
            items.Delete(i, false, true);
        else
            ++i;
    }
    return items.GetCount();
}

double MEnvelope::Get(double x)
{
    MEnvelopeComputer computer(*this);
    return computer.Get(x);
}

// Needs sorted points. For X values 0, 0.5 and 1, x = 0.5 gives 1, x = -0.1 gives -1 and x = 1
// gives 3. An empty list gives 0.
int MEnvelope::GetSegmentIndex(double x) const
{
    const int n = items.GetCount();
    if (n <= 0)
        return n;
    int i = 0;
    while (i < n && x >= items.Point(i).x)
        ++i;
    // i points are at or before x.
    if (i == 0)
        return -1;
    if (i == n)
        return n;
    return i - 1;
}

// Points are neither clamped nor sorted here: when the range is not scaled along, they may lie
// outside it until Repair runs.
void MEnvelope::MultiplyX(double factor, char withRange)
{
    if (withRange != 0)
    {
        minX *= factor;
        maxX *= factor;
    }
    for (int i = 0; i < items.GetCount(); ++i)
        items.Point(i).x *= factor;
    RefreshBoundPoints();
    AdvanceChangeCounter();
}

void MEnvelope::MultiplyY(double factor, char withRange)
{
    if (withRange != 0)
    {
        minY *= factor;
        maxY *= factor;
    }
    for (int i = 0; i < items.GetCount(); ++i)
        items.Point(i).y *= factor;
    RefreshBoundPoints();
    AdvanceChangeCounter();
}

// Moving the range by the same offset keeps each point's place within it.
void MEnvelope::Move(const MVector2DT<double>& offset, char withRange)
{
    if (withRange != 0)
    {
        minX += offset.x;
        maxX += offset.x;
        minY += offset.y;
        maxY += offset.y;
    }
    for (int i = 0; i < items.GetCount(); ++i)
    {
        items.Point(i).x += offset.x;
        items.Point(i).y += offset.y;
    }
    RefreshBoundPoints();
    AdvanceChangeCounter();
}

int MEnvelope::GetSelectedCount() const
{
    int count = 0;
    for (int i = 0; i < items.GetCount(); ++i)
        if (items.Point(i).HasFlag(MEnvelopeItem::Selected))
            ++count;
    return count;
}

// Selecting leaves the curve unchanged, so the counter does not advance.
void MEnvelope::SelectAll()
{
    for (int i = 0; i < items.GetCount(); ++i)
        items.Point(i).flags |= MEnvelopeItem::Selected;
}

void MEnvelope::ClearSelection()
{
    for (int i = 0; i < items.GetCount(); ++i)
        items.Point(i).flags &= static_cast<unsigned char>(~MEnvelopeItem::Selected);
}

void MEnvelope::DeleteSelection()
{
    constexpr unsigned char fixed = MEnvelopeItem::FixedX | MEnvelopeItem::FixedY;
    // Runs backwards so that a deletion shifts only points already visited.
    for (int i = items.GetCount() - 1; i >= 0; --i)
    {
        const MEnvelopeItem& p = items.Point(i);
        if (p.HasFlag(MEnvelopeItem::Selected) && !p.HasFlag(fixed))
            items.Delete(i, false, true);
    }
}

bool MEnvelope::IsUndefined(double value) const
{
    // The negated comparison makes a Y that is not a number count as not flat.
    for (int i = 0; i < items.GetCount(); ++i)
        if (!(std::fabs(items.Point(i).y - value) < Epsilon))
            return false;
    return true;
}
