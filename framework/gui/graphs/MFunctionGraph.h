#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MVector2D.h"
#include "drawer/MDrawer.h"
#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "geometry/MRect.h"
#include "graphs/MGraphEditor.h"
#include "graphs/MGraphWithRanges.h"

// A graph that draws a function of x as a filled curve or as bars. Base is
// the function: a graph with the four range bounds (MGraphWithRangesBase)
// and a member double GetValue(double x) in its own units; its Paint is the
// preparation step (a snapshot, a shaper set-up) that runs before the curve
// is evaluated. A Base with a member void UpdateRanges() has it called
// before every mapping, so that ranges which follow a setting stay current.
// MFunctionGraphBaseT holds the painter's settings and the fill step;
// MFunctionGraphT paints. Main thread.
template <class Base>
class MFunctionGraphBaseT : public MGraphWithRanges<Base>
{
public:
    // Bits of curveFlags.
    enum CurveFlag : std::uint8_t
    {
        // The positive and the negative part are filled separately, between
        // curvePoints and negativePoints.
        Split = 0x01,
        // The colour goes through the drawer's AdjustColor.
        Adjust = 0x02
    };

    void Zoomed(MGraphEditor& editor) override
    {
        RefreshRanges();
        MGraphWithRanges<Base>::Zoomed(editor);
    }

    // The fill under the curve (split: between the two point lists) in
    // color, its alpha scaled by fillAlpha; nothing when fillAlpha is at
    // most 1e-10.
    void PaintFill(MGraphEditor&, MDrawer& drawer, MColor color, char split)
    {
        if (!(fillAlpha > 1e-10f))
            return;
        color.A = std::uint8_t(std::clamp(double(fillAlpha) * color.A, 0.0, 255.0));
        MVector2DT<int> const offset{0, 0};
        if (split)
        {
            drawer.PaintHorizontalIntervalGraph(curvePoints, negativePoints, color, MColorOp::AlphaBlend, offset);
            return;
        }
        double const row = this->originY + (baseline + this->offsetY) * this->scaleY;
        int const baseRow = int(std::nearbyint(std::clamp(row, -1e9, 1e9)));
        drawer.PaintHorizontalGraph(curvePoints, baseRow, color, color, MColorOp::AlphaBlend, offset);
    }

    // The pixel row of a value, the X value of a pixel column and the
    // column of an X value, by the graph's mapping.
    double RowOf(double y) const { return this->originY + (y + this->offsetY) * this->scaleY; }
    double ValueAtColumn(double column) const { return (column - this->originX) * this->invScaleX - this->offsetX; }
    double ColumnOf(double x) const { return this->originX + (x + this->offsetX) * this->scaleX; }

    // A colour's alpha times factor, at most 255.
    static MColor ScaledAlpha(MColor color, double factor)
    {
        color.A = std::uint8_t(std::clamp(double(color.A) * factor, 0.0, 255.0));
        return color;
    }

    // The ranges of a Base that keeps them current itself.
    void RefreshRanges()
    {
        if constexpr (requires(Base & b) { b.UpdateRanges(); })
            this->UpdateRanges();
    }

    // The curve as (column, row) pixel positions; the negative part in
    // split mode.
    MPolygonT<MVector2DT<double>> curvePoints;
    MPolygonT<MVector2DT<double>> negativePoints;
    // Factors on the colour's alpha for the line and the fill; the line or
    // the fill is left out at 1e-10 or less.
    float lineAlpha = 1.0f;
    // Standard units (converted by the drawer above 1).
    int lineWidth = 2;
    float fillAlpha = 0.3f;
    std::uint8_t curveFlags = 0;
    // The value the fill reaches to.
    double baseline = 0.0;
    // Points evaluated across the visible columns; 0: one per column.
    int sampleCount = 0;
    // Bars across the X range instead of the curve; 0 draws the curve.
    int barCount = 0;
};

