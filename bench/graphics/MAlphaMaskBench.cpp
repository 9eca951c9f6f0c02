// The anti-aliased fills of masks, each with a ratio against a plain
// memset of the same area measured in the same run (memset time / ours;
// above 1 means ours is faster, and the ratio shows what the edge values
// cost over writing bytes):
// - FillCircle<Set> of radius 64 against memset of its 129 x 129 rows;
// - FillRoundRectangle<Set> of 512 x 256 with radius 8 against memset of
//   its 256 rows of 512 bytes.
#include "mask/MAlphaMask.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include "../audio/AudioBenchSupport.h"

namespace MAlphaMaskBench
{
void MemsetRows(MAlphaMask& mask, int x1, int y1, int width, int height)
{
    for (int y = y1; y < y1 + height; ++y)
        std::memset(&mask.At(x1, y), 200, std::size_t(width));
    benchmark::ClobberMemory();
}

void FillCircleAgainstMemset(benchmark::State& state)
{
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(160, 160));
    auto const ours = [&]
    {
        mask.FillCircle(MVector2DT<int>(80, 80), 64, MAlphaOp::Set{255});
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 129 * 129);
    AudioBench::ReportRatio(
        state, "vs_memset", ours, [&] { MemsetRows(mask, 16, 16, 129, 129); }, 5);
}

void FillRoundRectangleAgainstMemset(benchmark::State& state)
{
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(520, 264));
    auto const ours = [&]
    {
        mask.FillRoundRectangle(MRectT<int>(4, 4, 515, 259), 8, MAlphaOp::Set{255});
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 512 * 256);
    AudioBench::ReportRatio(
        state, "vs_memset", ours, [&] { MemsetRows(mask, 4, 4, 512, 256); }, 5);
}

BENCHMARK(FillCircleAgainstMemset)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillRoundRectangleAgainstMemset)->Unit(benchmark::kMicrosecond);
} // namespace MAlphaMaskBench
