// The harness rules of the single-precision array, stereo and modulation
// families (WideRegistry.h). Families whose wide builds fuse a product into
// a sum follow the portable build within 2 ulp, or within 1e-6 of the sum of
// the magnitudes of the terms where terms cancel (each rule's terms function
// gives that sum from the call's arguments); the others must give the
// portable bits.

#include "kernels/wide/WideRegistry.h"

#include <algorithm>
#include <cmath>

// The file's names stay its own in a unity batch.
namespace WideArrayRulesFile
{
namespace
{
using P = WideParam;

// Fused families: 2 ulp, or 1e-6 of the terms' magnitudes.
constexpr WideTolerance fused{0.0, 0.0, 2, 1e-6};

WideRule Rule(std::string family, std::vector<WideParam> params, WideTolerance tolerance = {}, WideTerms terms = {},
              std::vector<double> worked = {}, std::vector<double> switchPoints = {})
{
    WideRule rule;
    rule.family = std::move(family);
    rule.params = std::move(params);
    rule.tolerance = tolerance;
    rule.terms = std::move(terms);
    rule.worked = std::move(worked);
    rule.switchPoints = std::move(switchPoints);
    return rule;
}

// Element e of array parameter k before the call, and scalar k.
double In(const WideCall& call, int k, long e)
{
    return call.Initial(k, e);
}
double Sc(const WideCall& call, int k)
{
    return call.Scalar(k);
}

// The length count / 2 of the split's outputs.
long HalfCount(int count, const std::vector<long long>&)
{
    return count < 2 ? 0 : count / 2;
}

// The source of a decimation by the factor of parameter 3: (count - 1) * factor + 1.
long DecimatedSource(int count, const std::vector<long long>& scalars)
{
    if (count <= 0)
        return 0;
    return static_cast<long>((count - 1) * scalars[3] + 1);
}

// A size x size matrix.
long Square(int count, const std::vector<long long>&)
{
    return count <= 0 ? 0 : static_cast<long>(count) * count;
}

// The double ramp of the portable build, rounded to float.
double Ramp(double start, double step, long e)
{
    return static_cast<float>(start + static_cast<double>(e) * step);
}
// The float ramp of the panorama families.
float FloatRamp(float start, float step, long e)
{
    return start + static_cast<float>(e) * step;
}

// The magnitude of the panorama coefficients that meet input l (first) and
// input r for output `right` (false: the left output), in double.
struct Coefficients
{
    double fromLeft, fromRight;
};
Coefficients Pan(double g, double p, bool right)
{
    if (p >= 0.0)
        return right ? Coefficients{std::fabs(p * g), std::fabs(g)} : Coefficients{std::fabs((1.0 - p) * g), 0.0};
    return right ? Coefficients{0.0, std::fabs((1.0 + p) * g)} : Coefficients{std::fabs(g), std::fabs(p * g)};
}

// The terms of a stereo output (parameter k of 0 and 1) with these
// coefficients: the old output when adding, the products with the inputs
// (parameters 2 and 3), each input times the gain array first.
double StereoTerms(const WideCall& call, int k, long e, Coefficients c, bool add, int gainParam)
{
    const double gain = gainParam >= 0 && !call.IsNull(gainParam) ? std::fabs(In(call, gainParam, e)) : 1.0;
    const double l = std::fabs(In(call, 2, e)) * gain;
    const double r = std::fabs(In(call, 3, e)) * gain;
    return (add ? std::fabs(In(call, k, e)) : 0.0) + l * c.fromLeft + r * c.fromRight;
}

// The width coefficients (|A|, |B|) of a width c, constant power or not.
Coefficients Width(double c, bool constantPower)
{
    const double k = constantPower ? 0.5 / std::sqrt(c * c * 0.5 + 0.5) : 0.5;
    return {std::fabs((1.0 + c) * k), std::fabs((1.0 - c) * k)};
}

// The stereo families' outputs, inputs and count: outputs in place of the
// inputs of their channel, read and written when the family adds.
std::vector<WideParam> StereoArrays(bool read)
{
    if (read)
        return {P::InOut(-2.0, 2.0, 2), P::InOut(-2.0, 2.0, 3), P::Input(-2.0, 2.0), P::Input(-2.0, 2.0), P::Count()};
    return {P::Output(2), P::Output(3), P::Input(-2.0, 2.0), P::Input(-2.0, 2.0), P::Count()};
}
std::vector<WideParam> With(std::vector<WideParam> params, std::vector<WideParam> more)
{
    params.insert(params.end(), more.begin(), more.end());
    return params;
}

const std::vector<double> gains = {1.0, 2.0, 0.8, -1.2, 0.0};
const std::vector<double> pans = {0.0, 1.0, -1.0, -0.5, 0.5, 0.3, -0.7, NAN, -0.0};
const std::vector<double> flags = {0, 1, 1};

// The four-line network step: out, d0..d3, s0..s3, in, the twelve
// coefficients, n, dense, accumulate. Unfused in every build, so the
// portable bits. No NaN among the inputs: an input NaN's sign and payload
// pass through whichever operand of a sum the compiler puts first, which may
// differ between builds; the NaNs the step forms itself (inf - inf) are the
// processor's one default NaN in every build.
const std::vector<double> NoNaN = {0.0, -0.0, 1e-40, -1e-40, INFINITY, -INFINITY, 3e38, -3e38};

WideRule FourLineStep()
{
    WideRule rule = Rule("MDelayLines_FourLineStep_Float",
                         {P::InOut(-2.0, 2.0), P::Output(), P::Output(), P::Output(), P::Output(), P::Input(-2.0, 2.0),
                          P::Input(-2.0, 2.0), P::Input(-2.0, 2.0), P::Input(-2.0, 2.0), P::Input(-2.0, 2.0),
                          P::Input(-1.0, 1.0).Length(0, 12), P::Count(), P::Values({0, 1}), P::Values({0, 0, 1, 1})});
    rule.specials = NoNaN;
    return rule;
}

// The vibrato: out (in place of in), in, the ring (length given by the
// scalar after it), length, write index, positions, offset, n. Rings of 8
// and 16 samples reach positions outside the store-ahead range and read
// sample by sample; those of 64 and 512 store runs of 20 and 468 inputs
// ahead. The same bits in every build, no NaN among the samples (as above).
WideRule CubicVibrato()
{
    WideRule rule = Rule("MDelayLines_CubicVibrato_Float",
                         {P::Output(1), P::Input(-2.0, 2.0),
                          P::InOut(-2.0, 2.0).Length([](int, const std::vector<long long>& scalars)
                                                     { return static_cast<long>(scalars[3]); }),
                          P::Values({8, 16, 64, 512}), P::Values({0, 5, 3, 63}), P::Input(-40.0, 0.0, false),
                          P::Values({5.0, 13.0, 61.0, 509.0}), P::Count()});
    rule.specials = NoNaN;
    return rule;
}
// The line stretch in place: the line (max(old, new) samples), the old
// length (the count) and the new one. New lengths near the counts differ by
// 1 and by about 1 % both ways, the others squeeze or stretch by large
// factors, or leave too few samples for a group (the second, the one the
// benchmark's single case takes, squeezes 1,024 samples by about 1 %). The
// same bits in every build, no NaN among the samples (as above).
WideRule LineStretch()
{
    WideRule rule =
        Rule("MDelayLines_Stretch_Float",
             {P::InOut(-2.0, 2.0).Length([](int count, const std::vector<long long>& scalars)
                                         { return static_cast<long>(std::max<long long>(count, scalars[2])); }),
              P::Count(), P::Values({0,  1015, 1,  2,  3,   9,   16,  17,  31,  33,  40,   64,
                                     65, 66,   67, 81, 250, 254, 258, 260, 594, 606, 1035, 4000})});
    rule.specials = NoNaN;
    return rule;
}

// The multi-tap sum: out, the ring (length given by the scalar after it),
// length, position, the delays and gains (taps of them), taps, n. Rings
// shorter than a tile of 32 are summed in pieces, the others tile by tile;
// delays up to 4,000 wrap the short rings many times over and start the
// long ones' taps anywhere. The same bits in every build, no NaN among the
// samples (as above).
WideRule TapSum()
{
    auto ofTaps = [](int, const std::vector<long long>& scalars)
    {
        return static_cast<long>(scalars[6]);
    };
    WideRule rule = Rule("MDelayLines_TapSum_Float",
                         {P::Output(),
                          P::Input(-2.0, 2.0).Length([](int, const std::vector<long long>& scalars)
                                                     { return static_cast<long>(scalars[2]); }),
                          P::Values({32, 33, 47, 1500, 31, 5, 1, 64, 200}), P::Values({0, 1, 4, 0, 1}),
                          P::Input(1.0, 4000.0, false).Length(ofTaps), P::Input(-1.0, 1.0).Length(ofTaps),
                          P::Values({1, 2, 7, 64, 3, 0, 30}), P::Count()});
    rule.specials = NoNaN;
    return rule;
}
} // namespace

std::vector<WideRule> ArrayRules()
{
    const std::vector<double> factors = {-0.625, 2.0, 0.1, 1.0, -3.5};
    const std::vector<double> small = {1.0, 2.0, 3.0, -0.5, 0.25, -4.0, 0.0};
    std::vector<WideRule> rules = {
        Rule("MArray_IsAboveThresholdAbs_Float",
             {P::Input(-1.0, 1.0), P::Count(), P::Values({0.5, 0.999, 0.0, NAN, INFINITY, 1e-40, 0.99})}, {}, {},
             {0.1, -0.7, 0.2}),
        Rule("MArray_MaxMagnitudePair_Float", {P::Input(-1.0, 1.0), P::Input(-1.0, 1.0), P::Count()}, {}, {},
             {0.1, -0.7, NAN, 0.2, -INFINITY, -0.0}),
        Rule("MArray_NegI_Float", {P::InOut(-10.0, 10.0), P::Count()}),
        Rule("MArray_CopyIncreasing_Float",
             {P::Output(), P::Count(), P::Values({0.0, 0.3, -1e3, 1e-3}), P::Values({0.25, -0.0123, 1e-7, 3.3, 0.0})}),
        Rule("MArray_ModConst_Float",
             {P::Output(1), P::Input(-9.0, 9.0), P::Count(), P::Values({1.0, -1.75, 0.0, 0.3, INFINITY, NAN, 1e-30})},
             {}, {}, {-2.5, 2.5, 7.0, -0.0}),
        Rule("MArray_SubtractFrom_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values({1.25, -3.0, 0.0, INFINITY})}),
        Rule("MArray_Derivative_Float", {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.75, -2.0, NAN})},
             {}, {}, {1.0, 3.0, 6.0}),
        Rule("MArray_MultiplyAdd_Float", {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values(factors)},
             fused,
             [](const WideCall& c, int, long e) { return std::fabs(In(c, 0, e)) + std::fabs(In(c, 1, e) * Sc(c, 3)); }),
        Rule("MArray_Multiply_Float", {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values(factors)}, {}, {},
             {-0.0, INFINITY, NAN, 1e-40}),
        Rule("MArray_Log_Float", {P::Output(1), P::Input(1e-6, 1e6), P::Count()}, {}, {},
             {0.0, -0.0, -1.0, INFINITY, NAN, 1e-40, 3.0e38, 1.0, 0.70710677}),
        Rule("MArray_Exp_Float", {P::Output(1), P::Input(-87.0, 87.0), P::Count()}, {}, {},
             {-0.0, 88.0, -88.0, 88.5, -103.0, INFINITY, -INFINITY, NAN, 1e-30}),
        Rule("MArray_Mod_Float", {P::Output(1), P::Input(-9.0, 9.0), P::Input(-3.0, 3.0), P::Count()}, {}, {},
             {-2.5, 2.5, 1.0, -1.0, 0.0}),
        Rule("MArray_MultiplyArraysComplexConjugate_Float",
             {P::Output(1).Length(2), P::Input(-4.0, 4.0).Length(2), P::Input(-4.0, 4.0).Length(2), P::Count()}, fused,
             [](const WideCall& c, int, long e)
             {
                 const long k = e / 2;
                 const double ar = In(c, 1, 2 * k), ai = In(c, 1, 2 * k + 1);
                 const double br = In(c, 2, 2 * k), bi = In(c, 2, 2 * k + 1);
                 return e % 2 == 0 ? std::fabs(ar * br) + std::fabs(ai * bi) : std::fabs(ai * br) + std::fabs(ar * bi);
             },
             {1.0, 2.0, 3.0, 4.0}),
        Rule(
            "MArray_MatrixMultiply_Float",
            {P::Output().Length(Square), P::Input(-4.0, 4.0).Length(Square), P::Input(-4.0, 4.0).Length(Square),
             P::Count()},
            fused,
            [](const WideCall& c, int, long e)
            {
                const long m = c.Count();
                const long r = e / m, col = e % m;
                double sum = 0.0;
                for (long k = 0; k < m; ++k)
                    sum += std::fabs(In(c, 1, r * m + k) * In(c, 2, k * m + col));
                return sum;
            },
            small),
        Rule("MArray_Mod1_Float", {P::Output(1), P::Input(-9.0, 9.0), P::Count()}, {}, {},
             {-0.25, -1e-9, 3.0, -0.0, 0.5}),
        Rule("MArray_Sqr4_Float", {P::Output(1), P::Input(-4.0, 4.0), P::Count()}),
        Rule("MArray_Limit_Float",
             {P::Output(1), P::Input(-2.0, 2.0), P::Count(), P::Values({-1.0, 1.0, 0.0}),
              P::Values({1.0, -1.0, 0.5, INFINITY})},
             {}, {}, {2.0, -3.0, 0.5}),
        Rule("MArray_LimitFinite_Float",
             {P::Output(1), P::Input(-2.0, 2.0), P::Count(), P::Values({-1.0, -100000.0, 0.0}),
              P::Values({1.0, 100000.0, 0.0, INFINITY})},
             {}, {}, {INFINITY, -INFINITY, NAN, 2.0, -3.0, -0.0, 0.5}),
        Rule("MArray_LimitFinitePair_Float",
             {P::InOut(-2.0, 2.0), P::InOut(-2.0, 2.0), P::Count(), P::Values({-1.0, -100000.0, 0.0}),
              P::Values({1.0, 100000.0, 0.0, INFINITY})},
             {}, {}, {INFINITY, -INFINITY, NAN, 2.0, -3.0, -0.0, 0.5}),
        Rule("MArray_LimitFinitePairPeak_Float",
             {P::InOut(-2.0, 2.0), P::InOut(-2.0, 2.0), P::Count(), P::Values({-1.0, -100000.0, 0.0}),
              P::Values({1.0, 100000.0, 0.0, INFINITY})},
             {}, {}, {INFINITY, -INFINITY, NAN, 2.0, -3.0, -0.0, 0.5}),
        Rule("MArray_AddThenMultiply_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.375, -1.0, 0.0}), P::Values(factors)}),
        Rule("MArray_MultiplyThenAdd_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values(factors), P::Values({0.375, -1.0, 0.0, 7.5})},
             fused,
             [](const WideCall& c, int, long e) { return std::fabs(In(c, 1, e) * Sc(c, 3)) + std::fabs(Sc(c, 4)); }),
        Rule("MArray_CombineI_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.8125, -1.0, 0.5}),
              P::Values(factors)},
             fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 0, e) * Sc(c, 3)) + std::fabs(In(c, 1, e) * Sc(c, 4)); }),
        Rule("MArray_Derivative2_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::State({0.0, 0.5, NAN, -1.0}),
              P::State({0.0, -0.25, 2.0})},
             {}, {}, {1.0, 3.0, 6.0}),
        Rule("MArray_Split_Float",
             {P::Output().Length(HalfCount), P::Output().Length(HalfCount), P::Input(-4.0, 4.0), P::Count()}),
        Rule("MArray_Unpad_Float", {P::Output(1), P::Input(-4.0, 4.0).Length(DecimatedSource), P::Count(),
                                    P::Values({1, 2, 3, 4, 8, 5, 16, 32, 7})}),
        Rule("MArray_UnpadAdd_Float", {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0).Length(DecimatedSource), P::Count(),
                                       P::Values({1, 2, 3, 4, 8, 5, 16, 32, 7})}),
        Rule("MArray_MultiplyIncreasing_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.9, 0.0, -2.5, 1e3}),
              P::Values({-0.037, 0.25, 1e-6, 0.1, 3.0})}),
        Rule("MArray_MultiplyAddIncreasing_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.9, 0.0, -2.5, 1e3}),
              P::Values({-0.037, 0.25, 1e-6, 0.1, 3.0})},
             fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 0, e)) + std::fabs(In(c, 1, e) * Ramp(Sc(c, 3), Sc(c, 4), e)); }),
        Rule("MArray_AddThenMultiplyAndLimit_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Count(), P::Values({0.375, -1.0}), P::Values(factors),
              P::Values({-2.0, 1.0, -1.0}), P::Values({3.0, -1.0, 0.5, 1.0})}),
        Rule("MArray_Multiply2Dst_Float",
             {P::Output(2), P::Output(), P::Input(-4.0, 4.0), P::Count(), P::Values(factors)}),
        Rule("MArray_Multiply2DstAdd_Float",
             {P::InOut(-4.0, 4.0, 2), P::InOut(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Values(factors)}, fused,
             [](const WideCall& c, int k, long e)
             { return std::fabs(In(c, k, e)) + std::fabs(In(c, 2, e) * Sc(c, 4)); }),
        Rule("MArray_MultiplyArrays2Dst_Float",
             {P::Output(2), P::Output(), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count()}),
        Rule("MArray_MultiplyArrays2DstAdd_Float",
             {P::InOut(-4.0, 4.0, 2), P::InOut(-4.0, 4.0), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count()}, fused,
             [](const WideCall& c, int k, long e)
             { return std::fabs(In(c, k, e)) + std::fabs(In(c, 2, e) * In(c, 3, e)); }),
        Rule("MArray_MultiplyArraysMul_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Values(factors)}),
        Rule("MArray_MultiplyArraysMulAdd_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Values(factors)}, fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 0, e)) + std::fabs(In(c, 1, e) * Sc(c, 4) * In(c, 2, e)); }),
        Rule("MArray_Combine_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Values({0.7, -1.0, 0.5}),
              P::Values(factors)},
             fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 1, e) * Sc(c, 4)) + std::fabs(In(c, 2, e) * Sc(c, 5)); }),
        Rule("MArray_CombineByArrays_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Input(0.0, 1.0),
              P::Input(-1.0, 1.0)},
             fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 1, e) * In(c, 4, e)) + std::fabs(In(c, 2, e) * In(c, 5, e)); }),
        Rule("MArray_CombineByArraysI_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Input(0.0, 1.0), P::Input(-1.0, 1.0)}, fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 0, e) * In(c, 3, e)) + std::fabs(In(c, 1, e) * In(c, 4, e)); }),
        Rule("MArray_CombineIncreasing_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Values({1.0, 0.3}),
              P::Values({-0.05, 0.001, -0.0123}), P::Values({0.0, -2.0, 0.5, 1e3}), P::Values({0.05, 0.25, 1e-6})},
             fused,
             [](const WideCall& c, int, long e)
             {
                 return std::fabs(In(c, 1, e) * Ramp(Sc(c, 4), Sc(c, 5), e)) +
                        std::fabs(In(c, 2, e) * Ramp(Sc(c, 6), Sc(c, 7), e));
             }),
        Rule("MArray_DryWet_Float",
             {P::Output(1), P::Input(-4.0, 4.0), P::Input(-4.0, 4.0), P::Count(), P::Input(0.0, 1.0)}, fused,
             [](const WideCall& c, int, long e)
             { return std::fabs(In(c, 1, e)) + std::fabs((In(c, 2, e) - In(c, 1, e)) * In(c, 4, e)); }),
        Rule("MArray_SumSquares_Float", {P::Output(1), P::Channels(-4.0, 4.0, 2), P::Values({1, 2, 3, 5}), P::Count()},
             fused,
             [](const WideCall& c, int, long e)
             {
                 double sum = 0.0;
                 for (int k = 0; k < static_cast<int>(Sc(c, 2)); ++k)
                     sum += c.Initial(1, e, k) * c.Initial(1, e, k);
                 return sum;
             }),
        Rule("MArray_SumSquaresAndMultiply_Float",
             {P::Output(1), P::Channels(-4.0, 4.0, 2), P::Values({1, 2, 3, 5}), P::Count(), P::Values({0.125, -3.0})},
             fused,
             [](const WideCall& c, int, long e)
             {
                 double sum = 0.0;
                 for (int k = 0; k < static_cast<int>(Sc(c, 2)); ++k)
                     sum += c.Initial(1, e, k) * c.Initial(1, e, k);
                 return sum * std::fabs(Sc(c, 4));
             }),
        Rule(
            "MArray_MovingAverage_Float",
            {P::Output(), P::Input(-4.0, 4.0), P::Count(), P::Values({1, 2, 3, 4, 6, 9, 17, 64, 7}), P::Values({0, 1})},
            {}, {}, {1.0, 1.0, 1.0, 1.0, 1.0, -3.0}),
    };
    // Matrices are size x size: sizes up to 40 keep the harness quick.
    for (WideRule& rule : rules)
        if (rule.family == "MArray_MatrixMultiply_Float")
            rule.maxCount = 40;
    return rules;
}

