// The wide builds of the oscillator table reads and the waveform transforms
// at 1024 elements, called by their builds' names on one table (8192 points
// and guards) with positions spread over the cycle, so that the reads load
// scattered points. The timed loop is the _AVX2 build; counters measured in
// the same run:
//   AVX2_per_Default       _AVX2 time / _Default time (below 1: the wide build is faster)
//   AVX512_per_AVX2        _AVX512 time / _AVX2 time (the same code: 1 within noise)
//   AVX2_per_PortablePath  transforms only: _AVX2 time / the time of _Default
//                          reading through the portable reads, as a processor
//                          below AVX2 runs it
//
// Both builds of a transform read through the read families' pointers, so
// in AVX2_per_Default both use the bound wide read and the ratio shows what
// the transform adds; AVX2_per_PortablePath holds the read pointers at
// their portable builds for the reference's measurement (this program runs
// on one thread; the builds bound before are put back).
//
// Goals: the reads <= 1 / 1.3 (scattered loads bound them in every build;
// here about 0.45 to 0.8); where the portable build calls the C library per
// element (PWMSmooth, SyncAM, Bend, MirrorSmooth, Power, and Quantize's
// floor) <= 1 / 3 (here about 0.22 to 0.35); the other transforms <= 1 / 1.3
// of the portable path (the reads bound them). Against the portable
// transform over the same wide read, the warps without library calls gain
// only their arithmetic: the knees' divisions about 0.7, the rest 0.85 to 1.

#include "AudioBenchSupport.h"

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "kernels/wide/WideRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

// Named, so that the file-local names stay apart from a unity batch's other files.
namespace MOscillatorWideBenchFile
{
namespace
{
constexpr int count = 1024;

struct Fixture
{
    std::vector<float> table = std::vector<float>(8195);
    std::vector<float> positions = std::vector<float>(count);
    std::vector<float> amounts = std::vector<float>(count);
    std::vector<float> out = std::vector<float>(count);
    MOscillatorInterpolator interpolator;

