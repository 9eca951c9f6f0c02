/*
 * Runs the shared line code across the Y axis, so pointer rows set the value and the drag text is
 * the editor's Y unit text.
 */
#include "graphs/MLineGraphHorizontal.h"

#include "graphs/MGraphEditor.h"

namespace MLineGraphHorizontalDetail
{
double Map(MLineGraphBase& graph, double y, bool inverse)
{
    // The cast relies on Event being the one that passes this function, with its own object as the
    // graph. A subclass such as the dB line takes part through the virtual calls.
    auto& line = static_cast<MLineGraphHorizontal&>(graph);
    return inverse ? line.GetValueFrom01(y) : line.PutValueInto01(y);
}
} // namespace MLineGraphHorizontalDetail

void MLineGraphHorizontal::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (value == nullptr)
        return;
    double const v = *value;
    MStringT<60> text;
    // Outside a drag the text stays empty, which saves formatting it on ordinary paints.
    if (Dragging() && showValue)
        text = GetValueText(editor, v);
    PaintLine(editor, drawer, false, PutValueInto01(v), &text);
}

int MLineGraphHorizontal::Event(MGraphEditor& editor, MSystemEventParams const& event)
{
    return LineEvent(editor, event, false, &MLineGraphHorizontalDetail::Map);
}

int MLineGraphHorizontal::GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor**)
{
    // No bound value means no line to hover over, and -1 leaves the cursor choice to others.
    if (value == nullptr)
        return -1;
    return LineCursor(editor, position, false, PutValueInto01(*value));
}

double MLineGraphHorizontal::PutValueInto01(double v)
{
    return v;
}

double MLineGraphHorizontal::GetValueFrom01(double coordinate)
{
    return coordinate;
}

MStringT<60> MLineGraphHorizontal::GetValueText(MGraphEditor& editor, double v)
{
    return editor.GetYUnitText(v);
}
