// The block helpers on a stereo block of 512 samples: ProcessGainPan with a
// pan that moves in every block, and the equal-power ProcessDryWet with a
// moving amount, each against a plain scalar loop of the same formula in the
// same run. The counter "vs_scalar" is the helper's time over the loop's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/MAudioPlugin.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginBlockHelpersBenchFile
{

namespace
{

// Times two MAudioPlugin block helpers and divides each by a hand-written loop that ramps between
// the same two end points. Both sides pick their target from the parity of the round index, so the
// parameter has a new value in every call and the helper cannot settle on a constant one. The
// counter comes from two Seconds runs made after the benchmark library's own loop, whose timing
// does not enter the ratio.
constexpr int N = 512;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

class BenchPlugin : public MAudioPlugin
{
public:
    // Matches the two pointers in Buffers::in and Buffers::out, since no host setup runs here to
    // set a channel count.
    BenchPlugin() : MAudioPlugin(Params()) { dspChannels = 2; }
};

class UnityGain : public MParameterDoubleBase
{
public:
    // Passes the factor through unchanged with a zero i, so the gain adds no movement of its own
    // and only the pan varies.
    bool ProcessGainParameter(int, double& s, double& i, double factor) override
    {
        s = factor;
        i = 0.0;
        return false;
    }

protected:
    double TransformToStoreCore(double v) override { return v; }
    double TransformFromStoreCore(double v) override { return v; }
};

struct Buffers
{
    std::vector<float> a = std::vector<float>(N), b = std::vector<float>(N), c = std::vector<float>(N),
                       d = std::vector<float>(N);
    Buffers()
    {
        for (int k = 0; k < N; ++k)
        {
            a[k] = std::sin(0.01f * k);
            b[k] = std::cos(0.013f * k);
        }
    }
    // These point into the vectors above, so they must be declared after them, and a copied
    // Buffers would still point at the source's samples.
    float* in[2] = {a.data(), b.data()};
    float* out[2] = {c.data(), d.data()};
};

template <class F>
double Seconds(F&& f)
{
    // The result is the total for all rounds, which is enough for a ratio because both sides run
    // the same number.
    int const rounds = 20000;
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The balance law with a pan ramp, as a plain loop.
void ScalarPan(Buffers& x, float p0, float step)
{
    for (int k = 0; k < N; ++k)
    {
        float const p = p0 + static_cast<float>(k) * step;
        float const l = x.a[k];
        float const r = x.b[k];
        // The side being turned down is folded into the other: p = 0.5 gives c = 0.5 l and d = 0.5
        // l + r, p = -0.5 gives c = l + 0.5 r and d = 0.5 r. Both branches agree at p = 0.
        if (p >= 0.0f)
        {
            x.c[k] = l * (1.0f - p);
            x.d[k] = l * p + r;
        }
        else
        {
            x.c[k] = l - r * p;
            x.d[k] = r * (1.0f + p);
        }
    }
}

void GainPanMoving(benchmark::State& state)
{
    BenchPlugin plugin;
    UnityGain gain;
    MParameterDoubleT<MValuePanorama, double> pan;
    Buffers x;
    auto helper = [&](int i)
    {
        *pan.GetProcessingValuePtr() = (i & 1) ? 0.5 : -0.5;
        plugin.ProcessGainPan(gain, pan, x.in, x.out, N, 1.0, 0.0, 0);
        benchmark::DoNotOptimize(x.c.data());
    };
    int i = 0;
    for (auto _ : state)
        helper(i++);
    double const ours = Seconds(helper);
    double const theirs = Seconds(
        [&](int k)
        {
            // Odd rounds climb from -0.5 by 1/512 per sample, ending at about 0.498, to mirror the
            // helper's odd target of 0.5; even rounds descend.
            ScalarPan(x, (k & 1) ? -0.5f : 0.5f, ((k & 1) ? 1.0f : -1.0f) / N);
            benchmark::DoNotOptimize(x.c.data());
        });
    state.counters["vs_scalar"] = ours / theirs;
}
BENCHMARK(GainPanMoving);

void DryWetEqualPowerMoving(benchmark::State& state)
{
    BenchPlugin plugin;
    MParameterDoubleT<MValuePercents, double> amount;
    Buffers x;
    auto helper = [&](int i)
    {
        *amount.GetProcessingValuePtr() = (i & 1) ? 0.8 : 0.2;
        plugin.ProcessDryWet(amount, x.in, x.out, N, 1);
        benchmark::DoNotOptimize(x.c.data());
    };
    int i = 0;
    for (auto _ : state)
        helper(i++);
    double const ours = Seconds(helper);
    double const theirs = Seconds(
        [&](int k)
        {
            double const p = (k & 1) ? 0.2 : 0.8;
            double const step = ((k & 1) ? 0.6 : -0.6) / N;
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < N; ++j)
                {
                    float const angle = static_cast<float>(p + j * step) * 1.5707964f;
                    // The output buffer is also the wet input, so each round mixes into the
                    // previous result. The squared weights sum to 1: an amount of 0.5 gives about
                    // 0.707 for both.
                    x.out[c][j] = x.out[c][j] * std::sin(angle) + x.in[c][j] * std::cos(angle);
                }
            benchmark::DoNotOptimize(x.c.data());
        });
    state.counters["vs_scalar"] = ours / theirs;
}
BENCHMARK(DryWetEqualPowerMoving);

} // namespace

} // namespace MAudioPluginBlockHelpersBenchFile
