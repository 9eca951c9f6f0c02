// Every kernel family at 64, 512 and 4096 elements, called through its
// kernel pointer, against a plain scalar loop of the same formula and, for
// the streaming kernels (one pass over the arrays, a few operations per
// element), against memcpy of the bytes the kernel reads and writes, the
// physical limit of such a pass. Counters in the same run:
//   x_scalar  scalar loop time / kernel time (above 1: the kernel is faster)
//   of_memcpy memcpy time / kernel time (1: the kernel runs at memory speed)

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"
#include "kernels/MEnvelopeKernels.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/MModulationKernels.h"
#include "kernels/MStereoKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// The largest element count that the benchmarks are registered with. It must stay equal to the top
// Arg in Register, because the array sizes derive from it.
constexpr int largest = 4096;
// This comes to 8704 elements. A kernel on interleaved pairs touches index 2 * 4095 + 1 = 8191 at
// the largest size, and the convolution reads 64 elements of history ahead of its block. A new
// family that reaches further than this needs a larger value.
constexpr int room = 2 * largest + 512; // two floats per element, plus history

// Shared operands: float arrays A..F, double arrays P..R, positions X in
// [0, 1), gains G in [0, 1].
struct Operands
{
    // These arrays are shared by every family and are not refilled between benchmarks. The scalar
    // loops only read a, b, g, x, p and xd, while c, d, e, f, q, r and fixed are written, so a
    // family that reads one of those sees what earlier runs left in it.
    std::vector<float> a, b, c, d, e, f, x, g;
    std::vector<double> p, q, r, xd;
    std::vector<std::int64_t> fixed;
    Operands()
        : a(room), b(room), c(room), d(room), e(room), f(room), x(room), g(room), p(room), q(room), r(room), xd(room),
          fixed(room)
    {
        // The fixed seed starts the generator in the same state in each run, so kernel timings
        // that depend on the data stay comparable between runs.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> signal(-1.0f, 1.0f), unit(0.0f, 1.0f);
        for (int i = 0; i < room; ++i)
        {
            a[i] = signal(random);
            b[i] = signal(random);
            c[i] = signal(random);
            d[i] = signal(random);
            e[i] = signal(random);
            f[i] = signal(random);
            x[i] = unit(random);
            g[i] = unit(random);
            // The double arrays take float draws widened to double, so they hold values of float
            // resolution. The fixed array is not filled here and starts at zero.
            p[i] = signal(random);
            q[i] = signal(random);
            r[i] = signal(random);
            xd[i] = unit(random);
        }
    }
};
// The operands are built on the first call. That matters because the families are registered while
// namespace-scope objects are still being initialized, and a plain global could be used before its
// constructor had run. The vectors are not resized later, so the raw pointers taken from them stay
// valid while the benchmarks run.
Operands& O()
{
    static Operands operands;
    return operands;
}

using Call = std::function<void(int n)>;
using Clock = std::chrono::steady_clock;

