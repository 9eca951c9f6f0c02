// The reverb network's node kinds at 48 kHz stereo, blocks of 32, 128 and
// 1024 samples. Every benchmark reports its real-time factor (seconds of
// audio per second of processing) and a ratio against a reference written
// directly, measured in the same run (reference time / network time, so
// above 1 means the network is faster):
// - TreeOverhead: "s[p[8c];4a]" (8 parallel combs into 4 serial all-passes)
//   against the same combs and all-passes as plain per-sample loops over the
//   delays and gains the network drew: the ratio is the tree's overhead.
// - Ring and Dense: "r" at complexity 1 to 64 and fdn(N) for N = 4 to 256,
//   against one four-line network written directly.
// - Crossover: "cross(24)" over 2, 4 and 8 pass-through bands in blocks of
//   128, against MCrossoverGeneralized driven directly with the node's own
//   design (every band of every channel, summed): the ratio is the node's
//   overhead of conversion, children and sum.
// - NoiseConvolution: "convonoise" with 2 s and 60 s responses, against
//   the partitioned convolution engine alone running the same responses.
// - SpectralSmear: "spectral(1024)" and "spectral(16384)" with a 2 s
//   length, against the same engine with a 2 s noise response (what a
//   convolution reverb of that length costs).
// - Rebuild: Build + Generate (with Initialize) of "r" at complexity 8 and
//   64, counted in 1024-sample stereo blocks of its own processing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/nodes/MRSAllPass.h"
#include "reverb_network/nodes/MRSComb.h"
#include "reverb_network/nodes/MRSConvolutionNoise.h"
#include "reverb_network/nodes/MRSCrossover.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSNetworkBenchFile
{

namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;

template <class Body>
double BestSeconds(Body&& body, int repetitions)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
    {
        auto const start = std::chrono::steady_clock::now();
        for (int i = 0; i < repetitions; ++i)
            body();
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / repetitions);
    }
    return best;
}

MRS::GeneratorSettings Generator(int complexity)
{
    MRS::GeneratorSettings g;
    g.sampleRate = Rate;
    g.channels = Channels;
    g.length = 2.0;
    g.complexity = complexity;
    g.seed = 3;
    g.delayMin = 0.05;
    g.delayMax = 0.5;
    g.delayWidth = 0.5;
    g.inputWidth = 0.5;
    g.outputWidth = 0.5;
    return g;
}

// A driver with its network built and generated, a stereo input block of
// noise and an output block (kept apart, so no output feeds back).
struct Network
{
    Network(char const* text, int complexity, int block) : left(block), right(block), outLeft(block), outRight(block)
    {
        unsigned state = 1;
        for (int i = 0; i < block; ++i)
        {
            state = state * 1664525u + 1013904223u;
            left[i] = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
            right[i] = -left[i];
        }
        driver.Build(MStringT<60>(text), complexity);
        driver.Generate(Generator(complexity), true);
        in[0] = left.data();
        in[1] = right.data();
        out[0] = outLeft.data();
        out[1] = outRight.data();
        // Past the first echoes, into the steady state.
        for (int i = 0; i < 48000 / block; ++i)
            Run();
    }
    void Run() { driver.Process(in, out, static_cast<int>(left.size()), Channels); }

    MRS::NetworkDriver driver;
    std::vector<float> left, right, outLeft, outRight;
    float* in[2];
    float* out[2];
};

// One comb or all-pass as a per-sample ring.
struct DirectLine
{
    std::vector<float> ring;
    std::size_t position = 0;
    float g = 0, c = 0;

    float Comb(float x)
    {
        float const d = ring[position];
        ring[position] = d * g + x;
        if (++position == ring.size())
            position = 0;
        return d * c;
    }
    float AllPass(float x)
    {
        float const d = ring[position];
        float const v = x - g * d;
        ring[position] = v;
        if (++position == ring.size())
            position = 0;
        return g * v + d;
    }
};

