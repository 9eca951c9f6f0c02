// The software drawer's rounded rectangles, AlphaBlend with a translucent
// colour, with ratios against references measured in the same run
// (reference time / ours; above 1 means ours is faster):
// - FillRoundRectangle of 512 x 256 with radius 8 against the drawer's own
//   FillRectangle of the same rectangle and colour (vs_fill_rectangle: the
//   bands should run near it) and, where cairo is installed, against
//   cairo's anti-aliased fill of the same rounded rectangle (vs_cairo_fill);
// - RoundRectangle of the same shape per call against cairo's stroke of its
//   path one pixel wide (vs_cairo_stroke).
// cairo works on premultiplied pixels and builds its path from Bezier arcs,
// ours on straight pixels with square roots per edge pixel: the references
// stand for the cost of comparable work, not for equal results.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"

#include <benchmark/benchmark.h>

#include <numbers>

#include "../audio/AudioBenchSupport.h"
#include "GraphicsBenchSupport.h"

namespace MDrawerToMBitmapRoundRectsBench
{
constexpr int Width = 512, Height = 256, Radius = 8, Margin = 4;
MColor const Paint(200, 100, 50, 128);
MRectT<int> const Shape(Margin, Margin, Margin + Width - 1, Margin + Height - 1);

MBitmap Target()
{
    return GraphicsBench::GradientTarget(Width + 2 * Margin, Height + 2 * Margin);
}

#ifdef DRIFT_HAVE_CAIRO
// A cairo surface of the target's size painted with the paint, the source
// set to it.
struct Cairo : GraphicsBench::CairoCanvas
{
    Cairo() : CairoCanvas(Width + 2 * Margin, Height + 2 * Margin, Paint) { cairo_paint(cr); }
    // The rounded rectangle from (x, y) of w x h with corners of radius r.
    void Path(double x, double y, double w, double h, double r)
    {
        double const quarter = std::numbers::pi / 2;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -quarter, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, quarter);
        cairo_arc(cr, x + r, y + h - r, r, quarter, 2 * quarter);
        cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
        cairo_close_path(cr);
    }
};
#endif

void FillRoundRectangle(benchmark::State& state)
{
    MBitmap target = Target();
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        drawer.FillRoundRectangle(Shape, Radius, Paint, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Width * Height);
    AudioBench::ReportRatio(
        state, "vs_fill_rectangle", ours,
        [&]
        {
            drawer.FillRectangle(Shape, Paint, MColorOp::AlphaBlend);
            benchmark::ClobberMemory();
        },
        20);
#ifdef DRIFT_HAVE_CAIRO
    Cairo cairo;
    AudioBench::ReportRatio(
        state, "vs_cairo_fill", ours,
        [&]
        {
            cairo.Path(Margin, Margin, Width, Height, Radius);
            cairo_fill(cairo.cr);
            cairo.Finish();
        },
        20);
#endif
}

void RoundRectangle(benchmark::State& state)
{
    MBitmap target = Target();
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        drawer.RoundRectangle(Shape, Radius, Paint, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations());
#ifdef DRIFT_HAVE_CAIRO
    Cairo cairo;
    cairo_set_line_width(cairo.cr, 1.0);
    AudioBench::ReportRatio(
        state, "vs_cairo_stroke", ours,
        [&]
        {
            // Through the pixel centres of the outline.
            cairo.Path(Margin + 0.5, Margin + 0.5, Width - 1, Height - 1, Radius);
            cairo_stroke(cairo.cr);
            cairo.Finish();
        },
        200);
#endif
}

BENCHMARK(FillRoundRectangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundRectangle)->Unit(benchmark::kMicrosecond);
} // namespace MDrawerToMBitmapRoundRectsBench
