/*
 * Paints a step sequence either as plain bars or, when an oscillator is set, as the curve that
 * oscillator renders. Each paint refills the buffer, reduces it to one point per visible pixel
 * column, then fills and outlines those points. Editing stays with the inherited bar code.
 */
#include "graphs/bars/MStepSequencerGraph.h"

#include <algorithm>
#include <cmath>

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "drawer/MDrawer.h"
#include "geometry/MLineParams.h"
#include "geometry/MRect.h"
#include "graphs/MGraphEditor.h"
#include "modulators/MOscillator.h"

MStepSequencerGraph::MStepSequencerGraph() = default;

MStepSequencerGraph::~MStepSequencerGraph() = default;

void MStepSequencerGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (oscillator == nullptr)
    {
        PaintBars(editor, drawer);
        return;
    }
    oscillator->RenderStepSequencer(oscillator->editedNormal, buffer, 1.0);
    MRectT<int> const field = editor.field;
    MRectT<int> const saved = drawer.GetClipRect();
    MRectT<int> const clip(std::max(saved.x1, field.x1), std::max(saved.y1, field.y1), std::min(saved.x2, field.x2),
                           std::min(saved.y2, field.y2));
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    MColor const color = GetColorValue(editor, drawer);
    double const y0 = editor.viewMinY, y1 = editor.viewMaxY;
    double const height = field.y2 - field.y1;
    // Counted in long long because x * BufferSize would overflow int in a very wide field.
    long long const width = (long long)field.x2 - field.x1 + 1;
    points.Clear();
    int previous = -1;
    for (int x = clip.x1; x <= clip.x2; ++x)
    {
        int const j = int(std::min<long long>(((long long)x - field.x1) * BufferSize / width, BufferSize - 1));
        float sample = buffer[j];
        // Takes the peak of the samples since the previous column, so short spikes stay visible.
        // In a field 1024 pixels wide, column 1 covers samples 1 to 8.
        if (previous >= 0 && j > previous)
            sample = *std::max_element(buffer + previous + 1, buffer + j + 1);
        previous = j;
        double const s = std::clamp(double(sample), -1.0, 1.0);
        points.Add(MVector2DT<double>{double(x), field.y2 + height * (y0 - (1.0 + s) / 2.0) / (y1 - y0)});
    }
    // The same mapping as for the points with s = 0, so the fill starts where silence is drawn.
    int const zero = int(std::lround(field.y2 + height * (y0 - 0.5) / (y1 - y0)));
    MColor fill = color;
    fill.A = std::uint8_t(((color.A + 1) * 100) >> 8);
    drawer.PaintHorizontalGraph(points, zero, fill, fill, MColorOp::AlphaBlend, MVector2DT<int>(0, 0));
    MLineParams line;
    line.Color = color;
    line.Width = drawer.ConvertStandardX(2);
    line.Op = MColorOp::AlphaBlend;
    drawer.PaintHorizontalPolyLine(points, line, MVector2DT<int>(0, 0));
    drawer.SetClipRect(saved);
}
