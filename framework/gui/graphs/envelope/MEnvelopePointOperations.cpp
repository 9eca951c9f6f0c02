/*
 * Edits envelope points in place, either through the borrowed item pointers or across the
 * envelope's whole list. Each command holds the envelope's lock from its first access to the
 * points until it returns, and those that move points in X sort the list before letting go. Commit
 * is the separate last step: it advances the change counter under a short lock, then notifies
 * listeners and repaints with the lock released.
 */
#include "graphs/envelope/MEnvelopePointOperations.h"

#include <algorithm>
#include <cmath>

#include "common/MRand.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "threads/MLock.h"

void MEnvelopePointOperations::Distribute(MEnvelope& envelope, Items& items)
{
    MLockerT<1> const locker(envelope.synchronizer);
    int const n = items.GetCount();
    // With two items or fewer there is nothing between the ends, and a single item would make the
    // step below divide by zero.
    if (n <= 2)
        return;
    double const x0 = items[0]->x;
    double const x1 = items[n - 1]->x;
    double const step = 1.0 / (n - 1);
    // The ends stay put. Five items from 0.2 to 1.0 give step 0.25, so item 1 lands on 0.2 + 1 *
    // 0.8 * 0.25 = 0.4.
    for (int i = 1; i < n - 1; ++i)
        items[i]->x = x0 + i * (x1 - x0) * step;
    envelope.Sort();
}

void MEnvelopePointOperations::Randomize(MEnvelope& envelope)
{
    MLockerT<1> const locker(envelope.synchronizer);
    double const range = envelope.maxY - envelope.minY;
    // u runs over 0 .. 2^32 - 2 (a draw of all ones counts as 0); the
    // factor maps it onto -1 .. 1.
    double const scale = std::ldexp(1.0, -31) * (1.0 + std::ldexp(1.0, -32));
    for (int i = 0; i < envelope.items.GetCount(); ++i)
    {
        MEnvelopeItem& point = envelope.items.Point(i);
        if (point.HasFlag(MEnvelopeItem::FixedY))
            continue;
        unsigned int const r = MRandT<MRandBase, unsigned int>::Global.Get();
        double const u = r == 0xFFFFFFFFu ? 0.0 : static_cast<double>(r);
        // With a Y range of 2 the offset lies within -0.2 .. 0.2; a draw of 0 gives exactly -0.2.
        point.y += range * 0.1 * (u * scale - 1.0);
    }
    envelope.Sort();
    envelope.RepairFull();
}

void MEnvelopePointOperations::InvertX(MEnvelope& envelope, Items& items)
{
    MLockerT<1> const locker(envelope.synchronizer);
    int const n = items.GetCount();
    for (int i = 0; i < n; ++i)
        if (!items[i]->HasFlag(MEnvelopeItem::FixedX))
            items[i]->x = envelope.maxX - items[i]->x + envelope.minX;
    // The loop changes X values but not the order of items, so the first and last index still name
    // the original end points.
    if (n > 1 && items[0]->HasFlag(MEnvelopeItem::FixedX) && items[n - 1]->HasFlag(MEnvelopeItem::FixedX))
        std::swap(items[0]->y, items[n - 1]->y);
    envelope.Sort();
    envelope.RepairFull();
}

void MEnvelopePointOperations::InvertY(MEnvelope& envelope, Items& items)
{
    MLockerT<1> const locker(envelope.synchronizer);
    // X is untouched, so the list order holds and no sort is needed. In a range of -1 .. 1 a Y of
    // 0.25 becomes -0.25.
    for (int i = 0; i < items.GetCount(); ++i)
        if (!items[i]->HasFlag(MEnvelopeItem::FixedY))
            items[i]->y = envelope.maxY - items[i]->y + envelope.minY;
}

void MEnvelopePointOperations::ClearPoints(MEnvelope& envelope, Items& items)
{
    MLockerT<1> const locker(envelope.synchronizer);
    // Runs backwards because Delete shifts the later entries down; the indices still to be visited
    // stay valid.
    for (int i = items.GetCount() - 1; i >= 0; --i)
    {
        MEnvelopeItem* item = items[i];
        if (item->HasFlag(MEnvelopeItem::FixedX) || item->HasFlag(MEnvelopeItem::FixedY))
            continue;
        // The borrowed pointer goes before the point it names is destroyed.
        items.Delete(i);
        for (int k = 0; k < envelope.items.GetCount(); ++k)
            if (&envelope.items.Point(k) == item)
            {
                envelope.items.Delete(k);
                break;
            }
    }
}

