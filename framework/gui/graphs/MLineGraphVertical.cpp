/*
 * Runs the shared line code along the X axis, so pointer columns set the value and the drag text
 * is the editor's X unit text.
 */
#include "graphs/MLineGraphVertical.h"

#include "graphs/MGraphEditor.h"

namespace MLineGraphVerticalDetail
{
double Map(MLineGraphBase& graph, double x, bool inverse)
{
    // Event passes this function with its own object, which is what makes the cast valid. The
    // virtual calls let the log-frequency line put its own mapping in.
    auto& line = static_cast<MLineGraphVertical&>(graph);
    return inverse ? line.GetValueFrom01(x) : line.PutValueInto01(x);
}
} // namespace MLineGraphVerticalDetail

void MLineGraphVertical::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (value == nullptr)
        return;
    double const v = *value;
    MStringT<60> text;
    // The text is formatted only when PaintLine will use it, that is during a drag with showValue
    // set.
    if (Dragging() && showValue)
        text = GetValueText(editor, v);
    PaintLine(editor, drawer, true, PutValueInto01(v), &text);
}

int MLineGraphVertical::Event(MGraphEditor& editor, MSystemEventParams const& event)
{
    return LineEvent(editor, event, true, &MLineGraphVerticalDetail::Map);
}

int MLineGraphVertical::GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor**)
{
    // The null test has to come before the dereference below; -1 means no cursor from this line.
    if (value == nullptr)
        return -1;
    return LineCursor(editor, position, true, PutValueInto01(*value));
}

double MLineGraphVertical::PutValueInto01(double v)
{
    return v;
}

double MLineGraphVertical::GetValueFrom01(double coordinate)
{
    return coordinate;
}

MStringT<60> MLineGraphVertical::GetValueText(MGraphEditor& editor, double v)
{
    return editor.GetXUnitText(v);
}