std::vector<WideRule> StereoRules()
{
    const std::vector<double> widths = {1.0, 0.0, 1.6, 0.4, -1.0, 2.0};
    return {
        Rule("MArray_LRtoMS_Float", StereoArrays(false)),
        FourLineStep(),
        CubicVibrato(),
        LineStretch(),
        TapSum(),
        Rule("MArray_MStoLR_Float", StereoArrays(false)),
        // outL, outR, inL, inR, n, g, p, add, gain array
        Rule("MArray_Panorama_Float",
             With(StereoArrays(true),
                  {P::Values(gains), P::Values(pans), P::Values(flags), P::Input(0.0, 1.5).Nullable()}),
             fused,
             [](const WideCall& c, int k, long e)
             { return StereoTerms(c, k, e, Pan(Sc(c, 5), Sc(c, 6), k == 1), Sc(c, 7) != 0, 8); }),
        // ..., gStart, gStep, pStart, pStep, add, gain array
        Rule("MArray_PanoramaIncreasing_Float",
             With(StereoArrays(true),
                  {P::Values({0.5, 1.0, -0.75}), P::Values({0.03125, -0.001, 0.03}), P::Values({-0.5, -1.0, 0.4375}),
                   P::Values({0.0625, 0.01, -0.03, 0.002}), P::Values(flags), P::Input(0.0, 1.5).Nullable()}),
             fused,
             [](const WideCall& c, int k, long e)
             {
                 const float g = FloatRamp(static_cast<float>(Sc(c, 5)), static_cast<float>(Sc(c, 6)), e);
                 const float p = FloatRamp(static_cast<float>(Sc(c, 7)), static_cast<float>(Sc(c, 8)), e);
                 return StereoTerms(c, k, e, Pan(g, p, k == 1), Sc(c, 9) != 0, 10);
             }),
        // ..., g, p, law, add, gain array
        Rule("MArray_PanoramaLaw_Float",
             With(StereoArrays(true), {P::Values(gains), P::Values(pans), P::Values({2.0, 0.5, 1.0, 1.5}),
                                       P::Values(flags), P::Input(0.0, 1.5).Nullable()}),
             fused,
             [](const WideCall& c, int k, long e)
             {
                 // t = 1 + (law - 1) |p| may cancel itself: its terms' magnitudes.
                 const double t = 1.0 + std::fabs((Sc(c, 7) - 1.0) * Sc(c, 6));
                 const Coefficients pan = Pan(Sc(c, 5), Sc(c, 6), k == 1);
                 return StereoTerms(c, k, e, {pan.fromLeft * t, pan.fromRight * t}, Sc(c, 8) != 0, 9);
             }),
        // ..., gStart, gStep, pStart, pStep, lawStart, lawStep, add, gain array
        Rule("MArray_PanoramaLawIncreasing_Float",
             With(StereoArrays(true),
                  {P::Values({1.0, 0.5}), P::Values({-0.015625, 0.003, 0.0}), P::Values({0.4375, -1.0, 0.9}),
                   P::Values({-0.0625, 0.01, -0.003, 0.0}), P::Values({1.5, 0.5, 2.0}), P::Values({-0.03125, 0.001}),
                   P::Values(flags), P::Input(0.0, 1.5).Nullable()}),
             fused,
             [](const WideCall& c, int k, long e)
             {
                 const float g = FloatRamp(static_cast<float>(Sc(c, 5)), static_cast<float>(Sc(c, 6)), e);
                 const float p = FloatRamp(static_cast<float>(Sc(c, 7)), static_cast<float>(Sc(c, 8)), e);
                 const float law = FloatRamp(static_cast<float>(Sc(c, 9)), static_cast<float>(Sc(c, 10)), e);
                 const double t = 1.0 + std::fabs((law - 1.0) * p);
                 const Coefficients pan = Pan(g, p, k == 1);
                 return StereoTerms(c, k, e, {pan.fromLeft * t, pan.fromRight * t}, Sc(c, 11) != 0, 12);
             }),
        // ..., g, p, width, add, gain array
        Rule("MArray_PanoramaWidening_Float",
             With(StereoArrays(true), {P::Values(gains), P::Values(pans), P::Values(widths), P::Values(flags),
                                       P::Input(0.0, 1.5).Nullable()}),
             fused,
             [](const WideCall& c, int k, long e)
             {
                 const Coefficients pan = Pan(Sc(c, 5), Sc(c, 6), k == 1);
                 const Coefficients w = Width(Sc(c, 7), true);
                 const double both = (pan.fromLeft + pan.fromRight) * (w.fromLeft + w.fromRight);
                 return StereoTerms(c, k, e, {both, both}, Sc(c, 8) != 0, 9);
             }),
        // ..., c, constantPower
        Rule("MArray_StereoControl_Float",
             With(StereoArrays(false),
                  {P::Values({1.0, 0.0, 2.0, 0.35, -1.0, NAN, 1.0000001, 0.999}), P::Values({0, 1, 1})}),
             fused,
             [](const WideCall& c, int k, long e)
             {
                 const Coefficients w = Width(Sc(c, 5), Sc(c, 6) != 0);
                 return StereoTerms(c, k, e, k == 0 ? w : Coefficients{w.fromRight, w.fromLeft}, false, -1);
             }),
        // ..., cStart, cStep, constantPower
        Rule("MArray_StereoControlInterpolated_Float",
             With(StereoArrays(false),
                  {P::Values({1.0, 0.2, 1.9, -1.0}), P::Values({0.0, 0.09, -0.1, 0.001, -0.0005}), P::Values({0, 1})}),
             fused,
             [](const WideCall& c, int k, long e)
             {
                 const Coefficients w = Width(Sc(c, 5) + static_cast<double>(e) * Sc(c, 6), Sc(c, 7) != 0);
                 return StereoTerms(c, k, e, k == 0 ? w : Coefficients{w.fromRight, w.fromLeft}, false, -1);
             }),
    };
}

