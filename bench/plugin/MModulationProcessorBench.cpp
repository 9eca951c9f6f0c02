// The modulation matrix per voice at 64 samples. "TwoRowsOfTwoStreams": a
// parameter modulated by two rows of two stream slots, read per sample with
// GetDVoicedModulated, against the same parameter's unmodulated ramp
// (counter "vs_unmodulated"). "Targets/N": N parameters of one voice, each
// modulated by one stream at an amount, against a scalar loop doing the same
// multiply-add onto each ramp (counter "vs_scalar").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/MAudioPlugin.h"
#include "core/MVoiceInfo.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "modulation/MModulationSource.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MModulationProcessorBenchFile
{

namespace
{

constexpr int N = 64;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

class BenchPlugin : public MAudioPlugin
{
public:
    BenchPlugin() : MAudioPlugin(Params()) { sampleRate = 48000.0; }
};

// A stream copied from a table (an LFO's output).
class TableSource : public MModulationSource
{
public:
    TableSource(char const* sourceName, float phase) : MModulationSource(sourceName), table(N)
    {
        for (int i = 0; i < N; ++i)
            table[i] = 0.5f + 0.5f * std::sin(phase + 0.05f * i);
    }
    double GetValue(MVoiceInfo const&, void*, MParameter*, int, int, double) override { return table[0]; }
    void Generate(MVoiceInfo const&, void*, MParameter*, float* out, int count) override
    {
        std::copy(table.begin(), table.begin() + count, out);
    }
    std::vector<float> table;
};

using Percent = MParameterDoubleT<MValuePercents, double>;

template <class F>
double Seconds(F&& f)
{
    int const rounds = 20000;
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Matrix
{
    explicit Matrix(int targets) : manager(&plugin)
    {
        for (int k = 0; k < 4; ++k)
            sources.push_back(std::make_unique<TableSource>("S", 0.3f * k));
        for (auto& source : sources)
            manager.AddSource(*source);
        manager.SetMaximumBlock(N);
        for (int t = 0; t < targets; ++t)
        {
            parameters.push_back(std::make_unique<Percent>());
            parameters.back()->SetD(&plugin, "P", "", "");
        }
        voice.modulation.Prepare(manager, N);
    }
    // Alternating processing values, so that every block ramps.
    void Prepare(int i)
    {
        for (auto& p : parameters)
        {
            *p->GetProcessingValuePtr() = (i & 1) ? 0.3 : 0.6;
            p->PrepareVoicedValues();
        }
        voice.modulation.BeginBlock();
    }

    BenchPlugin plugin;
    MModulationManager manager;
    std::vector<std::unique_ptr<TableSource>> sources;
    std::vector<std::unique_ptr<Percent>> parameters;
    MVoiceInfo voice;
    std::vector<float> out = std::vector<float>(N);
};

void TwoRowsOfTwoStreams(benchmark::State& state)
{
    Matrix modulated(1);
    Percent& p = *modulated.parameters[0];
    p.EnableModulation(modulated.manager);
    MModulationProcessor& processor = *p.GetModulationProcessor();
    processor.SetRowCount(2);
    for (int r = 0; r < 2; ++r)
    {
        processor.SetSlotCount(r, 2);
        processor.GetItem(r, 0).source = 2 * r;
        processor.GetItem(r, 1).source = 2 * r + 1;
        processor.GetItem(r, 1).op = r == 0 ? MModulationProcessorOp::Mul : MModulationProcessorOp::Max;
        *processor.GetItem(r, 1).amount.GetProcessingValuePtr() = 0.5;
    }
    *processor.GetData().depth.GetProcessingValuePtr() = 0.5;
    auto ours = [&](int i)
    {
        modulated.Prepare(i);
        p.GetDVoicedModulated(modulated.voice, N, modulated.out.data());
        benchmark::DoNotOptimize(modulated.out.data());
    };
    int i = 0;
    for (auto _ : state)
        ours(i++);

    Matrix plain(1);
    Percent& q = *plain.parameters[0];
    // The same ramp without a processor: the parameter follows its value
    // from block to block all the same.
    q.EnableVoicedValues();
    auto theirs = [&](int k)
    {
        plain.Prepare(k);
        q.GetDVoicedModulated(plain.voice, N, plain.out.data());
        benchmark::DoNotOptimize(plain.out.data());
    };
    state.counters["vs_unmodulated"] = Seconds(ours) / Seconds(theirs);
}
BENCHMARK(TwoRowsOfTwoStreams);

void Targets(benchmark::State& state)
{
    int const targets = static_cast<int>(state.range(0));
    Matrix m(targets);
    for (int t = 0; t < targets; ++t)
    {
        Percent& p = *m.parameters[t];
        p.EnableModulation(m.manager);
        MModulationProcessor& processor = *p.GetModulationProcessor();
        processor.SetRowCount(1);
        processor.SetSlotCount(0, 1);
        processor.GetItem(0, 0).source = t % 4;
        *processor.GetItem(0, 0).amount.GetProcessingValuePtr() = 0.25;
        *processor.GetData().depth.GetProcessingValuePtr() = 1.0;
    }
    std::vector<std::vector<float>> outs(static_cast<std::size_t>(targets), std::vector<float>(N));
    auto ours = [&](int i)
    {
        m.Prepare(i);
        for (int t = 0; t < targets; ++t)
            m.parameters[t]->GetDVoicedModulated(m.voice, N, outs[t].data());
        benchmark::DoNotOptimize(outs[0].data());
    };
    int i = 0;
    for (auto _ : state)
        ours(i++);

    // The same work written out: each target's ramp plus amount times its
    // stream, limited to 0..1.
    auto theirs = [&](int k)
    {
        float const start = (k & 1) ? 0.6f : 0.3f;
        float const step = ((k & 1) ? -0.3f : 0.3f) / N;
        for (int t = 0; t < targets; ++t)
        {
            float const* s = m.sources[static_cast<std::size_t>(t % 4)]->table.data();
            float* out = outs[t].data();
            for (int j = 0; j < N; ++j)
                out[j] = std::clamp(start + j * step + 0.25f * s[j], 0.0f, 1.0f);
        }
        benchmark::DoNotOptimize(outs[0].data());
    };
    state.counters["vs_scalar"] = Seconds(ours) / Seconds(theirs);
}
BENCHMARK(Targets)->Arg(1)->Arg(8)->Arg(32);

} // namespace

} // namespace MModulationProcessorBenchFile
