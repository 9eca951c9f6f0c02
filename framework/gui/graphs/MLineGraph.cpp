/*
 * Ties the shared line code to one axis: each entry point passes Vertical() and the value mapped
 * by PutValueInto01, which by default returns it unchanged.
 */
#include "graphs/MLineGraph.h"

#include "graphs/MGraphEditor.h"

namespace MLineGraphAxisDetail
{
double Map(MLineGraphBase& graph, double coordinate, bool inverse)
{
    // The cast holds because Event passes this function together with its own object. The calls
    // are virtual, so a subclass's mapping is the one used.
    auto& line = static_cast<MLineGraph&>(graph);
    return inverse ? line.GetValueFrom01(coordinate) : line.PutValueInto01(coordinate);
}
} // namespace MLineGraphAxisDetail

void MLineGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (value == nullptr)
        return;
    double const v = *value;
    MStringT<60> text;
    // The text is built only during a drag with showValue set. PaintLine tests the same condition
    // and otherwise ignores the empty text.
    if (Dragging() && showValue)
        text = GetValueText(editor, v);
    PaintLine(editor, drawer, Vertical(), PutValueInto01(v), &text);
}

int MLineGraph::Event(MGraphEditor& editor, MSystemEventParams const& event)
{
    return LineEvent(editor, event, Vertical(), &MLineGraphAxisDetail::Map);
}

int MLineGraph::GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor**)
{
    if (value == nullptr)
        return -1;
    return LineCursor(editor, position, Vertical(), PutValueInto01(*value));
}

double MLineGraph::PutValueInto01(double v)
{
    return v;
}

double MLineGraph::GetValueFrom01(double coordinate)
{
    return coordinate;
}

MStringT<60> MLineGraph::GetValueText(MGraphEditor& editor, double v)
{
    return Vertical() ? editor.GetXUnitText(v) : editor.GetYUnitText(v);
}
