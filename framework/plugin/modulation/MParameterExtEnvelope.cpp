/*
 * Translates between host parameters with values 0 to 1 and the points of an envelope. Create
 * links the envelope and builds the parameters, whose calls come back here with an index that is
 * split into point and coordinate. Edits go to the live points under the lock and, unless
 * EditsStayApart is set, on to the processing copy. Automation writes the copy directly, or waits
 * in the pending arrays while the lock is busy. Changes made in the envelope itself arrive through
 * OnEnvelopeChange.
 */
#include "modulation/MParameterExtEnvelope.h"

#include <algorithm>
#include <cmath>

#include "core/MAudioPluginBase.h"
#include "envelopes/MEnvelope.h"
#include "text/MLocale.h"
#include "text/MStringFormatter.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

namespace
{

// Maps v from lo..hi to 0..1, so 3 in 2..6 gives 0.25. An empty or reversed range gives 0 instead
// of dividing by zero.
double Unit(double v, double lo, double hi)
{
    return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.0;
}

// Holds the envelope's synchronizer (when it has one) only if it is free.
class TryLock
{
public:
    // Without a synchronizer nothing is held and IsBusy stays false, so the caller goes ahead.
    // After a failed attempt held is cleared, which keeps the destructor from leaving a lock that
    // was not entered.
    explicit TryLock(MSynchronizer* synchronizer) : held(synchronizer)
    {
        if (held != nullptr && !held->Enter(false, 1, false))
        {
            held = nullptr;
            busy = true;
        }
    }
    ~TryLock()
    {
        if (held != nullptr)
            held->Exit(1);
    }
    TryLock(TryLock const&) = delete;
    TryLock& operator=(TryLock const&) = delete;
    bool IsBusy() const { return busy; }

private:
    MSynchronizer* held;
    bool busy = false;
};

} // namespace

MParameterExtEnvelope::MParameterExtEnvelope() = default;

// Sets only the envelope: no parameters exist and no point changes are followed until Create or
// UpdateParameterSet runs.
MParameterExtEnvelope::MParameterExtEnvelope(MEnvelope& envelope_) : envelope(&envelope_) {}

MParameterExtEnvelope::~MParameterExtEnvelope() = default;

void MParameterExtEnvelope::Create(MAudioPluginBase& plugin_, MEnvelope& envelope_, MStringT<60> const& sectionName_,
                                   char registerWithPlugin)
{
    plugin = &plugin_;
    envelope = &envelope_;
    sectionName = sectionName_;
    envelope_.onPointChanged.Add(this, &MParameterExtEnvelope::OnEnvelopeChange);
    if (registerWithPlugin != 0)
        plugin_.AddParameterExtension(*this);
    UpdateParameterSet();
}

bool MParameterExtEnvelope::UpdateParameterSet()
{
    if (envelope == nullptr)
        return false;
    if (envelope->assignable == 0 && MAudioPluginBase::AutomationCompatibilityMode <= 0)
    {
        bool const had = points.GetCount() > 0;
        points.Clear();
        return had;
    }
    UpdateParameterSet(true);
    return true;
}

void MParameterExtEnvelope::UpdateParameterSet(bool wanted)
{
    if (!wanted)
    {
        points.Clear();
        return;
    }
    // An existing set is kept as it is, so new values of maxPoints, version or visiblePoints take
    // effect only after the list has been cleared.
    if (points.GetCount() > 0)
        return;
    // The clamp keeps every index inside the pending arrays: maxPoints 40 gives 32 x 4 = 128
    // parameters, indices 0 to 127.
    int const count = std::clamp(maxPoints, 0, 32) * Coordinates;
    for (int i = 0; i < count; ++i)
    {
        MParameterMulti* parameter = new MParameterMulti(this, i);
        try
        {
            points.Add(parameter);
        }
        catch (...)
        {
            // When Add throws, the list has not taken the object, so it is deleted here before the
            // exception goes on.
            delete parameter;
            throw;
        }
        parameter->SetHostNumber(version);
        // With visiblePoints at 5, indices 0 to 19 can be shown; the later ones exist but stay
        // hidden.
        parameter->SetFlag(MParameter::FlagShownToHost, hostVisible != 0 && i < visiblePoints * Coordinates);
    }
}

void MParameterExtEnvelope::AddParametersToPlugin(MAudioPluginBase& target)
{
    if (envelope != nullptr)
        envelope->flags = static_cast<unsigned char>(envelope->flags | MEnvelope::ParameterBound);
    for (int i = 0; i < points.GetCount(); ++i)
        target.AddParameter(*points[i], sectionName);
}