// Gives the mean time of one call over a fixed number of calls, for the references that the
// benchmark library does not time itself. The count must be above zero, since it is the divisor;
// for example 200000 calls in 0.1 s give 500 ns. The indirect call through std::function is part
// of the time, as it is for the kernel.
double NanosecondsPerCall(const Call& call, int n, std::int64_t calls)
{
    const auto start = Clock::now();
    for (std::int64_t k = 0; k < calls; ++k)
    {
        call(n);
        // The compiler must assume that memory is read here, so it cannot drop the array writes of
        // one call because the next call overwrites them.
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
}

// bytesPerElement: what a streaming kernel reads and writes per element (0
// for kernels that are not streaming).
void Register(const std::string& family, int bytesPerElement, Call kernel, Call scalar)
{
    // The closure holds copies of both callables and of the byte count, because it runs long after
    // Register has returned.
    auto run = [=](benchmark::State& state)
    {
        const int n = static_cast<int>(state.range(0));
        kernel(n); // binds the pointer outside the timing
        // The loop is timed here as well as by the library, because the ratios below need the
        // kernel time as a number inside the same run.
        const auto start = Clock::now();
        for (auto _ : state)
        {
            kernel(n);
            benchmark::ClobberMemory();
        }
        // The lower bound of 1 keeps the division below defined if no iteration was run.
        const std::int64_t calls = std::max<std::int64_t>(state.iterations(), 1);
        const double kernelTime =
            std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
        // The reference loops run outside the library's control of the running time, so their
        // count is capped. If the library chose 10 million iterations for a short kernel, the
        // scalar loop still runs only 200000 times, and the ratio stays correct because both sides
        // are times per call.
        const std::int64_t referenceCalls = std::min<std::int64_t>(calls, 200000);
        // A scalar loop of 400 ns against a kernel of 50 ns gives 8. The scalar reference runs
        // after the kernel and on the same arrays, so for in-place families it starts from the
        // values that the kernel left.
        state.counters["x_scalar"] = NanosecondsPerCall(scalar, n, referenceCalls) / kernelTime;
        if (bytesPerElement > 0)
        {
            // memcpy reads and writes its length: half the bytes the kernel moves.
            const std::size_t bytes = static_cast<std::size_t>(bytesPerElement) * static_cast<std::size_t>(n) / 2;
            // One pair of buffers serves all families, since every registration uses this same
            // lambda. It is built when the first streaming benchmark gets here, before the copy is
            // timed. The largest copy asked for is 65536 bytes, from Doubles(4) at 4096 elements,
            // well inside the buffer.
            static std::vector<unsigned char> from(16 * room * sizeof(double)), to(16 * room * sizeof(double));
            // The element count is ignored because the length in bytes has already been worked
            // out. The parameter is there only to match Call.
            const Call copy = [bytes](int)
            {
                std::memcpy(to.data(), from.data(), bytes);
            };
            state.counters["of_memcpy"] = NanosecondsPerCall(copy, n, referenceCalls) / kernelTime;
        }
        state.SetItemsProcessed(state.iterations() * n);
    };
    // The arguments arrive as state.range(0). Sizes above the constant largest would run past the
    // shared arrays in the families that use pairs.
    benchmark::RegisterBenchmark(family.c_str(), run)->Arg(64)->Arg(512)->Arg(4096);
}

// Bytes a streaming pass moves per element: read + written, floats and doubles.
constexpr int Floats(int arrays)
{
    // An array updated in place counts twice, once read and once written. C = A * g + C is
    // therefore Floats(3), 12 bytes per element, and at 512 elements it is compared with a memcpy
    // of 12 * 512 / 2 = 3072 bytes.
    return 4 * arrays;
}
// Counts like Floats, at 8 bytes per element; the 64-bit integer family uses it too.
constexpr int Doubles(int arrays)
{
    return 8 * arrays;
}

// Each registration pairs a kernel call with a scalar loop over the same arrays and, where it
// takes constants, they are written out in both lambdas. Change them together, or x_scalar
// compares two different jobs. The lambdas copy the raw pointers, which outlive this function
// because O() owns the arrays.
void RegisterFloatArrays()
{
    Operands& o = O();
    float* A = o.a.data();
    float* B = o.b.data();
    float* C = o.c.data();
    float* D = o.d.data();
    float* E = o.e.data();
    float* G = o.g.data();
    // The samples lie in [-1, 1), so the threshold of 2 is not reached and the scalar loop scans
    // the whole array instead of leaving early. A threshold inside the signal range would time
    // only the distance to the first hit.
    Register(
        "MArray_IsAboveThresholdAbs_Float", Floats(1),
        [=](int n) { benchmark::DoNotOptimize(MArray_IsAboveThresholdAbs_FloatPtr(A, n, 2.0f)); },
        [=](int n)
        {
            bool above = false;
            for (int i = 0; i < n && !above; ++i)
                above = std::fabs(A[i]) >= 2.0f;
            benchmark::DoNotOptimize(above);
        });
    // Each call flips the signs of D, so its contents depend on how many calls have run, but the
    // magnitudes stay as drawn.
    Register(
        "MArray_NegI_Float", Floats(2), [=](int n) { MArray_NegI_FloatPtr(D, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                D[i] = -D[i];
        });
    // The value is computed from the index, not by repeated addition, so rounding does not build
    // up: element 1000 is 0.1 + 1000 * 1e-4 = 0.2. The pass only writes, hence Floats(1).
    Register(
        "MArray_CopyIncreasing_Float", Floats(1), [=](int n) { MArray_CopyIncreasing_FloatPtr(C, n, 0.1, 1e-4); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = static_cast<float>(0.1 + i * 1e-4);
        });
    // The reference keeps the sign of the dividend, as fmod does: -0.5 gives -0.2. The Mod1 family
    // below uses floor instead, and its results are not negative.
    Register(
        "MArray_ModConst_Float", Floats(2), [=](int n) { MArray_ModConst_FloatPtr(C, A, n, 0.3f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = std::fmod(A[i], 0.3f);
        });
    Register(
        "MArray_SubtractFrom_Float", Floats(2), [=](int n) { MArray_SubtractFrom_FloatPtr(C, A, n, 1.0f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = 1.0f - A[i];
        });
    // The sample before the first is taken as zero, so the first output equals the first input.
    // The kernel returns a value, which is handed to DoNotOptimize so that the call keeps a use.
    Register(
        "MArray_Derivative_Float", Floats(2),
        [=](int n) { benchmark::DoNotOptimize(MArray_Derivative_FloatPtr(C, A, n, 0.0f)); },
        [=](int n)
        {
            float previous = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                C[i] = A[i] - previous;
                previous = A[i];
            }
        });
    // The result is added onto C in every call, and the gain of 1e-6 keeps the drift small: with
    // |A| at most 1, a million calls move an element by about 1 at most.
    Register(
        "MArray_MultiplyAdd_Float", Floats(3), [=](int n) { MArray_MultiplyAdd_FloatPtr(C, A, n, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] * 1e-6f + C[i];
        });
    Register(
        "MArray_Mod_Float", Floats(3), [=](int n) { MArray_Mod_FloatPtr(C, A, G, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = std::fmod(A[i], G[i]);
        });
    // Here n counts complex numbers stored as interleaved real and imaginary parts, so each of the
    // three arrays moves two floats per element, which makes Floats(6). The reference computes A *
    // conj(B): for 1 + 2i and 3 + 4i the real part is 3 + 8 = 11 and the imaginary part 6 - 4 = 2.
    Register(
        "MArray_MultiplyArraysComplexConjugate_Float", Floats(6),
        [=](int n) { MArray_MultiplyArraysComplexConjugate_FloatPtr(C, A, B, n); },
        [=](int n)
        {
            for (int k = 0; k < n; ++k)
            {
                C[2 * k] = A[2 * k] * B[2 * k] + A[2 * k + 1] * B[2 * k + 1];
                C[2 * k + 1] = A[2 * k + 1] * B[2 * k] - A[2 * k] * B[2 * k + 1];
            }
        });
    // The matrix product at n = size^2 elements: 8 x 8, 22 x 22, 64 x 64.
    auto side = [](int n)
    {
        // Rounding goes to the nearest side: 64 gives 8 and 4096 gives 64, while 512, with a root
        // of about 22.63, gives 23 and thus 529 matrix elements.
        return static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
    };
    // The byte count is 0, so there is no of_memcpy counter: each input element is read once per
    // row or column of the result, which is not a single pass. At side 64 the 4096 items cost 64 *
    // 64 * 64 = 262144 multiply-adds, so items per second fall as n grows.
    Register(
        "MArray_MatrixMultiply_Float", 0, [=](int n) { MArray_MatrixMultiply_FloatPtr(C, A, B, side(n)); },
        [=](int n)
        {
            const int m = side(n);
            for (int r = 0; r < m; ++r)
                for (int c = 0; c < m; ++c)
                {
                    float sum = 0.0f;
                    for (int k = 0; k < m; ++k)
                        sum += A[r * m + k] * B[k * m + c];
                    C[r * m + c] = sum;
                }
        });
    // Subtracting the floor wraps negative input upwards: -0.25 gives -0.25 - (-1) = 0.75.
    Register(
        "MArray_Mod1_Float", Floats(2), [=](int n) { MArray_Mod1_FloatPtr(C, A, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] - std::floor(A[i]);
        });
    Register(
        "MArray_Multiply_Float", Floats(2), [=](int n) { MArray_Multiply_FloatPtr(C, A, n, 0.75f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] * 0.75f;
        });
    Register(
        "MArray_Log_Float", Floats(2), [=](int n) { MArray_Log_FloatPtr(C, A, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = std::log(A[i]);
        });
    // Inputs in [-1, 1) give results between about 0.37 and 2.72, so neither overflow nor
    // underflow takes part in the timing.
    Register(
        "MArray_Exp_Float", Floats(2), [=](int n) { MArray_Exp_FloatPtr(C, A, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = std::exp(A[i]);
        });
    // The grouping matters for speed: the square can be computed once and multiplied by itself,
    // two multiplications instead of three. For example 0.5 gives 0.25 and then 0.0625.
    Register(
        "MArray_Sqr4_Float", Floats(2), [=](int n) { MArray_Sqr4_FloatPtr(C, A, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = (A[i] * A[i]) * (A[i] * A[i]);
        });
    // With limits of -0.5 and 0.5 on samples spread evenly over [-1, 1), about half of the
    // elements are clipped, so both outcomes occur in a run.
    Register(
        "MArray_Limit_Float", Floats(2), [=](int n) { MArray_Limit_FloatPtr(C, A, n, -0.5f, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = std::max(std::min(A[i], 0.5f), -0.5f);
        });
    // This family and the next differ in the order of the two steps: 0.25 gives (0.25 + 0.5) * 2 =
    // 1.5 here, but 0.25 * 2 + 0.5 = 1 below.
    Register(
        "MArray_AddThenMultiply_Float", Floats(2), [=](int n) { MArray_AddThenMultiply_FloatPtr(C, A, n, 0.5f, 2.0f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = (A[i] + 0.5f) * 2.0f;
        });
    Register(
        "MArray_MultiplyThenAdd_Float", Floats(2), [=](int n) { MArray_MultiplyThenAdd_FloatPtr(C, A, n, 2.0f, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] * 2.0f + 0.5f;
        });
    // The old C is halved in each call, so repeated calls settle at C = A / 2 instead of growing.
    // With A = 0.8 the resting value is 0.4, since 0.4 * 0.5 + 0.8 * 0.25 = 0.4.
    Register(
        "MArray_CombineI_Float", Floats(3), [=](int n) { MArray_CombineI_FloatPtr(C, A, n, 0.5f, 0.25f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = C[i] * 0.5f + A[i] * 0.25f;
        });
    Register(
        "MArray_Derivative2_Float", Floats(2),
        [=](int n)
        {
            // The two history values start at zero in every call, so every call does the same job
            // on the same input.
            float previous = 0.0f, difference = 0.0f;
            MArray_Derivative2_FloatPtr(C, A, n, previous, difference);
        },
        [=](int n)
        {
            float previous = 0.0f, difference = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                // The output is the change of the first difference: inputs 1, 3, 6 have
                // differences 1, 2, 3 and outputs 1, 1, 1. The history must be updated after the
                // output is formed.
                const float t = A[i] - previous;
                C[i] = t - difference;
                previous = A[i];
                difference = t;
            }
        });
    // Here n counts the source floats, not the pairs: 64 floats give 32 in each destination. The
    // two destinations together take n floats, which is why two arrays, not three, are counted.
    Register(
        "MArray_Split_Float", Floats(2), [=](int n) { MArray_Split_FloatPtr(C, E, A, n); },
        [=](int n)
        {
            for (int k = 0; k < n / 2; ++k)
            {
                C[k] = A[2 * k];
                E[k] = A[2 * k + 1];
            }
        });
    // With a stride of 2 the pass spans two source floats for each one written, and the skipped
    // ones are counted as read too, hence Floats(3). The last index at the largest size is 8190,
    // inside the shared array.
    Register(
        "MArray_Unpad_Float", Floats(3), [=](int n) { MArray_Unpad_FloatPtr(C, A, n, 2); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[2 * i];
        });
    Register(
        "MArray_UnpadAdd_Float", Floats(4), [=](int n) { MArray_UnpadAdd_FloatPtr(C, A, n, 2); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = C[i] + A[2 * i] * 1e-6f;
        });
    // The ramp is worked out in double and narrowed to float before the multiplication. The gain
    // runs from 0.5 to 0.5 + 4095 * 1e-4 = 0.9095 at the largest size.
    Register(
        "MArray_MultiplyIncreasing_Float", Floats(2),
        [=](int n) { MArray_MultiplyIncreasing_FloatPtr(C, A, n, 0.5, 1e-4); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = static_cast<float>(0.5 + i * 1e-4) * A[i];
        });
    Register(
        "MArray_MultiplyAddIncreasing_Float", Floats(3),
        [=](int n) { MArray_MultiplyAddIncreasing_FloatPtr(C, A, n, 1e-6, 1e-9); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = static_cast<float>(1e-6 + i * 1e-9) * A[i] + C[i];
        });
    Register(
        "MArray_AddThenMultiplyAndLimit_Float", Floats(2),
        [=](int n) { MArray_AddThenMultiplyAndLimit_FloatPtr(C, A, n, 0.1f, 2.0f, -1.0f, 1.0f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = std::max(std::min((A[i] + 0.1f) * 2.0f, 1.0f), -1.0f);
        });
    // Both destinations receive the same product. E is overwritten here, so the later families
    // that read E no longer see the random samples it started with.
    Register(
        "MArray_Multiply2Dst_Float", Floats(3), [=](int n) { MArray_Multiply2Dst_FloatPtr(C, E, A, n, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = E[i] = A[i] * 0.5f;
        });
    // Five arrays are counted: A is read, and C and E are each read and written.
    Register(
        "MArray_Multiply2DstAdd_Float", Floats(5), [=](int n) { MArray_Multiply2DstAdd_FloatPtr(C, E, A, n, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                const float t = A[i] * 1e-6f;
                C[i] += t;
                E[i] += t;
            }
        });
    Register(
        "MArray_MultiplyArrays2Dst_Float", Floats(4), [=](int n) { MArray_MultiplyArrays2Dst_FloatPtr(C, E, A, B, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = E[i] = A[i] * B[i];
        });
    Register(
        "MArray_MultiplyArrays2DstAdd_Float", Floats(6),
        [=](int n) { MArray_MultiplyArrays2DstAdd_FloatPtr(C, E, A, G, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                const float t = A[i] * G[i] * 1e-6f;
                C[i] += t;
                E[i] += t;
            }
        });
    Register(
        "MArray_MultiplyArraysMul_Float", Floats(3),
        [=](int n) { MArray_MultiplyArraysMul_FloatPtr(C, A, B, n, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = (A[i] * 0.5f) * B[i];
        });
    Register(
        "MArray_MultiplyArraysMulAdd_Float", Floats(4),
        [=](int n) { MArray_MultiplyArraysMulAdd_FloatPtr(C, A, B, n, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = (A[i] * 1e-6f) * B[i] + C[i];
        });
    Register(
        "MArray_Combine_Float", Floats(3), [=](int n) { MArray_Combine_FloatPtr(C, A, B, n, 0.5f, 0.25f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] * 0.5f + B[i] * 0.25f;
        });
    Register(
        "MArray_CombineByArrays_Float", Floats(5), [=](int n) { MArray_CombineByArrays_FloatPtr(C, A, B, n, G, D); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] * G[i] + B[i] * D[i];
        });
    // Both gain operands are the same array G, and it is counted once for each. The old C is
    // scaled by a gain below 1 in each call, so it settles instead of growing: with G = 0.5 and A
    // = 0.4 it rests at (0.4 + 0.4) * 0.5 = 0.4.
    Register(
        "MArray_CombineByArraysI_Float", Floats(5), [=](int n) { MArray_CombineByArraysI_FloatPtr(C, A, n, G, G); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = C[i] * G[i] + A[i] * G[i];
        });
    // The two gains add up to 1, a linear crossfade: element 1000 is 0.9 * A + 0.1 * B. At 4095
    // the fade has reached about 0.41 of B.
    Register(
        "MArray_CombineIncreasing_Float", Floats(3),
        [=](int n) { MArray_CombineIncreasing_FloatPtr(C, A, B, n, 1.0, -1e-4, 0.0, 1e-4); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = static_cast<float>(1.0 - i * 1e-4) * A[i] + static_cast<float>(i * 1e-4) * B[i];
        });
    // This form of the mix needs one multiplication: G = 0 gives A and G = 1 would give B. With A
    // = 0.4, B = 0.8 and G = 0.25 the result is 0.5.
    Register(
        "MArray_DryWet_Float", Floats(4), [=](int n) { MArray_DryWet_FloatPtr(C, A, B, n, G); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = (B[i] - A[i]) * G[i] + A[i];
        });
    // The pointer table is static, so it still exists when the benchmarks run after this function
    // has returned. C is left out of it because it is the destination.
    static float* channels[] = {O().a.data(), O().b.data(), O().d.data(), O().e.data()};
    Register(
        "MArray_SumSquares_Float", Floats(5), [=](int n) { MArray_SumSquares_FloatPtr(C, channels, 4, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = A[i] * A[i] + B[i] * B[i] + D[i] * D[i] + E[i] * E[i];
        });
    Register(
        "MArray_SumSquaresAndMultiply_Float", Floats(5),
        [=](int n) { MArray_SumSquaresAndMultiply_FloatPtr(C, channels, 4, n, 0.25f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = (A[i] * A[i] + B[i] * B[i] + D[i] * D[i] + E[i] * E[i]) * 0.25f;
        });
    // The window spans four elements on either side. Positions outside the array count as zero,
    // but the divisor stays 9, so the ends fade: for an array of ones the first output is 5 / 9.
    // The bounds test also keeps the reference from reading before the array.
    Register(
        "MArray_MovingAverage_Float", Floats(2), [=](int n) { MArray_MovingAverage_FloatPtr(C, A, n, 9, 0); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (int k = i - 4; k <= i + 4; ++k)
                    sum += k >= 0 && k < n ? A[k] : 0.0f;
                C[i] = sum / 9.0f;
            }
        });
}

// P is the source throughout, Q the destination, and R is used only by the in-place negation, so
// these families do not feed their results to one another.
void RegisterDoubleArrays()
{
    double* P = O().p.data();
    double* Q = O().q.data();
    double* R = O().r.data();
    Register(
        "MArray_NegI_Double", Doubles(2), [=](int n) { MArray_NegI_DoublePtr(R, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                R[i] = -R[i];
        });
    Register(
        "MArray_CopyIncreasing_Double", Doubles(1), [=](int n) { MArray_CopyIncreasing_DoublePtr(Q, n, 0.0, 0.1); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = 0.0 + i * 0.1;
        });
    Register(
        "MArray_Limit_Double", Doubles(2), [=](int n) { MArray_Limit_DoublePtr(Q, P, n, -0.5, 0.5); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = std::max(std::min(P[i], 0.5), -0.5);
        });
    Register(
        "MArray_AddThenMultiply_Double", Doubles(2),
        [=](int n) { MArray_AddThenMultiply_DoublePtr(Q, P, n, 0.5, 2.0); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = (P[i] + 0.5) * 2.0;
        });
    Register(
        "MArray_MultiplyThenAdd_Double", Doubles(2),
        [=](int n) { MArray_MultiplyThenAdd_DoublePtr(Q, P, n, 2.0, 0.5); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = P[i] * 2.0 + 0.5;
        });
    Register(
        "MArray_Normalize_Double", Doubles(4), [=](int n) { MArray_Normalize_DoublePtr(Q, P, n); },
        [=](int n)
        {
            for (int k = 0; k < n; ++k)
            {
                const double x = P[2 * k], y = P[2 * k + 1];
                // The floor of 1e-10 on the squared length avoids a division by zero: a zero
                // vector stays zero, and vectors shorter than 1e-5 are scaled by 1e5 instead of
                // reaching unit length. An ordinary vector such as (3, 4) gets f = 0.2 and becomes
                // (0.6, 0.8).
                const double f = 1.0 / std::sqrt(std::max(x * x + y * y, 1e-10));
                Q[2 * k] = x * f;
                Q[2 * k + 1] = y * f;
            }
        });
    Register(
        "MArray_Perpendicular_Double", Doubles(4), [=](int n) { MArray_Perpendicular_DoublePtr(Q, P, n); },
        [=](int n)
        {
            for (int k = 0; k < n; ++k)
            {
                // Turns the vector a quarter turn: (3, 1) becomes (-1, 3). This loop needs
                // separate arrays, because in place the first write would destroy the value that
                // the second line reads.
                Q[2 * k] = -P[2 * k + 1];
                Q[2 * k + 1] = P[2 * k];
            }
        });
    // The odd power keeps the sign, so -0.5 gives -0.125, whereas the fourth power below gives
    // 0.0625.
    Register(
        "MArray_Sqr3_Double", Doubles(2), [=](int n) { MArray_Sqr3_DoublePtr(Q, P, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = (P[i] * P[i]) * P[i];
        });
    Register(
        "MArray_Sqr4_Double", Doubles(2), [=](int n) { MArray_Sqr4_DoublePtr(Q, P, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = (P[i] * P[i]) * (P[i] * P[i]);
        });
}

// The panorama law for one element, as the scalar reference of the
// panorama families.
void PanElement(float l, float r, float g, float p, float& outL, float& outR)
{
    // For p at or above 0 the right channel stays whole and the share p of the left moves over to
    // it; below 0 the roles swap. With l = 1, r = 0.5, g = 1 and p = 0.5 the outputs are 0.5 and
    // 0.5 + 0.5 = 1. The outputs add up to (l + r) * g on both sides, and p is meant to lie in
    // [-1, 1].
    const float ll = p >= 0 ? (1 - p) * g : g, rl = p >= 0 ? 0 : -g * p;
    const float lr = p >= 0 ? p * g : 0, rr = p >= 0 ? g : (1 + p) * g;
    outL = l * ll + r * rl;
    outR = l * lr + r * rr;
}

void RegisterStereo()
{
    float* A = O().a.data();
    float* B = O().b.data();
    float* C = O().c.data();
    float* E = O().e.data();
    float* G = O().g.data();
    // The halving belongs to this direction only: 0.8 and 0.2 become 0.5 and 0.3, and the plain
    // sum and difference of the next family turn those back into 0.8 and 0.2.
    Register(
        "MArray_LRtoMS_Float", Floats(4), [=](int n) { MArray_LRtoMS_FloatPtr(C, E, A, B, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                C[i] = (A[i] + B[i]) * 0.5f;
                E[i] = (A[i] - B[i]) * 0.5f;
            }
        });
    Register(
        "MArray_MStoLR_Float", Floats(4), [=](int n) { MArray_MStoLR_FloatPtr(C, E, A, B, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                C[i] = A[i] + B[i];
                E[i] = A[i] - B[i];
            }
        });
    // This is the panorama call that passes a gain array, so three arrays are read and two
    // written. The other panorama families pass nullptr and count four.
    Register(
        "MArray_Panorama_Float", Floats(5), [=](int n) { MArray_Panorama_FloatPtr(C, E, A, B, n, 0.9f, 0.3f, 0, G); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                PanElement(A[i] * G[i], B[i] * G[i], 0.9f, 0.3f, C[i], E[i]);
        });
    // The pan position starts at -0.5 and rises by 2e-4 per element, crossing zero near element
    // 2500. Only the run of 4096 elements therefore uses both sides of the law; the shorter runs
    // stay below zero.
    Register(
        "MArray_PanoramaIncreasing_Float", Floats(4),
        [=](int n) { MArray_PanoramaIncreasing_FloatPtr(C, E, A, B, n, 0.9f, 1e-5f, -0.5f, 2e-4f, 0, nullptr); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                PanElement(A[i], B[i], 0.9f + i * 1e-5f, -0.5f + i * 2e-4f, C[i], E[i]);
        });
    Register(
        "MArray_PanoramaLaw_Float", Floats(4),
        [=](int n) { MArray_PanoramaLaw_FloatPtr(C, E, A, B, n, 0.9f, 0.3f, 1.4f, 0, nullptr); },
        [=](int n)
        {
            // The factor is the same for the whole block, so it goes into the gain once: t = 0.4 *
            // 0.3 + 1 = 1.12, and the gain becomes 0.9 * 1.12 = 1.008.
            const float t = (1.4f - 1.0f) * 0.3f + 1.0f;
            for (int i = 0; i < n; ++i)
                PanElement(A[i], B[i], 0.9f * t, 0.3f, C[i], E[i]);
        });
    Register(
        "MArray_PanoramaLawIncreasing_Float", Floats(4),
        [=](int n)
        { MArray_PanoramaLawIncreasing_FloatPtr(C, E, A, B, n, 0.9f, 1e-5f, -0.5f, 2e-4f, 1.4f, 0.0f, 0, nullptr); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                const float p = -0.5f + i * 2e-4f;
                // With a moving pan the factor has to be found for each element: 1.2 at p = -0.5,
                // falling to 1 at the centre. Scaling both outputs afterwards equals scaling the
                // gain, because PanElement is linear in it.
                const float t = 0.4f * std::fabs(p) + 1.0f;
                PanElement(A[i], B[i], 0.9f + i * 1e-5f, p, C[i], E[i]);
                C[i] *= t;
                E[i] *= t;
            }
        });
    Register(
        "MArray_PanoramaWidening_Float", Floats(4),
        [=](int n) { MArray_PanoramaWidening_FloatPtr(C, E, A, B, n, 0.9f, 0.3f, 1.5f, 0, nullptr); },
        [=](int n)
        {
            // For a width w the weights are (w + 1) * k and (1 - w) * k, here about 0.981 and
            // -0.196. Their squares add up to 1, so a signal in one channel alone keeps its power,
            // while the difference of the channels is raised against their sum by the factor 1.5.
            const float k = 0.5f / std::sqrt(1.5f * 1.5f * 0.5f + 0.5f), wa = 2.5f * k, wb = -0.5f * k;
            for (int i = 0; i < n; ++i)
                PanElement(A[i] * wa + B[i] * wb, A[i] * wb + B[i] * wa, 0.9f, 0.3f, C[i], E[i]);
        });
    Register(
        "MArray_StereoControl_Float", Floats(4), [=](int n) { MArray_StereoControl_FloatPtr(C, E, A, B, n, 1.5f, 1); },
        [=](int n)
        {
            const float k = 0.5f / std::sqrt(0.5f + 0.5f * 1.5f * 1.5f), wa = 2.5f * k, wb = -0.5f * k;
            for (int i = 0; i < n; ++i)
            {
                C[i] = A[i] * wa + B[i] * wb;
                E[i] = A[i] * wb + B[i] * wa;
            }
        });
    Register(
        "MArray_StereoControlInterpolated_Float", Floats(4),
        [=](int n) { MArray_StereoControlInterpolated_FloatPtr(C, E, A, B, n, 0.5, 1e-4, 1); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                // The width moves from 0.5 towards 1 and gets to 0.9095 at the largest size, so wb
                // stays positive and the channels are blended together. The normalizing square
                // root is needed anew for each element; at width 0.5 the weights are about 0.949
                // and 0.316.
                const double c = 0.5 + i * 1e-4;
                const float k = static_cast<float>(0.5 / std::sqrt(c * c * 0.5 + 0.5));
                const float wa = static_cast<float>((c + 1) * k), wb = static_cast<float>((1 - c) * k);
                C[i] = A[i] * wa + B[i] * wb;
                E[i] = A[i] * wb + B[i] * wa;
            }
        });
}

// All these families update F in place, one after another, so each starts from the values the
// previous ones left. F is not used outside this function.
void RegisterModulation()
{
    float* A = O().a.data();
    float* F = O().f.data();
    // Each call adds only 0.5 * 1e-6, so F drifts slowly over the many repetitions and stays far
    // from overflow.
    Register(
        "MModulationOp_Add_Float", Floats(2), [=](int n) { MModulationOp_Add_FloatPtr(F, n, 0.5f, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = F[i] + 0.5f * 1e-6f;
        });
    Register(
        "MModulationOp_Sub_Float", Floats(2), [=](int n) { MModulationOp_Sub_FloatPtr(F, n, 0.5f, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = F[i] - 0.5f * 1e-6f;
        });
    // The depth of 0.5 moves an element halfway towards the larger of the two values: -0.6 goes to
    // (0.2 + 0.6) * 0.5 - 0.6 = -0.2, and elements above 0.2 stay put. Repeated calls bring the
    // low elements up to about 0.2, and the Min family then pulls the high ones down to it.
    Register(
        "MModulationOp_Max_Float", Floats(2), [=](int n) { MModulationOp_Max_FloatPtr(F, n, 0.2f, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = (std::max(0.2f, F[i]) - F[i]) * 0.5f + F[i];
        });
    Register(
        "MModulationOp_Min_Float", Floats(2), [=](int n) { MModulationOp_Min_FloatPtr(F, n, 0.2f, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = (std::min(0.2f, F[i]) - F[i]) * 0.5f + F[i];
        });
    // The formula equals F * (1 + A) / 2, a factor between 0 and 1, so F shrinks towards zero over
    // repeated calls; for A = 0.2 the factor is 0.6.
    Register(
        "MModulationOp_Var_Mul_Float", Floats(3), [=](int n) { MModulationOp_Var_Mul_FloatPtr(F, A, n, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = (A[i] * F[i] - F[i]) * 0.5f + F[i];
        });
    Register(
        "MModulationOp_Var_Add_Float", Floats(3), [=](int n) { MModulationOp_Var_Add_FloatPtr(F, A, n, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = A[i] * 1e-6f + F[i];
        });
    Register(
        "MModulationOp_Var_Sub_Float", Floats(3), [=](int n) { MModulationOp_Var_Sub_FloatPtr(F, A, n, 1e-6f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = F[i] - A[i] * 1e-6f;
        });
    // Elements below A move halfway up to it in each call and the others stay. The Min family
    // below does the same downwards.
    Register(
        "MModulationOp_Var_Max_Float", Floats(3), [=](int n) { MModulationOp_Var_Max_FloatPtr(F, A, n, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = (std::max(A[i], F[i]) - F[i]) * 0.5f + F[i];
        });
    Register(
        "MModulationOp_Var_Min_Float", Floats(3), [=](int n) { MModulationOp_Var_Min_FloatPtr(F, A, n, 0.5f); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                F[i] = (std::min(A[i], F[i]) - F[i]) * 0.5f + F[i];
        });
}

// The envelope and interpolation shapes: each family in both forms and
// precisions against a scalar loop of the shape's formula.
template <typename ShapeArg, typename IncF, typename IdxF, typename IncD, typename IdxD, typename Formula>
void RegisterShape(const std::string& prefix, const ShapeArg& shape, IncF* incF, IdxF* idxF, IncD* incD, IdxD* idxD,
                   Formula formula)
{
    // The kernels arrive as addresses of kernel pointers and are dereferenced at each call, so a
    // build bound later is the one that runs. The lambdas below copy the shape and the formula, so
    // neither needs to outlive this call.
    float* C = O().c.data();
    float* X = O().x.data();
    double* Q = O().q.data();
    double* XD = O().xd.data();
    // A shape without the increasing form passes null and gets no such benchmark. The form by
    // indices is not tested for null and must be given. With start 0 and step 1 / n the positions
    // stay below 1: at 64 elements the last is 63 / 64 = 0.984375.
    if (incF)
        Register(
            prefix + "_GetIncreasing_Float", Floats(1), [=](int n) { (*incF)(shape, C, 0.0, 1.0 / n, n); },
            [=](int n)
            {
                for (int i = 0; i < n; ++i)
                    C[i] = static_cast<float>(formula(0.0 + i * (1.0 / n)));
            });
    // The positions come from X, random in [0, 1), so neighbouring elements can fall into
    // different pieces of a shape. The reference evaluates the formula in double and narrows the
    // result, also for the float family.
    Register(
        prefix + "_GetByIndices_Float", Floats(2), [=](int n) { (*idxF)(shape, C, X, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                C[i] = static_cast<float>(formula(X[i]));
        });
    if (incD)
        Register(
            prefix + "_GetIncreasing_Double", Doubles(1), [=](int n) { (*incD)(shape, Q, 0.0, 1.0 / n, n); },
            [=](int n)
            {
                for (int i = 0; i < n; ++i)
                    Q[i] = formula(0.0 + i * (1.0 / n));
            });
    Register(
        prefix + "_GetByIndices_Double", Doubles(2), [=](int n) { (*idxD)(shape, Q, XD, n); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
                Q[i] = formula(XD[i]);
        });
}

void RegisterShapes()
{
    namespace Shapes = MInterpolation;
    // The envelope formulas below repeat these numbers as literals, so a record and its lambda
    // have to change together for the scalar loop to stay a reference for the kernel.
    static const MEnvelopeComputerItemData linear{1, {0.25, -1.5, 0, 0, 0}}, stairs{1, {0.1, 0.5, 0.125, 8.0, -0.3}},
        pulses{1, {0.05, -1.0, 0.75, 0.1, 10.0}}, saw{1, {-0.2, 0.4, 1.3, 5.5, 0}},
        triangles{1, {0.3, -0.6, 2.0, 0, 3.25}}, sines{1, {0.15, 0.2, 0.8, 0, 9.0}};
    RegisterShape("MEnvelope_ItemLinear", linear, &MEnvelope_ItemLinear_GetIncreasing_FloatPtr,
                  &MEnvelope_ItemLinear_GetByIndices_FloatPtr, &MEnvelope_ItemLinear_GetIncreasing_DoublePtr,
                  &MEnvelope_ItemLinear_GetByIndices_DoublePtr, [](double x) { return 0.25 - 1.5 * x; });
    // Truncation goes towards zero: x = 0.4 gives 2.4, step 2, and the value 2 * -0.3 + 0.5 =
    // -0.1. Positions a little before 0.1 also truncate to step 0, so the first stair extends to
    // the left.
    RegisterShape("MEnvelope_ItemStairs", stairs, &MEnvelope_ItemStairs_GetIncreasing_FloatPtr,
                  &MEnvelope_ItemStairs_GetByIndices_FloatPtr, &MEnvelope_ItemStairs_GetIncreasing_DoublePtr,
                  &MEnvelope_ItemStairs_GetByIndices_DoublePtr,
                  [](double x) { return std::trunc((x - 0.1) * 8.0) * -0.3 + 0.5; });
    // The parity of the truncated step picks the level: x = 0.2 gives 1.5, step 1, and 0.75, while
    // x = 0.1 gives step 0 and -1.
    RegisterShape("MEnvelope_ItemPulses", pulses, &MEnvelope_ItemPulses_GetIncreasing_FloatPtr,
                  &MEnvelope_ItemPulses_GetByIndices_FloatPtr, &MEnvelope_ItemPulses_GetIncreasing_DoublePtr,
                  &MEnvelope_ItemPulses_GetByIndices_DoublePtr,
                  [](double x) { return (static_cast<int>((x - 0.05) * 10.0) & 1) ? 0.75 : -1.0; });
    RegisterShape("MEnvelope_ItemSaw", saw, &MEnvelope_ItemSaw_GetIncreasing_FloatPtr,
                  &MEnvelope_ItemSaw_GetByIndices_FloatPtr, &MEnvelope_ItemSaw_GetIncreasing_DoublePtr,
                  &MEnvelope_ItemSaw_GetByIndices_DoublePtr,
                  [](double x)
                  {
                      // The fractional part of r climbs from 0 to 1 in each period: x = 0.1 gives
                      // r = 1.65 and the value 0.65 * 1.3 + 0.4 = 1.245.
                      const double r = (x + 0.2) * 5.5;
                      return (r - std::floor(r)) * 1.3 + 0.4;
                  });
    RegisterShape("MEnvelope_ItemTriangles", triangles, &MEnvelope_ItemTriangles_GetIncreasing_FloatPtr,
                  &MEnvelope_ItemTriangles_GetByIndices_FloatPtr, &MEnvelope_ItemTriangles_GetIncreasing_DoublePtr,
                  &MEnvelope_ItemTriangles_GetByIndices_DoublePtr,
                  [](double x)
                  {
                      const double r = (x - 0.3) * 3.25;
                      // The fractional part is folded about its middle, rising to 1 at one half
                      // and falling again. Floor keeps it in [0, 1) also for negative r; x = 0.5
                      // gives r = 0.65, a fold of 0.7 and the value 0.8.
                      return (1 - std::fabs(2 * (r - std::floor(r)) - 1)) * 2.0 - 0.6;
                  });
    // The shift by a quarter period makes the wave start at its lowest point: at x = 0.15 the sine
    // is -1 and the value -0.6.
    RegisterShape("MEnvelope_ItemSines", sines, &MEnvelope_ItemSines_GetIncreasing_FloatPtr,
                  &MEnvelope_ItemSines_GetByIndices_FloatPtr, &MEnvelope_ItemSines_GetIncreasing_DoublePtr,
                  &MEnvelope_ItemSines_GetByIndices_DoublePtr,
                  [](double x) { return std::sin((x - 0.15) * 9.0 - 1.5707963267948966) * 0.8 + 0.2; });

    // These records are static, so the lambdas that read them directly, such as those for the
    // fourth-order and exponential shapes, can still do so when the benchmarks run.
    static const Shapes::Quadratic quadratic{0.75, -1.25, 0.3};
    static const Shapes::BezierQuadratic bezier{0.7, -1.1, 0.2, 0, 0.35, -0.1, 0.8, 1.25};
    static const Shapes::Cubic cubic{1.5, -0.5, 0.25, -2.0};
    static const Shapes::FourthOrder fourth{-0.25, 1.5, -2.0, 0.75, 0.5, -0.1};
    static const Shapes::DoubleFourthOrder fourths{fourth, {-0.6, -0.4, 1.1, 0.3, -0.9, 0.8}, 0.5};
    static const Shapes::Exponential expo{-0.1, 1.25, 0.2, 0.9, 2.7, 1 / 2.7};
    static const Shapes::DoubleExponential expos{expo, {-0.5, 0.8, 1.1, -0.7, 0.45, 1 / 0.45}, 0.5};
    auto fourthValue = [](const Shapes::FourthOrder& q, double x)
    {
        // The polynomial is evaluated in the shifted position, so an offset of -0.25 would put its
        // origin at x = 0.25.
        const double u = x + q.offset;
        return q.c4 * u * u * u * u + q.c3 * u * u * u + q.c2 * u * u + q.c1 * u + q.c0;
    };
    auto expoValue = [](const Shapes::Exponential& e, double x)
    {
        const double w = std::pow((x + e.offset) * e.scale, e.p);
        // The maximum keeps the base of the outer power from going negative once w passes 1; with
        // a positive q the value then rests at base + delta.
        return e.base + e.delta * (1 - std::pow(std::max(1 - w, 0.0), e.q));
    };
    RegisterShape("MInterpolation_Quadratic", quadratic, &MInterpolation_Quadratic_GetIncreasing_FloatPtr,
                  &MInterpolation_Quadratic_GetByIndices_FloatPtr, &MInterpolation_Quadratic_GetIncreasing_DoublePtr,
                  &MInterpolation_Quadratic_GetByIndices_DoublePtr,
                  [](double x) { return 0.75 * x * x - 1.25 * x + 0.3; });
    RegisterShape("MInterpolation_BezierQuadratic", bezier, &MInterpolation_BezierQuadratic_GetIncreasing_FloatPtr,
                  &MInterpolation_BezierQuadratic_GetByIndices_FloatPtr,
                  &MInterpolation_BezierQuadratic_GetIncreasing_DoublePtr,
                  &MInterpolation_BezierQuadratic_GetByIndices_DoublePtr,
                  [](double x)
                  {
                      // The position is first turned into the curve parameter t, and the quadratic
                      // is taken in t. Below x = 0.125 the root's argument would be negative, so
                      // it is held at zero and t stays at 0.35. At x = 0.925 the root is 0.8 and t
                      // = 1.35.
                      const double t = std::sqrt(std::max(0.8 * x - 0.1, 0.0)) * 1.25 + 0.35;
                      return 0.7 * t * t - 1.1 * t + 0.2;
                  });
    RegisterShape("MInterpolation_Cubic", cubic, &MInterpolation_Cubic_GetIncreasing_FloatPtr,
                  &MInterpolation_Cubic_GetByIndices_FloatPtr, &MInterpolation_Cubic_GetIncreasing_DoublePtr,
                  &MInterpolation_Cubic_GetByIndices_DoublePtr,
                  [](double x) { return 1.5 * x * x * x - 0.5 * x * x + 0.25 * x - 2.0; });
    RegisterShape("MInterpolation_FourthOrder", fourth, &MInterpolation_FourthOrder_GetIncreasing_FloatPtr,
                  &MInterpolation_FourthOrder_GetByIndices_FloatPtr,
                  &MInterpolation_FourthOrder_GetIncreasing_DoublePtr,
                  &MInterpolation_FourthOrder_GetByIndices_DoublePtr, [=](double x) { return fourthValue(fourth, x); });
    using NoIncF = MKernelPointer<void(const Shapes::DoubleFourthOrder&, float*, double, double, int)>;
    using NoIncD = MKernelPointer<void(const Shapes::DoubleFourthOrder&, double*, double, double, int)>;
    // The nulls are cast because the template has to deduce a type from them; a bare nullptr would
    // not give one. The type must also have the right call signature, since the skipped branch in
    // RegisterShape is still compiled. The formula switches halves at 0.5, with 0.5 itself in the
    // second, so it must agree with the 0.5 in the record.
    RegisterShape("MInterpolation_DoubleFourthOrder", fourths, static_cast<NoIncF*>(nullptr),
                  &MInterpolation_DoubleFourthOrder_GetByIndices_FloatPtr, static_cast<NoIncD*>(nullptr),
                  &MInterpolation_DoubleFourthOrder_GetByIndices_DoublePtr,
                  [=](double x) { return fourthValue(x < 0.5 ? fourths.first : fourths.second, x); });
    RegisterShape("MInterpolation_Exponential", expo, &MInterpolation_Exponential_GetIncreasing_FloatPtr,
                  &MInterpolation_Exponential_GetByIndices_FloatPtr,
                  &MInterpolation_Exponential_GetIncreasing_DoublePtr,
                  &MInterpolation_Exponential_GetByIndices_DoublePtr, [=](double x) { return expoValue(expo, x); });
    using NoIncEF = MKernelPointer<void(const Shapes::DoubleExponential&, float*, double, double, int)>;
    using NoIncED = MKernelPointer<void(const Shapes::DoubleExponential&, double*, double, double, int)>;
    // As with the double fourth-order shape, only the forms by indices are measured, and the split
    // at 0.5 is written both in the record and here.
    RegisterShape("MInterpolation_DoubleExponential", expos, static_cast<NoIncEF*>(nullptr),
                  &MInterpolation_DoubleExponential_GetByIndices_FloatPtr, static_cast<NoIncED*>(nullptr),
                  &MInterpolation_DoubleExponential_GetByIndices_DoublePtr,
                  [=](double x) { return expoValue(x < 0.5 ? expos.first : expos.second, x); });
}

// Catmull-Rom at one position, the scalar reference of the stretch.
float CatmullRom(const float* s, double position)
{
    // Reads the four samples from n - 1 to n + 2, so the position must be at least 1 and leave two
    // samples after its whole part. At t = 0 the result is the sample itself; halfway between 0
    // and 1, with zeros outside, it is 0.25 + 0.5 - 0.1875 = 0.5625.
    const int n = static_cast<int>(std::floor(position));
    const float t = static_cast<float>(position - n);
    const float ym1 = s[n - 1], y0 = s[n], y1 = s[n + 1], y2 = s[n + 2];
    return y0 + t * (y1 - ym1) * 0.5f + t * t * (ym1 - 2.5f * y0 + 2 * y1 - 0.5f * y2) +
           t * t * t * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1));
}

void RegisterStretchAndConvolution()
{
    float* A = O().a.data();
    float* C = O().c.data();
    std::int64_t* I = O().fixed.data();
    Register(
        "MArray_CopyIncreasingMaxCntInt64_Int64", Doubles(1),
        [=](int n)
        {
            // The kernel reports a count through this variable, and DoNotOptimize gives it a use.
            // The largest value in the sequence is 3 * 4095 = 12285, far below the 2^40 that is
            // passed.
            int written = 0;
            MArray_CopyIncreasingMaxCntInt64_Int64Ptr(I, n, 0, 3, 1ll << 40, written);
            benchmark::DoNotOptimize(written);
        },
        [=](int n)
        {
            std::int64_t v = 0;
            for (int i = 0; i < n; ++i, v += 3)
                I[i] = v;
        });
    // The source is read from index 1 on, so element -1 exists.
    Register(
        "MArrayStretch_CubicFast", Floats(1), [=](int n) { MArrayStretch_CubicFastPtr(C, n, A + 1, n, 1.0, 0.93); },
        [=](int n)
        {
            for (int k = 0; k < n; ++k)
            {
                // Each position is computed from its index, so rounding does not build up over the
                // block.
                const double position = 1.0 + 0.93 * k;
                // The test guards the end of the source. At the registered sizes it holds
                // throughout: for 64 elements the last position is 59.59, and 60.52 is still below
                // 64, so the zero is not written and every element costs an interpolation.
                C[k] = position + 0.93 <= n ? CatmullRom(A + 1, position) : 0.0f;
            }
        });
    Register(
        "MArray_SlopeFFT", Floats(2), [=](int n) { MArray_SlopeFFTPtr(C, A, n, 3.0, 44100.0); },
        [=](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                // Below a ratio of 1 the gain is held at 0 dB, which also keeps log2 away from
                // zero at the first element. Above it the gain rises by 3 dB for each doubling: a
                // ratio of 4 gives 6 dB, a factor of about 1.995.
                const double ratio = i * 44100.0 / (40.0 * n);
                C[i] = A[i] * static_cast<float>(std::pow(10.0, 3.0 * std::log2(std::max(ratio, 1.0)) / 20.0));
            }
        });
    // A 64-tap head, as the convolution engine uses it.
    static std::vector<float> kernel(64, 0.01f);
    // The source pointer starts 64 elements into A because each output reaches back 63 samples:
    // output 0 reads A[1] to A[64]. The byte count is 0, since 64 multiply-adds per element are
    // far from a plain pass over memory.
    Register(
        "MConvolutionDirect", 0, [=](int n) { MConvolutionDirectPtr(A + 64, C, n, kernel.data(), 64); },
        [=](int n)
        {
            for (int j = 0; j < n; ++j)
            {
                // The sum starts from the old output, so the convolution is added to C and does
                // not replace it.
                float sum = C[j];
                for (int k = 0; k < 64; ++k)
                    sum += kernel[k] * A[64 + j - k];
                C[j] = sum;
            }
        });
}

// The initializer runs during static initialization, so the families are registered before main
// starts; the value itself carries no information. Only lambdas and addresses are stored here, and
// the kernels are first called when the benchmarks run.
const bool kernelBenchesRegistered = []
{
    // The order of these calls is the order of registration, and it affects what the shared arrays
    // hold when a later family runs, since the families leave their results in them.
    RegisterFloatArrays();
    RegisterDoubleArrays();
    RegisterStereo();
    RegisterModulation();
    RegisterShapes();
    RegisterStretchAndConvolution();
    return true;
}();
} // namespace
