// FeedLevels: one call feeding 8 channels of 64 samples to a level source
// on dB scales whose time graph is shown (100 samples per pixel, so pixels
// span calls). The ratio "vs_plain_peak" is the time of a plain loop of
// std::max over the absolute samples of the same block over the feeding's
// (0.5 would mean the source costs twice the bare peak search).
#include "meters/MMeterSources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MMeterSourcesBench
{
void FeedLevels(benchmark::State& state)
{
    constexpr int channels = 8;
    constexpr int count = 64;
    MMeters panel;
    panel.secondsPerPixel = 100.0 / 48000.0;
    panel.Initialize(channels, 48000.0);
    MMeters::MSourceTransformLog1<MMeters::MSourceSingleValueMultiChannelMaximize> source;
    source.panel = &panel;
    source.Initialize(channels, 48000.0);
    source.PrepareTimeGraphs(400);
    std::vector<std::vector<float>> data(channels, std::vector<float>(count));
    std::vector<float*> pointers;
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < count; ++i)
            data[std::size_t(c)][std::size_t(i)] = float(std::sin(0.01 * (i + 1) * (c + 1)));
        pointers.push_back(data[std::size_t(c)].data());
    }
    auto feed = [&]
    {
        source.ProcessChannels(pointers.data(), count, channels);
        benchmark::DoNotOptimize(source.GetValue());
    };
    auto reference = [&]
    {
        float peaks[channels];
        for (int c = 0; c < channels; ++c)
        {
            float peak = 0.0f;
            for (int i = 0; i < count; ++i)
                peak = std::max(peak, std::fabs(pointers[std::size_t(c)][i]));
            peaks[c] = peak;
        }
        benchmark::DoNotOptimize(peaks);
    };
    for (auto _ : state)
        feed();
    AudioBench::ReportRatio(state, "vs_plain_peak", feed, reference, 200);
}

BENCHMARK(FeedLevels);
} // namespace MMeterSourcesBench
