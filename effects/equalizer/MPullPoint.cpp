#include "equalizer/MPullPoint.h"

#include <cmath>

#include "text/MStringAndHash.h"

void MPullPoint::Store(MXmlStore& store)
{
    store.Store("X", X, 0.0);
    store.Store("Y", Y, 0.0);
    store.Store("Enabled", Enabled, true);
}

namespace
{

double Into(double v, double low, double high)
{
    if (std::isnan(v))
        v = 0.0;
    v = v > high ? high : v;
    return v < low ? low : v;
}

} // namespace

void MPullPointListBase::Clamp(MPullPoint& point) const
{
    point.X = Into(point.X, minX, maxX);
    point.Y = Into(point.Y, minY, maxY);
}
