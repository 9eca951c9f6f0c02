#include "modulation/MParameterExtEnvelope.h"

#include "envelopes/MEnvelope.h"
#include "threads/MLock.h"

#include <algorithm>

MParameterExtEnvelope::MParameterExtEnvelope(MEnvelope& envelope_) : envelope(&envelope_) {}

MParameterExtEnvelope::~MParameterExtEnvelope() = default;

void MParameterExtEnvelope::UpdateParameterSet(bool wanted)
{
    if (!wanted)
    {
        points.Clear();
        return;
    }
    if (points.GetCount() > 0)
        return;
    for (int i = 0; i < MEnvelope::BoundPointCount * Coordinates; ++i)
        points.Add(new MParameterMulti(this, i));
}

void MParameterExtEnvelope::AddParametersToPlugin(MAudioPluginBase&) {}

int MParameterExtEnvelope::BoundCount() const
{
    return std::min(envelope->items.GetCount(), MEnvelope::BoundPointCount);
}

void MParameterExtEnvelope::SetParameter(MEnvelopeItem& item, int coordinate, double ratio) const
{
    ratio = std::clamp(ratio, 0.0, 1.0);
    switch (coordinate)
    {
    case 0:
        item.x = envelope->minX + (envelope->maxX - envelope->minX) * ratio;
        break;
    case 1:
        item.y = envelope->minY + (envelope->maxY - envelope->minY) * ratio;
        break;
    case 2:
        item.curvature = 2.0 * ratio - 1.0;
        break;
    default:
        item.smoothX1 = ratio;
        break;
    }
}

double MParameterExtEnvelope::GetCoordinate(MEnvelopeItem const& item, int coordinate) const
{
    auto const unit = [](double v, double lo, double hi)
    {
        return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.0;
    };
    switch (coordinate)
    {
    case 0:
        return unit(item.x, envelope->minX, envelope->maxX);
    case 1:
        return unit(item.y, envelope->minY, envelope->maxY);
    case 2:
        return unit(item.curvature, -1.0, 1.0);
    default:
        return unit(item.smoothX1, 0.0, 1.0);
    }
}

void MParameterExtEnvelope::SetParameterProcessing(int index, double ratio)
{
    if (points.GetCount() == 0 || index < 0)
        return;
    MLockerT<1> locker(envelope->synchronizer);
    int const point = index / Coordinates;
    // The processing points are a fixed array of 32.
    if (point < BoundCount())
    {
        SetParameter(envelope->boundPoints[point], index % Coordinates, ratio);
        envelope->AdvanceChangeCounter();
    }
}

bool MParameterExtEnvelope::SetParameterEdited(int index, double ratio)
{
    int const point = index / Coordinates;
    if (index < 0 || point >= BoundCount())
        return false;
    MEnvelopeItem& item = envelope->items.Point(point);
    double const before = GetCoordinate(item, index % Coordinates);
    SetParameter(item, index % Coordinates, ratio);
    return GetCoordinate(item, index % Coordinates) != before;
}

double MParameterExtEnvelope::GetParameterProcessing(int index)
{
    int const point = index / Coordinates;
    if (index < 0 || point >= BoundCount())
        return 0.0;
    return GetCoordinate(envelope->boundPoints[point], index % Coordinates);
}

double MParameterExtEnvelope::GetParameterEdited(int index)
{
    int const point = index / Coordinates;
    if (index < 0 || point >= BoundCount())
        return 0.0;
    return GetCoordinate(envelope->items.Point(point), index % Coordinates);
}

void MParameterExtEnvelope::InitializeByEdited(int)
{
    envelope->RefreshBoundPoints();
}

MStringT<60> MParameterExtEnvelope::GetParameterName(int index)
{
    static char const* const coordinates[Coordinates] = {" X", " Y", " Curvature", " Smoothness"};
    MStringT<60> text("Point ");
    text << MStringT<60>(index / Coordinates + 1) << coordinates[((index % Coordinates) + Coordinates) % Coordinates];
    return text;
}

MStringT<60> MParameterExtEnvelope::GetParameterValueText(int index)
{
    return GetParameterValueTextFrom01(index, GetParameterEdited(index));
}

MStringT<60> MParameterExtEnvelope::GetParameterValueTextFrom01(int, double ratio)
{
    return MStringT<60>(static_cast<long long>(ratio * 100.0 + (ratio >= 0 ? 0.5 : -0.5))) << "%";
}

double MParameterExtEnvelope::ParseParameterValueText(int, MStringT<60> const& text)
{
    return std::clamp(text.GetDouble() / 100.0, 0.0, 1.0);
}
