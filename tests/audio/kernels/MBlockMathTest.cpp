#include "kernels/MBlockMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
// Distance in representable values between a and b (both finite): the bit
// patterns mapped to one increasing integer line.
template <typename T, typename Bits>
long long UlpDistance(T a, T b)
{
    auto line = [](T v)
    {
        const auto bits = static_cast<long long>(std::bit_cast<Bits>(v));
        constexpr long long sign = 1LL << (8 * sizeof(Bits) - 1);
        return (bits & sign) != 0 ? -(bits & ~sign) : bits;
    };
    const long long d = line(a) - line(b);
    return d < 0 ? -d : d;
}

// Runs the block function on the inputs (in place and out of place, over
// several block splits) and returns the largest distance from the
// correctly rounded reference; elements where the reference is not finite
// must match the C library bit for bit (NaN for NaN).
template <typename T, typename Bits, typename Block, typename Reference, typename Library>
long long WorstError(const std::vector<T>& inputs, Block block, Reference reference, Library library)
{
    std::vector<T> out(inputs.size());
    block(out.data(), inputs.data(), static_cast<int>(inputs.size()));
    std::vector<T> inPlace = inputs;
    block(inPlace.data(), inPlace.data(), static_cast<int>(inPlace.size()));
    long long worst = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        // Compared before the assertion is made: millions of elements pass,
        // and each assertion that passes builds a result of its own.
        if (std::bit_cast<Bits>(out[i]) != std::bit_cast<Bits>(inPlace[i]))
        {
            EXPECT_EQ(std::bit_cast<Bits>(out[i]), std::bit_cast<Bits>(inPlace[i])) << inputs[i];
        }
        const T x = inputs[i];
        const T expected = static_cast<T>(reference(static_cast<long double>(x)));
        if (!std::isfinite(expected) || !std::isfinite(x))
        {
            const T lib = library(x);
            if (std::isnan(lib))
                EXPECT_TRUE(std::isnan(out[i])) << x;
            else
                EXPECT_EQ(std::bit_cast<Bits>(out[i]), std::bit_cast<Bits>(lib)) << x;
            continue;
        }
        const long long d = UlpDistance<T, Bits>(out[i], expected);
        if (d > worst)
            worst = d;
        if (d > 2)
        {
            ADD_FAILURE() << "x " << x << " got " << out[i] << " expected " << expected;
            return d;
        }
    }
    return worst;
}

// Every stride-th float bit pattern from first to last (both included).
std::vector<float> FloatPatterns(float first, float last, std::uint32_t stride)
{
    std::vector<float> v;
    const std::uint32_t a = std::bit_cast<std::uint32_t>(first);
    const std::uint32_t b = std::bit_cast<std::uint32_t>(last);
    for (std::uint64_t k = a; k <= b; k += stride)
        v.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(k)));
    v.push_back(last);
    return v;
}

std::vector<float> Negated(std::vector<float> v)
{
    for (float& x : v)
        x = -x;
    return v;
}

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr float InfF = std::numeric_limits<float>::infinity();

auto SinBlock = [](double* o, const double* i, int n)
{
    MBlockSin(o, i, n);
};
auto SinRef = [](long double x)
{
    return sinl(x);
};
auto SinLib = [](double x)
{
    return std::sin(x);
};
auto LogBlock = [](float* o, const float* i, int n)
{
    MBlockLogF(o, i, n);
};
// The float functions' references are the double-precision ones: 29 bits
// beyond a float's, so rounded to float they are the correctly rounded
// result but within about 2^-29 of an ulp of a rounding boundary, which the
// 1-ulp bound does not feel; and far cheaper than the extended-precision
// ones where the x87 unit is emulated (the runs on an emulated processor).
auto LogRef = [](long double x)
{
    return std::log(static_cast<double>(x));
};
auto LogLib = [](float x)
{
    return std::log(x);
};
auto ExpBlock = [](float* o, const float* i, int n)
{
    MBlockExpF(o, i, n);
};
auto ExpRef = [](long double x)
{
    return std::exp(static_cast<double>(x));
};
auto ExpLib = [](float x)
{
    return std::exp(x);
};
} // namespace

