// The shipped bundle as a host runs it, against the reverb a user would pick
// instead: Debian's dragonfly-reverb hall (VST 2), both fed the same stereo
// noise in the same run. The product is loaded from build/modules through
// our VST 3 test host (module entry, factory, component, set-up, process),
// the hall through our VST 2 test host (dlopen, VSTPluginMain, the
// dispatcher and processReplacing); nothing of the project is linked in.
//
// Each measure is a real-time factor: audio seconds over the process CPU
// seconds spent in the host's process calls (every thread of the process,
// so work the product hands to its pool counts too), the median of five
// rounds of one second of audio, each round in fiftieths taken in turn by the
// product and the hall. Counters:
//   rtf        the product's real-time factor
//   hall_rtf   the hall's
//   vs_hall    rtf / hall_rtf: above 1 the product is the faster
// BM_BundleAgainstHall/<rate>/<block>/<duck>: the whole default patch
// sounding (dry, wet, the reverbs, the dynamic equalizer, the limiter, and
// with duck 1 the ducking stage too, "Duck" at 0.5); duck 0 is the product
// as it opens.
// BM_BundleFixedCostPerBlock/<rate>: the product's cost per sample at
// blocks of 32 over its cost per sample at blocks of 1024 (per_sample_32/1024;
// 1 means no cost per block at all).
// BM_InstanceCost/<rate>: what one more active instance costs, eight of
// each opened (created, initialised, set up, started) and run for a quarter
// second after one of each is already open (so that the modules' code, their
// process-wide objects and the pool are counted once, not per instance):
//   mb         the product's resident set growth per instance (MB)
//   create_ms  the median wall time of one product instance's opening (ms)
//   create_cpu_ms  the same on the opening thread's CPU clock (the pages it
//              faults in included; less moved by a busy machine)
//   hall_mb, hall_create_ms, hall_create_cpu_ms   the same for the hall
//   mb_vs_hall, create_vs_hall   the product's over the hall's (below 1 the
//              product is the lighter, the quicker)
//
// $DRIFT_PRODUCT_BUNDLE measures another build's bundle instead of this
// tree's. The hall is looked for at $DRIFT_REFERENCE_VST2, then where Debian's
// dragonfly-reverb-vst puts it; without it the ratios are not reported and
// every benchmark's label says so.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "DriftBuildPaths.h"
#include "MProductVST3Session.h"
#include "MVst2TestHost.h"

