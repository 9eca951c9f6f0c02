// Each colour operation's shape rule (ProcessShapePixel, as the shape
// families call it) over every pixel of a 1024 x 1024 bitmap, an opaque
// colour at coverage 128 (k = 128). Items are pixels. The reference,
// measured in the same run: a plain scalar AlphaBlend loop at the same
// weight over the same bytes, written without the operand types.
#include "raster/MColorOpRules.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "../audio/AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MColorOpRulesBenchFile
{

namespace
{
constexpr int Side = 1024;

void Fill(MBitmap& bitmap)
{
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(x + y));
}

template <MColorOp::Enum Op>
void ShapeRule(benchmark::State& state)
{
    MBitmap bitmap(MVector2DT<int>(Side, Side));
    Fill(bitmap);
    MColorOp::Operand<Op> const op{MColor(200, 120, 40, 255)};
    auto const run = [&]
    {
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                op.ProcessShapePixel(bitmap, x, y, 128, 0);
        benchmark::DoNotOptimize(bitmap.Pixels);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * Side * Side);

    AudioBench::ReportRatio(
        state, "vs_scalar_alphablend", run,
        [&]
        {
            constexpr int k = 128;
            unsigned char const colour[3] = {200, 120, 40};
            unsigned char* p = bitmap.Pixels;
            for (int i = 0; i < Side * Side; ++i, p += 4)
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>((p[c] * (255 - k) + colour[c] * k) >> 8);
            benchmark::DoNotOptimize(bitmap.Pixels);
            benchmark::ClobberMemory();
        },
        3);
}

template <int... I>
bool RegisterAll(std::integer_sequence<int, I...>)
{
    (benchmark::RegisterBenchmark((std::string("ShapeRule/") + MColorOp::Names[I + 1]).c_str(),
                                  ShapeRule<MColorOp::Enum(I + 1)>)
         ->Unit(benchmark::kMillisecond),
     ...);
    return true;
}

bool const registered = RegisterAll(std::make_integer_sequence<int, 26>());
} // namespace

} // namespace MColorOpRulesBenchFile
