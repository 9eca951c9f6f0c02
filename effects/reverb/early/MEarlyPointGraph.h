#pragma once

#include <cstdint>

// The points of one early-reflection generator's tap graph as the module
// keeps them: point t (0-63) is tap t of tap channel 0, point 64 + t tap t
// of tap channel 1. Each has its colour (bytes R, G, B, A in memory order)
// and whether it is enabled (drawn and hit by the pointer). The graph
// editor that draws the points reads this; the module's graph update writes
// it. Main thread.
struct MEarlyPointGraph
{
    static constexpr int PointCount = 128;

    struct Point
    {
        std::uint32_t colour = 0;
        bool enabled = true;
    };

    // The points that Complexity (rounded up, at most 64) and Monophonic
    // leave active are enabled, the others disabled.
    void EnableTaps(double complexity, bool monophonic);

    Point points[PointCount];
};
