// The modular grid.
//
// Compile: compiling a grid of 16 or 64 gain modules (all in use), against
// one 512-sample block of the same grid ("vs_block": how many blocks one
// compilation costs).
//
// Swap: a recompile of the same grids beside running blocks (the schedule
// built and published, then taken over by the next 512-sample block, which
// carries the rows' lines over) against a plain set-up of the grid, which
// sets up every module and compiles, followed by the same block
// ("vs_setup").
//
// Block: a grid of 16 gain modules in one lane (one per row), against
// calling the same modules' Full_Process one after the other on plain
// ping-pong buffers ("vs_direct": the grid's cost over the bare modules),
// at block sizes 32, 256 and 1024.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "modular/MAudioPluginModular.h"
#include "modular/MModularSubPlugin.h"

namespace
{

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

class GainModule : public MAudioPlugin
{
public:
    explicit GainModule(MPluginCreateParams& params) : MAudioPlugin(params) { InitializePluginID("Gain", "Bench"); }
    void ProcessBasicPlugin(float** in, float** out, int n) override
    {
        for (int c = 0; c < processingChannels; ++c)
            for (int i = 0; i < n; ++i)
                out[c][i] = in[c][i] * 0.999f;
    }
    static MAudioPlugin& Factory(MPluginCreateParams& params) { return *new GainModule(params); }
};

class BenchGrid : public MAudioPluginModular
{
public:
    explicit BenchGrid(int modules, bool oneLane) : MAudioPluginModular(Params())
    {
        MPluginDescriptor& gain = registry.Add("Gain", "Gain", "Gain", "Bench", &GainModule::Factory, 1, 1);
        inputSourceNames.Add(MStringT<60>("Input"));
        InitializePlugin();
        interfaceSampleRate = 48000.0;
        fullChannels = 2;
        Setup();
        for (int i = 0; i < modules; ++i)
        {
            int const lane = oneLane ? 0 : i % 6;
            int const row = oneLane ? i : i / 6;
            // Each module reads its own lane: every one is in use.
            PutPlugin(MVector2DT<int>(lane, row), gain);
        }
        ProcessGrid(0);
    }
    ~BenchGrid() override { DestroyPlugin(); }
};

struct Buffers
{
    explicit Buffers(int n) : a(4, std::vector<float>(static_cast<std::size_t>(n), 0.25f))
    {
        for (auto& channel : a)
            p.push_back(channel.data());
    }
    std::vector<std::vector<float>> a;
    std::vector<float*> p;
};

template <class F>
double Seconds(F round, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compile(benchmark::State& state)
{
    int const modules = static_cast<int>(state.range(0));
    BenchGrid grid(modules, false);
    Buffers in(512), out(512);
    for (auto _ : state)
    {
        grid.ProcessGrid(0);
        benchmark::ClobberMemory();
    }
    double const compile = Seconds([&] { grid.ProcessGrid(0); }, 50);
    double const block = Seconds([&] { grid.ProcessBasicPlugin(in.p.data(), out.p.data(), 512); }, 50);
    state.counters["processors"] = grid.GetProcessorCount();
    state.counters["vs_block"] = block > 0 ? compile / block : 0.0;
}
BENCHMARK(Compile)->Arg(16)->Arg(64);

void Swap(benchmark::State& state)
{
    int const modules = static_cast<int>(state.range(0));
    BenchGrid grid(modules, false);
    Buffers in(512), out(512);
    MMIDIState transport;
    auto block = [&]
    {
        grid.Full_Process(in.p.data(), out.p.data(), 512, transport);
    };
    // Published beside the blocks, taken by the next one.
    auto swap = [&]
    {
        grid.ProcessGrid(0);
        block();
        benchmark::ClobberMemory();
    };
    block();
    for (auto _ : state)
        swap();
    double const swapped = Seconds(swap, 50);
    bool const published = grid.IsRunningBlocks();
    // The same block after a plain set-up.
    double const setup = Seconds(
        [&]
        {
            grid.Setup();
            block();
            benchmark::ClobberMemory();
        },
        50);
    state.counters["beside_blocks"] = published ? 1 : 0;
    state.counters["vs_setup"] = setup > 0 ? swapped / setup : 0.0;
}
BENCHMARK(Swap)->Arg(16)->Arg(64);

void Block(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    BenchGrid grid(16, true);
    Buffers in(n), out(n), a(n), b(n);
    MMIDIState transport;
    auto direct = [&]
    {
        float** from = in.p.data();
        float** to = a.p.data();
        for (int i = 0; i < grid.GetSubPluginCount(); ++i)
        {
            grid.GetSubPlugin(i).GetPlugin().Full_Process(from, to, n, transport);
            from = to;
            to = to == a.p.data() ? b.p.data() : a.p.data();
        }
        benchmark::ClobberMemory();
    };
    auto viaGrid = [&]
    {
        grid.ProcessBasicPlugin(in.p.data(), out.p.data(), n);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        viaGrid();
    state.SetItemsProcessed(state.iterations() * n);
    int const rounds = 200000 / n + 20;
    double const bare = Seconds(direct, rounds);
    double const inGrid = Seconds(viaGrid, rounds);
    state.counters["processors"] = grid.GetProcessorCount();
    state.counters["vs_direct"] = bare > 0 ? inGrid / bare : 0.0;
}
BENCHMARK(Block)->Arg(32)->Arg(256)->Arg(1024);

} // namespace
