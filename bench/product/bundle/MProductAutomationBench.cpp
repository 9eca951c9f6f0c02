// What host automation of the published controls costs the audio thread:
// the shipped bundle as a host runs it (our VST 3 test host), one instance
// with a control moving (a new value in every block) against a second
// instance of the same bundle left static, both fed the same stereo noise in
// the same run, in slices taken in turn.
//
// Costs are the CPU seconds of the calling thread inside the process calls
// (the audio thread's own share; work the product hands to its pool is not
// in it) and, beside them, the CPU seconds of the whole process over the
// same slices (every thread, so the pool's work counts there). Counters:
//   ratio        moving / static, audio thread, median of the rounds
//   ratio_all    moving / static, every thread of the process
//   ratio_held   moving / a third instance, static as well, with the moving
//                control held at the middle of its sweep (0.5), audio
//                thread (BM_ControlMoving, but for the randomizer triggers):
//                where a control switches a stage in ("Focus", "Inertia",
//                "Resonate") or selects a costlier one, what that stage
//                costs when it rests there is not counted as automation
//   static_us    the static block's audio-thread cost in microseconds
//   moving_us    the moving block's
//   p99_us       the 99th percentile of the moving instance's block wall
//                times (BM_AllControlsMoving only)
//   in_time      the share of the moving instance's blocks that end within
//                their own duration (BM_AllControlsMoving only)
// BM_ControlMoving/<control>/<block>: one published control (by its host
// identifier, 0 to 25) swept back and forth, one point per block.
// BM_AllControlsMoving/<block>: all 26 moving, three points per queue.
//
// $DRIFT_PRODUCT_BUNDLE measures another build's bundle instead.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "MProductVST3Session.h"

namespace MProductAutomationBenchFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Controls = 26;
constexpr int Rounds = 3;
constexpr double RoundSeconds = 0.5;
constexpr int Slices = 25;

char const* const ControlNames[Controls] = {
    "Wet",        "Link D/W", "Dry",  "In",       "Link I/O", "Out",   "One",        "Three",   "Five",
    "Mode",       "X",        "Y",    "Time",     "Size",     "Damp",  "Early/Late", "Par/Ser", "Predelay",
    "Modulation", "Filter",   "Tilt", "Resonate", "Inertia",  "Focus", "Duck",       "Limiter"};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string BundlePath()
{
    if (char const* path = std::getenv("DRIFT_PRODUCT_BUNDLE"); path != nullptr && *path != 0)
        return path;
    return DRIFT_PRODUCT_BUNDLE;
}

// A triangle sweep between 0.2 and 0.8 with a period of about a second, so
// that every block (and every point) gets a value of its own; each control
// starts at another phase.
double Sweep(std::int64_t point, int control, std::int64_t period)
{
    std::int64_t const phase = (point + control * period / Controls) % period;
    double const x = static_cast<double>(phase) / static_cast<double>(period);
    return 0.2 + 0.6 * (x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x);
}

class Player
{
public:
    // control -1: static; control Controls: all of them, points per block each.
    bool Open(int block, int movingControl, int pointsPerBlock, std::string& error)
    {
        frames = block;
        control = movingControl;
        points = pointsPerBlock;
        noise[0].resize(static_cast<std::size_t>(Rate) / block * block);
        noise[1].resize(noise[0].size());
        std::uint32_t seed = 1;
        for (auto& channel : noise)
            for (float& v : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                v = 0.1f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
            }
        if (!session.Open(BundlePath(), Rate, block, false, error))
            return false;
        // "Duck" at 0.5, so that the ducking stage runs too (the whole patch
        // sounding), except where Duck itself is the control that moves.
        session.SetParameter(24, 0.5);
        return true;
    }
    // Holds a control at a value from the next block on (a static instance
    // at another setting than the default).
    void Hold(int id, double value) { session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), value); }
    // One block: its changes queued (outside the measure), then the process
    // call, its audio-thread CPU seconds and wall seconds returned.
    void Block(double& cpu, double& wall)
    {
        std::int64_t const period = static_cast<std::int64_t>(Rate) / frames * points;
        auto queue = [&](int id)
        {
            for (int p = 0; p < points; ++p)
                session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), Sweep(blocks * points + p, id, period),
                                     p * frames / points);
        };
        if (control == Controls)
            for (int id = 0; id < Controls; ++id)
                queue(id);
        else if (control >= 0)
            queue(control);
        std::copy_n(noise[0].data() + position, frames, session.Input(0));
        std::copy_n(noise[1].data() + position, frames, session.Input(1));
        auto const start = std::chrono::steady_clock::now();
        double const cpuStart = ThreadCpuSeconds();
        session.Process();
        cpu = ThreadCpuSeconds() - cpuStart;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(session.Output(0)[frames - 1]);
        ++blocks;
        position += frames;
        if (position + frames > static_cast<int>(noise[0].size()))
            position = 0;
    }

