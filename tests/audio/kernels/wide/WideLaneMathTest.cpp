// The lane functions, the packed division and the truncating conversion of
// the wide builds, through the test families: the special lanes exactly, and
// a seeded sample of each function's range against the C library in double
// precision (the numpy reference check, lane_math_reference.py, covers 10^7
// points per function). Values are computed in full 8-lane blocks, where the
// lane code runs.

#include "kernels/wide/WideProbe.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
using F = WideProbeFunction;

// function(x) in lane `lane` of one 8-lane block whose other lanes hold
// `others`, in both wide builds (which must agree bit for bit).
float InLane(F function, float x, int lane = 3, float others = 0.5f)
{
    float in[8], out[8], again[8];
    for (float& v : in)
        v = others;
    in[lane] = x;
    WideProbe_LaneFloat_AVX2(out, in, 8, static_cast<int>(function));
    WideProbe_LaneFloat_AVX512(again, in, 8, static_cast<int>(function));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out[lane]), std::bit_cast<std::uint32_t>(again[lane]));
    return out[lane];
}

std::uint32_t Bits(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

// All lanes of a long array through the lanes (a multiple of 8 elements).
std::vector<float> Lanes(F function, const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    WideProbe_LaneFloat_AVX2(out.data(), in.data(), static_cast<int>(in.size()), static_cast<int>(function));
    return out;
}

double UlpsFrom(float value, double reference)
{
    const float nearest = static_cast<float>(reference);
    const double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return std::fabs(static_cast<double>(value) - reference) / ulp;
}
} // namespace

// The special lanes of the exponential and the logarithm.
TEST(WideLaneMath, ExponentialAndLogarithmSpecialLanes)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    EXPECT_EQ(InLane(F::Exp, 0.0f), 1.0f);
    EXPECT_EQ(InLane(F::Exp, 87.3f), INFINITY);
    EXPECT_EQ(InLane(F::Exp, 88.0f), INFINITY); // also below the true overflow
    EXPECT_EQ(Bits(InLane(F::Exp, -87.3f)), 0u);
    EXPECT_EQ(Bits(InLane(F::Exp, -1000.0f)), 0u);
    EXPECT_EQ(Bits(InLane(F::Exp, -INFINITY)), 0u);
    EXPECT_EQ(InLane(F::Exp, INFINITY), INFINITY);
    const float tiny = InLane(F::Exp, -87.2f);
    EXPECT_TRUE(std::isnormal(tiny) && tiny > 0.0f && tiny < 2e-38f) << tiny;
    const float nan = std::bit_cast<float>(0x7FC01234u);
    EXPECT_EQ(Bits(InLane(F::Exp, nan)), 0x7FC01234u);

    EXPECT_EQ(Bits(InLane(F::Log, 1.0f)), 0u); // exactly +0
    EXPECT_NEAR(InLane(F::Log, 0.5f), -0.69314718f, 1e-7f);
    EXPECT_EQ(InLane(F::Log, 0.0f), -INFINITY);
    EXPECT_EQ(InLane(F::Log, -0.0f), -INFINITY);
    EXPECT_EQ(InLane(F::Log, 1e-40f), -INFINITY);
    EXPECT_EQ(InLane(F::Log, -1e-40f), -INFINITY);
    EXPECT_EQ(Bits(InLane(F::Log, -1.0f)), 0x7FC00101u);
    EXPECT_EQ(Bits(InLane(F::Log, -INFINITY)), 0x7FC00101u);
    EXPECT_EQ(InLane(F::Log, INFINITY), INFINITY);
    EXPECT_EQ(Bits(InLane(F::Log, nan)), 0x7FC01234u);
    EXPECT_NEAR(InLane(F::Log, 1.17549435e-38f), -87.336544f, 1e-5f);
}

