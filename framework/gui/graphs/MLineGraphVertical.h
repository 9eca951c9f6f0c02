#pragma once

#include "graphs/MLineGraph.h"

// A vertical marker line at an X position.
class MLineGraphVertical : public MLineGraph
{
public:
    MLineGraphVertical() : MLineGraph(MLineGraphAxis::X) {}
};
