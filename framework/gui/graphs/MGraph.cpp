/*
 * Supplies the neutral behaviour a graph inherits when it overrides nothing, the colour it paints
 * with, and the mapping between its units and pixels. A graph and its editor refer to each other,
 * so the destructor undoes both directions. A graph in a layer of its own is drawn by a small
 * control that forwards to the graph's Paint.
 */
#include "graphs/MGraph.h"

#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "graphs/MGraphEditor.h"
#include "graphs/MGraphWithRanges.h"

#include <algorithm>
#include <cmath>

MGraph::~MGraph()
{
    if (editor == nullptr)
        return;
    MPointerList<MGraph, 0>& list = editor->graphs;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (list[i] != this)
            continue;
        // The editor pointer is cleared before the painter is deleted, so shownBy keeps the
        // address for the final repaint. overlayPainter is cleared first as well, so it does not
        // point at a deleted object.
        MGraphEditor* const shownBy = editor;
        editor = nullptr;
        MOverlayPainter* const painter = overlayPainter;
        overlayPainter = nullptr;
        delete painter;
        list.Delete(i, false, true);
        shownBy->Invalidate();
        return;
    }
    editor = nullptr;
}

MColor MGraph::GetColorValue(MGraphEditor&, MDrawer& drawer)
{
    MColor const standard = drawer.GetColor(stdColor);
    int const as = standard.A;
    auto limited = [](double v)
    {
        return int(std::clamp(v, 0.0, 255.0));
    };
    MColor result;
    if (color.A != 0)
    {
        // Adding 1 before dividing by 256 keeps full alpha exact: a = 255 gives as itself. With
        // opacity 0.5, own alpha 200 and as 128, a is 100 and the result 101 * 128 / 256 = 50.
        int const a = limited(double(opacity) * color.A);
        result = MColor(color.R, color.G, color.B, std::uint8_t(((a + 1) * as) / 256));
    }
    else
        result = MColor(standard.R, standard.G, standard.B, std::uint8_t(limited(double(opacity) * as)));
    if (result.A == 0)
        result.A = 1;
    return result;
}

void MGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = 1;
    minY = 0;
    maxY = 1;
}

void MGraph::Paint(MGraphEditor&, MDrawer&) {}

MVector2DT<int> MGraph::GetMinClientSize(MGraphEditor&)
{
    return {0, 0};
}

int MGraph::Event(MGraphEditor&, MSystemEventParams const&)
{
    return 0;
}

int MGraph::GetCursor(MGraphEditor&, MVector2DT<int>, MCursor**)
{
    return -1;
}

void MGraph::GetHelpInfo(MXmlItem&) {}
void MGraph::PrepareGenerateDoc(MGraphEditor&) {}
void MGraph::ForwardGenerateDoc(MGraphEditor&, MDocumentationContext&) {}
void MGraph::Zoomed(MGraphEditor&) {}

char MGraph::SaveState(MXmlItem&)
{
    return 0;
}

void MGraph::LoadState(MXmlItem&) {}

MGraph::MOverlayPainter::MOverlayPainter(MGraphEditor& theEditor, MGraph& theGraph)
    : MControl(theEditor, MStringT<60>()), graph(&theGraph), editor(&theEditor)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::OverlayControl, true);
    Set(ControlFlag::AutoSize, false);
    Set(ControlFlag::TabStop, false);
}

void MGraph::MOverlayPainter::Paint(MDrawer& drawer)
{
    // The painter sits at the overlay area's corner; the graph paints in the
    // editor's client coordinates.
    MDrawer view(&drawer, MVector2DT<int>(-editor->overlayArea.x1, -editor->overlayArea.y1));
    graph->Paint(*editor, view);
}

MGraphAxisMapping MGraphAxisMapping::Make(double minimum, double maximum, double view0, double view1, bool follow,
                                          double from, double to)
{
    // A range of no width would give infinite scales: it counts as the
    // smallest span the editor resolves.
    constexpr double SmallestSpan = 1e-10;
    double const d = maximum - minimum;
    double first = minimum, span = d;
    if (follow)
    {
        // For a range of 0 to 100 seen from 0.25 to 0.75, first is 25 and span 50; on pixels 10 to
        // 210 scale is then 4 and invScale 0.25.
        double const skip = view0 * d;
        first = minimum + skip;
        span = view1 * d - skip;
    }
    // The negated comparison also catches a span that is not a number. The sign is kept, so a
    // reversed range stays reversed.
    if (!(std::fabs(span) >= SmallestSpan))
        span = span < 0 ? -SmallestSpan : SmallestSpan;
    double const dr = std::fabs(d) >= SmallestSpan ? d : (d < 0 ? -SmallestSpan : SmallestSpan);
    double const pixels = to - from;
    MGraphAxisMapping m;
    m.offset = -first;
    m.scale = pixels / span;
    // One pixel row or column: every value maps onto it and back to the
    // first visible one.
    m.invScale = pixels != 0 ? span / pixels : 0.0;
    m.invRange = 1.0 / dr;
    return m;
}
