// The software drawer's circles, AlphaBlend with a translucent colour, with
// ratios against cairo measured in the same run (reference time / ours;
// above 1 means ours is faster), where cairo is installed:
// - FillCircle of radius 3, 1000 small discs a body (1 M calls a run of
//   1000 bodies), against cairo's anti-aliased fill of the same arcs;
// - FillCircle of radius 64 against the same;
// - Circle of radius 64 against cairo's stroke of the arc one pixel wide.
// cairo works on premultiplied pixels and builds its arcs from Bezier
// curves: the references stand for the cost of comparable work, not for
// equal results.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"

#include <benchmark/benchmark.h>

#include <numbers>

#include "../audio/AudioBenchSupport.h"
#include "GraphicsBenchSupport.h"

namespace MDrawerToMBitmapCirclesBench
{
constexpr int Side = 256;
MColor const Paint(200, 100, 50, 128);

// The centre of small disc k of a body: a grid over the target.
MVector2DT<int> SmallCentre(int k)
{
    return MVector2DT<int>(4 + (k % 40) * 6, 4 + (k / 40) * 9);
}

#ifdef DRIFT_HAVE_CAIRO
// A circle about the centre of pixel (x, y).
void Arc(cairo_t* cr, int x, int y, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 0.5, y + 0.5, r, 0, 2 * std::numbers::pi);
}
#endif

void FillCircleSmall(benchmark::State& state)
{
    MBitmap target = GraphicsBench::GradientTarget(Side, Side);
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        for (int k = 0; k < 1000; ++k)
            drawer.FillCircle(SmallCentre(k), 3, Paint, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 1000);
#ifdef DRIFT_HAVE_CAIRO
    GraphicsBench::CairoCanvas cairo(Side, Side, Paint);
    AudioBench::ReportRatio(
        state, "vs_cairo_fill", ours,
        [&]
        {
            for (int k = 0; k < 1000; ++k)
            {
                MVector2DT<int> const c = SmallCentre(k);
                Arc(cairo.cr, c.x, c.y, 3.5);
                cairo_fill(cairo.cr);
            }
            cairo.Finish();
        },
        20);
#endif
}

// The radius-64 disc or circle about (128, 128), against cairo's fill of
// the arc through the outer pixel edges or its stroke one pixel wide.
template <bool Outline>
void Large(benchmark::State& state)
{
    MBitmap target = GraphicsBench::GradientTarget(Side, Side);
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        if constexpr (Outline)
            drawer.Circle(MVector2DT<int>(128, 128), 64, Paint, MColorOp::AlphaBlend);
        else
            drawer.FillCircle(MVector2DT<int>(128, 128), 64, Paint, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations());
#ifdef DRIFT_HAVE_CAIRO
    GraphicsBench::CairoCanvas cairo(Side, Side, Paint);
    if (Outline)
        cairo_set_line_width(cairo.cr, 1.0);
    AudioBench::ReportRatio(
        state, Outline ? "vs_cairo_stroke" : "vs_cairo_fill", ours,
        [&]
        {
            Arc(cairo.cr, 128, 128, Outline ? 64 : 64.5);
            if constexpr (Outline)
                cairo_stroke(cairo.cr);
            else
                cairo_fill(cairo.cr);
            cairo.Finish();
        },
        200);
#endif
}

void FillCircleLarge(benchmark::State& state)
{
    Large<false>(state);
}

void CircleLarge(benchmark::State& state)
{
    Large<true>(state);
}

BENCHMARK(FillCircleSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillCircleLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(CircleLarge)->Unit(benchmark::kMicrosecond);
} // namespace MDrawerToMBitmapCirclesBench
