// The bitmap's unblended fast operations and its bilinear resize, each with
// a ratio against a reference measured in the same run (reference time /
// ours; above 1 means ours is faster):
// - BitBltFast of a 1024 x 1024 block against memcpy of the same rows;
// - FillRectangleFast of 1024 x 1024 pixels against std::fill of the same
//   32-bit words;
// - CreateSized of a 512 x 512 image to 1024 x 1024 at quality 1
//   (bilinear; it allocates and whitens the new store, then stretches)
//   against pixman's bilinear scaling of the same pixels into a
//   preallocated 1024 x 1024 image (when pixman is installed).
#include "bitmap/MBitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "../audio/AudioBenchSupport.h"

#ifdef DRIFT_HAVE_PIXMAN
#include <pixman.h>
#endif

// This file's helpers, apart from its neighbours' in a unity build.
namespace MBitmapBenchFile
{

namespace
{
constexpr int Side = 1024;

MBitmap Pattern(int side)
{
    MBitmap bitmap(MVector2DT<int>(side, side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(x + y));
    return bitmap;
}

void BitBltFastAgainstMemcpy(benchmark::State& state)
{
    MBitmap source = Pattern(Side);
    MBitmap target(MVector2DT<int>(Side, Side));
    MRectT<int> const block(0, 0, Side - 1, Side - 1);
    auto const ours = [&]
    {
        target.BitBltFast(block, source, MVector2DT<int>(0, 0));
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Side * Side);
    AudioBench::ReportRatio(
        state, "vs_memcpy_rows", ours,
        [&]
        {
            for (int y = 0; y < Side; ++y)
                std::memcpy(&target.PixelAt(0, y), &source.PixelAt(0, y), std::size_t(Side) * 4);
            benchmark::ClobberMemory();
        },
        5);
}

void FillRectangleFastAgainstStdFill(benchmark::State& state)
{
    MBitmap target(MVector2DT<int>(Side, Side));
    MRectT<int> const block(0, 0, Side - 1, Side - 1);
    MColor const color(10, 20, 30, 40);
    auto const ours = [&]
    {
        target.FillRectangleFast(block, color);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Side * Side);
    AudioBench::ReportRatio(
        state, "vs_std_fill", ours,
        [&]
        {
            auto* const words = reinterpret_cast<std::uint32_t*>(target.Pixels);
            std::fill(words, words + std::size_t(Side) * Side, color.GetWord());
            benchmark::ClobberMemory();
        },
        5);
}

void CreateSizedBilinearAgainstPixman(benchmark::State& state)
{
    MBitmap const source = Pattern(Side / 2);
    MBitmap sized;
    auto const ours = [&]
    {
        sized.Clear();
        sized.CreateSized(source, MVector2DT<int>(Side, Side), 1);
        benchmark::DoNotOptimize(sized.Pixels);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Side * Side);
#ifdef DRIFT_HAVE_PIXMAN
    // Bytes R, G, B, A are the little-endian word a8b8g8r8.
    pixman_image_t* const from = pixman_image_create_bits(
        PIXMAN_a8b8g8r8, Side / 2, Side / 2, reinterpret_cast<std::uint32_t*>(source.Pixels), Side / 2 * 4);
    MBitmap target(MVector2DT<int>(Side, Side));
    pixman_image_t* const to = pixman_image_create_bits(PIXMAN_a8b8g8r8, Side, Side,
                                                        reinterpret_cast<std::uint32_t*>(target.Pixels), Side * 4);
    // The same mapping: destination corners onto source corners.
    pixman_transform_t transform;
    double const scale = double(Side / 2 - 1) / double(Side - 1);
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    AudioBench::ReportRatio(
        state, "vs_pixman_bilinear", ours,
        [&]
        {
            pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, Side, Side);
            benchmark::ClobberMemory();
        },
        3);
    pixman_image_unref(to);
    pixman_image_unref(from);
#endif
}

BENCHMARK(BitBltFastAgainstMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(FillRectangleFastAgainstStdFill)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateSizedBilinearAgainstPixman)->Unit(benchmark::kMillisecond);
} // namespace

} // namespace MBitmapBenchFile
