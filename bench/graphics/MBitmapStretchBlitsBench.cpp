// The software drawer's stretched and rotated blits, each with a ratio
// against a reference measured in the same run (reference time / ours;
// above 1 means ours is faster):
// - StretchBlt of a 512 x 512 image onto 1024 x 1024 pixels through the
//   drawer (bilinear, AlphaBlend) against pixman's bilinear OVER
//   composite of the same scale;
// - the nearest-pixel AlphaBlend stretch member, the same sizes, against
//   pixman's nearest OVER composite;
// - RotatedBlt of a 256 x 256 image turned by 30 degrees onto 256 x 256
//   pixels (bilinear, AlphaBlend) against cairo painting the same image
//   through a rotated bilinear pattern (OVER).
// - the editor's background (2048 x 768, opaque) drawn through the drawer
//   with Copy at full opacity, as a window's background is, at its own
//   size, into exactly half the size, into a window of 1600 x 600 and at
//   every second pixel (2049 x 769 onto 1025 x 385, whose corners map to
//   whole pixels), each against a plain memcpy of the destination's bytes.
// pixman and cairo blend premultiplied colours, so only the times compare.
#include "drawer/MDrawerToMBitmap.h"

#include "raster/MColorOpDispatch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "../audio/AudioBenchSupport.h"

#ifdef DRIFT_HAVE_PIXMAN
#include <pixman.h>
#endif
#ifdef DRIFT_HAVE_CAIRO
#include <cairo.h>
#endif

// This file's helpers, apart from its neighbours' in a unity build.
namespace MBitmapStretchBlitsBenchFile
{

namespace
{
constexpr int Small = 512, Large = 1024, Turned = 256;

// Colours and alphas of every value, opaque and transparent areas among
// them.
MBitmap Picture(int side)
{
    MBitmap bitmap(MVector2DT<int>(side, side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t(x ^ y),
                                          std::uint8_t(x < side / 4   ? 255
                                                       : x < side / 2 ? 0
                                                                      : (x + y) & 255));
    return bitmap;
}

MBitmap Background(int side)
{
    MBitmap bitmap(MVector2DT<int>(side, side));
    bitmap.Fill(MColor(40, 80, 120, 255));
    return bitmap;
}

#ifdef DRIFT_HAVE_PIXMAN
// The same mapping as ours: destination corners onto source corners.
void PixmanStretchReference(benchmark::State& state, char const* name, MBitmap const& source, MBitmap& target,
                            pixman_filter_t filter, std::function<void()> const& ours)
{
    // Bytes R, G, B, A are the little-endian word a8b8g8r8.
    pixman_image_t* const from = pixman_image_create_bits(PIXMAN_a8b8g8r8, Small, Small,
                                                          reinterpret_cast<std::uint32_t*>(source.Pixels), Small * 4);
    pixman_image_t* const to = pixman_image_create_bits(PIXMAN_a8b8g8r8, Large, Large,
                                                        reinterpret_cast<std::uint32_t*>(target.Pixels), Large * 4);
    pixman_transform_t transform;
    double const scale = double(Small - 1) / double(Large - 1);
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, filter, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    AudioBench::ReportRatio(
        state, name, ours,
        [&]
        {
            pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, Large, Large);
            benchmark::ClobberMemory();
        },
        3);
    pixman_image_unref(to);
    pixman_image_unref(from);
}
#endif

// Picture(Small) stretched onto Background(Large), bilinear through the
// drawer's slot or nearest through the member, against pixman's OVER
// composite of the same scale and filter.
template <bool Bilinear>
void StretchAgainstPixman(benchmark::State& state)
{
    MBitmap source = Picture(Small);
    MBitmap target = Background(Large);
    MDrawerToMBitmap drawer(&target);
    MColorOp::AlphaBlendOp const op{MColorOpDispatch::BlitColor(255)};
    auto const ours = [&]
    {
        if constexpr (Bilinear)
            drawer.StretchBlt(MRectT<int>(0, 0, Large - 1, Large - 1), source, MRectT<int>(0, 0, Small - 1, Small - 1),
                              255, MColorOp::AlphaBlend);
        else
            target.StretchBlt(MRectT<int>(0, 0, Large - 1, Large - 1), source, 0.0f, 0.0f, float(Small - 1),
                              float(Small - 1), op, 0);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Large * Large);
#ifdef DRIFT_HAVE_PIXMAN
    PixmanStretchReference(state, Bilinear ? "vs_pixman_bilinear_over" : "vs_pixman_nearest_over", source, target,
                           Bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, ours);
#endif
}

void StretchBltBilinearAgainstPixman(benchmark::State& state)
{
    StretchAgainstPixman<true>(state);
}

void StretchBltNearestAgainstPixman(benchmark::State& state)
{
    StretchAgainstPixman<false>(state);
}

void RotatedBltAgainstCairo(benchmark::State& state)
{
    MBitmap source = Picture(Turned);
    MBitmap target = Background(Turned);
    MDrawerToMBitmap drawer(&target);
    float const angle = float(std::numbers::pi / 6.0);
    auto const ours = [&]
    {
        drawer.RotatedBlt(MRectT<int>(0, 0, Turned - 1, Turned - 1), source, MRectT<int>(0, 0, Turned - 1, Turned - 1),
                          angle, 255, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Turned * Turned);
#ifdef DRIFT_HAVE_CAIRO
    int const stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Turned);
    cairo_surface_t* const from =
        cairo_image_surface_create_for_data(source.Pixels, CAIRO_FORMAT_ARGB32, Turned, Turned, stride);
    cairo_surface_t* const to =
        cairo_image_surface_create_for_data(target.Pixels, CAIRO_FORMAT_ARGB32, Turned, Turned, stride);
    cairo_t* const cr = cairo_create(to);
    cairo_pattern_t* const pattern = cairo_pattern_create_for_surface(from);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // The pattern maps user space to the source: turned about the centre.
    cairo_matrix_t matrix;
    double const c = Turned / 2.0;
    cairo_matrix_init_translate(&matrix, c, c);
    cairo_matrix_rotate(&matrix, -double(angle));
    cairo_matrix_translate(&matrix, -c, -c);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    AudioBench::ReportRatio(
        state, "vs_cairo_rotated_pattern", ours,
        [&]
        {
            cairo_paint(cr);
            cairo_surface_flush(to);
            benchmark::ClobberMemory();
        },
        10);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(to);
    cairo_surface_destroy(from);
#endif
}

// An opaque image with detail in every pixel.
MBitmap EditorBackground(int w, int h)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 7 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y), 255);
    return bitmap;
}

