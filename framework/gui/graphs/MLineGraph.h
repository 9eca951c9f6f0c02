#pragma once

#include "graphs/MLineGraphBase.h"
#include "text/MString.h"

// The axis a marker line's value lies on: a line at an X position is
// vertical, one at a Y position horizontal.
enum class MLineGraphAxis : std::uint8_t
{
    X,
    Y
};

// A marker line at a position on one axis of the graph: it paints, drags and
// shows its value through PutValueInto01, GetValueFrom01 and GetValueText,
// which subclasses override to map the bound value. MLineGraphVertical and
// MLineGraphHorizontal are this line on the X and on the Y axis.
class MLineGraph : public MLineGraphBase
{
public:
    explicit MLineGraph(MLineGraphAxis axis) : axis(axis) {}

    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;

    // The bound value as the graph's coordinate on the axis and back.
    virtual double PutValueInto01(double value);
    virtual double GetValueFrom01(double coordinate);
    // The editor's unit text of the value on the axis.
    virtual MStringT<60> GetValueText(MGraphEditor& editor, double value);

private:
    bool Vertical() const { return axis == MLineGraphAxis::X; }

    MLineGraphAxis const axis;
};
