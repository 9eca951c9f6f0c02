// The wide builds of the filter runners against their portable build, in
// one run: one biquad (the float runner, and the block-of-four runner that
// the cascades use, on doubles) and the oversampler's ten-section low-pass
// cascade on float samples (sections one by one, and fused in pairs), each
// on 512 and 4096 samples; and the late reverb's dampening over 8 and 16
// separate lines of 320 samples each (the lines runners). The runners reach each other through their
// kernel pointers, so every build is measured with all the filter runner
// pointers held at that build (a portable cascade runs portable blocks).
// The timed loop is the _AVX2 build; counters measured in the same run, as
// in MKernelWideBench.cpp:
//   AVX2_per_Default    _AVX2 time / _Default time (below 1: the wide build
//                       is faster; the goal for the block runner and the
//                       fused cascade is 0.67 or below, 1.5 times as fast)
//   AVX512_per_AVX2     _AVX512 time / _AVX2 time (the same code: 1 within noise)
//   fused_per_unfused   the fused cascade's _AVX2 time / the unfused
//                       cascade's (goal 0.77 or below, 1.3 times as fast)
//   Default_fused_per_unfused   the same for the portable build
//   series_per_two_passes   the series runner's _AVX2 time / two passes of
//                       the lines runner's

#include "AudioBenchSupport.h"

#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "kernels/MFilterRunners.h"
#include "runtime/MSystemInformation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace MFilterRunnersWideBench
{
#define DRIFT_RUNNER_MEMBER(name, result, parameters, arguments) result(*name) parameters;
struct Build
{
    DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_MEMBER)
};
#undef DRIFT_RUNNER_MEMBER

#define DRIFT_RUNNER_DEFAULT(name, result, parameters, arguments) &name##_Default,
#define DRIFT_RUNNER_AVX2(name, result, parameters, arguments) &name##_AVX2,
#define DRIFT_RUNNER_AVX512(name, result, parameters, arguments) &name##_AVX512,
const Build Portable{DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_DEFAULT)};
const Build AVX2{DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_AVX2)};
const Build AVX512{DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_AVX512)};
#undef DRIFT_RUNNER_DEFAULT
#undef DRIFT_RUNNER_AVX2
#undef DRIFT_RUNNER_AVX512

// Every filter runner pointer holds the given build while this lives; the
// bound builds come back afterwards (the benchmarks run on one thread).
class Bind
{
public:
    explicit Bind(const Build& build)
    {
#define DRIFT_RUNNER_BIND(name, result, parameters, arguments)                                                         \
    saved.name = name##Ptr.Get();                                                                                      \
    name##Ptr.Store(build.name);
        DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_BIND)
#undef DRIFT_RUNNER_BIND
    }
    ~Bind()
    {
#define DRIFT_RUNNER_RESTORE(name, result, parameters, arguments) name##Ptr.Store(saved.name);
        DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_RESTORE)
#undef DRIFT_RUNNER_RESTORE
    }
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;

private:
    Build saved{};
};

constexpr double Rate = 48000.0;

std::vector<float> Signal(int count)
{
    std::vector<float> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(0.01 * i) + 0.25 * std::sin(0.37 * i));
    return x;
}

bool Unavailable(benchmark::State& state)
{
    if (MSystemInformationBase::GetInstructionSet() >= MSystemInformationBase::LevelAVX2)
        return false;
    state.SkipWithError("the wide builds need AVX2 and FMA (level 8)");
    return true;
}

// The time of one call of body with the runners bound to each build.
template <class Body>
void ReportBuilds(benchmark::State& state, Body&& body, int repetitions)
{
    double seconds[3];
    const Build* builds[3] = {&Portable, &AVX2, &AVX512};
    for (int b = 0; b < 3; ++b)
    {
        const Bind bind(*builds[b]);
        seconds[b] = AudioBench::BestSeconds(body, repetitions);
    }
    state.counters["AVX2_per_Default"] = seconds[1] / seconds[0];
    state.counters["AVX512_per_AVX2"] = seconds[2] / seconds[1];
}

int Repetitions(int count, int atFiveTwelve)
{
    return count <= 512 ? atFiveTwelve : atFiveTwelve / 8;
}

// One peaking biquad through the float runner, in place.
void Biquad(benchmark::State& state)
{
    if (Unavailable(state))
        return;
    const int count = static_cast<int>(state.range(0));
    MFilter section;
    section.Initialize(MFilterType::Peak, 3.0, 1000.0, Rate, 0.7);
    MFilterState memory;
    std::vector<float> x = Signal(count);
    auto body = [&]
    {
        MFilterProcessSamplesFloatPtr(section, memory, x.data(), x.data(), count);
        benchmark::ClobberMemory();
    };
    {
        const Bind bind(AVX2);
        for (auto _ : state)
            body();
    }
    state.SetItemsProcessed(state.iterations() * count);
    ReportBuilds(state, body, Repetitions(count, 4000));
}
BENCHMARK(Biquad)->Arg(512)->Arg(4096);

// The same biquad through the block-of-four runner, double samples from one
// array into another.
void BiquadBlocks(benchmark::State& state)
{
    if (Unavailable(state))
        return;
    const int count = static_cast<int>(state.range(0));
    MFilter section;
    section.Initialize(MFilterType::Peak, 3.0, 1000.0, Rate, 0.7);
    MFilterState memory;
    const std::vector<float> signal = Signal(count);
    std::vector<double> in(signal.begin(), signal.end()), out(in.size());
    auto body = [&]
    {
        MFilterProcessSamplesBlock4Ptr(section, memory, in.data(), out.data(), count);
        benchmark::ClobberMemory();
    };
    {
        const Bind bind(AVX2);
        for (auto _ : state)
            body();
    }
    state.SetItemsProcessed(state.iterations() * count);
    ReportBuilds(state, body, Repetitions(count, 4000));
}
BENCHMARK(BiquadBlocks)->Arg(512)->Arg(4096);