// Reads the envelope without a null check, so callers test it first.
int MParameterExtEnvelope::BoundCount() const
{
    return std::min(envelope->items.GetCount(), MEnvelope::BoundPointCount);
}

void MParameterExtEnvelope::SetParameter(MEnvelopeItem& point, int pointIndex, int parameterIndex, double v)
{
    // Infinite or NaN input is refused here, before it can reach a coordinate.
    if (points.GetCount() == 0 || parameterIndex < 0 || !std::isfinite(v))
        return;
    bool const locked = point.HasFlag(MEnvelopeItem::Locked);
    switch (parameterIndex % Coordinates)
    {
    case 0:
    {
        if (locked || point.HasFlag(MEnvelopeItem::FixedX))
            return;
        // The neighbours come from the live points even when point belongs to the processing copy.
        // The gap keeps X strictly ordered: in a range of 0 to 1, v = 0.8 with the next point at
        // 0.6 ends just below 0.6. The upper limit is applied last and wins if the two conflict.
        double x = envelope->minX + (envelope->maxX - envelope->minX) * v;
        int const count = envelope->items.GetCount();
        if (pointIndex > 0 && pointIndex - 1 < count)
            x = std::max(x, envelope->items.Point(pointIndex - 1).x + 1e-10);
        if (pointIndex < count - 1)
            x = std::min(x, envelope->items.Point(pointIndex + 1).x - 1e-10);
        point.x = x;
        break;
    }
    case 1:
        if (!locked && !point.HasFlag(MEnvelopeItem::FixedY))
            point.y = envelope->minY + (envelope->maxY - envelope->minY) * v;
        break;
    case 2:
        // Curvature runs from -1 to 1, so 0.75 becomes 0.5; GetCoordinate reverses this.
        if (!locked)
            point.curvature = 2.0 * v - 1.0;
        break;
    default:
        // One parameter drives both smoothness values, and GetCoordinate reads back only the
        // first.
        if (!locked)
            point.smoothX1 = point.smoothX2 = v;
        break;
    }
}

double MParameterExtEnvelope::GetCoordinate(MEnvelopeItem const& point, int parameterIndex) const
{
    switch (parameterIndex % Coordinates)
    {
    case 0:
        return Unit(point.x, envelope->minX, envelope->maxX);
    case 1:
        return Unit(point.y, envelope->minY, envelope->maxY);
    case 2:
        return point.curvature * 0.5 + 0.5;
    default:
        return point.smoothX1;
    }
}

void MParameterExtEnvelope::WriteProcessing(int index, double ratio)
{
    int const point = index / Coordinates;
    // The processing copy holds 32 points: nothing past the live points or
    // past the copy.
    if (point >= BoundCount())
        return;
    SetParameter(envelope->boundPoints[point], point, index, ratio);
    envelope->AdvanceChangeCounter();
}

void MParameterExtEnvelope::ApplyPending()
{
    if (pendingCount == 0)
        return;
    // Values are applied in index order, not in order of arrival; each index holds only its latest
    // value.
    for (int i = 0; i < MaxParameterCount; ++i)
        if (pendingSet[i])
        {
            pendingSet[i] = false;
            WriteProcessing(i, pending[i]);
        }
    pendingCount = 0;
}

void MParameterExtEnvelope::SetParameterProcessing(int index, double ratio)
{
    if (points.GetCount() == 0 || index < 0 || envelope == nullptr)
        return;
    TryLock lock(envelope->synchronizer);
    if (lock.IsBusy())
    {
        // Repeated writes to one index replace the kept value and count once. An index beyond the
        // arrays is dropped.
        if (index < MaxParameterCount)
        {
            if (!pendingSet[index])
                ++pendingCount;
            pendingSet[index] = true;
            pending[index] = ratio;
        }
        return;
    }
    // Older kept values go first; otherwise a stale one for this index would overwrite the new
    // ratio.
    ApplyPending();
    WriteProcessing(index, ratio);
}

void MParameterExtEnvelope::RefreshProcessingCopy()
{
    envelope->RefreshBoundPoints();
    envelope->AdvanceChangeCounter();
}

bool MParameterExtEnvelope::SetParameterEdited(int index, double ratio)
{
    if (points.GetCount() == 0 || index < 0 || envelope == nullptr)
        return false;
    int const point = index / Coordinates;
    {
        // The inner scope releases the lock before onNotify runs its handlers. The result is true
        // whenever the point exists, even if its flags refused the change.
        MLockerT<1> locker(envelope->synchronizer);
        if (point >= envelope->items.GetCount())
            return false;
        SetParameter(envelope->items.Point(point), point, index, ratio);
        if (!envelope->HasFlag(EditsStayApart))
            RefreshProcessingCopy();
    }
    envelope->onNotify.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, nullptr));
    return true;
}