void SetRealTime(benchmark::State& state, double seconds, int block)
{
    state.counters["realtime_factor"] = block / Rate / seconds;
}

void TreeOverhead(benchmark::State& state)
{
    int const block = static_cast<int>(state.range(0));
    Network network("s[p[8c];4a]", 4, block);
    if (network.driver.HasFailed())
        state.SkipWithError("the network failed");
    // The same structure written directly, with the network's own values.
    auto& root = *dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(network.driver.GetRoot());
    auto& parallel = *dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(root.processors[0]);
    std::vector<DirectLine> combs[Channels], passes[Channels];
    for (int ch = 0; ch < Channels; ++ch)
    {
        for (MRS::Processor* node : parallel.processors)
        {
            auto& comb = *dynamic_cast<MRS::CombT<0, 0, MRS::PlainDelay>*>(node);
            DirectLine line;
            line.ring.assign(static_cast<std::size_t>(comb.lines[ch].GetDelayLength()), 0.0f);
            line.g = comb.feedbackGains[ch];
            line.c = comb.outputGains[ch];
            combs[ch].push_back(line);
        }
        for (int i = 1; i < root.processors.GetCount(); ++i)
        {
            auto& pass = *dynamic_cast<MRS::AllPassT<MRS::PlainDelay>*>(root.processors[i]);
            DirectLine line;
            line.ring.assign(static_cast<std::size_t>(pass.lines[ch].GetDelayLength()), 0.0f);
            line.g = pass.coefficients[ch];
            passes[ch].push_back(line);
        }
    }
    float const norm = static_cast<float>(1 / std::sqrt(8.0));
    std::vector<float> const* inputs[Channels] = {&network.left, &network.right};
    std::vector<float> data[Channels] = {network.left, network.right};
    auto direct = [&]
    {
        for (int ch = 0; ch < Channels; ++ch)
            for (std::size_t i = 0; i < data[ch].size(); ++i)
            {
                float const x = (*inputs[ch])[i];
                float sum = 0;
                for (DirectLine& comb : combs[ch])
                    sum += comb.Comb(x);
                float y = sum * norm;
                for (DirectLine& pass : passes[ch])
                    y = pass.AllPass(y);
                data[ch][i] = y;
            }
        benchmark::DoNotOptimize(data[0].data());
    };
    for (auto _ : state)
    {
        network.Run();
        benchmark::DoNotOptimize(network.outLeft.data());
    }
    int const repetitions = 1 + 20000 / block;
    double const tree = BestSeconds([&] { network.Run(); }, repetitions);
    state.counters["vs_direct"] = BestSeconds(direct, repetitions) / tree;
    SetRealTime(state, tree, block);
}

// The reference of the network benchmarks: four lines and the sparse
// orthogonal matrix, per sample, per channel.
struct DirectFourLines
{
    std::vector<float> ring[4];
    std::size_t position[4] = {};
    float a[4], o[4], g[4];

    explicit DirectFourLines(int seed)
    {
        int const lengths[4] = {1553, 1867, 2129, 2417};
        for (int j = 0; j < 4; ++j)
        {
            ring[j].assign(static_cast<std::size_t>(lengths[j] + seed), 0.0f);
            a[j] = 0.5f;
            o[j] = 0.5f * (j % 2 ? -1.0f : 1.0f);
            g[j] = 0.7f * static_cast<float>(std::exp(lengths[j] * std::log(0.001) / (2.0 * Rate)));
        }
    }
    float Process(float x)
    {
        float d[4];
        for (int j = 0; j < 4; ++j)
            d[j] = ring[j][position[j]];
        float const y = (o[0] * d[0] + o[1] * d[1]) + (o[2] * d[2] + o[3] * d[3]);
        float const w[4] = {(g[2] * d[2] + g[1] * d[1]) + a[0] * x, (-(g[3] * d[3]) - g[0] * d[0]) + a[1] * x,
                            (-(g[3] * d[3]) + g[0] * d[0]) + a[2] * x, (g[1] * d[1] - g[2] * d[2]) + a[3] * x};
        for (int j = 0; j < 4; ++j)
        {
            ring[j][position[j]] = w[j];
            if (++position[j] == ring[j].size())
                position[j] = 0;
        }
        return y;
    }
};

