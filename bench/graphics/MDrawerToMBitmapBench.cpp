// The software drawer's slots, each with ratios against references
// measured in the same run (reference time / ours; above 1 means ours is
// faster):
// - BitBlt of a 1024 x 1024 block at opacity 200 under each of the 26
//   operations, against memcpy of the same rows (vs_memcpy, what a block
//   copy costs) and, where pixman is installed, against pixman's
//   PIXMAN_OP_OVER of the same pixels (vs_pixman_over, a tuned blend);
// - FillRectangle of 1024 x 1024 pixels with an opaque colour (the block
//   fill) against std::fill of the same 32-bit words;
// - FillRectangle with AlphaBlend and alpha 128 against pixman's solid
//   PIXMAN_OP_OVER fill of the same rectangle;
// - AlphaMask of 10,000 masks of 16 x 16 with AlphaBlend against pixman's
//   OVER composite of a solid colour through the same a8 masks.
// pixman works on premultiplied pixels, ours on straight ones: the
// references stand for the cost of comparable work, not for equal results.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"
#include "mask/MAlphaMask.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../audio/AudioBenchSupport.h"

#ifdef DRIFT_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace MDrawerToMBitmapBench
{
constexpr int Side = 1024;

MBitmap Pattern(int side, int seed)
{
    MBitmap bitmap(MVector2DT<int>(side, side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x + seed), std::uint8_t(y * 3), std::uint8_t(x ^ y),
                                          std::uint8_t((x * 7 + y * 13 + seed) | 1));
    return bitmap;
}

#ifdef DRIFT_HAVE_PIXMAN
// Bytes R, G, B, A are the little-endian word a8b8g8r8.
pixman_image_t* Wrap(MBitmap& bitmap)
{
    return pixman_image_create_bits(PIXMAN_a8b8g8r8, bitmap.Width, bitmap.Height,
                                    reinterpret_cast<std::uint32_t*>(bitmap.Pixels), bitmap.Width * 4);
}
#endif

void BitBltAgainstMemcpyAndPixman(benchmark::State& state)
{
    auto const op = static_cast<MColorOp::Enum>(state.range(0));
    state.SetLabel(MColorOp::Names[op]);
    MBitmap source = Pattern(Side, 1);
    MBitmap target = Pattern(Side, 2);
    MDrawerToMBitmap drawer(&target);
    MRectT<int> const block(0, 0, Side - 1, Side - 1);
    auto const ours = [&]
    {
        drawer.BitBlt(block, source, MVector2DT<int>(0, 0), 200, op);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Side * Side);
    AudioBench::ReportRatio(
        state, "vs_memcpy", ours,
        [&]
        {
            for (int y = 0; y < Side; ++y)
                std::memcpy(&target.PixelAt(0, y), &source.PixelAt(0, y), std::size_t(Side) * 4);
            benchmark::ClobberMemory();
        },
        3);
#ifdef DRIFT_HAVE_PIXMAN
    pixman_image_t* const from = Wrap(source);
    pixman_image_t* const to = Wrap(target);
    AudioBench::ReportRatio(
        state, "vs_pixman_over", ours,
        [&]
        {
            pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, Side, Side);
            benchmark::ClobberMemory();
        },
        3);
    pixman_image_unref(to);
    pixman_image_unref(from);
#endif
}

void OpaqueFillAgainstStdFill(benchmark::State& state)
{
    MBitmap target(MVector2DT<int>(Side, Side));
    MDrawerToMBitmap drawer(&target);
    MColor const color(10, 20, 30, 255);
    auto const ours = [&]
    {
        drawer.FillRectangle(MRectT<int>(0, 0, Side - 1, Side - 1), color, MColorOp::AlphaBlend);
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

void BlendedFillAgainstPixmanSolidOver(benchmark::State& state)
{
    MBitmap target = Pattern(Side, 3);
    MDrawerToMBitmap drawer(&target);
    MColor const color(200, 100, 50, 128);
    auto const ours = [&]
    {
        drawer.FillRectangle(MRectT<int>(0, 0, Side - 1, Side - 1), color, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Side * Side);
#ifdef DRIFT_HAVE_PIXMAN
    pixman_image_t* const to = Wrap(target);
    pixman_color_t const solid = {0x6400, 0x3200, 0x1900, 0x8000};
    pixman_rectangle16_t const all = {0, 0, Side, Side};
    AudioBench::ReportRatio(
        state, "vs_pixman_solid_over", ours,
        [&]
        {
            pixman_image_fill_rectangles(PIXMAN_OP_OVER, to, &solid, 1, &all);
            benchmark::ClobberMemory();
        },
        3);
    pixman_image_unref(to);
#endif
}

void MaskBlitsAgainstPixmanMaskedOver(benchmark::State& state)
{
    constexpr int Count = 10000, MaskSide = 16, Kinds = 8;
    MBitmap target = Pattern(Side, 4);
    MDrawerToMBitmap drawer(&target);
    std::vector<MAlphaMask> masks(Kinds);
    for (int k = 0; k < Kinds; ++k)
    {
        masks[k].Create(MVector2DT<int>(MaskSide, MaskSide));
        for (int i = 0; i < MaskSide * MaskSide; ++i)
            masks[k].Coverage[i] = static_cast<unsigned char>((i * (k + 3) * 37) >> 2);
    }
    std::vector<MVector2DT<int>> at(Count);
    for (int i = 0; i < Count; ++i)
        at[i] = MVector2DT<int>((i * 97) % (Side - MaskSide), (i * 61) % (Side - MaskSide));
    MColor const color(30, 200, 90, 255);
    auto const ours = [&]
    {
        for (int i = 0; i < Count; ++i)
            drawer.AlphaMask(MRectT<int>(at[i].x, at[i].y, at[i].x + MaskSide - 1, at[i].y + MaskSide - 1),
                             masks[i % Kinds], MVector2DT<int>(0, 0), color, MColorOp::AlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Count * MaskSide * MaskSide);
#ifdef DRIFT_HAVE_PIXMAN
    pixman_image_t* const to = Wrap(target);
    pixman_color_t const solid = {0x1e00, 0xc800, 0x5a00, 0xffff};
    pixman_image_t* const fill = pixman_image_create_solid_fill(&solid);
    std::vector<pixman_image_t*> a8(Kinds);
    for (int k = 0; k < Kinds; ++k)
        a8[k] = pixman_image_create_bits(PIXMAN_a8, MaskSide, MaskSide,
                                         reinterpret_cast<std::uint32_t*>(masks[k].Coverage), MaskSide);
    AudioBench::ReportRatio(
        state, "vs_pixman_masked_over", ours,
        [&]
        {
            for (int i = 0; i < Count; ++i)
                pixman_image_composite32(PIXMAN_OP_OVER, fill, a8[i % Kinds], to, 0, 0, 0, 0, at[i].x, at[i].y,
                                         MaskSide, MaskSide);
            benchmark::ClobberMemory();
        },
        3);
    for (pixman_image_t* image : a8)
        pixman_image_unref(image);
    pixman_image_unref(fill);
    pixman_image_unref(to);
#endif
}

BENCHMARK(BitBltAgainstMemcpyAndPixman)->DenseRange(1, 26)->Unit(benchmark::kMillisecond);
BENCHMARK(OpaqueFillAgainstStdFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BlendedFillAgainstPixmanSolidOver)->Unit(benchmark::kMillisecond);
BENCHMARK(MaskBlitsAgainstPixmanMaskedOver)->Unit(benchmark::kMillisecond);
} // namespace MDrawerToMBitmapBench