// The background of sourceW x sourceH stretched onto a target of w x h by
// the drawer, against memcpy of w x h pixels.
void BackgroundAgainstMemcpy(benchmark::State& state, int sourceW, int sourceH, int w, int h)
{
    MBitmap source = EditorBackground(sourceW, sourceH);
    MBitmap target(MVector2DT<int>(w, h));
    MBitmap copy(MVector2DT<int>(w, h));
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        drawer.StretchBlt(MRectT<int>(0, 0, w - 1, h - 1), source, MRectT<int>(0, 0, sourceW - 1, sourceH - 1), 255,
                          MColorOp::Copy);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * w * h);
    AudioBench::ReportRatio(
        state, "vs_memcpy", ours,
        [&]
        {
            std::memcpy(target.Pixels, source.Pixels, std::size_t(w) * std::size_t(h) * 4);
            benchmark::ClobberMemory();
        },
        5);
}

void BackgroundAtItsOwnSize(benchmark::State& state)
{
    BackgroundAgainstMemcpy(state, 2048, 768, 2048, 768);
}

void BackgroundIntoHalfTheSize(benchmark::State& state)
{
    BackgroundAgainstMemcpy(state, 2048, 768, 1024, 384);
}

void BackgroundInto1600x600(benchmark::State& state)
{
    BackgroundAgainstMemcpy(state, 2048, 768, 1600, 600);
}

void BackgroundAtEverySecondPixel(benchmark::State& state)
{
    BackgroundAgainstMemcpy(state, 2049, 769, 1025, 385);
}

BENCHMARK(StretchBltBilinearAgainstPixman)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchBltNearestAgainstPixman)->Unit(benchmark::kMillisecond);
BENCHMARK(RotatedBltAgainstCairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BackgroundAtItsOwnSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BackgroundIntoHalfTheSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BackgroundInto1600x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BackgroundAtEverySecondPixel)->Unit(benchmark::kMillisecond);
} // namespace

} // namespace MBitmapStretchBlitsBenchFile