TEST(MBlockMath, SineWithinOneUlpOverDenseGrids)
{
    struct Grid
    {
        double from, to;
        int points;
    };
    // The phases of a modulation run (a turn and a block beyond it), the
    // neighbourhood of zero, and the far end of the reduction's range.
    const Grid grids[] = {
        {0.0, 2.0 * std::numbers::pi + 100.0, 2000003},
        {-40.0, 40.0, 1000003},
        {-1e-3, 1e-3, 200001},
        {1.4e6, 1.5e6, 500001},
        {-1.5e6, 1.5e6, 1000001},
    };
    for (const Grid& g : grids)
    {
        std::vector<double> x;
        for (int k = 0; k < g.points; ++k)
            x.push_back(g.from + (g.to - g.from) * k / (g.points - 1));
        EXPECT_LE((WorstError<double, std::uint64_t>(x, SinBlock, SinRef, SinLib)), 1) << g.from << " " << g.to;
    }
}

TEST(MBlockMath, SineNearMultiplesOfHalfPi)
{
    // The reduction's hard cases: results near zero and near one, where the
    // reduced argument loses the most leading bits.
    std::vector<double> x;
    for (long long k = -1000; k <= 1000; ++k)
        for (long long scale : {1LL, 997LL, 953125LL})
        {
            const double c = static_cast<double>(k * scale) * (std::numbers::pi / 2.0);
            if (std::fabs(c) > 1.5e6)
                continue;
            double v = c;
            for (int step = 0; step < 4; ++step)
                v = std::nextafter(v, -Inf);
            for (int step = 0; step < 9; ++step, v = std::nextafter(v, Inf))
                x.push_back(v);
        }
    EXPECT_LE((WorstError<double, std::uint64_t>(x, SinBlock, SinRef, SinLib)), 1);
}

TEST(MBlockMath, SineSpecialValuesAsTheLibrary)
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    const std::vector<double> x = {0.0,
                                   -0.0,
                                   denormal,
                                   -denormal,
                                   1e-310,
                                   std::numeric_limits<double>::min(),
                                   1e-200,
                                   1.5e6,
                                   -1.5e6,
                                   std::nextafter(1.5e6, Inf),
                                   1e7,
                                   -3e9,
                                   1e300,
                                   std::numeric_limits<double>::max(),
                                   Inf,
                                   -Inf,
                                   std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> out(x.size());
    MBlockSin(out.data(), x.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double lib = std::sin(x[i]);
        if (std::isnan(lib))
            EXPECT_TRUE(std::isnan(out[i])) << x[i];
        else if (std::fabs(x[i]) >= 1.5e6 || x[i] == 0.0)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(out[i]), std::bit_cast<std::uint64_t>(lib)) << x[i];
        else
            EXPECT_LE((UlpDistance<double, std::uint64_t>(out[i], lib)), 1) << x[i];
    }
}

TEST(MBlockMath, SineGivesAnElementTheSameBitsInAnyPass)
{
    // A pass whose elements lie in quadrants of one parity evaluates one
    // kernel, a mixed pass both and picks: runs of 64 phases inside each
    // quadrant from -4 to 4 (signs of both kinds), each element alone, in
    // its uniform pass, and paired with a phase of the other parity.
    std::vector<double> x;
    for (int q = -4; q <= 4; ++q)
        for (int k = 0; k < 64; ++k)
            x.push_back(q * (std::numbers::pi / 2.0) - 0.78 + 1.56 * k / 63.0);
    std::vector<double> whole(x.size());
    MBlockSin(whole.data(), x.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        double alone = 0.0;
        MBlockSin(&alone, &x[i], 1);
        const double pair[2] = {x[i], x[i] + std::numbers::pi / 2.0};
        double paired[2] = {};
        MBlockSin(paired, pair, 2);
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(alone);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(whole[i]), bits) << x[i];
        ASSERT_EQ(std::bit_cast<std::uint64_t>(paired[0]), bits) << x[i];
        double partner = 0.0;
        MBlockSin(&partner, &pair[1], 1);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(paired[1]), std::bit_cast<std::uint64_t>(partner)) << x[i];
    }
}

