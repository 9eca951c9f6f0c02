/*
 * Converts sizes in both directions with one shared rounding rule.
 */
#include "MEditorSize.h"

#include <cmath>

#include "core/MControl.h"

int MEditorSize::Nearest(double x)
{
    // Since floor rounds downwards, rest is never negative: -1.5 gives below -2 and rest 0.5, and
    // the even -2 is the result.
    double const below = std::floor(x);
    double const rest = x - below;
    double result = below;
    if (rest > 0.5)
        result = below + 1.0;
    else if (rest == 0.5)
        result = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    return static_cast<int>(result);
}

MVector2DT<int> MEditorSize::ToHost(MVector2DT<int> size, double factor)
{
    return {Nearest(size.x / factor), Nearest(size.y / factor)};
}

MVector2DT<int> MEditorSize::ToControl(MVector2DT<int> size, double factor)
{
    return {Nearest(size.x * factor), Nearest(size.y * factor)};
}

MVector2DT<int> MEditorSize::Reported(MVector2DT<int> size, double factor)
{
    MVector2DT<int> host = ToHost(size, factor);
    // Tested after the division: 9 at factor 2 is 4.5, rounds to 4 and is reported as 0.
    if (host.x <= 4)
        host.x = 0;
    if (host.y <= 4)
        host.y = 0;
    return host;
}

MVector2DT<int> MEditorSize::OfWindow(MControl const& window)
{
    return window.GetEffectiveSize();
}