TEST(WideLaneMath, PowerIsTheExponentialOfTheLogarithm)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    float base[8] = {0.0f, 1.0f, 1.0f, -0.5f, 2.0f, 0.0f, 10.0f, 4.0f};
    float exponent[8] = {2.0f, 123.0f, -7.5f, 2.0f, 10.0f, -1.0f, -2.0f, 0.5f};
    float out[8];
    WideProbe_PowFloat_AVX2(out, base, exponent, 8);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_TRUE(std::isnan(out[3])) << "negative bases give NaN in the lanes (powf gives 0.25)";
    EXPECT_NEAR(out[4], 1024.0f, 1024.0f * 2e-6f);
    EXPECT_EQ(out[5], INFINITY);
    EXPECT_NEAR(out[6], 0.01f, 0.01f * 1e-6f);
    EXPECT_NEAR(out[7], 2.0f, 2e-6f);
}

// The worked values of the sine and every lane on its own rule: a lane
// beyond the 32-bit range beside an infinite lane gives 0, the infinite
// lane NaN.
TEST(WideLaneMath, SineAndCosineLanes)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    EXPECT_EQ(Bits(InLane(F::Sin, 0.0f)), 0u);
    EXPECT_EQ(Bits(InLane(F::Sin, -0.0f)), 0x80000000u);
    EXPECT_EQ(InLane(F::Sin, 1.5707964f), 1.0f);
    EXPECT_EQ(InLane(F::Sin, 0.7853982f), 0.70710683f);
    EXPECT_EQ(InLane(F::Sin, 0.5f), 0.47942555f);
    EXPECT_EQ(InLane(F::Sin, 2.0f), 0.9092974f);
    EXPECT_EQ(InLane(F::Sin, 100.0f), -0.50636566f);
    EXPECT_EQ(InLane(F::Sin, -100.0f), 0.50636566f);
    EXPECT_FLOAT_EQ(InLane(F::Sin, 3.1415927f), -8.742278e-8f);
    EXPECT_EQ(InLane(F::Cos, 0.0f), 1.0f);
    EXPECT_NEAR(InLane(F::Cos, 3.1415927f), -1.0f, 1e-7f);
    EXPECT_NEAR(InLane(F::Cos, -2.0f), std::cos(2.0), 1e-7);

    float in[8] = {0.5f, 3e9f, INFINITY, -3e9f, NAN, 1.0f, -INFINITY, 2.0f};
    float out[8];
    for (const F function : {F::Sin, F::Cos})
    {
        WideProbe_LaneFloat_AVX2(out, in, 8, static_cast<int>(function));
        const bool sine = function == F::Sin;
        EXPECT_EQ(out[0], sine ? InLane(F::Sin, 0.5f) : InLane(F::Cos, 0.5f));
        EXPECT_EQ(std::fabs(out[1]), sine ? 0.0f : 1.0f) << "beyond the integer range";
        EXPECT_TRUE(std::isnan(out[2])) << "an infinite lane beside one beyond the integer range";
        EXPECT_EQ(std::fabs(out[3]), sine ? 0.0f : 1.0f);
        EXPECT_TRUE(std::isnan(out[4]));
        EXPECT_TRUE(std::isnan(out[6]));
        EXPECT_EQ(out[7], sine ? InLane(F::Sin, 2.0f) : InLane(F::Cos, 2.0f));
    }
    EXPECT_TRUE(std::isnan(InLane(F::Sin, INFINITY))) << "the infinity alone";
}

