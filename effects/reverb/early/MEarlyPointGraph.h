#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "events/MEvent.h"
#include "graphs/MPullPointGraph.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"
#include "values/MValueTimeMS.h"

class MVastcavePlugin;
class MXmlStore;

// One coordinate of a tap point: a reference to the tap's parameter. Read,
// it is the parameter's edited value (0 without a parameter); assigned, the
// value limited to the parameter's range becomes its edited and processing
// value, and the change is announced as an editor's change would be.
template <class P>
struct MVastcaveEarlyCoordinate
{
    operator double() const { return parameter != nullptr ? double(parameter->GetEditedValue()) : 0.0; }
    MVastcaveEarlyCoordinate& operator=(double v)
    {
        if (parameter == nullptr)
            return *this;
        double const lo = parameter->value.GetMinimum(), hi = parameter->value.GetMaximum();
        parameter->value.SetValue(v > hi ? hi : (v < lo ? lo : v));
        parameter->InitializeByEdited();
        parameter->NotifyChanged(1, 0, 1);
        return *this;
    }

    P* parameter = nullptr;
};

// One point of an early-reflection generator's tap graph: a tap, its time
// on X (0 to 1 of the generator's length) and its level on Y (-1 to 1),
// both read from and written to the tap's parameters. A colour of alpha 0
// stands for the graph's colour. Main thread.
struct MVastcaveEarlyPoint
{
    using TimeParameter = MParameterDoubleT<MValueTimeMS, double>;
    using LevelParameter = MParameterDoubleT<MValuePercents, double>;

    virtual ~MVastcaveEarlyPoint() = default;

    char selected = 0;
    // The owning module; the graph does not use it.
    MVastcavePlugin* module = nullptr;
    MVastcaveEarlyCoordinate<TimeParameter> X;
    MVastcaveEarlyCoordinate<LevelParameter> Y;
    MColor color = MColor(255, 255, 255, 255);
    // Drawn and hit by the pointer.
    char Enabled = 1;
};

// The generator's 128 points: point 64 * c + t is tap t of tap channel c.
// The owner binds them once and keeps the enabled flags up to date; the
// graph neither adds nor removes points.
class MVastcaveEarlyPointList
{
public:
    static constexpr int PointCount = 128;
    static constexpr double minX = 0.0, maxX = 1.0, minY = -1.0, maxY = 1.0;
    // The channels' colours (bytes R, G, B, A): dark blue, dark green.
    static MColor ChannelColor(int channel) { return channel == 0 ? MColor(0, 0, 128, 255) : MColor(0, 128, 0, 255); }

    int GetCount() const { return PointCount; }
    MVastcaveEarlyPoint& operator[](int i) { return points[i]; }
    MVastcaveEarlyPoint const& operator[](int i) const { return points[i]; }
    // The parameters limit the values themselves; nothing is stored.
    void ClampAll() {}
    void Store(MXmlStore&) {}

    // Point 64 * channel + tap gets the tap's parameters, the module and
    // the channel's colour.
    void Bind(int channel, int tap, MVastcavePlugin* module, MVastcaveEarlyPoint::TimeParameter& time,
              MVastcaveEarlyPoint::LevelParameter& level);
    // The points that Complexity (rounded up, at most 64) and Monophonic
    // leave active are enabled, the others disabled.
    void EnableTaps(double complexity, bool monophonic);

    MVastcaveEarlyPoint points[PointCount];
};

// The tap editor graph of an early-reflection generator: the taps as dots
// on stems that rise or fall from the zero level, the first channel's
// drawn over the second's. The pointer selects taps (click, Shift-click,
// rubber band) and drags them, writing the parameters at once; the graph
// stores no state of its own. Main thread.
class MVastcaveEarlyPointGraph : public MPullPointGraph<MVastcaveEarlyPointList>
{
public:
    using Base = MPullPointGraph<MVastcaveEarlyPointList>;
    using Point = MVastcaveEarlyPoint;

    MVastcaveEarlyPointGraph();
    ~MVastcaveEarlyPointGraph() override = default;

    void GetRange(double& x0, double& x1, double& y0, double& y1) override;
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    // The stem: a one-pixel bar from the zero row to the point's row in
    // pointColor.
    void PaintPointAxisLines(MGraphEditor& editor, MDrawer& drawer, Point& point, MRectT<int> area,
                             MVector2DT<int> position, MColor guideColor, MColor pointColor) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;
    char SaveState(MXmlItem&) override { return 1; }
    void LoadState(MXmlItem&) override {}

    // The first enabled point, in index order, within (radius * 3) / 2
    // pixels on both axes of (x, y); -1 for none.
    int HitTest(int x, int y) const;

    MVastcaveEarlyPointList list;
    // OnPointPress and OnPointRightClick are queued to the global event
    // processor; the others are raised at once.
    ItemEvent OnPointSelect, OnPointPress, OnPointRightClick, OnPointChange, OnPointDoubleClick;
    PressEvent OnPointSystemEvent;

private:
    Point& At(int i) { return list.points[i]; }
    void Raise(ItemEvent& event, MGraphEditor& editor, int index);
    void Queue(ItemEvent& event, MGraphEditor& editor, int index);
    // Marks a point changed in the pointer's record, or announces it at
    // once when the option asks for it.
    void Changed(MGraphEditor& editor, S::DragState& slot, int index);
    int Drag(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& event, int selectedCount);
};
