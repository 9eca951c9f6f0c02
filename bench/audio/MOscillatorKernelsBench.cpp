// The oscillator table reads and every waveform transformation at 64, 512
// and 4096 elements, called through their kernel pointers, against a plain
// scalar loop of the same formula (one element at a time, true divisions,
// the library functions, the same table) in the same run. Counter:
//   x_scalar  scalar loop time / kernel time (above 1: the kernel is faster)
// The transformations run with linear reads and one amount per element.

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOscillatorKernelsBenchFile
{

namespace
{
// Operand buffers hold this many elements, so it must be at least the largest length passed to Arg
// in Register.
constexpr int largest = 4096;
// Must be a power of two: the scalar reads wrap an index with & (size - 1).
constexpr int size = MOscillatorInterpolator::TableSize;

// The table points into this object's own storage, so a copy would still read the source's buffer.
// The benchmarks share the one instance from O().
struct Operands
{
    std::vector<float> storage, positions, amounts, out;
    MOscillatorInterpolator table;
    // Three extra table entries are guards: one before the cycle and two after it, as a cubic read
    // touches k - 1 to k + 2.
    Operands() : storage(size + 3), positions(largest), amounts(largest), out(largest)
    {
        // The fixed seed makes the inputs repeat from run to run, so timings stay comparable.
        std::mt19937 random(11);
        // The noise can lift the sine slightly outside -1 to 1, to about 1.05, so code that turns
        // samples into positions has to clamp.
        std::uniform_real_distribution<float> unit(0.0f, 1.0f), noise(-0.05f, 0.05f);
        float* t = storage.data() + 1;
        for (int k = 0; k < size; ++k)
            t[k] = static_cast<float>(std::sin(6.283185307179586 * k / size)) + noise(random);
        // The guards copy the opposite end of the finished cycle, so they are filled after the
        // loop. A cubic read at k = size - 1 then takes t[size] = t[0] and t[size + 1] = t[1]
        // without any wrapping.
        t[-1] = t[size - 1];
        t[size] = t[0];
        t[size + 1] = t[1];
        table.table = t;
        for (int i = 0; i < largest; ++i)
        {
            // Random positions scatter the table loads instead of walking through neighbouring
            // entries.
            positions[i] = unit(random);
            amounts[i] = unit(random);
        }
    }
};
Operands& O()
{
    // Built on the first call, during registration, and alive until exit, which is why the stored
    // lambdas may keep raw pointers and references into it.
    static Operands operands;
    return operands;
}

using Call = std::function<void(int n)>;
using Clock = std::chrono::steady_clock;

// Returns the mean over all calls, so calls must be above zero. Call goes through std::function,
// as the kernel does in Register, giving both sides the same call overhead.
double NanosecondsPerCall(const Call& call, int n, std::int64_t calls)
{
    const auto start = Clock::now();
    for (std::int64_t k = 0; k < calls; ++k)
    {
        call(n);
        // Makes the stored output count as observed, so the compiler can't drop repeated writes to
        // the same buffer.
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
}

void Register(const std::string& family, Call kernel, Call scalar)
{
    // Captures by value, because the lambda outlives this function: the library runs it later,
    // once per length and possibly several times while it settles on an iteration count.
    auto run = [=](benchmark::State& state)
    {
        const int n = static_cast<int>(state.range(0));
        kernel(n); // binds the pointer outside the timing
        const auto start = Clock::now();
        for (auto _ : state)
        {
            kernel(n);
            benchmark::ClobberMemory();
        }
        // At least one, so the division below can't be by zero.
        const std::int64_t calls = std::max<std::int64_t>(state.iterations(), 1);
        const double kernelTime =
            std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
        // Runs after the state loop, so the scalar time stays out of the reported benchmark time.
        // The cap bounds the extra work: after 2,000,000 kernel calls only 100,000 scalar ones
        // run, and each mean is divided by its own count.
        state.counters["x_scalar"] = NanosecondsPerCall(scalar, n, std::min<std::int64_t>(calls, 100000)) / kernelTime;
        state.SetItemsProcessed(state.iterations() * n);
    };
    benchmark::RegisterBenchmark(family.c_str(), run)->Arg(64)->Arg(512)->Arg(4096);
}

// The scalar reads: the position's point below and the fraction, in double.
float ScalarLinear(const float* t, float p)
{
    const double x = static_cast<double>(p) * size;
    // Floor rather than truncation keeps the fraction in 0 to 1 even for a slightly negative
    // position.
    const double below = std::floor(x);
    // The mask wraps positions past the cycle, which the sync and phase formulas rely on: p = 1.25
    // gives index size / 4, and p = 1 gives index 0 with fraction 0.
    const int k = static_cast<int>(below) & (size - 1);
    const float f = static_cast<float>(x - below);
    return t[k] + (t[k + 1] - t[k]) * f;
}

float ScalarCubic(const float* t, float p)
{
    const double x = static_cast<double>(p) * size;
    const double below = std::floor(x);
    const int k = static_cast<int>(below) & (size - 1);
    const float f = static_cast<float>(x - below);
    // Near the ends of the cycle, these neighbours come from the guards, not from a second mask.
    const float ym1 = t[k - 1], y0 = t[k], y1 = t[k + 1], y2 = t[k + 2];
    // Coefficients of a Catmull-Rom cubic: f = 0 returns y0, f = 1 would return y1, and the slopes
    // at both come from the neighbouring points.
    const float c = 0.5f * (y1 - ym1);
    const float b = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float a = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return y0 + f * (c + f * (b + f * a));
}

void RegisterReads()
{
    Operands& o = O();
    const MOscillatorInterpolator& table = o.table;
    const float* t = table.table;
    float* out = o.out.data();
    const float* x = o.positions.data();
    // Kernel and scalar loop write to the same out buffer. Only their times are compared, never
    // their results.
    Register(
        "MOsc_GetFrom01ByIndices", [=, &table](int n) { MOsc_GetFrom01ByIndicesPtr(table, out, x, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                out[i] = ScalarLinear(t, x[i]);
        });
    Register(
        "MOsc_GetFrom01CubicByIndices", [=, &table](int n) { MOsc_GetFrom01CubicByIndicesPtr(table, out, x, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                out[i] = ScalarCubic(t, x[i]);
        });
    // The scalar references of the phase-driven reads accumulate the phase
    // in double, the obvious loop (which drifts over long runs).
    constexpr double step = 0.01234567;
    Register(
        "MOsc_GeneratePositions",
        [=](int n) { benchmark::DoNotOptimize(MOsc_GeneratePositionsPtr(out, 0.25, step, n)); },
        [=](int n)
        {
            double phase = 0.25;
            for (int i = 0; i < n; ++i)
            {
                // Stored before the advance, so the first outputs are 0.25 and 0.26234567.
                out[i] = static_cast<float>(phase);
                phase += step;
                phase -= std::floor(phase);
            }
            benchmark::DoNotOptimize(phase);
        });
    Register(
        "MOsc_GetFrom01",
        [=, &table](int n) { benchmark::DoNotOptimize(MOsc_GetFrom01Ptr(table, out, 0.25, step, n)); },
        [=](int n)
        {
            double phase = 0.25;
            for (int i = 0; i < n; ++i)
            {
                // A phase just below 1 may round to 1.0f here; the mask in ScalarLinear then reads
                // entry 0.
                out[i] = ScalarLinear(t, static_cast<float>(phase));
                phase += step;
                phase -= std::floor(phase);
            }
            benchmark::DoNotOptimize(phase);
        });
    Register(
        "MOsc_GetFrom01Cubic",
        [=, &table](int n) { benchmark::DoNotOptimize(MOsc_GetFrom01CubicPtr(table, out, 0.25, step, n)); },
        [=](int n)
        {
            double phase = 0.25;
            for (int i = 0; i < n; ++i)
            {
                out[i] = ScalarCubic(t, static_cast<float>(phase));
                phase += step;
                phase -= std::floor(phase);
            }
            benchmark::DoNotOptimize(phase);
        });
}

// One transformation and its scalar reference: value(t, p, a) for one element.
template <typename Value>
void RegisterTransform(const std::string& family, MKernelPointer<void DRIFT_WAVEFORM_TRANSFORM_PARAMETERS>& transform,
                       Value value)
{
    Operands& o = O();
    const MOscillatorInterpolator& table = o.table;
    const float* t = table.table;
    float* out = o.out.data();
    const float* x = o.positions.data();
    const float* g = o.amounts.data();
    // The pointer object is captured by reference, so the binding made by the first call is what
    // later calls use. The scalar formula keeps its own type Value, which lets the compiler inline
    // it into the loop.
    Register(
        family, [=, &table, &transform](int n) { transform(table, out, x, g, 0, n, 0); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                out[i] = value(t, x[i], g[i]);
        });
}

float Pulse(float p, float w)
{
    // Maps 0..w onto the first half of the table and w..1 onto the second. With w = 0.2, p = 0.1
    // gives 0.25 and p = 0.6 gives 0.75. w must lie strictly between 0 and 1.
    return p <= w ? 0.5f * p / w : 0.5f + 0.5f * (p - w) / (1.0f - w);
}
float Smooth(float p, float a)
{
    // The exponent runs from 8 at either extreme of a to 1 at a = 0.5, where both branches give p
    // back. For p = 0.5, a = 0 gives about 0.996 and a = 1 about 0.004.
    if (a < 0.5f)
        return std::max(1.0f - std::pow(1.0f - p, std::exp2(3.0f * (1.0f - 2.0f * a))), 0.0f);
    return std::pow(p, std::exp2(3.0f * (2.0f * a - 1.0f)));
}
float EdgeWindow(float p)
{
    // Raised cosine rising from 0 to 1 over the first quarter (0.5 at p = 0.125), mirrored in the
    // last quarter, flat between.
    if (p < 0.25f)
        return 0.5f - 0.5f * std::cos(12.566371f * p);
    if (p > 0.75f)
        return 0.5f - 0.5f * std::cos(12.566371f * p - 6.2831855f);
    return 1.0f;
}
float FullWindow(float p)
{
    return 0.5f - 0.5f * std::cos(6.2831855f * p);
}
float Reversed(float p)
{
    return std::max(1.0f - p, 0.0f);
}
float AsPosition(float v)
{
    // Turns a sample into a position: -1 gives 0, 0 gives 0.5. The clamp catches the table's
    // noise, as 1.05 would give 1.025.
    return std::clamp(0.5f * v + 0.5f, 0.0f, 1.0f);
}

void RegisterTransforms()
{
    auto R = ScalarLinear;
    // Scaling the amount to 0.01..0.99 keeps both divisions in Pulse away from zero.
    RegisterTransform("MOscTransform_PWM", MOscTransform_PWMPtr,
                      [=](const float* t, float p, float a) { return R(t, Pulse(p, 0.98f * a + 0.01f)); });
    RegisterTransform("MOscTransform_PWMSmooth", MOscTransform_PWMSmoothPtr,
                      [=](const float* t, float p, float a) { return R(t, Smooth(p, a)); });
    RegisterTransform("MOscTransform_PWMPadded", MOscTransform_PWMPaddedPtr,
                      [=](const float* t, float p, float a)
                      {
                          const float v = 0.99f * a + 0.01f;
                          // Past v the read holds at the first table entry. Only v is a divisor,
                          // so the amount needs an offset at the low end alone.
                          return R(t, p <= v ? p / v : 0.0f);
                      });
    // Reads 1 to 16 cycles: a = 1 and p = 0.3 give 4.8, which wraps to 0.8.
    RegisterTransform("MOscTransform_Sync", MOscTransform_SyncPtr,
                      [=](const float* t, float p, float a) { return R(t, p * (15.0f * a + 1.0f)); });
    // The window takes the unmultiplied p, so it fades once per output cycle, covering the jump
    // left when the multiple isn't whole.
    RegisterTransform("MOscTransform_SyncWindow", MOscTransform_SyncWindowPtr,
                      [=](const float* t, float p, float a) { return R(t, p * (15.0f * a + 1.0f)) * EdgeWindow(p); });
    RegisterTransform("MOscTransform_SyncWindowFull", MOscTransform_SyncWindowFullPtr,
                      [=](const float* t, float p, float a) { return R(t, p * (15.0f * a + 1.0f)) * FullWindow(p); });
    RegisterTransform("MOscTransform_SyncAM", MOscTransform_SyncAMPtr,
                      [=](const float* t, float p, float a)
                      { return R(t, p) * std::sin(6.2831855f * p * (15.0f * a + 1.0f)); });
    // The read speeds up along the cycle and ends at 1 + 15a: a = 1 and p = 0.5 give 4.25, read at
    // 0.25.
    RegisterTransform("MOscTransform_ASync", MOscTransform_ASyncPtr,
                      [=](const float* t, float p, float a) { return R(t, p + 15.0f * a * p * p); });
    RegisterTransform("MOscTransform_ASyncWindow", MOscTransform_ASyncWindowPtr,
                      [=](const float* t, float p, float a) { return R(t, p + 15.0f * a * p * p) * EdgeWindow(p); });
    RegisterTransform("MOscTransform_ASyncWindowFull", MOscTransform_ASyncWindowFullPtr,
                      [=](const float* t, float p, float a) { return R(t, p + 15.0f * a * p * p) * FullWindow(p); });
    RegisterTransform("MOscTransform_Bend", MOscTransform_BendPtr,
                      [=](const float* t, float p, float a)
                      {
                          // The exponent is 1 at a = 0.5, leaving p unchanged. With an exponent of
                          // 2, p = 0.25 becomes 0.125 and p = 0.75 becomes 0.875, symmetric about
                          // the middle.
                          const float e = std::exp(8.0f * a - 4.0f);
                          const float w =
                              p <= 0.5f ? 0.5f * std::pow(2.0f * p, e) : 1.0f - 0.5f * std::pow(2.0f - 2.0f * p, e);
                          return R(t, std::min(w, 1.0f));
                      });
    RegisterTransform("MOscTransform_Phase", MOscTransform_PhasePtr,
                      [=](const float* t, float p, float a) { return R(t, p + a); });
    RegisterTransform("MOscTransform_MirrorDouble", MOscTransform_MirrorDoublePtr,
                      [=](const float* t, float p, float a)
                      {
                          const float w = 0.98f * a + 0.01f;
                          // Both branches run forward from 0 to 1, so the table is read twice per
                          // cycle. At a = 0.5, p = 0.25 and p = 0.75 both read 0.5.
                          return R(t, p < w ? p / w : 1.0f + (p - 1.0f) / (1.0f - w));
                      });
    // The folded position falls from 1 to 0 and climbs back, so the pulse warp is read backwards,
    // then forwards.
    RegisterTransform("MOscTransform_MirrorPWM", MOscTransform_MirrorPWMPtr,
                      [=](const float* t, float p, float a)
                      { return R(t, Pulse(std::fabs(2.0f * p - 1.0f), 0.98f * a + 0.01f)); });
    RegisterTransform("MOscTransform_MirrorSmooth", MOscTransform_MirrorSmoothPtr,
                      [=](const float* t, float p, float a)
                      { return R(t, std::min(Smooth(std::fabs(2.0f * p - 1.0f), a), 1.0f)); });
    RegisterTransform("MOscTransform_Reverse", MOscTransform_ReversePtr,
                      [=](const float* t, float p, float a) { return R(t, p < a ? p : Reversed(p)); });
    RegisterTransform("MOscTransform_ReverseBlend", MOscTransform_ReverseBlendPtr,
                      [=](const float* t, float p, float a)
                      {
                          const float f = R(t, p);
                          return f + (R(t, Reversed(p)) - f) * a;
                      });
    RegisterTransform("MOscTransform_Invert", MOscTransform_InvertPtr,
                      [=](const float* t, float p, float a) { return a >= p ? R(t, p) : -R(t, p); });
    RegisterTransform("MOscTransform_InvertVertical", MOscTransform_InvertVerticalPtr,
                      [=](const float* t, float p, float a)
                      {
                          const float v = R(t, p), level = 2.0f * a - 1.0f;
                          // Samples from level up to 1 are flipped within that range: at level 0,
                          // 0.25 becomes 0.75, and a sample equal to level becomes 1.
                          return v < level ? v : 1.0f - v + level;
                      });
    RegisterTransform("MOscTransform_Maximize", MOscTransform_MaximizePtr,
                      [=](const float* t, float p, float a) { return std::max(R(t, p), 2.0f * a - 1.0f); });
    RegisterTransform("MOscTransform_ZeroUnder", MOscTransform_ZeroUnderPtr,
                      [=](const float* t, float p, float a)
                      {
                          const float v = R(t, p);
                          return a <= std::fabs(v) ? v : 0.0f;
                      });
    RegisterTransform("MOscTransform_Power", MOscTransform_PowerPtr,
                      [=](const float* t, float p, float a)
                      {
                          const float v = R(t, p);
                          // The power is taken of the magnitude and the sign restored, since pow
                          // of a negative base with a fractional exponent is NaN. The exponent
                          // runs from about 1/20 to 20, with 1 at a = 0.5.
                          return std::copysign(std::pow(std::fabs(v), std::exp2((2.0f * a - 1.0f) * 4.321928f)), v);
                      });
    RegisterTransform("MOscTransform_Quantize", MOscTransform_QuantizePtr,
                      [=](const float* t, float p, float a)
                      {
                          // Between 2 and 102 steps, not rounded to a whole number, so the last
                          // step may be shorter. At a = 0, p = 0.7 reads 0.5.
                          const float steps = 100.0f * a * a + 2.0f;
                          return R(t, std::floor(p * steps) / steps);
                      });
    RegisterTransform("MOscTransform_SelfAM", MOscTransform_SelfAMPtr,
                      [=](const float* t, float p, float a) { return R(t, p) * R(t, p + a); });
    RegisterTransform("MOscTransform_ReversedAM", MOscTransform_ReversedAMPtr,
                      [=](const float* t, float p, float a)
                      {
                          const float f = R(t, p);
                          return f + (f * R(t, Reversed(p)) - f) * a;
                      });
    RegisterTransform("MOscTransform_Recurse1", MOscTransform_Recurse1Ptr,
                      [=](const float* t, float p, float a)
                      {
                          const float f = R(t, p);
                          return f + (R(t, AsPosition(f)) - f) * a;
                      });
    RegisterTransform("MOscTransform_Recurse2", MOscTransform_Recurse2Ptr,
                      [=](const float* t, float p, float a)
                      {
                          const float f = R(t, p);
                          return f + (R(t, AsPosition(R(t, AsPosition(f)))) - f) * a;
                      });
    // The clamped sample plus 1 spans 0 to 2, so the second read covers one cycle at a = 0 and 17
    // at a = 1.
    RegisterTransform("MOscTransform_RecurseSynced1", MOscTransform_RecurseSynced1Ptr,
                      [=](const float* t, float p, float a)
                      { return R(t, (std::clamp(R(t, p), -1.0f, 1.0f) + 1.0f) * (8.0f * a * a + 0.5f)); });
    RegisterTransform("MOscTransform_RecurseSynced2", MOscTransform_RecurseSynced2Ptr,
                      [=](const float* t, float p, float a)
                      {
                          // A smaller factor than in the single version: each of the two nested
                          // reads spans at most 5 cycles.
                          const float s = 2.0f * a * a + 0.5f;
                          const float g = R(t, (std::clamp(R(t, p), -1.0f, 1.0f) + 1.0f) * s);
                          return R(t, (std::clamp(g, -1.0f, 1.0f) + 1.0f) * s);
                      });
}

// The initialiser registers the benchmarks during static initialisation; the bool exists only to
// run it.
const bool oscillatorKernelsRegistered = []
{
    RegisterReads();
    RegisterTransforms();
    return true;
}();
} // namespace

} // namespace MOscillatorKernelsBenchFile