TEST(MBlockMath, LogarithmOfFloatsWithinOneUlp)
{
    // Every other float in [1/2, 2] (where the result nears zero), every
    // 127th of all positive floats (subnormals included), the special
    // values.
    EXPECT_LE((WorstError<float, std::uint32_t>(FloatPatterns(0.5f, 2.0f, 2), LogBlock, LogRef, LogLib)), 1);
    EXPECT_LE((WorstError<float, std::uint32_t>(
                  FloatPatterns(std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), 127),
                  LogBlock, LogRef, LogLib)),
              1);
    const std::vector<float> special = {0.0f,   -0.0f, -1.0f, -1e-40f, std::numeric_limits<float>::denorm_min(),
                                        1e-15f, 1.0f,  InfF,  -InfF,   std::numeric_limits<float>::quiet_NaN()};
    EXPECT_LE((WorstError<float, std::uint32_t>(special, LogBlock, LogRef, LogLib)), 1);
}

TEST(MBlockMath, ExponentialOfFloatsWithinOneUlp)
{
    // Every third float in [1/2, 1] and its negation, every 127th float of the
    // whole range the polynomial covers (the results down to float
    // subnormals), the edges of that range and beyond (overflow, underflow
    // to zero), the special values.
    EXPECT_LE((WorstError<float, std::uint32_t>(FloatPatterns(0.5f, 1.0f, 3), ExpBlock, ExpRef, ExpLib)), 1);
    EXPECT_LE((WorstError<float, std::uint32_t>(Negated(FloatPatterns(0.5f, 1.0f, 3)), ExpBlock, ExpRef, ExpLib)), 1);
    EXPECT_LE((WorstError<float, std::uint32_t>(FloatPatterns(0.0f, 88.0f, 127), ExpBlock, ExpRef, ExpLib)), 1);
    EXPECT_LE((WorstError<float, std::uint32_t>(Negated(FloatPatterns(0.0f, 100.0f, 127)), ExpBlock, ExpRef, ExpLib)),
              1);
    std::vector<float> special = {
        -0.0f,   1e-40f,  -1e-40f, 88.72f, 88.73f, 89.0f, -103.0f,
        -104.0f, -110.0f, 1e30f,   -1e30f, InfF,   -InfF, std::numeric_limits<float>::quiet_NaN()};
    for (float edge : {88.0f, -88.0f})
    {
        float v = edge;
        for (int step = 0; step < 3; ++step)
            v = std::nextafter(v, -InfF);
        for (int step = 0; step < 7; ++step, v = std::nextafter(v, InfF))
            special.push_back(v);
    }
    EXPECT_LE((WorstError<float, std::uint32_t>(special, ExpBlock, ExpRef, ExpLib)), 1);
}

TEST(MBlockMath, CountsAndSplitsWriteOnlyTheirElements)
{
    // Each element's result is independent of the block it is evaluated in
    // (a count of 0 or less writes nothing).
    std::vector<float> in(200);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.37f * static_cast<float>(i) - 30.0f;
    std::vector<float> whole(in.size());
    MBlockExpF(whole.data(), in.data(), static_cast<int>(in.size()));
    for (int split : {1, 3, 63, 64, 65, 130})
    {
        std::vector<float> pieces(in.size() + 1, -7.0f);
        MBlockExpF(pieces.data(), in.data(), split);
        MBlockExpF(pieces.data() + split, in.data() + split, static_cast<int>(in.size()) - split);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(pieces[i]), std::bit_cast<std::uint32_t>(whole[i])) << split;
        EXPECT_EQ(pieces[in.size()], -7.0f);
    }
    std::vector<float> untouched(4, -7.0f);
    MBlockExpF(untouched.data(), in.data(), 0);
    MBlockLogF(untouched.data(), in.data(), -3);
    std::vector<double> untouchedD(4, -7.0);
    std::vector<double> inD(4, 1.0);
    MBlockSin(untouchedD.data(), inD.data(), 0);
    EXPECT_EQ(untouched, std::vector<float>(4, -7.0f));
    EXPECT_EQ(untouchedD, std::vector<double>(4, -7.0));
}
