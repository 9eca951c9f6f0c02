#pragma once

#include <atomic>

#include "graphs/MGraph.h"
#include "graphs/MLineGraphVertical.h"

class MDrawer;
class MGraphEditor;
class MVastcavePlugin;

// The dynamics section's level line: a vertical line at the square root of
// the detector level that the engine publishes (the levels' shared axis:
// 0 silence, 1 full scale), drawn only while it lies in the editor's
// visible horizontal range. Main thread.
class MVastcaveLevelGraph : public MGraph
{
public:
    MVastcaveLevelGraph();
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;

    // The line's pixel column for a level on the shared axis over the
    // visible range [minimum, maximum] and the pixels left..right, or
    // false when it is not drawn.
    static bool Column(double level, double minimum, double maximum, int left, int right, double& x);

    // Set by the module; nothing is drawn without it.
    MVastcavePlugin* owner = nullptr;
};

// A threshold of the dynamics section as a draggable vertical line: the
// parameter's value is the graph position, both limited to 0.01..1.
class MVastcaveThresholdGraphV : public MLineGraphVertical
{
public:
    double PutValueInto01(double value) override { return Limit(value); }
    double GetValueFrom01(double coordinate) override { return Limit(coordinate); }

    static double Limit(double v)
    {
        if (v > 1.0)
            v = 1.0;
        if (v < 0.01)
            v = 0.01;
        return v;
    }
};
