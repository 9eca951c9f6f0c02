// What a host waits for and keeps when it opens a project: the shipped
// module's instances created (factory, component and initialize), given the
// state a fresh instance saves (the default state), set up for 48 kHz
// stereo with blocks of 512 (set-up, activation, processing on) and run for
// one block; and the memory an active instance holds. Each measured against
// the project's test plug-in (the same framework with one parameter) and,
// where Debian's dragonfly-reverb-vst is installed, against its Dragonfly
// Hall (VST 2), both loaded the same way in the same run.
//
// Counters: "ms" the product's time of the step, "test_plugin_ms" and
// "vs_test_plugin" (the product's time over the test plug-in's),
// "dragonfly_ms" and "vs_dragonfly" (over Dragonfly Hall's); without
// Dragonfly Hall the run says so once and leaves its counters out. The
// memory benchmark reports the resident megabytes per active instance with
// 1 and with 8 instances open ("MB_per_instance"), what stays resident
// after closing them ("MB_after_close") and the same for Dragonfly Hall.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "MProductSessionPlugins.h"

namespace
{

using MProductSession::Instance;
using MProductSession::Kind;

double Milliseconds(std::function<void()> const& body)
{
    auto const start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool DragonflyPresent()
{
    static bool const present = []
    {
        std::ifstream file(DRIFT_DRAGONFLY_HALL);
        if (!file)
            std::fprintf(stderr,
                         "product_session_bench: Dragonfly Hall (%s, Debian's dragonfly-reverb-vst) is not "
                         "installed: its reference counters are left out\n",
                         DRIFT_DRAGONFLY_HALL);
        return static_cast<bool>(file);
    }();
    return present;
}

std::string PathOf(Kind kind)
{
    switch (kind)
    {
    case Kind::Product:
        return DRIFT_PRODUCT_BUNDLE;
    case Kind::TestPlugin:
        return DRIFT_TEST_PLUGIN_BUNDLE;
    case Kind::Dragonfly:
        return DRIFT_DRAGONFLY_HALL;
    }
    return {};
}

// The steps of one instance's opening, in a host's order.
enum class Step
{
    Creation,
    DefaultStateLoad,
    SetUp
};

// The median time of a step over rounds fresh instances of a kind, opened
// one after the other and kept open, as a host opens a project's instances;
// the steps before it run untimed on each instance.
double StepMilliseconds(Kind kind, Step step, int rounds, std::string& error)
{
    std::vector<double> times;
    std::vector<char> state;
    {
        Instance first(kind, PathOf(kind));
        if (!first.Create(error))
            return -1.0;
        state = first.SaveState();
    }
    std::vector<std::unique_ptr<Instance>> open;
    for (int r = 0; r < rounds; ++r)
    {
        open.push_back(std::make_unique<Instance>(kind, PathOf(kind)));
        Instance& instance = *open.back();
        double took = 0.0;
        bool fine = true;
        took = Milliseconds([&] { fine = instance.Create(error); });
        if (!fine)
            return -1.0;
        if (step >= Step::DefaultStateLoad)
        {
            double const load = Milliseconds([&] { fine = instance.LoadState(state); });
            if (!fine)
            {
                error = "the default state was refused";
                return -1.0;
            }
            took = load;
        }
        if (step >= Step::SetUp)
        {
            took = Milliseconds([&] { fine = instance.SetUp(48000.0, 512); });
            if (!fine)
            {
                error = "set-up refused";
                return -1.0;
            }
            instance.Block();
        }
        times.push_back(took);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(benchmark::State& state, Step step, int rounds)
{
    std::string error;
    double product = 0.0;
    for (auto _ : state)
        product = StepMilliseconds(Kind::Product, step, rounds, error);
    if (product < 0.0)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["ms"] = product;
    double const test = StepMilliseconds(Kind::TestPlugin, step, rounds, error);
    if (test > 0.0)
    {
        state.counters["test_plugin_ms"] = test;
        state.counters["vs_test_plugin"] = product / test;
    }
    if (DragonflyPresent())
    {
        double const dragonfly = StepMilliseconds(Kind::Dragonfly, step, rounds, error);
        if (dragonfly < 0.0)
            std::fprintf(stderr, "product_session_bench: Dragonfly Hall: %s\n", error.c_str());
        if (dragonfly > 0.0)
        {
            state.counters["dragonfly_ms"] = dragonfly;
            state.counters["vs_dragonfly"] = product / dragonfly;
        }
    }
}

// The process's resident set in megabytes.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

struct Residency
{
    double perInstance = -1.0;
    double afterClose = -1.0;
};

// Opens count instances of a kind (each created, given its default state,
// set up and run for a block) and closes them again; the module stays
// loaded throughout, so the code and the process-wide tables count once,
// before the first reading.
Residency Resident(Kind kind, int count, std::string& error)
{
    Residency result;
    std::vector<std::unique_ptr<Instance>> open;
    // One instance opened and closed first: what the first instance makes
    // for every later one (shared tables, the module's own objects) is not
    // an instance's.
    auto openOne = [&]() -> bool
    {
        auto instance = std::make_unique<Instance>(kind, PathOf(kind));
        if (!instance->Create(error))
            return false;
        std::vector<char> const state = instance->SaveState();
        if (!instance->LoadState(state) || !instance->SetUp(48000.0, 512))
        {
            error = "the instance did not open";
            return false;
        }
        instance->Block();
        open.push_back(std::move(instance));
        return true;
    };
    Instance keeper(kind, PathOf(kind));
    if (!keeper.Load(error) || !openOne())
        return result;
    open.clear();
    // The reading starts from live memory: the host's heap gives back what
    // the first instance freed before it is taken (the module's own
    // returning of freed memory is what "MB_after_close" shows).
    malloc_trim(0);
    double const before = ResidentMegabytes();
    for (int i = 0; i < count; ++i)
        if (!openOne())
            return result;
    double const active = ResidentMegabytes();
    open.clear();
    result.perInstance = (active - before) / count;
    result.afterClose = ResidentMegabytes() - before;
    return result;
}

void ResidentMemoryPerActiveInstance(benchmark::State& state)
{
    int const count = static_cast<int>(state.range(0));
    std::string error;
    Residency product;
    for (auto _ : state)
        product = Resident(Kind::Product, count, error);
    if (product.perInstance < 0.0)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["MB_per_instance"] = product.perInstance;
    state.counters["MB_after_close"] = product.afterClose;
    Residency const test = Resident(Kind::TestPlugin, count, error);
    if (test.perInstance >= 0.0)
        state.counters["test_plugin_MB"] = test.perInstance;
    if (DragonflyPresent())
    {
        Residency const dragonfly = Resident(Kind::Dragonfly, count, error);
        if (dragonfly.perInstance > 0.0)
        {
            state.counters["dragonfly_MB"] = dragonfly.perInstance;
            state.counters["vs_dragonfly"] = product.perInstance / dragonfly.perInstance;
        }
    }
}
// First: the later benchmarks' instances would leave their own memory in
// the reading otherwise.
BENCHMARK(ResidentMemoryPerActiveInstance)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

void InstanceCreation(benchmark::State& state)
{
    Report(state, Step::Creation, 9);
}
BENCHMARK(InstanceCreation)->Iterations(1)->Unit(benchmark::kMillisecond);

void DefaultStateLoad(benchmark::State& state)
{
    Report(state, Step::DefaultStateLoad, 9);
}
BENCHMARK(DefaultStateLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

void SetUp(benchmark::State& state)
{
    Report(state, Step::SetUp, 9);
}
BENCHMARK(SetUp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
