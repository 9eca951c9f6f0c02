// MEnvelopeComputer over a 16-point envelope of mixed shapes with roundings:
// runs (GetIncreasing) and position lists (GetByIndices) of 64 to 4096
// positions across the curve, against the scalar loop of Get the owners
// would otherwise write; and the per-block Initialize of an unchanged
// envelope against a forced compile.
#include "envelopes/MEnvelopeComputer.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "AudioBenchSupport.h"

namespace
{
MEnvelope MixedEnvelope()
{
    MEnvelope envelope;
    const int kinds[] = {MEnvelopeItemType::Mode1, MEnvelopeItemType::Mode2,   MEnvelopeItemType::Mode3,
                         MEnvelopeItemType::Sines, MEnvelopeItemType::Smooth2, MEnvelopeItemType::Double1,
                         MEnvelopeItemType::Free1, MEnvelopeItemType::Saw};
    for (int i = 0; i < 16; ++i)
    {
        // The first argument runs from 0 to 1 in steps of 1/15, and the second cycles through 0,
        // 0.5 and 1, so neighbouring points always differ in it.
        MEnvelopeItem* point = new MEnvelopeItem(i / 15.0, (i % 3) / 2.0, 0.4);
        // Sixteen points over eight kinds: each kind is used twice, at i and i + 8.
        point->type = static_cast<MEnvelopeItemType::Enum>(kinds[i % 8]);
        point->curvatureX = 0.3;
        // Only points 1, 5, 9 and 13 get a rounding.
        point->smoothX1 = i % 4 == 1 ? 0.5 : 0.0;
        envelope.items.Add(point);
    }
    envelope.changeCounter = 1;
    return envelope;
}

// Multiplies for each position instead of adding up the step, so no rounding error builds up along
// the run. The positions stop one step short of 1: for 64 of them the last is 0.984375.
void Scalar(MEnvelopeComputer& computer, float* out, int count)
{
    const double step = 1.0 / count;
    for (int k = 0; k < count; ++k)
        out[k] = static_cast<float>(computer.Get(k * step));
}

void EnvelopeRun(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MEnvelope envelope = MixedEnvelope();
    // Built outside the timed loop, so the loop measures evaluation alone.
    MEnvelopeComputer computer(envelope);
    std::vector<float> out(static_cast<size_t>(count));
    const double step = 1.0 / count;
    for (auto _ : state)
    {
        computer.GetIncreasing(out.data(), 0.0, step, count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    // About 65536 positions per measurement: a count of 64 gives 1025 repetitions, 4096 gives 17.
    const int repetitions = 1 + (1 << 16) / count;
    AudioBench::ReportRatio(
        state, "vs_scalar_get", [&] { computer.GetIncreasing(out.data(), 0.0, step, count); },
        [&]
        {
            Scalar(computer, out.data(), count);
            benchmark::DoNotOptimize(out.data());
        },
        repetitions);
}
BENCHMARK(EnvelopeRun)->ArgName("positions")->Arg(64)->Arg(512)->Arg(4096);

void EnvelopeList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MEnvelope envelope = MixedEnvelope();
    MEnvelopeComputer computer(envelope);
    std::vector<float> positions(static_cast<size_t>(count)), out(positions.size());
    // The counts used are powers of two, so these quotients are exact in float and equal the
    // double positions that Scalar computes for itself. With another count the two sides could
    // evaluate slightly different positions.
    for (int k = 0; k < count; ++k)
        positions[k] = static_cast<float>(k) / count;
    for (auto _ : state)
    {
        computer.GetByIndices(out.data(), positions.data(), count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    const int repetitions = 1 + (1 << 16) / count;
    AudioBench::ReportRatio(
        state, "vs_scalar_get", [&] { computer.GetByIndices(out.data(), positions.data(), count); },
        [&]
        {
            Scalar(computer, out.data(), count);
            benchmark::DoNotOptimize(out.data());
        },
        repetitions);
}
BENCHMARK(EnvelopeList)->ArgName("positions")->Arg(64)->Arg(512)->Arg(4096);

void EnvelopeUnchangedInitialize(benchmark::State& state)
{
    MEnvelope envelope = MixedEnvelope();
    MEnvelopeComputer computer(envelope);
    // The computer was constructed from this same envelope and nothing edits it afterwards, so
    // even the first call meets an unchanged one. Consuming the result keeps the call from being
    // dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(computer.Initialize(envelope, 0, 0));
    // Both sides pass the same envelope and differ only in the last argument, where 1 forces the
    // compile.
    AudioBench::ReportRatio(
        state, "vs_forced_compile", [&] { benchmark::DoNotOptimize(computer.Initialize(envelope, 0, 0)); },
        [&] { benchmark::DoNotOptimize(computer.Initialize(envelope, 0, 1)); }, 1000);
}
BENCHMARK(EnvelopeUnchangedInitialize);
} // namespace
