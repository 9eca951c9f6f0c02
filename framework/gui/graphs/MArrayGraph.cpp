/*
 * Turns one or two value arrays into point lists in pixel positions and paints them in layers: the
 * fill first, then the curve lines, then the dots on top. PaintArrays samples the arrays down to
 * at most one point per pixel column, and all three layers reuse those points. The drawer's clip
 * is narrowed to the field for that time and put back by a guard object on leaving.
 */
#include "graphs/MArrayGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "drawer/MDrawer.h"
#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"

namespace
{
// A pixel position as an int, held where an int can hold it; ties to even.
int ArrayGraphPixel(double p)
{
    return int(std::nearbyint(std::clamp(p, -1e9, 1e9)));
}

// The alpha never falls below 1, so a layer that passed its opacity test is not rounded away:
// alpha 200 at factor 0.5 gives 100, and at 0.001 gives 1 instead of 0.
MColor ArrayGraphScaled(MColor color, float factor)
{
    int const a = int(std::clamp(double(color.A) * double(factor), 1.0, 255.0));
    color.A = std::uint8_t(a);
    return color;
}

// Restores the drawer's clip however the painting ends.
struct ArrayGraphClip
{
    // The old clip is read in the initialiser list, before the body replaces it with the overlap
    // of both rectangles.
    ArrayGraphClip(MDrawer& theDrawer, MRectT<int> const& field) : drawer(theDrawer), saved(theDrawer.GetClipRect())
    {
        drawer.SetClipRect({std::max(saved.x1, field.x1), std::max(saved.y1, field.y1), std::min(saved.x2, field.x2),
                            std::min(saved.y2, field.y2)});
    }
    ~ArrayGraphClip() { drawer.SetClipRect(saved); }
    ArrayGraphClip(ArrayGraphClip const&) = delete;
    ArrayGraphClip& operator=(ArrayGraphClip const&) = delete;
    MDrawer& drawer;
    MRectT<int> saved;
};
} // namespace

void MArrayGraphBase::PaintArrays(MGraphEditor& editor, MDrawer& drawer, float const* lower, float const* upper,
                                  int count)
{
    MRectT<int> const field = editor.field;
    int const width = field.x2 - field.x1 + 1;
    // When upper is given it is read at the same indexes as lower, so it must hold count values
    // too.
    int const n = std::min(width, count);
    if (n <= 0 || lower == nullptr || field.y2 < field.y1)
        return;
    ArrayGraphClip clip(drawer, field);
    auto rowOf = [this](double value)
    {
        // Ordering the bounds first lets a range with minY above maxY work, since std::clamp needs
        // low before high.
        double const v = std::clamp(value, std::min(minY, maxY), std::max(minY, maxY));
        return originY + (v + offsetY) * scaleY;
    };
    MPolygonT<MVector2DT<double>> points;
    MPolygonT<MVector2DT<double>> upperPoints;
    for (int i = 0; i < n; ++i)
    {
        // Point i shows value i of count values spread over n points.
        int const index = int((long long)i * count / n);
        // With 4 values on a field 400 pixels wide the points fall 0, 100, 200 and 300 pixels from
        // its left edge. The 64-bit product keeps large counts from overflowing.
        double const x = field.x1 + double((long long)i * width / n);
        points.Add(MVector2DT<double>{x, rowOf(lower[index])});
        if (upper != nullptr)
            upperPoints.Add(MVector2DT<double>{x, rowOf(upper[index]) - 2.0});
    }
    MColor const color = GetColorValue(editor, drawer);
    MVector2DT<int> const offset{0, 0};
    // The base value is clamped like the data, so with a range of 1 to 2 and a base of 0 the fill
    // starts at the row of 1.
    int const baseline = ArrayGraphPixel(rowOf(baseValue));
    if (fillAlpha > 1e-10f)
    {
        MColor const fill = ArrayGraphScaled(color, fillAlpha);
        if (upper != nullptr)
            drawer.PaintHorizontalIntervalGraph(upperPoints, points, fill, MColorOp::AlphaBlend, offset);
        else
            drawer.PaintHorizontalGraph(points, baseline, fill, fill, MColorOp::AlphaBlend, offset);
    }
    if (lineAlpha > 1e-10f)
    {
        MLineParams line;
        line.Color = ArrayGraphScaled(color, lineAlpha);
        line.Width = lineWidth > 1 ? drawer.ConvertStandardX(lineWidth) : lineWidth;
        line.Op = MColorOp::AlphaBlend;
        drawer.PaintHorizontalPolyLine(points, line, offset);
        if (upper != nullptr)
            drawer.PaintHorizontalPolyLine(upperPoints, line, offset);
    }
    if (dotAlpha > 1e-10f)
    {
        MColor const dot = ArrayGraphScaled(color, dotAlpha);
        int const radius = drawer.ConvertStandardX(dotSize);
        for (int i = 0; i < points.GetCount(); ++i)
        {
            MVector2DT<int> const centre{ArrayGraphPixel(points[i].x), ArrayGraphPixel(points[i].y)};
            // Values whose rounded row equals the base row get no dot. Only the lower curve has
            // dots.
            if (centre.y != baseline)
                drawer.FillCircle(centre, radius, dot, MColorOp::AlphaBlend);
        }
    }
}