private:
    MProductVST3Session session;
    std::vector<float> noise[2];
    std::int64_t blocks = 0;
    int position = 0;
    int frames = 0;
    int control = -1;
    int points = 1;
};

struct Slice
{
    double cpu = 0.0;     // audio thread
    double process = 0.0; // every thread
};

Slice Run(Player& player, int count, std::vector<double>* walls)
{
    Slice slice;
    double const processStart = ProcessCpuSeconds();
    for (int i = 0; i < count; ++i)
    {
        double cpu = 0.0, wall = 0.0;
        player.Block(cpu, wall);
        slice.cpu += cpu;
        if (walls != nullptr)
            walls->push_back(wall);
    }
    slice.process = ProcessCpuSeconds() - processStart;
    return slice;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The per-block costs of both players over Rounds rounds, each in slices
// taken in turn.
// held (may be null): a second static reference, measured in the same
// slices.
void Measure(benchmark::State& state, Player& moving, Player& still, Player* held, int block, bool percentiles)
{
    int const perSlice = std::max(1, static_cast<int>(RoundSeconds * Rate) / block / Slices);
    // Warm-up: the tails fill, the pool starts, the sweeps pass once.
    for (int i = 0; i < 4; ++i)
    {
        Run(moving, perSlice * Slices / 4, nullptr);
        Run(still, perSlice * Slices / 4, nullptr);
        if (held != nullptr)
            Run(*held, perSlice * Slices / 4, nullptr);
    }
    for (auto _ : state)
        Run(moving, 1, nullptr);

    std::vector<double> ratios, ratiosAll, ratiosHeld, stillCosts, movingCosts, walls;
    for (int round = 0; round < Rounds; ++round)
    {
        Slice m, s, h;
        for (int i = 0; i < Slices; ++i)
        {
            Slice const a = Run(moving, perSlice, percentiles ? &walls : nullptr);
            Slice const b = Run(still, perSlice, nullptr);
            if (held != nullptr)
                h.cpu += Run(*held, perSlice, nullptr).cpu;
            m.cpu += a.cpu;
            m.process += a.process;
            s.cpu += b.cpu;
            s.process += b.process;
        }
        double const n = static_cast<double>(perSlice) * Slices;
        ratios.push_back(m.cpu / std::max(s.cpu, 1e-12));
        ratiosAll.push_back(m.process / std::max(s.process, 1e-12));
        ratiosHeld.push_back(m.cpu / std::max(h.cpu, 1e-12));
        stillCosts.push_back(1e6 * s.cpu / n);
        movingCosts.push_back(1e6 * m.cpu / n);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_all"] = Median(ratiosAll);
    if (held != nullptr)
        state.counters["ratio_held"] = Median(ratiosHeld);
    state.counters["static_us"] = Median(stillCosts);
    state.counters["moving_us"] = Median(movingCosts);
    if (percentiles && !walls.empty())
    {
        double const duration = block / Rate;
        std::sort(walls.begin(), walls.end());
        state.counters["p99_us"] = 1e6 * walls[walls.size() * 99 / 100];
        state.counters["in_time"] =
            static_cast<double>(std::upper_bound(walls.begin(), walls.end(), duration) - walls.begin()) /
            static_cast<double>(walls.size());
    }
}

void BM_ControlMoving(benchmark::State& state)
{
    int const control = static_cast<int>(state.range(0));
    int const block = static_cast<int>(state.range(1));
    // The randomizer triggers ("One", "Three", "Five") would re-randomize
    // the held instance: they have no held reference.
    bool const trigger = control >= 6 && control <= 8;
    Player moving, still, held;
    std::string error;
    if (!moving.Open(block, control, 1, error) || !still.Open(block, -1, 1, error) ||
        (!trigger && !held.Open(block, -1, 1, error)))
    {
        state.SkipWithError(("the bundle does not open: " + error).c_str());
        return;
    }
    if (!trigger)
        held.Hold(control, 0.5);
    state.SetLabel(ControlNames[control]);
    Measure(state, moving, still, trigger ? nullptr : &held, block, false);
}
BENCHMARK(BM_ControlMoving)
    ->ArgNames({"control", "block"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, Controls - 1, 1), {32, 128, 1024}})
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

void BM_AllControlsMoving(benchmark::State& state)
{
    int const block = static_cast<int>(state.range(0));
    Player moving, still;
    std::string error;
    if (!moving.Open(block, Controls, 3, error) || !still.Open(block, -1, 1, error))
    {
        state.SkipWithError(("the bundle does not open: " + error).c_str());
        return;
    }
    Measure(state, moving, still, nullptr, block, true);
}
BENCHMARK(BM_AllControlsMoving)
    ->ArgName("block")
    ->Arg(32)
    ->Arg(128)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace MProductAutomationBenchFile