void MEnvelopePointOperations::SetFlag(MEnvelope& envelope, Items& items, unsigned char flag, bool on)
{
    MLockerT<1> const locker(envelope.synchronizer);
    // flag is a bit mask and other bits survive: flags 5 with flag 4 switched off becomes 1. The
    // arithmetic is done in int, hence the cast back.
    for (int i = 0; i < items.GetCount(); ++i)
        items[i]->flags = static_cast<unsigned char>(on ? items[i]->flags | flag : items[i]->flags & ~flag);
}

void MEnvelopePointOperations::SetType(MEnvelope& envelope, Items& items, int type)
{
    // Clamped before the cast so that the stored kind is within the enumeration: -1 becomes 0.
    auto const kind = static_cast<MEnvelopeItemType::Enum>(std::clamp(type, 0, MEnvelopeItemType::Count - 1));
    MLockerT<1> const locker(envelope.synchronizer);
    for (int i = 0; i < items.GetCount(); ++i)
        items[i]->type = kind;
}

void MEnvelopePointOperations::SetSmoothingType(MEnvelope& envelope, Items& items, bool faster)
{
    MLockerT<1> const locker(envelope.synchronizer);
    for (int i = 0; i < items.GetCount(); ++i)
        items[i]->smoothingType = faster ? MEnvelopeSmoothingType::Mode2 : MEnvelopeSmoothingType::Mode1;
}

void MEnvelopePointOperations::ClearCurvature(MEnvelope& envelope, Items& items)
{
    MLockerT<1> const locker(envelope.synchronizer);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        items[i]->curvatureX = 0.0;
        items[i]->curvature = 0.0;
    }
}

void MEnvelopePointOperations::ClearSmoothing(MEnvelope& envelope, Items& items)
{
    MLockerT<1> const locker(envelope.synchronizer);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        items[i]->smoothX1 = 0.0;
        items[i]->smoothX2 = 0.0;
    }
}

void MEnvelopePointOperations::BuildSteps(MEnvelope& envelope, int count, double const* values)
{
    // values must hold at least n entries after this cut: a count of 0 still reads values[0], and
    // a count of 100 reads 32 values.
    int const n = std::clamp(count, 1, 32);
    MLockerT<1> const locker(envelope.synchronizer);
    MEnvelope::PointList& points = envelope.items;
    int const old = points.GetCount();
    // Read before Clear destroys the points. A single old point passes its flag to the new first
    // point only.
    unsigned char const firstFixed = old > 0 ? points.Point(0).flags & MEnvelopeItem::FixedX : 0;
    unsigned char const lastFixed = old > 1 ? points.Point(old - 1).flags & MEnvelopeItem::FixedX : 0;
    points.Clear();
    envelope.AdvanceChangeCounter();
    // With count 4 over 0 .. 1 the points stand at 0, 0.25, 0.5, 0.75 and 1; the fifth repeats
    // values[3], closing the last step at the right edge.
    for (int i = 0; i <= n; ++i)
    {
        double const x = envelope.minX + i * (envelope.maxX - envelope.minX) / n;
        auto* item = new MEnvelopeItem(x, values[std::min(i, n - 1)], 0.0);
        item->type = MEnvelopeItemType::Stairs;
        points.Add(item);
    }
    MEnvelopeItem& first = points.Point(0);
    MEnvelopeItem& last = points.Point(n);
    // Only the FixedX bit is replaced; the other flags a new point starts with are kept.
    first.flags = static_cast<unsigned char>((first.flags & ~MEnvelopeItem::FixedX) | firstFixed);
    last.flags = static_cast<unsigned char>((last.flags & ~MEnvelopeItem::FixedX) | lastFixed);
}

void MEnvelopePointOperations::Commit(MEnvelope* envelope, MControl* sender, MControl* editor)
{
    if (envelope != nullptr)
    {
        {
            // The inner block ends the lock before the event fires, so a listener that locks the
            // envelope itself does not run inside this hold.
            MLockerT<1> const locker(envelope->synchronizer);
            envelope->AdvanceChangeCounter();
        }
        MOnItemParams<int> record(nullptr, sender, -1, -1);
        envelope->onPointChanged.ExecuteImmediately(record);
    }
    if (editor != nullptr)
        editor->Invalidate();
}
