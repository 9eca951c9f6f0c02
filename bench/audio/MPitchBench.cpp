#include "pitch/MPitchDetectorFFT.h"
#include "pitch/MPitchShifter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPitchBenchFile
{

// CPU time per second of mono 48 kHz audio for pitch detection and pitch
// shifting; "ratio" is the time over that of the bare frame reader or
// processor (the same frames and transforms with empty hooks), run
// alongside.
namespace
{
using Clock = std::chrono::steady_clock;
constexpr int Rate = 48000;
constexpr int Block = 240; // 200 blocks make one second

std::vector<float> Tone()
{
    std::vector<float> x(Rate);
    for (int i = 0; i < Rate; ++i)
        x[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 220.0 * i / Rate) + 0.2 * std::sin(2 * M_PI * 440.0 * i / Rate));
    return x;
}

template <class Run>
double Seconds(Run run)
{
    const auto t0 = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_PitchDetectionPerAudioSecond(benchmark::State& state)
{
    const auto x = Tone();
    MPitchDetectorFFT detector;
    detector.frameSize = 2048;
    detector.overlap = 0.875;
    detector.pitch.sampleRate = Rate;
    detector.Actualise();
    MAudioFFTReader bare;
    bare.frameSize = 2048;
    bare.overlap = 0.875;
    bare.Actualise();
    bare.Reset();
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        ours += Seconds(
            [&]
            {
                for (int i = 0; i < Rate; i += Block)
                    detector.Process(x.data() + i, Block);
            });
        reference += Seconds(
            [&]
            {
                for (int i = 0; i < Rate; i += Block)
                    bare.Process(x.data() + i, Block);
            });
        benchmark::DoNotOptimize(detector.pitch.currentPitch);
    }
    state.counters["cpu_per_audio_second"] = ours / double(state.iterations());
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_PitchDetectionPerAudioSecond)->Unit(benchmark::kMillisecond);

void BM_PitchShiftingPerAudioSecond(benchmark::State& state)
{
    const auto x = Tone();
    std::vector<float> out(x.size());
    MPitchShifter shifter;
    shifter.frameSize = 2048;
    shifter.Actualise(double(Rate));
    shifter.voice.Clear(2048);
    shifter.ratio = std::pow(2.0, 7 / 12.0);
    shifter.formantKeeping = double(state.range(0));
    MAudioFFTProcessor bare;
    bare.frameSize = 2048;
    bare.overlap = 0.75;
    bare.synthesisWindow = 1;
    bare.Actualise();
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        ours += Seconds(
            [&]
            {
                for (int i = 0; i < Rate; i += Block)
                    shifter.ProcessSamples(x.data() + i, out.data() + i, Block);
            });
        reference += Seconds(
            [&]
            {
                for (int i = 0; i < Rate; i += Block)
                    bare.ProcessSamples(x.data() + i, out.data() + i, Block);
            });
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cpu_per_audio_second"] = ours / double(state.iterations());
    state.counters["ratio"] = ours / reference;
}
// Argument: formant keeping 0 (plain move) or 1 (envelope correction).
BENCHMARK(BM_PitchShiftingPerAudioSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

} // namespace MPitchBenchFile