TEST(WideLaneMath, DoubleSineAndCosineLanes)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    double in[4] = {0.5, 3e10, INFINITY, -2.0};
    double sines[4], cosines[4];
    WideProbe_LaneDouble_AVX2(sines, in, 4, static_cast<int>(F::Sin));
    WideProbe_LaneDouble_AVX512(cosines, in, 4, static_cast<int>(F::Cos));
    EXPECT_NEAR(sines[0], std::sin(0.5), 3e-16);
    EXPECT_EQ(sines[1], 0.0);
    EXPECT_TRUE(std::isnan(sines[2]));
    EXPECT_NEAR(sines[3], std::sin(-2.0), 3e-16);
    EXPECT_NEAR(cosines[0], std::cos(0.5), 3e-16);
    EXPECT_EQ(cosines[1], 1.0);
    EXPECT_TRUE(std::isnan(cosines[2]));
    EXPECT_NEAR(cosines[3], std::cos(-2.0), 3e-16);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> range(-1e4, 1e4);
    std::vector<double> x(1 << 16), s(x.size()), c(x.size());
    for (double& v : x)
        v = range(random);
    WideProbe_LaneDouble_AVX2(s.data(), x.data(), static_cast<int>(x.size()), static_cast<int>(F::Sin));
    WideProbe_LaneDouble_AVX2(c.data(), x.data(), static_cast<int>(x.size()), static_cast<int>(F::Cos));
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max({worst, std::fabs(s[i] - std::sin(x[i])), std::fabs(c[i] - std::cos(x[i]))});
    EXPECT_LT(worst, 2e-15);
}

// tanh: the polynomial to 0.625, the exponential branch above, exactly 1
// wherever the exponential overflows (43.65 to 44.4 included: there the
// refined reciprocal of infinity would be NaN) and beyond; odd.
TEST(WideLaneMath, HyperbolicTangentLanes)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    EXPECT_EQ(Bits(InLane(F::Tanh, 0.0f)), 0u);
    EXPECT_EQ(Bits(InLane(F::Tanh, -0.0f)), 0x80000000u);
    EXPECT_NEAR(InLane(F::Tanh, 0.625f), std::tanh(0.625), 1e-7);
    EXPECT_NEAR(InLane(F::Tanh, 0.62500006f), std::tanh(0.62500006), 1e-7);
    for (const float x : {43.65f, 43.7f, 44.0f, 44.39f, 44.4f, 44.41f, 50.0f, 1e30f, INFINITY})
    {
        EXPECT_EQ(InLane(F::Tanh, x), 1.0f) << x;
        EXPECT_EQ(InLane(F::Tanh, -x), -1.0f) << x;
    }
    EXPECT_TRUE(std::isnan(InLane(F::Tanh, NAN)));
    EXPECT_EQ(InLane(F::Tanh, -3.0f), -InLane(F::Tanh, 3.0f));
}

// atan: both bounds of the middle range belong to it; infinities give
// +-pi/2; NaN stays NaN.
TEST(WideLaneMath, ArcTangentLanes)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    for (const float x : {0.41421354f, 0.41421357f, 0.4142136f, 2.4142134f, 2.4142137f, 2.414214f, 1.0f, 1e30f})
        EXPECT_NEAR(InLane(F::Atan, x), std::atan(static_cast<double>(x)), 2e-7) << x;
    EXPECT_EQ(InLane(F::Atan, INFINITY), 1.5707964f);
    EXPECT_EQ(InLane(F::Atan, -INFINITY), -1.5707964f);
    EXPECT_EQ(Bits(InLane(F::Atan, -0.0f)), 0x80000000u);
    EXPECT_TRUE(std::isnan(InLane(F::Atan, NAN)));
}

// What the clipping curves lean on: the lane tanh is exactly +-1 from
// |x| = 10 on (every float of [10, 50] in steps of 2^-10, 40961 of them, and
// their negatives: finite, never NaN) and within 1e-6 of tanhf on both sides
// of its switch at 0.625; the lane atan within 1e-6 of atanf on both sides of
// both bounds of its middle range (16 floats each way).
TEST(WideLaneMath, TanhSaturatesFromTenAndBothFunctionsMeetTheLibraryAtTheirSwitches)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    std::vector<float> x;
    for (int i = 0; i <= 40 * 1024; ++i)
        x.push_back(10.0f + static_cast<float>(i) / 1024.0f);
    while (x.size() % 8 != 0)
        x.push_back(50.0f);
    const std::vector<float> positive = Lanes(F::Tanh, x);
    for (float& v : x)
        v = -v;
    const std::vector<float> negative = Lanes(F::Tanh, x);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ(positive[i], 1.0f) << -x[i];
        ASSERT_EQ(negative[i], -1.0f) << x[i];
    }
    const struct
    {
        F function;
        float at;
    } switches[] = {{F::Tanh, 0.625f}, {F::Atan, 0.41421357f}, {F::Atan, 2.4142137f}};
    for (const auto& c : switches)
    {
        std::vector<float> near;
        float below = c.at, above = c.at;
        near.push_back(c.at);
        for (int k = 0; k < 16; ++k)
        {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, INFINITY);
            near.push_back(below);
            near.push_back(above);
            near.push_back(-below);
            near.push_back(-above);
        }
        while (near.size() % 8 != 0)
            near.push_back(c.at);
        const std::vector<float> y = Lanes(c.function, near);
        for (std::size_t i = 0; i < near.size(); ++i)
        {
            const float library = c.function == F::Tanh ? std::tanh(near[i]) : std::atan(near[i]);
            EXPECT_NEAR(y[i], library, 1e-6) << near[i];
        }
    }
}

