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

#ifdef DRIFT_HAVE_CAIRO
#include <cairo.h>
#endif

namespace MDrawerToMBitmapCirclesBench
{
constexpr int Side = 256;
MColor const Paint(200, 100, 50, 128);

MBitmap Target()
{
    MBitmap bitmap(MVector2DT<int>(Side, Side));
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y * 3), std::uint8_t(x ^ y), 255);
    return bitmap;
}

// The centre of small disc k of a body: a grid over the target.
MVector2DT<int> SmallCentre(int k)
{
    return MVector2DT<int>(4 + (k % 40) * 6, 4 + (k / 40) * 9);
}

#ifdef DRIFT_HAVE_CAIRO
struct Cairo
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
    cairo_t* cr = cairo_create(surface);
    Cairo() { cairo_set_source_rgba(cr, Paint.R / 255.0, Paint.G / 255.0, Paint.B / 255.0, Paint.A / 255.0); }
    ~Cairo()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A circle about the centre of pixel (x, y).
    void Arc(int x, int y, double r)
    {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + 0.5, y + 0.5, r, 0, 2 * std::numbers::pi);
    }
};
#endif

void FillCircleSmall(benchmark::State& state)
{
    MBitmap target = Target();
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
    Cairo cairo;
    AudioBench::ReportRatio(
        state, "vs_cairo_fill", ours,
        [&]
        {
            for (int k = 0; k < 1000; ++k)
            {
                MVector2DT<int> const c = SmallCentre(k);
                cairo.Arc(c.x, c.y, 3.5);
                cairo_fill(cairo.cr);
            }
            cairo_surface_flush(cairo.surface);
            benchmark::ClobberMemory();
        },
        20);
#endif
}

void FillCircleLarge(benchmark::State& state)
{
    MBitmap target = Target();
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        drawer.FillCircle(MVector2DT<int>(128, 128), 64, Paint, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations());
#ifdef DRIFT_HAVE_CAIRO
    Cairo cairo;
    AudioBench::ReportRatio(
        state, "vs_cairo_fill", ours,
        [&]
        {
            cairo.Arc(128, 128, 64.5);
            cairo_fill(cairo.cr);
            cairo_surface_flush(cairo.surface);
            benchmark::ClobberMemory();
        },
        200);
#endif
}

void CircleLarge(benchmark::State& state)
{
    MBitmap target = Target();
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        drawer.Circle(MVector2DT<int>(128, 128), 64, Paint, MColorOp::AlphaBlend);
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
            cairo.Arc(128, 128, 64);
            cairo_stroke(cairo.cr);
            cairo_surface_flush(cairo.surface);
            benchmark::ClobberMemory();
        },
        200);
#endif
}

BENCHMARK(FillCircleSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillCircleLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(CircleLarge)->Unit(benchmark::kMicrosecond);
} // namespace MDrawerToMBitmapCirclesBench
