#pragma once

#include "containers/MList.h"
#include "envelopes/MEnvelope.h"

class MControl;

// The commands of the envelope context window on the points it was opened
// for (items: borrowed pointers into the envelope's point list, in list
// order) or on the whole envelope. Each one changes the points under the
// envelope's exclusive lock and releases it before returning; none reports
// the change: the caller runs Commit afterwards, outside the lock. Locked
// and fixed points are changed like the others unless said otherwise.
// GUI thread.
struct MEnvelopePointOperations
{
    using Items = MPointerList<MEnvelopeItem, 0>;

    // Spaces the inner items evenly between the first and the last item's
    // X (nothing for fewer than 3 items), then sorts the envelope.
    static void Distribute(MEnvelope& envelope, Items& items);
    // Offsets the Y of every envelope point without FixedY by a uniform
    // draw of the shared generator within +-10 % of the Y range, in list
    // order, then sorts and repairs.
    static void Randomize(MEnvelope& envelope);
    // Mirrors the X of every item without FixedX inside the X range; when
    // the first and last of several items are both FixedX their Y values
    // swap, so the mirrored curve still runs between the fixed ends. Sorts
    // and repairs.
    static void InvertX(MEnvelope& envelope, Items& items);
    // Mirrors the Y of every item without FixedY inside the Y range.
    static void InvertY(MEnvelope& envelope, Items& items);
    // Deletes every item that is fixed in neither axis; items is emptied
    // of the deleted pointers.
    static void ClearPoints(MEnvelope& envelope, Items& items);
    // Sets or clears one point flag on every item.
    static void SetFlag(MEnvelope& envelope, Items& items, unsigned char flag, bool on);
    // Segment kind of every item, clamped into the kinds.
    static void SetType(MEnvelope& envelope, Items& items, int type);
    // Rounding kind of every item: Mode2 when faster, else Mode1.
    static void SetSmoothingType(MEnvelope& envelope, Items& items, bool faster);
    // Both curvatures of every item to 0 (a straight line).
    static void ClearCurvature(MEnvelope& envelope, Items& items);
    // Both rounding widths of every item to 0 (no rounding).
    static void ClearSmoothing(MEnvelope& envelope, Items& items);
    // Replaces all points by count + 1 "Stairs" points evenly spaced over
    // the X range, point i at values[min(i, count - 1)], keeping FixedX of
    // the old first and last point on the new ones. count is cut to 1..32.
    static void BuildSteps(MEnvelope& envelope, int count, double const* values);

    // The change report after a command: the change counter advanced, the
    // change event fired with item -1 and sender as its control, the
    // editor invalidated (when given). Takes the lock only to advance.
    static void Commit(MEnvelope* envelope, MControl* sender, MControl* editor);
};
