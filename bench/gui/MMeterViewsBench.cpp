// FeedViews/shown and FeedViews/hidden: one 64-sample stereo block fed to
// 16 level views of one panel, whose display is shown (every view feeds
// its source) or hidden (every view stops at its visibility tests). The
// ratio "vs_block_copy" is the time of copying the same block once over
// the feeding's (hidden views should come close to it or beat it).
#include "meters/MMeterViews.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MMeterViewsBench
{
using LevelView = MMeters::MViewMT<MMeters::MSourceSingleValueMultiChannelMaximize, MMeters::MMeterClassic,
                                   MMeters::MTimeGraphSingle>;

void FeedViews(benchmark::State& state)
{
    constexpr int channels = 2;
    constexpr int count = 64;
    constexpr int views = 16;
    MMeters panel;
    std::array<LevelView, views> levels;
    for (LevelView& view : levels)
    {
        view.CreateObjects(MStringT<60>("Level"), MStringT<60>("Level"));
        view.AddObjects(panel);
    }
    panel.Initialize(channels, 48000.0);
    panel.displayCreated = 1;
    panel.shown = state.range(0) != 0 ? 1 : 0;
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
        for (LevelView& view : levels)
            view.ProcessChannels(pointers.data(), count, channels);
        benchmark::ClobberMemory();
    };
    std::vector<float> copy(std::size_t(channels * count));
    auto reference = [&]
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n(pointers[std::size_t(c)], count, copy.data() + c * count);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        feed();
    AudioBench::ReportRatio(state, "vs_block_copy", feed, reference, 200);
    for (LevelView& view : levels)
        view.Clear();
}

BENCHMARK(FeedViews)->ArgName("shown")->Arg(1)->Arg(0);
} // namespace MMeterViewsBench
