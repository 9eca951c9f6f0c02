#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "events/MEvent.h"
#include "geometry/MRect.h"
#include "graphs/MGraphWithRanges.h"

class MDrawer;
class MGraphEditor;
class MSystemEventParams;

// A movable marker line inside a graph editor, bound to one double of the
// client, with an optional name tag. Lines on either axis (MLineGraph) share
// the tag painting and the drag logic here and add the value mapping. An
// unbound line (value null) paints nothing and takes no events. Every change
// made by the mouse raises OnChange at once, with the editor as control.
// GUI thread only.
class MLineGraphBase : public MGraphWithRanges<MGraphWithRangesBase>
{
public:
    MLineGraphBase();
    ~MLineGraphBase() override;

    // Paints the name tag beside a line given as a degenerate rectangle (a
    // vertical line has x1 = x2, a horizontal one y1 = y2) and stores where
    // its text went in nameRect; without ShowName or a name nameRect becomes
    // empty and nothing is painted.
    void PaintName(MGraphEditor& editor, MDrawer& drawer, MRectT<int> line, char vertical);

    bool Dragging() const { return capturedContact >= 0; }

    double* value = nullptr;
    MRectT<int> nameRect{0, 0, -1, -1};
    int capturedContact = -1;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnChange;
    MVector2DT<int> lastPos;
    int grabOffset = 0;
    std::int8_t nameSide = 0;
    double namePosition = 0;
    std::uint8_t showValue = 1;
    std::uint8_t thickLine : 1 = 0;

protected:
    // What the two orientations hand the shared code: the axis and the
    // mapping of the bound value onto the graph's coordinate and back.
    using Mapping = double (*)(MLineGraphBase& graph, double x, bool inverse);

    double Pixel(bool vertical, double coordinate) const;
    void PaintLine(MGraphEditor& editor, MDrawer& drawer, bool vertical, double coordinate,
                   MStringT<60> const* valueText);
    int LineEvent(MGraphEditor& editor, MSystemEventParams const& event, bool vertical, Mapping mapping);
    int LineCursor(MGraphEditor& editor, MVector2DT<int> position, bool vertical, double coordinate);
    // The grab distance: 8 standard units of the editor window's style.
    static int GrabDistance(MGraphEditor& editor, bool vertical);
    bool Near(MGraphEditor& editor, MVector2DT<int> position, bool vertical, double coordinate) const;
};
