// The tuner feed of a block as the plug-in core runs it: one read of the
// installed tuner services and, for each of the 16 analyzer slots that
// holds a view, one call of Feed. Measured against the function
// pointer the core called before (one read of a global pointer and one
// indirect call per slot) in the same run, with the same body behind both.
// The counter "vs_pointer" is the services' time over the pointer's.

#include <benchmark/benchmark.h>

#include <vector>

#include "PointerRatioSupport.h"
#include "core/MTunerViewSlot.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTunerViewFeedBenchFile
{

namespace
{

constexpr int Slots = 16;
constexpr int BlockSize = 64;

// Stands in for a view: the feed adds the block's first sample to it.
struct FakeView
{
    float sum = 0.0f;
};

[[gnu::noinline]] void FeedFake(MPolyTunerViewWithProcessors& view, float* samples, int count)
{
    reinterpret_cast<FakeView&>(view).sum += samples[0] + static_cast<float>(count);
}

// The entry as it was: a global function pointer set at start.
void (*PointerFeed)(MPolyTunerViewWithProcessors& view, float* samples, int count) = nullptr;

class FakeTunerServices final : public MTunerViewServices
{
public:
    void Destroy(MPolyTunerViewWithProcessors*) override {}
    void Initialize(MPolyTunerViewWithProcessors&, double) override {}
    void Feed(MPolyTunerViewWithProcessors& view, float* samples, int count) override
    {
        FeedFake(view, samples, count);
    }
    void Invalidate(MPolyTunerViewWithProcessors&) override {}
};

struct Block
{
    std::vector<FakeView> views = std::vector<FakeView>(Slots);
    MPolyTunerViewWithProcessors* slots[Slots] = {};
    std::vector<float> samples = std::vector<float>(BlockSize, 0.25f);
    // Every other slot holds a view, as an editor with a few tuners does.
    Block()
    {
        for (int i = 0; i < Slots; i += 2)
            slots[i] = reinterpret_cast<MPolyTunerViewWithProcessors*>(&views[size_t(i)]);
    }
};

[[gnu::noinline]] void FeedThroughServices(Block& block)
{
    MTunerViewServices* const tuners = MTunerViewServices::Installed.Get();
    for (int i = 0; i < Slots; ++i)
    {
        MPolyTunerViewWithProcessors* tuner = tuners != nullptr ? block.slots[i] : nullptr;
        if (tuner != nullptr)
            tuners->Feed(*tuner, block.samples.data(), BlockSize);
    }
}

[[gnu::noinline]] void FeedThroughPointer(Block& block)
{
    for (int i = 0; i < Slots; ++i)
    {
        MPolyTunerViewWithProcessors* tuner = PointerFeed != nullptr ? block.slots[i] : nullptr;
        if (tuner != nullptr)
            PointerFeed(*tuner, block.samples.data(), BlockSize);
    }
}

void TunerFeedPerBlock(benchmark::State& state)
{
    FakeTunerServices services;
    MScopedService const installed(MTunerViewServices::Installed, static_cast<MTunerViewServices&>(services));
    PointerFeed = &FeedFake;
    Block block;
    auto ours = [&]
    {
        FeedThroughServices(block);
        benchmark::DoNotOptimize(block.views.data());
    };
    auto theirs = [&]
    {
        FeedThroughPointer(block);
        benchmark::DoNotOptimize(block.views.data());
    };
    for (auto _ : state)
        ours();
    state.counters["vs_pointer"] = PointerRatioSupport::OursOverTheirs(ours, theirs, 200000);
    PointerFeed = nullptr;
}
BENCHMARK(TunerFeedPerBlock);

} // namespace

} // namespace MTunerViewFeedBenchFile