// Paints the function: the intersection of the field and the drawer's clip
// becomes the clip (restored at the end); Base::Paint prepares; with a bar
// count of 1 or more that many bars (a vertical gradient from the colour to
// about 40 % of its alpha, each starting 2 pixels right of the last);
// otherwise GetValue is evaluated once per visible pixel column (or at
// sampleCount columns spread evenly), clamped to the Y range, then the fill
// and the line in the graph's colour.
template <class Base>
class MFunctionGraphT : public MFunctionGraphBaseT<Base>
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override
    {
        MRectT<int> const saved = drawer.GetClipRect();
        MRectT<int> const field = editor.field;
        MRectT<int> const area{std::max(saved.x1, field.x1), std::max(saved.y1, field.y1), std::min(saved.x2, field.x2),
                               std::min(saved.y2, field.y2)};
        if (area.x2 < area.x1 || area.y2 < area.y1)
            return;
        struct Restore
        {
            MDrawer& drawer;
            MRectT<int> rect;
            ~Restore() { drawer.SetClipRect(rect); }
        } restore{drawer, saved};
        drawer.SetClipRect(area);
        Base::Paint(editor, drawer);
        this->RefreshRanges();
        double const low = std::min(this->minY, this->maxY), high = std::max(this->minY, this->maxY);
        MColor color = this->GetColorValue(editor, drawer);
        if (this->curveFlags & MFunctionGraphBaseT<Base>::Adjust)
            color = drawer.AdjustColor(color);
        if (this->barCount > 0)
        {
            PaintBars(color, low, high, drawer);
            return;
        }
        bool const split = (this->curveFlags & MFunctionGraphBaseT<Base>::Split) != 0;
        this->curvePoints.Clear();
        this->negativePoints.Clear();
        int const columns = area.x2 - area.x1 + 1;
        int const n = this->sampleCount > 0 ? std::min(this->sampleCount, columns) : columns;
        for (int i = 0; i < n; ++i)
        {
            double const px =
                n == columns ? double(area.x1 + i) : area.x1 + (n > 1 ? double(i) * (columns - 1) / (n - 1) : 0.0);
            double const x = (px - this->originX) * this->invScaleX - this->offsetX;
            double const v = std::clamp(double(this->GetValue(x)), low, high);
            if (split)
            {
                this->curvePoints.Add(MVector2DT<double>{px, Row(std::max(v, 0.0))});
                this->negativePoints.Add(MVector2DT<double>{px, Row(std::min(v, 0.0))});
            }
            else
                this->curvePoints.Add(MVector2DT<double>{px, Row(v)});
        }
        this->PaintFill(editor, drawer, color, char(split));
        if (this->lineAlpha > 1e-10f)
        {
            MLineParams line;
            line.Color = color;
            line.Color.A = std::uint8_t(std::clamp(double(this->lineAlpha) * color.A, 0.0, 255.0));
            line.Width = this->lineWidth > 1 ? drawer.ConvertStandardX(this->lineWidth) : this->lineWidth;
            drawer.PaintHorizontalPolyLine(this->curvePoints, line, MVector2DT<int>{0, 0});
            if (split)
                drawer.PaintHorizontalPolyLine(this->negativePoints, line, MVector2DT<int>{0, 0});
        }
    }

private:
    double Row(double v) const { return this->RowOf(v); }

    void PaintBars(MColor color, double low, double high, MDrawer& drawer)
    {
        auto const pixel = [](double p)
        {
            return int(std::lround(std::clamp(p, -1e9, 1e9)));
        };
        MColor faded = color;
        faded.A = std::uint8_t((int(color.A) + 1) * 100 / 256);
        int const bottom = pixel(Row(std::clamp(this->baseline, low, high)));
        int left = pixel(this->ColumnOf(this->minX));
        double const span = this->maxX - this->minX;
        int const bars = this->barCount;
        for (int b = 1; b <= bars; ++b)
        {
            double const centre = this->minX + span * (b - 0.5) / bars;
            double const v = std::clamp(double(this->GetValue(centre)), low, high);
            int const right = pixel(this->ColumnOf(this->minX + span * double(b) / bars));
            int const top = pixel(Row(v));
            if (right >= left && bottom >= top)
                drawer.FillRectangleGradient(MRectT<int>(left, top, right, bottom), color, faded,
                                             MOrientation::Vertical, MColorOp::AlphaBlend);
            left = right + 2;
        }
    }
};