    Fixture()
    {
        for (int k = 0; k < 8195; ++k)
            table[static_cast<std::size_t>(k)] = std::sin(6.2831855f * static_cast<float>(k - 1) / 8192.0f);
        interpolator.table = table.data() + 1;
        for (int i = 0; i < count; ++i)
        {
            // A slow sweep with a fast wobble: scattered, not consecutive, indices.
            positions[static_cast<std::size_t>(i)] =
                std::fmod(static_cast<float>(i) * 0.37f / count + 0.2f * std::sin(0.05f * i) + 1.0f, 1.0f);
            amounts[static_cast<std::size_t>(i)] = static_cast<float>((i * 37) % 101) / 100.0f;
        }
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// The read families' pointers holding their portable builds while it lives.
class PortableReads
{
public:
    PortableReads() : linear(MOsc_GetFrom01ByIndicesPtr.Get()), cubic(MOsc_GetFrom01CubicByIndicesPtr.Get())
    {
        MOsc_GetFrom01ByIndicesPtr.Store(&MOsc_GetFrom01ByIndices_Default);
        MOsc_GetFrom01CubicByIndicesPtr.Store(&MOsc_GetFrom01CubicByIndices_Default);
    }
    ~PortableReads()
    {
        MOsc_GetFrom01ByIndicesPtr.Store(linear);
        MOsc_GetFrom01CubicByIndicesPtr.Store(cubic);
    }
    PortableReads(const PortableReads&) = delete;
    PortableReads& operator=(const PortableReads&) = delete;

private:
    decltype(MOsc_GetFrom01ByIndicesPtr.Get()) linear;
    decltype(MOsc_GetFrom01CubicByIndicesPtr.Get()) cubic;
};

template <typename Call>
void RunDirect(benchmark::State& state, const Call& call, bool transform)
{
    const std::string unavailable = WideBuildUnavailable(WideBuild::AVX2);
    if (!unavailable.empty())
    {
        state.SkipWithError(unavailable.c_str());
        return;
    }
    for (auto _ : state)
    {
        call(WideBuild::AVX2);
        benchmark::ClobberMemory();
    }
    const double avx2 = AudioBench::BestSeconds([&] { call(WideBuild::AVX2); }, 200);
    const double portable = AudioBench::BestSeconds([&] { call(WideBuild::Portable); }, 200);
    const double avx512 = AudioBench::BestSeconds([&] { call(WideBuild::AVX512); }, 200);
    state.counters["AVX2_per_Default"] = avx2 / portable;
    state.counters["AVX512_per_AVX2"] = avx512 / avx2;
    if (transform)
    {
        const PortableReads reads;
        state.counters["AVX2_per_PortablePath"] =
            avx2 / AudioBench::BestSeconds([&] { call(WideBuild::Portable); }, 200);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Function>
Function Build(WideBuild build, Function portable, Function avx2, Function avx512)
{
    return build == WideBuild::Portable ? portable : build == WideBuild::AVX2 ? avx2 : avx512;
}

#define DRIFT_BUILDS_OF(name) &name##_Default, &name##_AVX2, &name##_AVX512

void Register(const std::string& name, void (*call)(WideBuild), bool transform = false)
{
    benchmark::RegisterBenchmark(("WideOscillator/" + name + "/" + std::to_string(count)).c_str(),
                                 [call, transform](benchmark::State& state) { RunDirect(state, call, transform); });
}

const bool oscillatorWideRegistered = []
{
    Register("MOsc_GetFrom01ByIndices",
             [](WideBuild b)
             {
                 Fixture& f = TheFixture();
                 Build(b, DRIFT_BUILDS_OF(MOsc_GetFrom01ByIndices))(f.interpolator, f.out.data(), f.positions.data(),
                                                                    count);
             });
    Register("MOsc_GetFrom01CubicByIndices",
             [](WideBuild b)
             {
                 Fixture& f = TheFixture();
                 Build(b, DRIFT_BUILDS_OF(MOsc_GetFrom01CubicByIndices))(f.interpolator, f.out.data(),
                                                                         f.positions.data(), count);
             });
    Register("MOsc_GetFrom01",
             [](WideBuild b)
             {
                 Fixture& f = TheFixture();
                 Build(b, DRIFT_BUILDS_OF(MOsc_GetFrom01))(f.interpolator, f.out.data(), 0.1, 0.0123, count);
             });
    Register("MOsc_GetFrom01Cubic",
             [](WideBuild b)
             {
                 Fixture& f = TheFixture();
                 Build(b, DRIFT_BUILDS_OF(MOsc_GetFrom01Cubic))(f.interpolator, f.out.data(), 0.1, 0.0123, count);
             });
    Register("MOsc_GeneratePositions",
             [](WideBuild b)
             {
                 Fixture& f = TheFixture();
                 Build(b, DRIFT_BUILDS_OF(MOsc_GeneratePositions))(f.out.data(), 0.1, 0.0123, count);
             });
    // The transforms read through the family pointers, at the linear read.
#define DRIFT_WIDE_BENCH_TRANSFORM(name)                                                                               \
    Register(                                                                                                          \
        #name,                                                                                                         \
        [](WideBuild b)                                                                                                \
        {                                                                                                              \
            Fixture& f = TheFixture();                                                                                 \
            Build(b, DRIFT_BUILDS_OF(name))(f.interpolator, f.out.data(), f.positions.data(), f.amounts.data(), 0,     \
                                            count, 0);                                                                 \
        },                                                                                                             \
        true);
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_PWM)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_PWMSmooth)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_SyncWindow)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_SyncAM)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_ASync)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Bend)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Phase)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_MirrorDouble)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_MirrorPWM)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_MirrorSmooth)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Reverse)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_ReverseBlend)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Invert)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_InvertVertical)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Maximize)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_ZeroUnder)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Power)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Quantize)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_SelfAM)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_ReversedAM)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Recurse1)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_Recurse2)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_RecurseSynced1)
    DRIFT_WIDE_BENCH_TRANSFORM(MOscTransform_RecurseSynced2)
#undef DRIFT_WIDE_BENCH_TRANSFORM
    return true;
}();
} // namespace
} // namespace MOscillatorWideBenchFile
