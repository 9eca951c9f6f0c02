// The product's block cost through the VST 3 adapter (process with its
// buses, the core's block pipeline and the grid) against the same
// instance's grid driven directly (ProcessBasicPlugin on the same buffers),
// at 44.1 and 96 kHz with blocks of 32 and 1024 samples. The counter is the
// grid's time over the adapter's: 1.0 means the layers above the grid add
// nothing.
//
// The full default patch's block (the product's grid with the crossover,
// mixers, volume stages, ducker and limiter around the reverbs) against the
// nested reverb grid "Modular 1" alone in the same instance, at 48 kHz
// stereo with blocks of 32, 128 and 1024: the counter is the nested grid's
// time over the whole patch's (the share of the block the reverbs take).
//
// The whole default patch's block against the sum of its heard cells' own
// blocks (every leaf module the schedules run that is not bypassed, nested
// grids opened, each timed alone through its own pipeline on the same
// noise, in the same run), at 48 kHz stereo with blocks of 32, 128 and
// 1024: the counter cells/patch is the sum over the patch, so 1 means the
// grids, their meters and latency steps and the bypassed cells add nothing;
// in_turn/patch the same cells run one after another in each pass, as the
// grids run them (their caches shared as in the patch).
// DRIFT_BENCH_CELLS=1 lists every cell's time on stderr.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioBenchSupport.h"
#include "MVST3HostObjects.h"
#include "core/MAudioPlugin.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MModularSubPlugin.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vst3/MAudioPluginVST3Adapter.h"

using namespace Steinberg;

namespace MProductProcessBenchSupport
{

// The product's VST 3 adapter, made, initialised and processing at rate
// with blocks of frames for the scope's life, then taken down.
class ProcessingProduct
{
public:
    ProcessingProduct(double rate, int frames)
    {
        setenv("HOME", "/tmp", 1);
        FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
        adapter = static_cast<MAudioPluginVST3Adapter*>(static_cast<Vst::IAudioProcessor*>(made));
        static_cast<Vst::IComponent*>(adapter)->initialize(&host);
        Vst::ProcessSetup setup = {Vst::kRealtime, Vst::kSample32, frames, rate};
        adapter->setupProcessing(setup);
        static_cast<Vst::IComponent*>(adapter)->setActive(true);
        adapter->setProcessing(true);
    }
    ~ProcessingProduct()
    {
        adapter->setProcessing(false);
        static_cast<Vst::IComponent*>(adapter)->setActive(false);
        static_cast<Vst::IComponent*>(adapter)->terminate();
        static_cast<Vst::IAudioProcessor*>(adapter)->release();
    }
    ProcessingProduct(ProcessingProduct const&) = delete;
    ProcessingProduct& operator=(ProcessingProduct const&) = delete;

    // The product's grid.
    MAudioPluginModular& Grid() { return dynamic_cast<MAudioPluginModular&>(*adapter->GetPlugin()); }

    Vst::HostApplication host;
    MAudioPluginVST3Adapter* adapter = nullptr;
};

// A steady noise-like input in both channels (one sequence, the left's
// frames first), which keeps the reverbs busy (no silence sleep).
void FillNoise(float* left, float* right, int frames)
{
    unsigned seed = 1;
    for (float* channel : {left, right})
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            channel[i] = static_cast<float>(seed >> 9) / 8388608.0f * 0.2f - 0.1f;
        }
}

// The adapter's process call on a stereo block of that noise.
struct NoiseBlock
{
    explicit NoiseBlock(int frames)
    {
        buffers.Prepare({2}, {2}, frames);
        FillNoise(buffers.Input(0, 0), buffers.Input(0, 1), frames);
        data.processMode = Vst::kRealtime;
        buffers.Bind(data, frames);
    }
    NoiseBlock(NoiseBlock const&) = delete;
    NoiseBlock& operator=(NoiseBlock const&) = delete;

    MVST3ProcessBuffers buffers;
    Vst::ProcessData data;
};

} // namespace MProductProcessBenchSupport

