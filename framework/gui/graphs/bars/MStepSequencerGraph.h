#pragma once

#include "graphs/bars/MBarGraph.h"
#include "geometry/MPolygon.h"

// The bars of a step sequence; with a signal generator the graph shows the
// generator's rendered step-sequencer output instead: the maximum of the
// samples under each column, filled from the zero line and outlined. The
// render buffer and the point list stay allocated from paint to paint.
class MStepSequencerGraph : public MBarGraph<MStepSequencerGraphBase>
{
public:
    static constexpr int BufferSize = 8192;

    MStepSequencerGraph();
    ~MStepSequencerGraph() override;

    void Paint(MGraphEditor& editor, MDrawer& drawer) override;

    float buffer[BufferSize] = {};
    MPolygonT<MVector2DT<double>> points;
};
