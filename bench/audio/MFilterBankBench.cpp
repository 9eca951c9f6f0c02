// A dynamic equalizer band at 48 kHz in stereo, blocks of 32, 128 and 1024
// samples: MFilterBank::ProcessSamplesDynamic with a band gain that moves on
// every sample (every gain section redesigned per sample), for a peak (one
// section) and a high-order low shelf (order 2.5: five sections), with and
// without the saturating feedback. Items are section-samples (block x
// channels x sections). The reference, measured in the same run: the same
// sections with fixed coefficients through the framework's cascade runner
// (MFilterMultiProcessSamples, no pairing).
#include "filters/MFilterBank.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"
#include "kernels/MFilterRunners.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MFilterBankBenchFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Channels = 2;

void DynamicBand(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int shape = static_cast<int>(state.range(1));
    const double saturation = state.range(2) != 0 ? 0.5 : 0.0;

    MFilterBank bank;
    if (shape == 0)
        bank.Initialize(MFilterBankType::Peak, 6.0, 1000.0, Rate, 2.0, 0.5, 5.0);
    else
        bank.Initialize(MFilterBankType::LowShelfHO, 6.0, 300.0, Rate, 1.0, 0.5, 5.0);
    const int sections = bank.GetCount();

    std::vector<MFilterBank::State> states(Channels);
    for (MFilterBank::State& s : states)
        MFilterBank::PrepareState(s);
    std::vector<std::vector<float>> input(Channels, std::vector<float>(static_cast<size_t>(block)));
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < block; ++i)
            input[size_t(c)][size_t(i)] = static_cast<float>(0.5 * std::sin(0.03 * i + c));
    std::vector<std::vector<float>> x = input;
    std::vector<float> gains(static_cast<size_t>(block)), scratch(static_cast<size_t>(block));
    for (int i = 0; i < block; ++i)
        gains[size_t(i)] = static_cast<float>(6.0 * std::sin(0.001 * i));
    std::vector<float*> in(Channels), out(Channels);

    const auto run = [&]
    {
        for (int c = 0; c < Channels; ++c)
        {
            x[size_t(c)] = input[size_t(c)];
            in[size_t(c)] = out[size_t(c)] = x[size_t(c)].data();
        }
        bank.ProcessSamplesDynamic(states.data(), in.data(), out.data(), block, Channels, gains.data(), scratch.data(),
                                   saturation);
        benchmark::DoNotOptimize(x[0].data());
        benchmark::DoNotOptimize(x[1].data());
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * block * Channels * sections);

    // The same sections, coefficients fixed at the band's gain.
    std::vector<MFilter> fixed(bank.filters.GetData(), bank.filters.GetData() + sections);
    std::vector<std::vector<MFilterState>> fixedStates(Channels, std::vector<MFilterState>(size_t(sections)));
    AudioBench::ReportRatio(
        state, "vs_fixed_cascade", run,
        [&]
        {
            for (int c = 0; c < Channels; ++c)
            {
                x[size_t(c)] = input[size_t(c)];
                MFilterMultiProcessSamplesPtr(fixed.data(), fixedStates[size_t(c)].data(), sections,
                                              x[size_t(c)].data(), x[size_t(c)].data(), block, 0);
            }
            benchmark::DoNotOptimize(x[0].data());
            benchmark::DoNotOptimize(x[1].data());
        },
        1 + (1 << 15) / block);
}
BENCHMARK(DynamicBand)->ArgNames({"block", "shape", "saturation"})->ArgsProduct({{32, 128, 1024}, {0, 1}, {0, 1}});
} // namespace

} // namespace MFilterBankBenchFile
