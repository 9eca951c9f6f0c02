// The corner weights of an XY pad, as the multiparameter processing calls
// them once per block on the audio thread, for 3, 8 and 16 corners, against
// a plain scalar loop of the same formula written here (positions by cos and
// sin, distance by hypot and pow, the floors, the normalisation) measured in
// the same run; the counter "vs_scalar" is the ratio of their times (goal:
// at most 1.5).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "modulation/MXYPadCorners.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MXYPadCornersBenchFile
{

namespace
{

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The formula as a reader would first write it.
void ScalarWeights(int n, double x, double y, double* w)
{
    double const pi = 3.14159265358979323846;
    double const e = n < 5 ? 4.0 : 3.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double const t = i * 2.0 * pi / n;
        double const d = std::hypot((std::cos(t) + 1.0) / 2.0 - x, (std::sin(t) + 1.0) / 2.0 - y);
        double const v = std::fmax(std::pow(d, e), 1e-10);
        w[i] = 1.0 / v;
        sum += w[i];
    }
    sum = std::fmax(sum, 1e-10);
    for (int i = 0; i < n; ++i)
        w[i] /= sum;
}

void CornerWeights(benchmark::State& state)
{
    int const n = int(state.range(0));
    double w[MXYPadCorners::MaxCorners];
    auto ours = [&](int i)
    {
        double const x = (i & 255) / 255.0;
        MXYPadCorners::GetCornerWeights(n, {x, 1.0 - x}, w);
        benchmark::DoNotOptimize(w[0]);
    };
    int i = 0;
    for (auto _ : state)
        ours(i++);
    int const rounds = 200000;
    double const mine = Seconds(ours, rounds);
    double const scalar = Seconds(
        [&](int k)
        {
            double const x = (k & 255) / 255.0;
            ScalarWeights(n, x, 1.0 - x, w);
            benchmark::DoNotOptimize(w[0]);
        },
        rounds);
    state.counters["vs_scalar"] = mine / scalar;
}
BENCHMARK(CornerWeights)->Arg(3)->Arg(8)->Arg(16);

} // namespace

} // namespace MXYPadCornersBenchFile
