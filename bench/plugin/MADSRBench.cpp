// The ADSR envelope per sample and the envelope evaluator's position lists:
// - MADSR::GetT over a whole note (attack, decay, 0.5 s sustain, release)
//   with exponential stage shapes at 48 kHz, against a plain loop that
//   computes the same stages with exp() per sample; the counter "vs_exp" is
//   the plain loop's time over GetT's (above 1: GetT is faster).
// - MADSR::GetT over a linear curve against a plain linear-interpolation
//   loop over the same stages ("vs_linear", the same way round).
// - MEnvelopeComputer::GetByIndices over 1024 rising positions against one
//   Get per position ("vs_get").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "modulators/MADSR.h"
#include "../audio/AudioBenchSupport.h"

namespace
{

constexpr double SampleRate = 48000.0;
constexpr int NoteSamples = 48000;

void Prepare(MADSR& adsr, double shape)
{
    adsr.sampleRate = SampleRate;
    adsr.processing[MADSR::Attack] = 0.05;
    adsr.processing[MADSR::Decay] = 0.1;
    adsr.processing[MADSR::Release] = 0.2;
    adsr.processing[MADSR::Sustain] = 0.6;
    adsr.processing[MADSR::AttackShape] = shape;
    adsr.processing[MADSR::DecayShape] = shape;
    adsr.processing[MADSR::ReleaseShape] = shape;
    adsr.immediateRelease = 1;
    adsr.Initialize();
}

// One note: start, 0.65 s held, then the release; one call per sample.
double Note(MADSR& adsr, MADSR::State& s)
{
    double sum = 0.0;
    adsr.Start(s, 0.0, nullptr);
    for (int i = 0; i < NoteSamples; ++i)
    {
        if (i == NoteSamples * 65 / 100)
            adsr.Stop(s, 0.0, 1, nullptr);
        sum += adsr.GetT(s, 1.0);
    }
    s.time = -1e50;
    return sum;
}

// The same stages computed directly: exponential segments (or straight
// lines) between the stage levels.
double PlainNote(bool exponential)
{
    double const a = 0.05 * SampleRate, d = 0.1 * SampleRate, r = 0.2 * SampleRate;
    double const sustain = 0.6, k = 5.0;
    double const norm = 1.0 / (1.0 - std::exp(-k));
    int const stop = NoteSamples * 65 / 100;
    double sum = 0.0, level = 0.0, releaseFrom = sustain;
    for (int i = 0; i < NoteSamples; ++i)
    {
        double const t = i;
        double shapeOf;
        if (i >= stop)
        {
            double const u = std::min((t - stop) / r, 1.0);
            shapeOf = exponential ? (1.0 - std::exp(-k * u)) * norm : u;
            level = releaseFrom * (1.0 - shapeOf);
        }
        else if (t < a)
        {
            double const u = t / a;
            level = exponential ? (1.0 - std::exp(-k * u)) * norm : u;
        }
        else if (t < a + d)
        {
            double const u = (t - a) / d;
            shapeOf = exponential ? (1.0 - std::exp(-k * u)) * norm : u;
            level = 1.0 + (sustain - 1.0) * shapeOf;
        }
        else
            level = sustain;
        if (i == stop - 1)
            releaseFrom = level;
        sum += level;
    }
    return sum;
}

void ADSRGetT(benchmark::State& state, double shape, bool exponential, char const* counter)
{
    MADSR adsr;
    Prepare(adsr, shape);
    MADSR::State s;
    for (auto _ : state)
        benchmark::DoNotOptimize(Note(adsr, s));
    state.SetItemsProcessed(state.iterations() * NoteSamples);
    double sink = 0.0;
    double const ours = AudioBench::BestSeconds([&] { sink += Note(adsr, s); }, 20);
    double const plain = AudioBench::BestSeconds([&] { sink += PlainNote(exponential); }, 20);
    benchmark::DoNotOptimize(sink);
    state.counters[counter] = plain / ours;
}

void ADSRGetTCurved(benchmark::State& state)
{
    ADSRGetT(state, 0.6, true, "vs_exp");
}
BENCHMARK(ADSRGetTCurved);

void ADSRGetTLinear(benchmark::State& state)
{
    ADSRGetT(state, 0.0, false, "vs_linear");
}
BENCHMARK(ADSRGetTLinear);

void EnvelopeByIndices(benchmark::State& state)
{
    MEnvelope envelope;
    envelope.items.Clear();
    for (int i = 0; i < 12; ++i)
        envelope.items.Add(new MEnvelopeItem(i / 11.0, (i % 3) / 2.0, 0.3));
    MEnvelopeComputer computer(envelope);
    constexpr int Count = 1024;
    std::vector<float> positions(Count), out(Count);
    for (int i = 0; i < Count; ++i)
        positions[i] = static_cast<float>(i) / Count;
    for (auto _ : state)
    {
        computer.GetByIndices(out.data(), positions.data(), Count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * Count);
    double const ours = AudioBench::BestSeconds(
        [&]
        {
            computer.GetByIndices(out.data(), positions.data(), Count);
            benchmark::DoNotOptimize(out.data());
        },
        200);
    double const single = AudioBench::BestSeconds(
        [&]
        {
            for (int i = 0; i < Count; ++i)
                out[i] = static_cast<float>(computer.Get(positions[i]));
            benchmark::DoNotOptimize(out.data());
        },
        200);
    state.counters["vs_get"] = single / ours;
}
BENCHMARK(EnvelopeByIndices);

} // namespace
