#pragma once

#include "graphs/MLineGraphBase.h"
#include "text/MString.h"

// A vertical marker line at an X position.
class MLineGraphVertical : public MLineGraphBase
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;

    // The bound value as the graph's X coordinate and back.
    virtual double PutValueInto01(double value);
    virtual double GetValueFrom01(double coordinate);
    virtual MStringT<60> GetValueText(MGraphEditor& editor, double value);
};