void RunNetwork(benchmark::State& state, std::string const& text, int complexity)
{
    int const block = static_cast<int>(state.range(0));
    Network network(text.c_str(), complexity, block);
    if (network.driver.HasFailed())
        state.SkipWithError("the network failed");
    for (auto _ : state)
    {
        network.Run();
        benchmark::DoNotOptimize(network.outLeft.data());
    }
    DirectFourLines reference[Channels] = {DirectFourLines(0), DirectFourLines(1)};
    std::vector<float> const* inputs[Channels] = {&network.left, &network.right};
    std::vector<float> data[Channels] = {network.left, network.right};
    auto direct = [&]
    {
        for (int ch = 0; ch < Channels; ++ch)
            for (std::size_t i = 0; i < data[ch].size(); ++i)
                data[ch][i] = reference[ch].Process((*inputs[ch])[i]);
        benchmark::DoNotOptimize(data[0].data());
    };
    int const repetitions = 1 + 20000 / block;
    double const seconds = BestSeconds([&] { network.Run(); }, repetitions);
    state.counters["vs_direct_four_lines"] = BestSeconds(direct, repetitions) / seconds;
    SetRealTime(state, seconds, block);
}

void Ring(benchmark::State& state)
{
    RunNetwork(state, "r", static_cast<int>(state.range(1)));
}

void Dense(benchmark::State& state)
{
    RunNetwork(state, "fdn(" + std::to_string(state.range(1)) + ")", 4);
}

void Crossover(benchmark::State& state)
{
    int const bands = static_cast<int>(state.range(0));
    int const block = 128;
    std::string text = "cross(24)[s";
    for (int b = 1; b < bands; ++b)
        text += ";s";
    text += "]";
    Network network(text.c_str(), 4, block);
    if (network.driver.HasFailed())
        state.SkipWithError("the network failed");
    for (auto _ : state)
    {
        network.Run();
        benchmark::DoNotOptimize(network.outLeft.data());
    }
    auto& node = *dynamic_cast<MRS::CrossoverT<0>*>(network.driver.GetRoot());
    MCrossoverGeneralized& design = node.crossover;
    MCrossoverGeneralized::StateOptimized<double> states[Channels];
    std::vector<double> input(block), band(block), sum(block);
    std::vector<float> const* inputs[Channels] = {&network.left, &network.right};
    std::vector<float> data[Channels] = {network.left, network.right};
    for (auto& s : states)
        design.Reserve(s, block);
    auto direct = [&]
    {
        for (int ch = 0; ch < Channels; ++ch)
        {
            for (int i = 0; i < block; ++i)
                input[i] = (*inputs[ch])[i];
            for (int b = 0; b < bands; ++b)
            {
                design.ProcessOptimized(states[ch], b, input.data(), band.data(), block);
                for (int i = 0; i < block; ++i)
                    sum[i] = b == 0 ? band[i] : sum[i] + band[i];
            }
            for (int i = 0; i < block; ++i)
                data[ch][i] = static_cast<float>(sum[i]);
        }
        benchmark::DoNotOptimize(data[0].data());
    };
    double const seconds = BestSeconds([&] { network.Run(); }, 400);
    state.counters["vs_crossover_alone"] = BestSeconds(direct, 400) / seconds;
    SetRealTime(state, seconds, block);
}

// The engine alone: each channel's response of the node, convolved by
// MConvolution<float, 3> directly.
struct EngineAlone
{
    MConvolution<float, 3> engines[Channels];
    MConvolution<float, 3>::State states[Channels];

