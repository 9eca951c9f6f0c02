// The envelope segment and interpolation shape families at 1024 elements,
// float and double, by index and as ramps: the _AVX2 build timed, and in the
// same run the counter AVX2_per_Default (its time over the portable build's:
// below 1 the wide build is faster).
//
// Goals: the exponential and the sine waves <= 1 / 4 (the portable build
// calls the C library per element); the polynomial shapes and the other
// patterns <= 1 / 1.7 (float) and <= 1 / 1.5 (double).

#include "AudioBenchSupport.h"

#include "kernels/MEnvelopeKernels.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/wide/WideRegistry.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Sets the buffer length, the count passed to the kernels, the ramp's divisor and the items per
// iteration. The "/1024" in the benchmark names is plain text, so a new value here has to be
// repeated there.
constexpr int count = 1024;

MEnvelopeComputerItemData Item()
{
    // Value-initialised, so that members other than the five parameters set below start at zero
    // instead of holding indeterminate values.
    MEnvelopeComputerItemData item{};
    const double p[5] = {0.1, 0.5, 0.75, 3.0, 5.0};
    for (int k = 0; k < 5; ++k)
        item.parameters[k] = p[k];
    return item;
}

// The fixed seed gives each call the same sequence, so the families of one element type are timed
// at the same positions. These are unsorted, so neighbouring elements can fall in different pieces
// of a shape. Draws are made in double and then narrowed: one just below 1 can round to exactly
// 1.0f in the float version.
template <typename T>
std::vector<T> Positions()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<T> x(count);
    for (T& v : x)
        v = static_cast<T>(uniform(random));
    return x;
}

// One family: run(build) over its arrays.
void Measure(benchmark::State& state, const std::function<void(int build)>& run)
{
    // Has to come before the first run(1), which would execute AVX2 code on a machine that may
    // lack it. SkipWithError only marks the benchmark as skipped and does not leave the function,
    // hence the return.
    const std::string unavailable = WideBuildUnavailable(WideBuild::AVX2);
    if (!unavailable.empty())
    {
        state.SkipWithError(unavailable.c_str());
        return;
    }
    for (auto _ : state)
    {
        run(1);
        // Makes the compiler assume that memory is read here, so the output written by run counts
        // as used.
        benchmark::ClobberMemory();
    }
    // Each figure is seconds per call, averaged over 200 calls, from the best of five rounds. The
    // quotient is subject over reference, the inverse of what ReportRatio stores: 0.5 us against 2
    // us gives 0.25, just meeting a goal of 1 / 4.
    const double avx2 = AudioBench::BestSeconds([&] { run(1); }, 200);
    const double portable = AudioBench::BestSeconds([&] { run(0); }, 200);
    state.counters["AVX2_per_Default"] = avx2 / portable;
    state.SetItemsProcessed(state.iterations() * count);
}

// Index 0 of builds is the portable function and index 1 the AVX2 one, matching the run(0) and
// run(1) calls in Measure. Taking the array by reference fixes its length at two and lets Record
// and T be deduced from the function pointers.
template <typename Record, typename T>
void ByIndices(const char* name, const Record& record, void (*const (&builds)[2])(const Record&, T*, const T*, int))
{
    // The lambda runs long after this function has returned. The two function pointers are copied
    // into it, but record is held by reference, so callers must pass an object of static storage
    // duration.
    benchmark::RegisterBenchmark(name,
                                 [=, &record](benchmark::State& state)
                                 {
                                     // Buffers are built when the benchmark runs, not at
                                     // registration, and outside the timed loop.
                                     const std::vector<T> x = Positions<T>();
                                     std::vector<T> d(count);
                                     Measure(state, [&](int b) { builds[b](record, d.data(), x.data(), count); });
                                 });
}

// Same lifetime rule for record as in ByIndices. No position array is read here: the kernel
// receives 0.0 and 1.0 / 1024 = 0.0009765625, which double holds exactly because count is a power
// of two.
template <typename Record, typename T>
void Increasing(const char* name, const Record& record,
                void (*const (&builds)[2])(const Record&, T*, double, double, int))
{
    benchmark::RegisterBenchmark(name,
                                 [=, &record](benchmark::State& state)
                                 {
                                     std::vector<T> d(count);
                                     Measure(state,
                                             [&](int b) { builds[b](record, d.data(), 0.0, 1.0 / count, count); });
                                 });
}

// These records live at namespace scope because the registered lambdas keep references to them
// until the benchmarks have run.
const MEnvelopeComputerItemData item = Item();
const MInterpolation::Quadratic quadratic{0.5, -1.25, 3.0};
const MInterpolation::Cubic cubic = []
{
    MInterpolation::Cubic c{};
    c.c3 = 0.25, c.c2 = -1.0, c.c1 = 0.5, c.c0 = 2.0;
    return c;
}();
const MInterpolation::FourthOrder fourth = []
{
    MInterpolation::FourthOrder c{};
    c.offset = -0.5, c.c4 = 0.125, c.c3 = -1.0, c.c2 = 0.75, c.c1 = 2.0, c.c0 = -3.0;
    return c;
}();
const MInterpolation::BezierQuadratic bezier = []
{
    MInterpolation::BezierQuadratic c{};
    c.a = 1.5, c.b = -0.5, c.c = 0.25, c.xCurvature = 2.0, c.rootBase = 1.0, c.inverseXCurvature = 0.5,
    c.tOffset = -0.25;
    return c;
}();
const MInterpolation::Exponential exponential = []
{
    MInterpolation::Exponential c{};
    c.offset = 0.0, c.scale = 1.0, c.base = 0.25, c.delta = 1.5, c.p = 2.5, c.q = 0.4;
    return c;
}();

