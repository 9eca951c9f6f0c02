#pragma once

#include "graphs/MLineGraphBase.h"
#include "text/MString.h"

// A horizontal marker line at a Y position.
class MLineGraphHorizontal : public MLineGraphBase
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;

    // The bound value as the graph's Y coordinate and back.
    virtual double PutValueInto01(double value);
    virtual double GetValueFrom01(double coordinate);
    virtual MStringT<60> GetValueText(MGraphEditor& editor, double value);
};

// A horizontal line bound to a level in dB from -80 (coordinate 0) to 0
// (coordinate 1).
class MLineGraphHorizontaldBLR1 : public MLineGraphHorizontal
{
public:
    double PutValueInto01(double value) override { return 1 + value * 0.0125; }
    double GetValueFrom01(double coordinate) override { return coordinate * 80 - 80; }
};
