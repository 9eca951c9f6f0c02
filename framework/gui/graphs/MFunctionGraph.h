#pragma once

#include <algorithm>
#include <cmath>

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MVector2D.h"
#include "drawer/MDrawer.h"
#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "geometry/MRect.h"
#include "graphs/MGraphEditor.h"
#include "graphs/MGraphWithRanges.h"

// A graph of a function of X over a graph base with ranges (minX .. minY):
// the base supplies the value at a position through GetFunctionValue, the
// function graph draws it as a curve (one point per pixel column, filled
// to the zero line and stroked) or as bars. Line and fill alpha scale the
// graph colour's alpha; a line width above 1 is in standard units. Main
// thread.
template <class Base>
class MFunctionGraphBaseT : public MGraphWithRanges<Base>
{
public:
    // The function's value at x (the graph's X unit); the curve and bars
    // clamp it to the Y range.
    virtual double GetFunctionValue(double x) = 0;

    // Fills between the curve of points and the zero line (twoSided: also
    // between the second list and the zero line) with color at the fill
    // alpha; nothing at a fill of at most 1e-10.
    void PaintFill(MGraphEditor& editor, MDrawer& drawer, MColor color, char twoSided);

    // The pixel row of a value and the X value of a pixel column.
    double RowOf(double y) const { return this->originY + (y + this->offsetY) * this->scaleY; }
    double ValueAtColumn(double column) const { return (column - this->originX) * this->invScaleX - this->offsetX; }
    double ColumnOf(double x) const { return this->originX + (x + this->offsetX) * this->scaleX; }

    // A colour's alpha times factor, at most 255.
    static MColor ScaledAlpha(MColor color, double factor)
    {
        color.A = std::uint8_t(std::clamp(double(color.A) * factor, 0.0, 255.0));
        return color;
    }

    MPolygonT<MVector2DT<double>> points;
    MPolygonT<MVector2DT<double>> points2;
    // Bars across the X range; 0 draws the curve.
    int barCount = 0;
    float lineAlpha = 1.0f;
    float fillAlpha = 1.0f;
    int lineWidth = 1;
};

template <class Base>
class MFunctionGraphT : public MFunctionGraphBaseT<Base>
{
public:
    // Inside the editor's field and the drawer's clip: the bars, or the
    // curve with its fill and line.
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
};

template <class Base>
void MFunctionGraphBaseT<Base>::PaintFill(MGraphEditor&, MDrawer& drawer, MColor color, char twoSided)
{
    if (!(fillAlpha > 1e-10f))
        return;
    MColor const fill = ScaledAlpha(color, fillAlpha);
    if (fill.A == 0)
        return;
    double const zero = RowOf(std::clamp(0.0, std::min(this->minY, this->maxY), std::max(this->minY, this->maxY)));
    int const baseline = int(std::lround(std::clamp(zero, -1e9, 1e9)));
    MVector2DT<int> const offset{0, 0};
    drawer.PaintHorizontalGraph(points, baseline, fill, fill, MColorOp::AlphaBlend, offset);
    if (twoSided && points2.GetCount() > 0)
        drawer.PaintHorizontalGraph(points2, baseline, fill, fill, MColorOp::AlphaBlend, offset);
}

template <class Base>
void MFunctionGraphT<Base>::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    MRectT<int> const saved = drawer.GetClipRect();
    MRectT<int> const field = editor.field;
    MRectT<int> const clip{std::max(saved.x1, field.x1), std::max(saved.y1, field.y1), std::min(saved.x2, field.x2),
                           std::min(saved.y2, field.y2)};
    if (clip.x2 < clip.x1 || clip.y2 < clip.y1)
        return;
    struct Restore
    {
        MDrawer& drawer;
        MRectT<int> saved;
        ~Restore() { drawer.SetClipRect(saved); }
    } const restore{drawer, saved};
    drawer.SetClipRect(clip);

    MColor const color = this->GetColorValue(editor, drawer);
    double const low = std::min(this->minY, this->maxY), high = std::max(this->minY, this->maxY);
    double const zero = this->RowOf(std::clamp(0.0, low, high));
    auto const pixel = [](double p)
    {
        return int(std::lround(std::clamp(p, -1e9, 1e9)));
    };
    int const bars = this->barCount;
    if (bars > 0)
    {
        MColor faded = color;
        faded.A = std::uint8_t((int(color.A) + 1) * 100 / 256);
        int left = pixel(this->ColumnOf(this->minX));
        double const span = this->maxX - this->minX;
        for (int b = 1; b <= bars; ++b)
        {
            double const centre = this->minX + span * (b - 0.5) / bars;
            double const v = std::clamp(this->GetFunctionValue(centre), low, high);
            int const right = pixel(this->ColumnOf(this->minX + span * double(b) / bars));
            int const top = pixel(this->RowOf(v));
            int const bottom = pixel(zero);
            if (right >= left && bottom >= top)
                drawer.FillRectangleGradient(MRectT<int>(left, top, right, bottom), color, faded,
                                             MOrientation::Vertical, MColorOp::AlphaBlend);
            left = right + 2;
        }
        return;
    }
    this->points.Clear(false, false);
    this->points2.Clear(false, false);
    for (int x = clip.x1; x <= clip.x2; ++x)
    {
        double const v = std::clamp(this->GetFunctionValue(this->ValueAtColumn(x)), low, high);
        this->points.Add(MVector2DT<double>{double(x), this->RowOf(v)});
    }
    this->PaintFill(editor, drawer, color, 0);
    if (this->lineAlpha > 1e-10f)
    {
        MLineParams line;
        line.Color = MFunctionGraphBaseT<Base>::ScaledAlpha(color, this->lineAlpha);
        line.Width = this->lineWidth > 1 ? drawer.ConvertStandardX(this->lineWidth) : 1;
        line.Op = MColorOp::AlphaBlend;
        drawer.PaintHorizontalPolyLine(this->points, line, MVector2DT<int>{0, 0});
    }
}
