#include "containers/MAlgorithms.h"

#include <cmath>

#include "text/MStringCompare.h"

int MCompareTexts(const MStringBase& a, const MStringBase& b) noexcept
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

namespace MAlgorithms
{
double BisectFunction(double target, double low, double high, double (*f)(void*, double), void* context,
                      double valueTolerance, double argumentTolerance)
{
    double v = f(context, low);
    auto close = [&]
    {
        return std::fabs(v - target) <= valueTolerance || low >= high - argumentTolerance;
    };
    if (close())
        return low;
    // With tolerances of 0 or below, or values that never come close,
    // the bracket shrinks until no double lies strictly inside it; the
    // step limit also covers bounds that are not numbers at all.
    for (int step = 0; step < 4096; ++step)
    {
        double mid = (low + high) * 0.5;
        if (!std::isfinite(mid))
            mid = low * 0.5 + high * 0.5;
        if (!(mid > low && mid < high))
            break;
        const double w = f(context, mid);
        if ((v >= target) != (w > target))
            high = mid;
        else
        {
            low = mid;
            v = w;
        }
        if (close())
            break;
    }
    return low;
}
} // namespace MAlgorithms