// Split in the middle of the positions' range: blocks on both sides and across.
const MInterpolation::DoubleExponential pair = []
{
    MInterpolation::DoubleExponential c{};
    // Copies exponential while the file's variables are being initialised, in order of definition,
    // so exponential must stay defined above this one.
    c.first = exponential, c.second = exponential, c.split = 0.5;
    // Gives the second half its own base and delta; with two identical halves, picking the wrong
    // side of the split would not change the result.
    c.second.base = 1.75, c.second.delta = -1.0;
    return c;
}();

// Pastes family into eight function names, so a family fits only if it has both forms in both
// element types and both builds. The braces give each expansion its own scope, letting the static
// table names repeat. Each table lists Default first, then AVX2, the order Measure relies on. Kind
// only forms the name: Linear yields "WideCurves/Linear_GetIncreasing_Float/1024".
#define DRIFT_CURVE_BENCH(Kind, record, family)                                                                        \
    {                                                                                                                  \
        static void (*const increasingF[2])(const decltype(record)&, float*, double, double, int) = {                  \
            &family##_GetIncreasing_Float_Default, &family##_GetIncreasing_Float_AVX2};                                \
        static void (*const increasingD[2])(const decltype(record)&, double*, double, double, int) = {                 \
            &family##_GetIncreasing_Double_Default, &family##_GetIncreasing_Double_AVX2};                              \
        static void (*const byIndicesF[2])(const decltype(record)&, float*, const float*, int) = {                     \
            &family##_GetByIndices_Float_Default, &family##_GetByIndices_Float_AVX2};                                  \
        static void (*const byIndicesD[2])(const decltype(record)&, double*, const double*, int) = {                   \
            &family##_GetByIndices_Double_Default, &family##_GetByIndices_Double_AVX2};                                \
        Increasing("WideCurves/" #Kind "_GetIncreasing_Float/1024", record, increasingF);                              \
        Increasing("WideCurves/" #Kind "_GetIncreasing_Double/1024", record, increasingD);                             \
        ByIndices("WideCurves/" #Kind "_GetByIndices_Float/1024", record, byIndicesF);                                 \
        ByIndices("WideCurves/" #Kind "_GetByIndices_Double/1024", record, byIndicesD);                                \
    }

// The initialiser is run for its side effect of registering the benchmarks; the stored 0 carries
// no information. Eleven expansions of four benchmarks each plus the two by hand make 46.
const int curveWideRegistered = []
{
    DRIFT_CURVE_BENCH(Linear, item, MEnvelope_ItemLinear)
    DRIFT_CURVE_BENCH(Stairs, item, MEnvelope_ItemStairs)
    DRIFT_CURVE_BENCH(Pulses, item, MEnvelope_ItemPulses)
    DRIFT_CURVE_BENCH(Saw, item, MEnvelope_ItemSaw)
    DRIFT_CURVE_BENCH(Triangles, item, MEnvelope_ItemTriangles)
    DRIFT_CURVE_BENCH(Sines, item, MEnvelope_ItemSines)
    DRIFT_CURVE_BENCH(Quadratic, quadratic, MInterpolation_Quadratic)
    DRIFT_CURVE_BENCH(BezierQuadratic, bezier, MInterpolation_BezierQuadratic)
    DRIFT_CURVE_BENCH(Cubic, cubic, MInterpolation_Cubic)
    DRIFT_CURVE_BENCH(FourthOrder, fourth, MInterpolation_FourthOrder)
    DRIFT_CURVE_BENCH(Exponential, exponential, MInterpolation_Exponential)
    static void (*const pairF[2])(const MInterpolation::DoubleExponential&, float*, const float*,
                                  int) = {&MInterpolation_DoubleExponential_GetByIndices_Float_Default,
                                          &MInterpolation_DoubleExponential_GetByIndices_Float_AVX2};
    static void (*const pairD[2])(const MInterpolation::DoubleExponential&, double*, const double*,
                                  int) = {&MInterpolation_DoubleExponential_GetByIndices_Double_Default,
                                          &MInterpolation_DoubleExponential_GetByIndices_Double_AVX2};
    // Measured by index only, so it is written out: the macro would also name GetIncreasing
    // functions for this family.
    ByIndices("WideCurves/DoubleExponential_GetByIndices_Float/1024", pair, pairF);
    ByIndices("WideCurves/DoubleExponential_GetByIndices_Double/1024", pair, pairD);
    return 0;
}();
} // namespace
