// The software drawer's polygon fills with AlphaBlend, each with the ratio
// against cairo filling the same outlines with CAIRO_ANTIALIAS_NONE on an
// image surface of the same size (reference time / ours; above 1 means
// ours is faster):
// - 1,000,000 four-point polygons (random quadrilaterals of up to 24 x 24
//   pixels) over 1024 x 1024 through FillPolygon;
// - a 1024-point graph over 1024 x 300 through PaintHorizontalGraph, the
//   curve closed down to a baseline.
// cairo samples pixel centres at +0.5 and works on premultiplied pixels:
// the reference stands for the cost of comparable work, not for equal
// results.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"
#include "geometry/MPolygon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "GraphicsBenchSupport.h"

namespace MBitmapPolygonsBench
{
MColor const Fill(30, 120, 220, 180);

#ifdef DRIFT_HAVE_CAIRO
// A cairo surface filling without anti-aliasing by the non-zero rule.
struct Cairo : GraphicsBench::CairoCanvas
{
    Cairo(int width, int height) : CairoCanvas(width, height, Fill)
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    template <class Points>
    void FillOutline(Points const& points)
    {
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (int i = 1; i < int(points.GetCount()); ++i)
            cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
};
#endif

void QuadrilateralsAgainstCairo(benchmark::State& state)
{
    constexpr int Side = 1024, Count = 1000000, Size = 24;
    std::mt19937 random(0x9F111);
    std::uniform_int_distribution<int> corner(0, Side - Size - 1), offset(0, Size);
    std::vector<MPolygonT<MVector2DT<int>>> polygons(Count);
    for (auto& p : polygons)
    {
        int const x = corner(random), y = corner(random);
        p.Add(MVector2DT<int>(x + offset(random) / 3, y + offset(random) / 3));
        p.Add(MVector2DT<int>(x + Size - offset(random) / 3, y + offset(random) / 3));
        p.Add(MVector2DT<int>(x + Size - offset(random) / 3, y + Size - offset(random) / 3));
        p.Add(MVector2DT<int>(x + offset(random) / 3, y + Size - offset(random) / 3));
    }
    MBitmap target(MVector2DT<int>(Side, Side));
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        for (auto& p : polygons)
            drawer.FillPolygon(p, Fill, MColorOp::AlphaBlend, MVector2DT<int>(0, 0));
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Count);
#ifdef DRIFT_HAVE_CAIRO
    Cairo cairo(Side, Side);
    AudioBench::ReportRatio(
        state, "vs_cairo_fill_aa_none", ours,
        [&]
        {
            for (auto const& p : polygons)
                cairo.FillOutline(p);
            cairo.Finish();
        },
        1);
#endif
}

void GraphAgainstCairo(benchmark::State& state)
{
    constexpr int Width = 1024, Height = 300, Points = 1024, Baseline = 280;
    MPolygonT<MVector2DT<double>> curve;
    for (int i = 0; i < Points; ++i)
    {
        double const x = i * (Width - 1.0) / (Points - 1);
        curve.Add(MVector2DT<double>(x, 150 + 110 * std::sin(x * 0.031) * std::cos(x * 0.0047)));
    }
    MBitmap target(MVector2DT<int>(Width, Height));
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        drawer.PaintHorizontalGraph(curve, Baseline, Fill, Fill, MColorOp::AlphaBlend, MVector2DT<int>(0, 0));
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Points);
#ifdef DRIFT_HAVE_CAIRO
    Cairo cairo(Width, Height);
    MPolygonT<MVector2DT<double>> outline;
    for (auto const& p : curve)
        outline.Add(p);
    outline.Add(MVector2DT<double>(curve[Points - 1].x, Baseline));
    outline.Add(MVector2DT<double>(curve[0].x, Baseline));
    AudioBench::ReportRatio(
        state, "vs_cairo_fill_aa_none", ours,
        [&]
        {
            cairo.FillOutline(outline);
            cairo.Finish();
        },
        50);
#endif
}

BENCHMARK(QuadrilateralsAgainstCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphAgainstCairo)->Unit(benchmark::kMicrosecond);
} // namespace MBitmapPolygonsBench