namespace
{
struct RangeCase
{
    F function;
    double low, high;
    bool logarithmic; // |x| spread evenly in log
    double absolute;  // bound of the absolute error; 0: use ulps
    double ulps;
};
} // namespace

// A seeded sample of each range against the C library in double precision.
TEST(WideLaneMath, LanesAgreeWithTheLibraryOverTheirRanges)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const RangeCase cases[] = {
        {F::Exp, -87.29, 87.29, false, 0.0, 4.0}, {F::Log, -87.0, 88.0, true, 0.0, 4.0},
        {F::Sin, -1e4, 1e4, false, 2e-6, 0.0},    {F::Cos, -1e4, 1e4, false, 2e-6, 0.0},
        {F::Tanh, -12.0, 12.0, false, 1e-6, 0.0}, {F::Atan, -1e3, 1e3, false, 1e-6, 0.0},
    };
    std::mt19937 random(5);
    for (const RangeCase& c : cases)
    {
        std::uniform_real_distribution<double> range(c.low, c.high);
        std::vector<float> x(1 << 18);
        for (float& v : x)
            v = static_cast<float>(c.logarithmic ? std::exp(range(random)) : range(random));
        const std::vector<float> y = Lanes(c.function, x);
        double worst = 0.0;
        float at = 0.0f;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double xi = x[i];
            const double reference = c.function == F::Exp    ? std::exp(xi)
                                     : c.function == F::Log  ? std::log(xi)
                                     : c.function == F::Sin  ? std::sin(xi)
                                     : c.function == F::Cos  ? std::cos(xi)
                                     : c.function == F::Tanh ? std::tanh(xi)
                                                             : std::atan(xi);
            const double error = c.absolute > 0.0 ? std::fabs(y[i] - reference) : UlpsFrom(y[i], reference);
            if (!(error <= worst))
            {
                worst = error;
                at = x[i];
            }
        }
        EXPECT_LE(worst, c.absolute > 0.0 ? c.absolute : c.ulps)
            << "function " << static_cast<int>(c.function) << " at " << at;
    }
    // pow within 1e-6 (1 + |y ln x|) relative.
    std::uniform_real_distribution<double> logBase(-7.0, 7.0), power(-10.0, 10.0);
    std::vector<float> base(1 << 18), exponent(base.size()), out(base.size());
    for (std::size_t i = 0; i < base.size(); ++i)
    {
        base[i] = static_cast<float>(std::exp(logBase(random)));
        exponent[i] = static_cast<float>(power(random));
    }
    WideProbe_PowFloat_AVX2(out.data(), base.data(), exponent.data(), static_cast<int>(base.size()));
    for (std::size_t i = 0; i < base.size(); ++i)
    {
        const double b = base[i], k = exponent[i];
        const double reference = std::pow(b, k);
        ASSERT_LE(std::fabs(out[i] - reference), 1e-6 * (1.0 + std::fabs(k * std::log(b))) * reference)
            << b << " ^ " << k;
    }
}