    explicit EngineAlone(MRS::ConvolutionNoise::Response const* responses)
    {
        for (int ch = 0; ch < Channels; ++ch)
        {
            std::vector<float> b(static_cast<std::size_t>(responses[ch].lengthSamples));
            MRS::ConvolutionNoise::Synthesize(responses[ch], b.data());
            engines[ch].Initialize(b.data(), static_cast<int>(b.size()), true);
            engines[ch].InitializeState(states[ch]);
        }
    }
    void Run(Network& network)
    {
        engines[0].ProcessSamples(states[0], network.left.data(), network.outLeft.data(),
                                  static_cast<int>(network.left.size()));
        engines[1].ProcessSamples(states[1], network.right.data(), network.outRight.data(),
                                  static_cast<int>(network.right.size()));
    }
};

void CompareWithEngine(benchmark::State& state, Network& network, EngineAlone& engine)
{
    for (auto _ : state)
    {
        network.Run();
        benchmark::DoNotOptimize(network.outLeft.data());
    }
    for (int i = 0; i < 200; ++i)
        engine.Run(network);
    double const seconds = BestSeconds([&] { network.Run(); }, 400);
    state.counters["vs_engine_alone"] = BestSeconds([&] { engine.Run(network); }, 400) / seconds;
    SetRealTime(state, seconds, static_cast<int>(network.left.size()));
}

void NoiseConvolution(benchmark::State& state)
{
    std::string const text = "convonoise(0;" + std::to_string(state.range(0)) + ")";
    Network network(text.c_str(), 4, 128);
    auto& node = *dynamic_cast<MRS::ConvolutionNoise*>(network.driver.GetRoot());
    MRS::ConvolutionNoise::Response const responses[Channels] = {node.processors[0]->GetParameters(),
                                                                 node.processors[1]->GetParameters()};
    EngineAlone engine(responses);
    CompareWithEngine(state, network, engine);
}

void SpectralSmear(benchmark::State& state)
{
    std::string const text = "spectral(" + std::to_string(state.range(0)) + ")";
    Network network(text.c_str(), 4, 128); // the generator's length is 2 s
    MRS::ConvolutionNoise::Response responses[Channels];
    for (int ch = 0; ch < Channels; ++ch)
    {
        responses[ch].sampleRate = Rate;
        responses[ch].lengthSamples = static_cast<int>(2 * Rate);
        responses[ch].seed = static_cast<std::uint32_t>(ch + 1);
    }
    EngineAlone engine(responses);
    CompareWithEngine(state, network, engine);
}

void Rebuild(benchmark::State& state)
{
    int const complexity = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        MRS::NetworkDriver driver;
        driver.Build(MStringT<60>("r"), complexity);
        driver.Generate(Generator(complexity), true);
        benchmark::DoNotOptimize(driver.GetRoot());
    }
    double const rebuild = BestSeconds(
        [&]
        {
            MRS::NetworkDriver driver;
            driver.Build(MStringT<60>("r"), complexity);
            driver.Generate(Generator(complexity), true);
        },
        3);
    Network network("r", complexity, 1024);
    double const block = BestSeconds([&] { network.Run(); }, 20);
    state.counters["in_blocks_of_1024"] = rebuild / block;
}

BENCHMARK(TreeOverhead)->Arg(32)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ring)->ArgsProduct({{32, 128, 1024}, {1, 4, 8, 16, 32, 64}})->Unit(benchmark::kMicrosecond);
BENCHMARK(Dense)->ArgsProduct({{32, 128, 1024}, {4, 16, 64, 256}})->Unit(benchmark::kMicrosecond);
BENCHMARK(Crossover)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(NoiseConvolution)->Arg(2)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpectralSmear)->Arg(1024)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rebuild)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
} // namespace

} // namespace MRSNetworkBenchFile