std::vector<WideRule> ModulationRules()
{
    const std::vector<double> sources = {0.9, -0.5, 3.0, 0.0, NAN};
    const std::vector<double> amounts = {0.0, 0.4, 1.0, -1.0, 1.7, 0.5};
    // Blends h + (target - h) a: the terms h and (target - h) a, with the
    // target as the kernels choose it (a NaN operand keeps h).
    auto blend = [](double h, double target, double a)
    {
        return std::fabs(h) + std::fabs((target - h) * a);
    };
    auto larger = [](double m, double h)
    {
        return m > h ? m : h;
    };
    auto smaller = [](double m, double h)
    {
        return m < h ? m : h;
    };
    return {
        Rule("MModulationOp_Add_Float", {P::InOut(-4.0, 4.0), P::Count(), P::Values(sources), P::Values(amounts)}),
        Rule("MModulationOp_Sub_Float", {P::InOut(-4.0, 4.0), P::Count(), P::Values(sources), P::Values(amounts)}),
        Rule("MModulationOp_Max_Float", {P::InOut(-4.0, 4.0), P::Count(), P::Values(sources), P::Values(amounts)},
             fused,
             [=](const WideCall& c, int, long e)
             { return blend(In(c, 0, e), larger(Sc(c, 2), In(c, 0, e)), Sc(c, 3)); }),
        Rule("MModulationOp_Min_Float", {P::InOut(-4.0, 4.0), P::Count(), P::Values(sources), P::Values(amounts)},
             fused,
             [=](const WideCall& c, int, long e)
             { return blend(In(c, 0, e), smaller(Sc(c, 2), In(c, 0, e)), Sc(c, 3)); }),
        Rule("MModulationOp_Var_Mul_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values(amounts)}, fused,
             [](const WideCall& c, int, long e)
             {
                 const double h = In(c, 0, e), m = In(c, 1, e), a = Sc(c, 3);
                 return std::fabs(h) + std::fabs(a) * (std::fabs(h) + std::fabs(m * h));
             }),
        Rule("MModulationOp_Var_Add_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values(amounts)}, fused,
             [](const WideCall& c, int, long e) { return std::fabs(In(c, 0, e)) + std::fabs(In(c, 1, e) * Sc(c, 3)); }),
        Rule("MModulationOp_Var_Sub_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values(amounts)}, fused,
             [](const WideCall& c, int, long e) { return std::fabs(In(c, 0, e)) + std::fabs(In(c, 1, e) * Sc(c, 3)); }),
        Rule("MModulationOp_Var_Max_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values(amounts)}, fused,
             [=](const WideCall& c, int, long e)
             { return blend(In(c, 0, e), larger(In(c, 1, e), In(c, 0, e)), Sc(c, 3)); }),
        Rule("MModulationOp_Var_Min_Float",
             {P::InOut(-4.0, 4.0, 1), P::Input(-4.0, 4.0), P::Count(), P::Values(amounts)}, fused,
             [=](const WideCall& c, int, long e)
             { return blend(In(c, 0, e), smaller(In(c, 1, e), In(c, 0, e)), Sc(c, 3)); }),
    };
}
} // namespace WideArrayRulesFile

std::vector<WideRule> WideArrayRules()
{
    return WideArrayRulesFile::ArrayRules();
}

std::vector<WideRule> WideStereoRules()
{
    return WideArrayRulesFile::StereoRules();
}

std::vector<WideRule> WideModulationRules()
{
    return WideArrayRulesFile::ModulationRules();
}
