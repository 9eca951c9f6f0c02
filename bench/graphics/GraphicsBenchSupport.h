#pragma once

// What the graphics benchmarks share (the drawer's lines, polygons, rounded
// rectangles and circles, and those of text and the OpenGL drawer): the
// target they draw on and, where cairo is installed, the cairo surface a
// reference draws the same work on. The ratios themselves come from
// AudioBench::ReportRatio (../audio/AudioBenchSupport.h).

#include "bitmap/MBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#ifdef DRIFT_HAVE_CAIRO
#include <cairo.h>
#endif

namespace GraphicsBench
{
// An opaque w x h target whose colours run with the position (x, 3 y,
// x ^ y), so that blending reads real pixels.
inline MBitmap GradientTarget(int w, int h)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y * 3), std::uint8_t(x ^ y), 255);
    return bitmap;
}

#ifdef DRIFT_HAVE_CAIRO
// A w x h cairo image surface (ARGB32) with its context, the source set to
// the colour (its straight R, G, B, A as cairo's rgba); the reference's
// state beyond that (antialiasing, line width, fill rule) is the
// benchmark's own. Finish() ends a reference body: the surface flushed, so
// that the timed work is done.
class CairoCanvas
{
public:
    CairoCanvas(int w, int h, MColor color)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface))
    {
        cairo_set_source_rgba(cr, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0);
    }
    ~CairoCanvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CairoCanvas(CairoCanvas const&) = delete;
    CairoCanvas& operator=(CairoCanvas const&) = delete;

    void Finish()
    {
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }

    cairo_surface_t* const surface;
    cairo_t* const cr;
};
#endif
} // namespace GraphicsBench