double MParameterExtEnvelope::GetParameterProcessing(int index)
{
    // The limit is the size of the processing copy, not the number of live points, and no lock is
    // taken.
    if (points.GetCount() == 0 || index < 0 || envelope == nullptr || index / Coordinates >= MEnvelope::BoundPointCount)
        return 0.0;
    return GetCoordinate(envelope->boundPoints[index / Coordinates], index);
}

double MParameterExtEnvelope::GetParameterEdited(int index)
{
    if (points.GetCount() == 0 || index < 0 || envelope == nullptr)
        return 0.0;
    MLockerT<0> locker(envelope->synchronizer);
    if (index / Coordinates >= envelope->items.GetCount())
        return 0.0;
    return GetCoordinate(envelope->items.Point(index / Coordinates), index);
}

// The index is ignored, as the whole copy is refreshed. Kept automation follows the refresh, which
// would otherwise overwrite it.
void MParameterExtEnvelope::InitializeByEdited(int)
{
    if (envelope == nullptr)
        return;
    envelope->RefreshBoundPoints();
    ApplyPending();
}

MStringT<60> MParameterExtEnvelope::GetParameterName(int index)
{
    if (points.GetCount() == 0 || index < 0)
        return MStringT<60>();
    // Points are numbered from 1 in names: index 6 is point 1, coordinate 2, and reads "Point 2
    // curvature".
    static char const* const patterns[Coordinates] = {"Point {0} X", "Point {0} Y", "Point {0} curvature",
                                                      "Point {0} smoothness"};
    return MStringFormatter(patterns[index % Coordinates])
        .arg(static_cast<long long>(index / Coordinates + 1))
        .GetString();
}

MStringT<60> MParameterExtEnvelope::GetParameterValueText(int index)
{
    if (points.GetCount() == 0 || index < 0 || envelope == nullptr)
        return MStringT<60>();
    MLockerT<0> locker(envelope->synchronizer);
    if (index / Coordinates >= envelope->items.GetCount())
        return MStringT<60>();
    MEnvelopeItem const& point = envelope->items.Point(index / Coordinates);
    // Curvature is shown on its own scale of -1 to 1, the other coordinates as their 0 to 1 value.
    double const v = index % Coordinates == 2 ? point.curvature : GetCoordinate(point, index);
    return Locale.PercentsToString(v);
}

MStringT<60> MParameterExtEnvelope::GetParameterValueTextFrom01(int index, double ratio)
{
    if (points.GetCount() == 0 || index < 0)
        return MStringT<60>();
    return Locale.PercentsToString(index % Coordinates == 2 ? 2.0 * ratio - 1.0 : ratio);
}

double MParameterExtEnvelope::ParseParameterValueText(int index, MStringT<60> const& text)
{
    if (points.GetCount() == 0 || index < 0)
        return 0.0;
    double const number = text.GetDouble();
    // Reverses the percent text: for curvature, -50 gives 0.25 and 0 gives 0.5; for the others, 25
    // gives 0.25. Results outside 0 to 1 are clamped.
    double const v = index % Coordinates == 2 ? number * 0.005 + 0.5 : number * 0.01;
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

void MParameterExtEnvelope::OnEnvelopeChange(MOnItemParams<int>& params)
{
    if (envelope == nullptr)
        return;
    // With no parameters to inform, only the copy is refreshed, and EditsStayApart is not
    // consulted on this path.
    if (points.GetCount() == 0)
    {
        MLockerT<1> locker(envelope->synchronizer);
        RefreshProcessingCopy();
        return;
    }
    // Item 3 covers indices 12 to 15. A point beyond the parameters, or a negative number other
    // than -1, leaves the range empty, yet the refresh below still applies.
    int first = 0;
    int last = 0;
    if (params.Item == -1)
        last = std::min(maxPoints, envelope->items.GetCount()) * Coordinates;
    else if (params.Item >= 0 && params.Item * Coordinates < points.GetCount())
    {
        first = params.Item * Coordinates;
        last = first + Coordinates;
    }
    last = std::min(last, points.GetCount());
    for (int i = first; i < last; ++i)
        points[i]->OnParameterChangeHandler(params);
    if (!envelope->HasFlag(EditsStayApart))
    {
        MLockerT<1> locker(envelope->synchronizer);
        RefreshProcessingCopy();
    }
}
