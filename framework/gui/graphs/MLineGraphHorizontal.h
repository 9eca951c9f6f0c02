#pragma once

#include "graphs/MLineGraph.h"

// A horizontal marker line at a Y position.
class MLineGraphHorizontal : public MLineGraph
{
public:
    MLineGraphHorizontal() : MLineGraph(MLineGraphAxis::Y) {}
};

// A horizontal line bound to a level in dB from -80 (coordinate 0) to 0
// (coordinate 1).
class MLineGraphHorizontaldBLR1 : public MLineGraphHorizontal
{
public:
    double PutValueInto01(double value) override { return 1 + value * 0.0125; }
    double GetValueFrom01(double coordinate) override { return coordinate * 80 - 80; }
};
