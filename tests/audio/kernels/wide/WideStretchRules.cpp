// The harness rules of the double-precision array families, the fixed-point
// ramp, the cubic stretch, the spectral slope and the direct convolution
// (WideRegistry.h).

#include "kernels/wide/WideRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
using P = WideParam;

WideRule StretchRule(std::string family, std::vector<WideParam> params, WideTolerance tolerance = {},
                     WideTerms terms = {}, std::vector<double> worked = {})
{
    WideRule rule;
    rule.family = std::move(family);
    rule.params = std::move(params);
    rule.tolerance = tolerance;
    rule.terms = std::move(terms);
    rule.worked = std::move(worked);
    return rule;
}

// The stretch's source: its count (parameter 3) plus the two samples after it.
long StretchSource(int, const std::vector<long long>& scalars)
{
    return std::max<long>(static_cast<long>(scalars[3]) + 2, 1);
}

// The sum of the magnitudes of the four samples around output e's position
// (start + e * step, parameters 4 and 5), scaled by the spline's largest
// coefficient sum: where the samples cancel, the fused steps may change
// more than the last bits.
double StretchTerms(const WideCall& call, int, long e)
{
    const double position = call.Scalar(4) + static_cast<double>(e) * call.Scalar(5);
    const long length = StretchSource(call.Count(), {0, 0, 0, static_cast<long long>(call.Scalar(3))});
    const long k = static_cast<long>(std::floor(position));
    double sum = 0.0;
    for (long j = k - 1; j <= k + 2; ++j)
        if (j >= 0 && j < length)
            sum += std::fabs(call.Initial(2, j));
    return 8.0 * sum;
}

// The convolution's kernel: its length (parameter 4), at least one element.
long KernelOf(int, const std::vector<long long>& scalars)
{
    return std::max<long>(static_cast<long>(scalars[4]), 1);
}
// The block sine: random phases in the second quadrant (a pass of them
// takes the cosine kernel alone), worked ones in the first (the sine
// kernel alone), the special values mixed in (both kernels and the pick),
// the ends of the reduction's range and phases past it (the library): the
// portable build's bits.
WideRule SineRule()
{
    WideRule rule = StretchRule("MArray_Sin_Double", {P::Output(1), P::Input(1.0, 2.0), P::Count()}, {}, {},
                                {0.1, 0.7, 0.3, -0.5, 0.0});
    rule.switchPoints = {1.5e6, -1.5e6, 1499999.9, 1e7, 2.4, -2.4, 4.0, -40.0};
    return rule;
}
} // namespace

std::vector<WideRule> WideStretchRules()
{
    std::vector<WideRule> rules = {
        // Exact 64-bit integer arithmetic: the same positions and count in
        // every build, wrapping runs and a start above the maximum included.
        StretchRule("MArray_CopyIncreasingMaxCntInt64_Int64",
                    {P::Output(), P::Count(), P::Values({0.0, 3.0, -4294967296.0, 4611686018427387904.0, 1e12}),
                     P::Values({4294967296.0, 1.0, 0.0, -7.0, 1610612736.0, 4611686018427387904.0}),
                     P::Values({12884901888.0, 40.0, -1.0, 1e15, 0.0, 4611686018427387904.0, 2147483647.0}),
                     P::State({-99.0})}),
        // 2 ulp, or 1e-6 of the samples' magnitudes where they cancel; the
        // integer positions of step 1 are exact. A start of -1, a step of 0
        // or NaN give zeros.
        StretchRule("MArrayStretch_CubicFast",
                    {P::Output(), P::Count(), P::Input(-2.0, 2.0, false).Length(StretchSource),
                     P::Values({5.0, 40.0, 300.0, 2000.0, 0.0}), P::Values({1.0, 1.25, 3.5, -1.0}),
                     P::Values({1.0, 0.37, 1.6, 0.999, 0.5, NAN, 2.25, 0.0})},
                    {0.0, 0.0, 2, 1e-6}, StretchTerms),
        // The lane logarithm and exponential against the C library's: a
        // last-bit difference of the logarithm grows with |k ln q| (up to
        // about 16 at 12 dB per octave and 96 kHz).
        // The harness cannot place the samples before the input, so it runs
        // kernels of one tap (and none) only: longer kernels are the
        // convolution tests' (WideConvolutionTest.cpp). Fused against the
        // portable products and sums: 1e-6 of the terms' magnitudes.
        StretchRule("MConvolutionDirect",
                    {P::Input(-1.0, 1.0), P::InOut(-1.0, 1.0), P::Count(), P::Input(-1.0, 1.0).Length(KernelOf),
                     P::Values({1.0, 0.0})},
                    {0.0, 0.0, 2, 1e-6},
                    [](const WideCall& call, int, long e)
                    { return std::fabs(call.Initial(1, e)) + std::fabs(call.Initial(0, e) * call.Initial(3, 0)); }),
        StretchRule("MArray_SlopeFFT",
                    {P::Output(1), P::Input(0.0, 2.0), P::Count(), P::Values({0.0, 6.020599913, -4.5, 12.0, 3.0}),
                     P::Values({44100.0, 48000.0, 96000.0, 8000.0})},
                    {0.0, 2e-5, 0}),
    };
    return rules;
}

std::vector<WideRule> WideDoubleRules()
{
    const std::vector<double> factors = {-0.625, 2.0, 0.1, 1.0, -3.5};
    return {
        StretchRule("MArray_NegI_Double", {P::InOut(-10.0, 10.0), P::Count()}),
        StretchRule(
            "MArray_CopyIncreasing_Double",
            {P::Output(), P::Count(), P::Values({0.0, 0.3, -1e3, 1e-3}), P::Values({0.25, -0.0123, 1e-7, 3.3, 0.0})},
            {0.0, 0.0, 1}),
        // As the portable build: a NaN source gives the upper bound.
        StretchRule("MArray_Limit_Double",
                    {P::Output(1), P::Input(-2.0, 2.0), P::Count(), P::Values({-1.0, 1.0, 0.0}),
                     P::Values({1.0, -1.0, 0.5, INFINITY})},
                    {}, {}, {2.0, -3.0, 0.5}),
        StretchRule("MArray_AddThenMultiply_Double",
                    {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.375, -1.0, 0.0}), P::Values(factors)}),
        // One fused step against the portable product and sum: 1 ulp, or
        // 1e-15 of the terms where they cancel.
        StretchRule("MArray_MultiplyThenAdd_Double",
                    {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values(factors), P::Values({0.375, -1.0, 0.0})},
                    {0.0, 0.0, 1, 1e-15},
                    [](const WideCall& call, int, long e)
                    { return std::fabs(call.Initial(1, e) * call.Scalar(3)) + std::fabs(call.Scalar(4)); }),
        // The fused sum of squares changes it by one rounding, the square root,
        // the division and the product carry that on: 3 ulp.
        StretchRule("MArray_Normalize_Double", {P::Output(1).Length(2), P::Input(-4.0, 4.0).Length(2), P::Count()},
                    {0.0, 0.0, 3}, {}, {3.0, 4.0, 0.0, 0.0, 1e-6, 0.0}),
        StretchRule("MArray_Perpendicular_Double", {P::Output(1).Length(2), P::Input(-4.0, 4.0).Length(2), P::Count()}),
        StretchRule("MArray_Sqr3_Double", {P::Output(1), P::Input(-4.0, 4.0), P::Count()}),
        StretchRule("MArray_Sqr4_Double", {P::Output(1), P::Input(-4.0, 4.0), P::Count()}),
        SineRule(),
    };
}