namespace MProductBundleBenchFile
{

namespace
{
// The published "Duck" control by position (the host parameter identifier).
constexpr Steinberg::Vst::ParamID DuckId = 24;
constexpr int Rounds = 5;
constexpr double RoundSeconds = 1.0;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One second of stereo noise at -20 dBFS peak, decorrelated between the
// channels, read round by round.
class Noise
{
public:
    explicit Noise(int frames) : length(frames)
    {
        std::uint32_t seed = 1;
        for (auto& channel : samples)
        {
            channel.resize(static_cast<std::size_t>(frames));
            for (float& v : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                v = 0.1f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
            }
        }
    }
    // The next block of n samples of channel c (wrapping whole blocks).
    float const* At(int c, int position) const { return samples[static_cast<std::size_t>(c)].data() + position; }
    int Length() const { return length; }

private:
    std::vector<float> samples[2];
    int length;
};

// The bundle of this build tree, or $DRIFT_PRODUCT_BUNDLE (another build's,
// to compare two of them against the same reference).
std::string BundlePath()
{
    if (char const* path = std::getenv("DRIFT_PRODUCT_BUNDLE"); path != nullptr && *path != 0)
        return path;
    return DRIFT_PRODUCT_BUNDLE;
}

class Product
{
public:
    bool Open(double rate, int block, bool duck, std::string& error)
    {
        frames = block;
        if (!session.Open(BundlePath(), rate, block, false, error))
            return false;
        if (duck)
            session.SetParameter(DuckId, 0.5);
        return true;
    }
    void Process(Noise const& noise, int position)
    {
        std::copy_n(noise.At(0, position), frames, session.Input(0));
        std::copy_n(noise.At(1, position), frames, session.Input(1));
        session.Process();
        benchmark::DoNotOptimize(session.Output(0)[frames - 1]);
    }

private:
    MProductVST3Session session;
    int frames = 0;
};

std::string HallPath()
{
    if (char const* path = std::getenv("DRIFT_REFERENCE_VST2"); path != nullptr && *path != 0)
        return path;
    return "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
}

class Hall
{
public:
    bool Open(double rate, int block)
    {
        frames = block;
        if (!host.Load(HallPath()) || host.Create() == nullptr)
            return false;
        host.recordCalls = false;
        host.Dispatch(Vst2::Eff::Open);
        host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        host.Dispatch(Vst2::Eff::SetBlockSize, 0, block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        host.Dispatch(Vst2::Eff::StartProcess);
        for (auto& channel : output)
            channel.resize(static_cast<std::size_t>(block));
        for (auto& channel : input)
            channel.resize(static_cast<std::size_t>(block));
        return true;
    }
    ~Hall()
    {
        if (host.GetEffect() != nullptr)
        {
            host.Dispatch(Vst2::Eff::StopProcess);
            host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
        }
        host.Unload();
    }
    void Process(Noise const& noise, int position)
    {
        // The host's buffers, as a host hands them: its own input copy.
        std::copy_n(noise.At(0, position), frames, input[0].data());
        std::copy_n(noise.At(1, position), frames, input[1].data());
        float* in[2] = {input[0].data(), input[1].data()};
        float* out[2] = {output[0].data(), output[1].data()};
        host.ProcessReplacing(in, out, frames);
        benchmark::DoNotOptimize(output[0][static_cast<std::size_t>(frames - 1)]);
    }
    std::string Error() const { return host.GetError(); }

private:
    MVst2TestHost host;
    std::vector<float> input[2];
    std::vector<float> output[2];
    int frames = 0;
};

// CPU seconds for blocks of the player from position on (wrapping).
template <class Player>
double CpuSeconds(Player& player, Noise const& noise, int block, int blocks, int& position)
{
    double const start = ProcessCpuSeconds();
    for (int i = 0; i < blocks; ++i)
    {
        player.Process(noise, position);
        position += block;
        if (position + block > noise.Length())
            position = 0;
    }
    return ProcessCpuSeconds() - start;
}

// One round: a second of audio through each player, in fifty slices taken in
// turn, so that both meet the same load of the machine. Their real-time
// factors (audio seconds over CPU seconds); the second is 0 without one.
template <class First, class Second>
std::pair<double, double> RealTimeFactors(First& first, int firstBlock, Second* second, int secondBlock,
                                          Noise const& noise, double rate)
{
    constexpr int Slices = 50;
    int const samples = static_cast<int>(RoundSeconds * rate) / Slices;
    int const firstBlocks = std::max(1, samples / firstBlock);
    int const secondBlocks = std::max(1, samples / secondBlock);
    int firstPosition = 0, secondPosition = 0;
    double firstSeconds = 0.0, secondSeconds = 0.0;
    for (int slice = 0; slice < Slices; ++slice)
    {
        firstSeconds += CpuSeconds(first, noise, firstBlock, firstBlocks, firstPosition);
        if (second != nullptr)
            secondSeconds += CpuSeconds(*second, noise, secondBlock, secondBlocks, secondPosition);
    }
    double const firstAudio = static_cast<double>(Slices) * firstBlocks * firstBlock / rate;
    double const secondAudio = static_cast<double>(Slices) * secondBlocks * secondBlock / rate;
    return {firstAudio / std::max(firstSeconds, 1e-9),
            second != nullptr ? secondAudio / std::max(secondSeconds, 1e-9) : 0.0};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

char const* AbsentLabel()
{
    return "reference absent: no dragonfly-reverb hall (VST 2); apt-get install dragonfly-reverb-vst, or set "
           "DRIFT_REFERENCE_VST2";
}

void BM_BundleAgainstHall(benchmark::State& state)
{
    double const rate = static_cast<double>(state.range(0));
    int const block = static_cast<int>(state.range(1));
    bool const duck = state.range(2) != 0;
    Noise const noise(static_cast<int>(rate) / block * block);
    Product product;
    std::string error;
    if (!product.Open(rate, block, duck, error))
    {
        state.SkipWithError(("the bundle does not open: " + error).c_str());
        return;
    }
    Hall hall;
    bool const withHall = hall.Open(rate, block);

    // Warm-up: one round each (the reverbs' tails fill, the pool starts).
    RealTimeFactors(product, block, withHall ? &hall : nullptr, block, noise, rate);

    int position = 0;
    for (auto _ : state)
    {
        product.Process(noise, position);
        position += block;
        if (position + block > noise.Length())
            position = 0;
    }
    state.SetItemsProcessed(state.iterations() * block);

    std::vector<double> productFactors, hallFactors;
    for (int round = 0; round < Rounds; ++round)
    {
        auto const [productRtf, hallRtf] =
            RealTimeFactors(product, block, withHall ? &hall : nullptr, block, noise, rate);
        productFactors.push_back(productRtf);
        hallFactors.push_back(hallRtf);
    }
    double const rtf = Median(productFactors);
    state.counters["rtf"] = rtf;
    if (withHall)
    {
        double const hallRtf = Median(hallFactors);
        state.counters["hall_rtf"] = hallRtf;
        state.counters["vs_hall"] = rtf / hallRtf;
    }
    else
    {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "product_bundle_bench: %s (%s: %s)\n", AbsentLabel(), HallPath().c_str(),
                         hall.Error().c_str());
        told = true;
        state.SetLabel(AbsentLabel());
    }
}
BENCHMARK(BM_BundleAgainstHall)
    ->ArgNames({"rate", "block", "duck"})
    ->Args({44100, 32, 1})
    ->Args({44100, 128, 1})
    ->Args({44100, 1024, 1})
    ->Args({48000, 32, 1})
    ->Args({48000, 128, 1})
    ->Args({48000, 1024, 1})
    ->Args({96000, 32, 1})
    ->Args({96000, 128, 1})
    ->Args({96000, 1024, 1})
    ->Args({48000, 32, 0})
    ->Args({48000, 128, 0})
    ->Args({48000, 1024, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_BundleFixedCostPerBlock(benchmark::State& state)
{
    double const rate = static_cast<double>(state.range(0));
    Noise const noise(static_cast<int>(rate) / 1024 * 1024);
    Product small, large;
    std::string error;
    if (!small.Open(rate, 32, true, error) || !large.Open(rate, 1024, true, error))
    {
        state.SkipWithError(("the bundle does not open: " + error).c_str());
        return;
    }
    RealTimeFactors(small, 32, &large, 1024, noise, rate);
    for (auto _ : state)
        small.Process(noise, 0);
    std::vector<double> ratios;
    for (int round = 0; round < Rounds; ++round)
    {
        auto const [smallRtf, largeRtf] = RealTimeFactors(small, 32, &large, 1024, noise, rate);
        ratios.push_back(largeRtf / smallRtf);
    }
    state.counters["per_sample_32/1024"] = Median(ratios);
}
BENCHMARK(BM_BundleFixedCostPerBlock)
    ->ArgNames({"rate"})
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(96000)
    ->Unit(benchmark::kMicrosecond);

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The process's resident set in MB (its second field, in pages).
double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct InstanceCost
{
    double megabytes = 0.0;       // resident growth per instance
    double milliseconds = 0.0;    // median opening time (wall)
    double cpuMilliseconds = 0.0; // median opening time on the opening thread's CPU
    bool opened = false;
};

// Opens one instance of Player (already warm: one is open), then count more,
// each run for a quarter second of noise; their cost per instance.
template <class Player, class OpenFn>
InstanceCost MeasureInstances(OpenFn open, Noise const& noise, int block, double rate, int count)
{
    InstanceCost cost;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<double> times, cpuTimes;
    double const before = ResidentMegabytes();
    for (int i = 0; i < count; ++i)
    {
        auto player = std::make_unique<Player>();
        auto const start = std::chrono::steady_clock::now();
        double const cpuStart = ThreadCpuSeconds();
        if (!open(*player))
            return cost;
        cpuTimes.push_back(1e3 * (ThreadCpuSeconds() - cpuStart));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        int position = 0;
        CpuSeconds(*player, noise, block, static_cast<int>(0.25 * rate) / block, position);
        players.push_back(std::move(player));
    }
    cost.megabytes = (ResidentMegabytes() - before) / count;
    cost.milliseconds = Median(times);
    cost.cpuMilliseconds = Median(cpuTimes);
    cost.opened = true;
    return cost;
}

void BM_InstanceCost(benchmark::State& state)
{
    double const rate = static_cast<double>(state.range(0));
    constexpr int Block = 128;
    constexpr int Count = 8;
    Noise const noise(static_cast<int>(rate) / Block * Block);
    std::string error;
    auto const openProduct = [&](Product& product)
    {
        return product.Open(rate, Block, false, error);
    };
    auto const openHall = [&](Hall& hall)
    {
        return hall.Open(rate, Block);
    };
    // One of each open throughout: the modules loaded, their shared objects made.
    Product warmProduct;
    if (!openProduct(warmProduct))
    {
        state.SkipWithError(("the bundle does not open: " + error).c_str());
        return;
    }
    Hall warmHall;
    bool const withHall = warmHall.Open(rate, Block);
    InstanceCost product, hall;
    for (auto _ : state)
    {
        product = MeasureInstances<Product>(openProduct, noise, Block, rate, Count);
        if (withHall)
            hall = MeasureInstances<Hall>(openHall, noise, Block, rate, Count);
    }
    if (!product.opened)
    {
        state.SkipWithError(("the bundle does not open: " + error).c_str());
        return;
    }
    state.counters["mb"] = product.megabytes;
    state.counters["create_ms"] = product.milliseconds;
    state.counters["create_cpu_ms"] = product.cpuMilliseconds;
    if (withHall && hall.opened)
    {
        state.counters["hall_mb"] = hall.megabytes;
        state.counters["hall_create_ms"] = hall.milliseconds;
        state.counters["hall_create_cpu_ms"] = hall.cpuMilliseconds;
        state.counters["mb_vs_hall"] = product.megabytes / std::max(hall.megabytes, 1e-3);
        state.counters["create_vs_hall"] = product.milliseconds / std::max(hall.milliseconds, 1e-6);
    }
    else
        state.SetLabel(AbsentLabel());
}
BENCHMARK(BM_InstanceCost)->ArgNames({"rate"})->Arg(48000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace MProductBundleBenchFile