// Packed division: the refined reciprocal within 3 ulp of the exact
// quotient, and the exact quotient where the refinement would give NaN or 0
// (divisors 0, subnormal, infinite or of 2^126 and more; infinite or
// overflowing quotients).
// Single elements divide exactly.
TEST(WideLaneMath, PackedDivisionRefinesTheReciprocal)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> range(-1e3f, 1e3f);
    std::vector<float> n(4096), d(4096), q(4096);
    for (std::size_t i = 0; i < n.size(); ++i)
    {
        n[i] = range(random);
        d[i] = range(random);
    }
    WideProbe_DivideFloat_AVX2(q.data(), n.data(), d.data(), 4096);
    for (std::size_t i = 0; i < n.size(); ++i)
        ASSERT_LE(UlpsFrom(q[i], static_cast<double>(n[i]) / d[i]), 3.0) << n[i] << " / " << d[i];

    float nn[8] = {1.0f, -1.0f, 0.0f, 1.0f, INFINITY, 3e38f, 1.0f, 1.0f};
    float dd[8] = {0.0f, 0.0f, 0.0f, INFINITY, 2.0f, 1e-3f, 1e-40f, 3.0f};
    float out[8];
    WideProbe_DivideFloat_AVX512(out, nn, dd, 8);
    EXPECT_EQ(out[0], INFINITY);
    EXPECT_EQ(out[1], -INFINITY);
    EXPECT_TRUE(std::isnan(out[2]));
    EXPECT_EQ(Bits(out[3]), 0u);
    EXPECT_EQ(out[4], INFINITY);
    EXPECT_EQ(out[5], INFINITY);
    EXPECT_EQ(out[6], 1.0f / 1e-40f);
    EXPECT_LE(UlpsFrom(out[7], 1.0 / 3.0), 3.0);
    // A divisor of 2^126 or more: its reciprocal estimate is flushed to 0.
    float big[8] = {3e38f, 3e38f, 1e38f, -2e38f, 1.0f, 1.0f, 1.0f, 1.0f};
    float bigDivisors[8] = {3e38f, 1e38f, 9e37f, 1e38f, 1.0f, 1.0f, 1.0f, 1.0f};
    WideProbe_DivideFloat_AVX2(out, big, bigDivisors, 8);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 3e38f / 1e38f);
    EXPECT_EQ(out[2], 1e38f / 9e37f);
    EXPECT_EQ(out[3], -2.0f);
    float single;
    WideProbe_DivideFloat_AVX2(&single, &nn[7], &dd[7], 1);
    EXPECT_EQ(single, 1.0f / 3.0f);
}

// The conversion toward zero: NaN and values outside the 32-bit range give
// 0x80000000 in lanes and single elements alike.
TEST(WideLaneMath, TruncationGivesTheIndefiniteIntegerOutOfRange)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const float in[11] = {2.5f,           -2.5f,         NAN,    3e9f,  -3e9f,    INFINITY,
                          -2147483648.0f, 2147483520.0f, -0.75f, 1e10f, -INFINITY};
    const std::int32_t expected[11] = {2,         -2,         INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                       INT32_MIN, 2147483520, 0,         INT32_MIN, INT32_MIN};
    // 11 elements: one block of 8, then three single elements; and all singly.
    std::int32_t block[11], singles[11];
    WideProbe_TruncateFloat_AVX2(block, in, 11);
    for (int i = 0; i < 11; ++i)
        WideProbe_TruncateFloat_AVX2(&singles[i], &in[i], 1);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(block[i], expected[i]) << in[i];
        EXPECT_EQ(singles[i], expected[i]) << in[i];
    }
    const double inD[3] = {NAN, 2147483647.9, -2147483648.9};
    double outD[3];
    WideProbe_TruncateDouble_AVX2(outD, inD, 3);
    EXPECT_EQ(outD[0], -2147483648.0);
    EXPECT_EQ(outD[1], 2147483647.0);
    EXPECT_EQ(outD[2], -2147483648.0);
    WideProbe_TruncateDouble_AVX2(outD, inD, 1);
    EXPECT_EQ(outD[0], -2147483648.0);
}
