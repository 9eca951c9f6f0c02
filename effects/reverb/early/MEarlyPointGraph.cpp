#include "reverb/early/MEarlyPointGraph.h"

#include <algorithm>
#include <cmath>

void MEarlyPointGraph::EnableTaps(double complexity, bool monophonic)
{
    double const rounded = std::isfinite(complexity) ? std::ceil(complexity) : 0.0;
    int const n = static_cast<int>(std::clamp(rounded, 0.0, 64.0));
    for (int t = 0; t < 64; ++t)
    {
        points[t].enabled = t < n;
        points[64 + t].enabled = t < n && !monophonic;
    }
}
