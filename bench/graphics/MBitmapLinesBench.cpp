// The software drawer's one-pixel anti-aliased lines: 100,000 segments of
// 50 pixels in random directions over a 1024 x 768 target with AlphaBlend,
// between integer points (Line) and between real points (LineF), with the
// ratio against cairo's one-pixel anti-aliased strokes of the same
// segments on an image surface of the same size (reference time / ours;
// above 1 means ours is faster). cairo strokes a true 1-pixel-wide band
// with exact area coverage and premultiplied pixels: the reference stands
// for the cost of comparable work, not for equal results.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "GraphicsBenchSupport.h"

namespace MBitmapLinesBench
{
constexpr int Width = 1024, Height = 768, Count = 100000;
constexpr double Length = 50;

struct Segment
{
    double x1, y1, x2, y2;
};

// Starts anywhere that keeps the segment on the target; whole-numbered for
// the integer lines.
std::vector<Segment> Segments(bool whole)
{
    std::mt19937 random(0x11E5 + whole);
    std::uniform_real_distribution<double> x(Length, Width - 1 - Length), y(Length, Height - 1 - Length),
        angle(0, 2 * 3.141592653589793);
    std::vector<Segment> segments(Count);
    for (Segment& s : segments)
    {
        double const a = angle(random);
        s = {x(random), y(random), 0, 0};
        s.x2 = s.x1 + Length * std::cos(a);
        s.y2 = s.y1 + Length * std::sin(a);
        if (whole)
            s = {std::round(s.x1), std::round(s.y1), std::round(s.x2), std::round(s.y2)};
    }
    return segments;
}

void Lines(benchmark::State& state)
{
    bool const whole = state.range(0) == 0;
    state.SetLabel(whole ? "Line" : "LineF");
    std::vector<Segment> const segments = Segments(whole);
    MBitmap target(MVector2DT<int>(Width, Height));
    MDrawerToMBitmap drawer(&target);
    MLineParams params;
    params.Color = MColor(30, 120, 220, 180);
    params.Op = MColorOp::AlphaBlend;
    auto const ours = [&]
    {
        if (whole)
            for (Segment const& s : segments)
                drawer.Line(MVector2DT<int>(int(s.x1), int(s.y1)), MVector2DT<int>(int(s.x2), int(s.y2)), params);
        else
            for (Segment const& s : segments)
                drawer.LineF(MVector2DT<double>(s.x1, s.y1), MVector2DT<double>(s.x2, s.y2), params);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Count);
#ifdef DRIFT_HAVE_CAIRO
    // Pixel centres are at +0.5 in cairo's coordinates.
    GraphicsBench::CairoCanvas cairo(Width, Height, params.Color);
    cairo_t* const cr = cairo.cr;
    cairo_set_line_width(cr, 1.0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    AudioBench::ReportRatio(
        state, "vs_cairo_stroke", ours,
        [&]
        {
            for (Segment const& s : segments)
            {
                cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
                cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
                cairo_stroke(cr);
            }
            cairo.Finish();
        },
        1);
#endif
}

BENCHMARK(Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace MBitmapLinesBench