namespace
{

void BM_ProductVST3VersusGrid(benchmark::State& state)
{
    namespace B = MProductProcessBenchSupport;
    double const rate = static_cast<double>(state.range(0));
    int const frames = static_cast<int>(state.range(1));
    B::ProcessingProduct product(rate, frames);
    MAudioPluginVST3Adapter* const adapter = product.adapter;
    auto& grid = product.Grid();

    B::NoiseBlock block(frames);
    MVST3ProcessBuffers& buffers = block.buffers;
    Vst::ProcessData& data = block.data;
    float* in[2] = {buffers.Input(0, 0), buffers.Input(0, 1)};
    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    float* out[2] = {left.data(), right.data()};

    auto throughAdapter = [&]
    {
        adapter->process(data);
    };
    auto gridDirectly = [&]
    {
        grid.ProcessBasicPlugin(in, out, frames);
    };
    for (auto _ : state)
        throughAdapter();
    int const repetitions = frames >= 1024 ? 20 : 400;
    AudioBench::ReportRatio(state, "grid/adapter", throughAdapter, gridDirectly, repetitions);
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ProductVST3VersusGrid)
    ->Args({44100, 32})
    ->Args({44100, 1024})
    ->Args({96000, 32})
    ->Args({96000, 1024})
    ->Unit(benchmark::kMicrosecond);

void BM_DefaultPatchVersusNestedGrid(benchmark::State& state)
{
    namespace B = MProductProcessBenchSupport;
    double const rate = 48000.0;
    int const frames = static_cast<int>(state.range(0));
    B::ProcessingProduct product(rate, frames);
    auto& grid = product.Grid();
    MAudioPluginModular::MModularSubPlugin* cell = grid.GetCell(0, 8);
    if (cell == nullptr)
    {
        state.SkipWithError("no nested grid at (0, 8)");
        return;
    }
    auto& nested = dynamic_cast<MAudioPluginModular&>(cell->GetPlugin());

    std::vector<std::vector<float>> channels(4, std::vector<float>(static_cast<std::size_t>(frames)));
    B::FillNoise(channels[0].data(), channels[1].data(), frames);
    float* in[2] = {channels[0].data(), channels[1].data()};
    float* out[2] = {channels[2].data(), channels[3].data()};
    auto wholePatch = [&]
    {
        grid.ProcessBasicPlugin(in, out, frames);
        benchmark::ClobberMemory();
    };
    auto reverbsAlone = [&]
    {
        nested.ProcessBasicPlugin(in, out, frames);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        wholePatch();
    int const repetitions = frames >= 1024 ? 20 : 200;
    AudioBench::ReportRatio(state, "nested/patch", wholePatch, reverbsAlone, repetitions);
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_DefaultPatchVersusNestedGrid)->Arg(32)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

namespace MProductProcessBenchCells
{

// A leaf module of the patch that sounds: scheduled in its grid (or a grid
// nested in it) and not bypassed.
struct HeardCell
{
    std::string name;
    MAudioPlugin* plugin;
};

void CollectHeard(MAudioPluginModular& grid, std::string const& prefix, std::vector<HeardCell>& cells)
{
    for (int i = 0; i < grid.GetProcessorCount(); ++i)
    {
        auto* module = dynamic_cast<MAudioPluginModular::MModularSubPlugin*>(grid.GetProcessor(i));
        if (module == nullptr)
            continue;
        char text[128] = {};
        module->fullName.GetASCII(text, 1);
        MAudioPlugin& plugin = module->GetPlugin();
        if (auto* nested = dynamic_cast<MAudioPluginModular*>(&plugin))
        {
            CollectHeard(*nested, prefix + text + " - ", cells);
            continue;
        }
        if (!plugin.bypass.IsOn())
            cells.push_back({prefix + text, &plugin});
    }
}

void BM_DefaultPatchAgainstHeardCells(benchmark::State& state)
{
    namespace B = MProductProcessBenchSupport;
    double const rate = 48000.0;
    int const frames = static_cast<int>(state.range(0));
    B::ProcessingProduct product(rate, frames);
    MAudioPluginVST3Adapter* const adapter = product.adapter;
    auto& grid = product.Grid();

    B::NoiseBlock block(frames);
    MVST3ProcessBuffers& buffers = block.buffers;
    Vst::ProcessData& data = block.data;
    auto wholePatch = [&]
    {
        adapter->process(data);
    };
    for (int i = 0; i < 200; ++i)
        wholePatch();

    std::vector<HeardCell> cells;
    CollectHeard(grid, "", cells);
    std::vector<std::vector<float>> channels(4, std::vector<float>(static_cast<std::size_t>(frames)));
    std::copy_n(buffers.Input(0, 0), frames, channels[0].data());
    std::copy_n(buffers.Input(0, 1), frames, channels[1].data());
    float* in[4] = {channels[0].data(), channels[1].data(), channels[0].data(), channels[1].data()};
    float* out[4] = {channels[2].data(), channels[3].data(), channels[2].data(), channels[3].data()};
    int const repetitions = frames >= 1024 ? 20 : 200;
    double cellSeconds = 0.0;
    bool const list = std::getenv("DRIFT_BENCH_CELLS") != nullptr;
    for (HeardCell const& cell : cells)
    {
        MAudioPlugin& plugin = *cell.plugin;
        double const seconds = AudioBench::BestSeconds(
            [&]
            {
                plugin.Full_Process(in, out, frames, grid.GetTransport());
                benchmark::ClobberMemory();
            },
            repetitions);
        cellSeconds += seconds;
        if (list)
            std::fprintf(stderr, "%5d %-40s %8.2f us\n", frames, cell.name.c_str(), seconds * 1e6);
    }
    // The same cells one after another, once each per pass, as the grids run
    // them (sharing the caches as they do in the patch).
    double const inTurnSeconds = AudioBench::BestSeconds(
        [&]
        {
            for (HeardCell const& cell : cells)
                cell.plugin->Full_Process(in, out, frames, grid.GetTransport());
            benchmark::ClobberMemory();
        },
        repetitions);
    for (auto _ : state)
        wholePatch();
    double const patchSeconds = AudioBench::BestSeconds(wholePatch, repetitions);
    if (list)
        std::fprintf(stderr, "%5d %-40s %8.2f us (cells %.2f us)\n", frames, "whole patch", patchSeconds * 1e6,
                     cellSeconds * 1e6);
    state.counters["cells/patch"] = cellSeconds / patchSeconds;
    state.counters["in_turn/patch"] = inTurnSeconds / patchSeconds;
    state.counters["heard_cells"] = static_cast<double>(cells.size());
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_DefaultPatchAgainstHeardCells)->Arg(32)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace MProductProcessBenchCells
