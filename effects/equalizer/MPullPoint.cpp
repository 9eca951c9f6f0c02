/*
 * Copies, stores and range-limits graph points. A copy reads each automatable field atomically but
 * separately, so one taken during automation can mix older and newer fields.
 */
#include "equalizer/MPullPoint.h"

#include <cmath>

#include "text/MStringAndHash.h"

MPullPoint::MPullPoint(const MPullPoint& other)
    : selected(other.selected), X(MRelaxedLoad(other.X)), Y(MRelaxedLoad(other.Y)), Enabled(MRelaxedLoad(other.Enabled))
{
}

MPullPoint& MPullPoint::operator=(const MPullPoint& other)
{
    selected = other.selected;
    X = MRelaxedLoad(other.X);
    Y = MRelaxedLoad(other.Y);
    Enabled = MRelaxedLoad(other.Enabled);
    return *this;
}

void MPullPoint::Store(MXmlStore& store)
{
    store.Store("X", X, 0.0);
    store.Store("Y", Y, 0.0);
    // Read and written as an on/off value: any stored number but 0 is on.
    bool on = Enabled != 0;
    store.Store("Enabled", on, true);
    if (store.IsLoading())
        Enabled = on ? 1 : 0;
}

namespace
{

double Into(double v, double low, double high)
{
    // Both comparisons below are false for NaN, so without this step it would pass through
    // unlimited.
    if (std::isnan(v))
        v = 0.0;
    v = v > high ? high : v;
    // The low bound is applied last.
    return v < low ? low : v;
}

} // namespace

void MPullPointListBase::Clamp(MPullPoint& point) const
{
    point.X = Into(point.X, minX, maxX);
    point.Y = Into(point.Y, minY, maxY);
}
