// MDelay<float>::ProcessSamples in place for blocks of 16 to 4096 samples
// and delays of 1 to 2^20 samples, against a per-sample ring (the scalar
// reference) and a plain block copy of the same size (memcpy, the floor).
#include "delays/MDelay.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "AudioBenchSupport.h"

namespace
{
// A circular buffer whose length is the delay. The slot is read before it is overwritten, so a
// sample comes out exactly samples.size() samples after it went in: with length 3 the input 1, 2,
// 3, 4 gives 0, 0, 0, 1.
struct Ring
{
    std::vector<float> samples;
    size_t position = 0;

    // The length must be at least 1, because Process reads a slot before it checks for the end.
    explicit Ring(int length) : samples(static_cast<size_t>(length), 0.0f) {}

    void Process(float* x, int n)
    {
        const size_t d = samples.size();
        for (int i = 0; i < n; ++i)
        {
            const float out = samples[position];
            samples[position] = x[i];
            x[i] = out;
            // The position survives between calls, so consecutive blocks join without a gap. With
            // a delay of 1 it wraps on every sample.
            if (++position == d)
                position = 0;
        }
    }
};

void DelayInPlace(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int length = static_cast<int>(state.range(1));
    MDelay<float> line;
    line.SetCountZeroIfChanged(length);
    std::vector<float> x(static_cast<size_t>(block), 0.25f), copy(x.size());
    for (auto _ : state)
    {
        line.ProcessSamples(x.data(), block);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
    Ring ring(length);
    // Keeps the work per measurement near 65536 samples whatever the block: 16 gives 4097
    // repetitions, 4096 gives 17.
    const int repetitions = 1 + (1 << 16) / block;
    AudioBench::ReportRatio(
        state, "vs_per_sample_ring", [&] { line.ProcessSamples(x.data(), block); },
        [&] { ring.Process(x.data(), block); }, repetitions);
    AudioBench::ReportRatio(
        state, "vs_memcpy", [&] { line.ProcessSamples(x.data(), block); },
        [&]
        {
            std::memcpy(copy.data(), x.data(), x.size() * sizeof(float));
            benchmark::DoNotOptimize(copy.data());
        },
        repetitions);
}
BENCHMARK(DelayInPlace)
    ->ArgNames({"block", "delay"})
    ->ArgsProduct({{16, 128, 512, 4096}, {1, 15, 16, 128, 1000, 1 << 14, 1 << 20}});
} // namespace