// The oversampler's cascade at twice the rate: the ten sections of the
// twentieth-order Butterworth low-pass at 0.4535 of the base rate.
struct Cascade
{
    static constexpr int Sections = 10;
    MFilter sections[Sections];
    MFilterState states[Sections];
    std::vector<float> x;
    int count;

    Cascade(int count_, char pairable) : x(Signal(count_)), count(count_)
    {
        const MHigherOrderFilterDefinition& record = MHigherOrderFilterDefinitions[Sections - 1];
        for (int k = 0; k < Sections; ++k)
            sections[k].Initialize(MFilterType::LowPass, 0.0, 0.45351473922902497 * Rate, 2.0 * Rate, record.q[k]);
        sections[0].pairable = pairable;
        Run(); // the fused blocks are made here, not in the timed loop
    }

    void Run()
    {
        MFilterMultiProcessSamplesPtr(sections, states, Sections, x.data(), x.data(), count, 1);
        benchmark::ClobberMemory();
    }
};

void OversamplerCascade(benchmark::State& state, char fused)
{
    if (Unavailable(state))
        return;
    const int count = static_cast<int>(state.range(0));
    Cascade cascade(count, fused);
    auto body = [&]
    {
        cascade.Run();
    };
    {
        const Bind bind(AVX2);
        for (auto _ : state)
            body();
    }
    state.SetItemsProcessed(state.iterations() * count);
    const int repetitions = Repetitions(count, 800);
    ReportBuilds(state, body, repetitions);
    if (fused)
    {
        Cascade separate(count, 0);
        auto plain = [&]
        {
            separate.Run();
        };
        for (const Build* build : {&AVX2, &Portable})
        {
            const Bind bind(*build);
            const double together = AudioBench::BestSeconds(body, repetitions);
            const double apart = AudioBench::BestSeconds(plain, repetitions);
            state.counters[build == &AVX2 ? "fused_per_unfused" : "Default_fused_per_unfused"] = together / apart;
        }
    }
}
BENCHMARK_CAPTURE(OversamplerCascade, Unfused, char{0})->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(OversamplerCascade, Fused, char{1})->Arg(512)->Arg(4096);
// The late reverb's dampening at a flush: `lines` separate lines of 320
// samples in place, through the high shelf (8 kHz, -3 dB, Q 0.4) alone, or
// through the low shelf (200 Hz, -3 dB, Q 0.4) and then the high one, by
// the series runner; its counter series_per_two_passes is its time over
// that of the lines runner's two passes (first section, then second) on
// the same lines.
struct DampedLines
{
    static constexpr int Count = 320;
    MFilter low, high;
    std::vector<MFilterState> lowMemories, highMemories;
    std::vector<std::vector<float>> x;
    std::vector<float*> buffers;
    std::vector<MFilterState*> lowStates, highStates;
    int lines;

    explicit DampedLines(int lines_)
        : lowMemories(static_cast<size_t>(lines_)), highMemories(static_cast<size_t>(lines_)), lines(lines_)
    {
        low.Initialize(MFilterType::LowShelf, -3.0, 200.0, Rate, 0.4);
        high.Initialize(MFilterType::HighShelf, -3.0, 8000.0, Rate, 0.4);
        for (int j = 0; j < lines; ++j)
        {
            std::vector<float> line = Signal(Count + 7 * j);
            x.emplace_back(line.begin() + 7 * j, line.end());
        }
        for (int j = 0; j < lines; ++j)
        {
            buffers.push_back(x[static_cast<size_t>(j)].data());
            lowStates.push_back(&lowMemories[static_cast<size_t>(j)]);
            highStates.push_back(&highMemories[static_cast<size_t>(j)]);
        }
    }

    void High()
    {
        MFilterProcessSamplesFloatLinesPtr(high, highStates.data(), buffers.data(), lines, Count);
        benchmark::ClobberMemory();
    }
    void Series()
    {
        MFilterProcessSamplesFloatLinesSeriesPtr(low, high, lowStates.data(), highStates.data(), buffers.data(), lines,
                                                 Count);
        benchmark::ClobberMemory();
    }
    void TwoPasses()
    {
        MFilterProcessSamplesFloatLinesPtr(low, lowStates.data(), buffers.data(), lines, Count);
        MFilterProcessSamplesFloatLinesPtr(high, highStates.data(), buffers.data(), lines, Count);
        benchmark::ClobberMemory();
    }
};

void DampLines(benchmark::State& state, char series)
{
    if (Unavailable(state))
        return;
    DampedLines d(static_cast<int>(state.range(0)));
    auto body = [&]
    {
        if (series)
            d.Series();
        else
            d.High();
    };
    {
        const Bind bind(AVX2);
        for (auto _ : state)
            body();
    }
    state.SetItemsProcessed(state.iterations() * DampedLines::Count * d.lines);
    ReportBuilds(state, body, 4000);
    if (series)
    {
        const Bind bind(AVX2);
        auto apart = [&]
        {
            d.TwoPasses();
        };
        const double together = AudioBench::BestSeconds(body, 4000);
        state.counters["series_per_two_passes"] = together / AudioBench::BestSeconds(apart, 4000);
    }
}
BENCHMARK_CAPTURE(DampLines, High, char{0})->Arg(8)->Arg(16);
BENCHMARK_CAPTURE(DampLines, LowThenHigh, char{1})->Arg(8)->Arg(16);
} // namespace MFilterRunnersWideBench
