// The worked values of the double-precision array families, the fixed-point
// ramp, the cubic stretch, the spectral slope and the direct convolution,
// for every build through its own name; the convolution's full direct sum
// for kernels the harness cannot give (it needs the samples before the
// input).

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"

#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
struct Kernels
{
#define DRIFT_WORKED_MEMBER(name, result, parameters, arguments) result(*name) parameters = nullptr;
    DRIFT_ARRAY_DOUBLE_KERNELS(DRIFT_WORKED_MEMBER)
    DRIFT_ARRAY_STRETCH_KERNELS(DRIFT_WORKED_MEMBER)
    DRIFT_CONVOLUTION_KERNELS(DRIFT_WORKED_MEMBER)
#undef DRIFT_WORKED_MEMBER
};

Kernels KernelsOf(WideBuild build)
{
    Kernels k;
#define DRIFT_WORKED_SET(name, result, parameters, arguments)                                                          \
    k.name = build == WideBuild::Portable ? &name##_Default : build == WideBuild::AVX2 ? &name##_AVX2 : &name##_AVX512;
    DRIFT_ARRAY_DOUBLE_KERNELS(DRIFT_WORKED_SET)
    DRIFT_ARRAY_STRETCH_KERNELS(DRIFT_WORKED_SET)
    DRIFT_CONVOLUTION_KERNELS(DRIFT_WORKED_SET)
#undef DRIFT_WORKED_SET
    return k;
}

class WideStretchWorked : public testing::TestWithParam<WideBuild>
{
protected:
    void SetUp() override
    {
        if (GetParam() != WideBuild::Portable)
        {
            const std::string reason = WideBuildUnavailable(GetParam());
            if (!reason.empty())
                GTEST_SKIP() << reason;
        }
        k = KernelsOf(GetParam());
    }
    Kernels k;
};

std::vector<double> Bits(const std::vector<double>& v)
{
    return v;
}
} // namespace

TEST_P(WideStretchWorked, DoubleArrayValues)
{
    std::vector<double> v = {0.0, -0.0, 2.5};
    k.MArray_NegI_Double(v.data(), 3);
    EXPECT_TRUE(std::signbit(v[0]) && v[0] == 0.0);
    EXPECT_TRUE(!std::signbit(v[1]) && v[1] == 0.0);
    EXPECT_EQ(v[2], -2.5);

    std::vector<double> d(3);
    k.MArray_CopyIncreasing_Double(d.data(), 3, 1.0, 0.5);
    EXPECT_EQ(d, (std::vector<double>{1.0, 1.5, 2.0}));

    // Low 0, high 1; low 1 and high 0 give 1 everywhere (the NaN meets the
    // upper bound first, as in the portable build).
    const std::vector<double> s = {-1.0, 0.5, 2.0, NAN};
    std::vector<double> limited(4);
    k.MArray_Limit_Double(limited.data(), s.data(), 4, 0.0, 1.0);
    EXPECT_EQ(limited, (std::vector<double>{0.0, 0.5, 1.0, 1.0}));
    k.MArray_Limit_Double(limited.data(), s.data(), 4, 1.0, 0.0);
    EXPECT_EQ(limited, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));

    const double three = 3.0, minusTwo = -2.0;
    double r = 0.0;
    k.MArray_AddThenMultiply_Double(&r, &three, 1, 1.0, 2.0);
    EXPECT_EQ(r, 8.0);
    k.MArray_MultiplyThenAdd_Double(&r, &three, 1, 2.0, 1.0);
    EXPECT_EQ(r, 7.0);
    k.MArray_Sqr3_Double(&r, &minusTwo, 1);
    EXPECT_EQ(r, -8.0);
    k.MArray_Sqr4_Double(&r, &minusTwo, 1);
    EXPECT_EQ(r, 16.0);

    // Five vectors, so that the blocks and the single vector all run.
    std::vector<double> xy = {3.0, 4.0, 0.0, 0.0, 1e-6, 0.0, 1.0, 2.0, -4.0, 3.0};
    std::vector<double> unit(10), turned(10);
    k.MArray_Normalize_Double(unit.data(), xy.data(), 5);
    k.MArray_Perpendicular_Double(turned.data(), xy.data(), 5);
    const double expected[] = {0.6, 0.8, 0.0, 0.0, 0.1, 0.0, 1.0 / std::sqrt(5.0), 2.0 / std::sqrt(5.0), -0.8, 0.6};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(unit[i], expected[i], 2e-16) << i;
    EXPECT_EQ(Bits(turned), (std::vector<double>{-4.0, 3.0, -0.0, 0.0, -0.0, 1e-6, -2.0, 1.0, -3.0, -4.0}));
    EXPECT_TRUE(std::signbit(turned[2]) && !std::signbit(turned[3]));
    // In place, each vector read whole before it is written.
    k.MArray_Perpendicular_Double(xy.data(), xy.data(), 5);
    EXPECT_EQ(xy, turned);
}

TEST_P(WideStretchWorked, IntegerRampCountsPositionsWhoseSuccessorFits)
{
    struct Row
    {
        int n;
        std::int64_t start, step, maximum;
        int stored, written;
    };
    const Row rows[] = {{10, 0, 1, 2, 3, 2},   {10, 0, 1, 100, 10, 10},
                        {10, 5, 0, 7, 10, 10}, {10, 8, 1, 7, 1, 0},
                        {9, 0, 1, 5, 6, 5},    {0, 0, 1, 5, 0, 0},
                        {-3, 0, 1, 5, 0, -3},  {13, 0, 4294967296, 3 * 4294967296ll, 4, 3}};
    for (const Row& row : rows)
    {
        std::vector<std::int64_t> d(16, -1);
        int written = 99;
        k.MArray_CopyIncreasingMaxCntInt64_Int64(d.data(), row.n, row.start, row.step, row.maximum, written);
        EXPECT_EQ(written, row.written) << row.n << " " << row.maximum;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(d[static_cast<std::size_t>(i)], i < row.stored ? row.start + i * row.step : -1) << i;
    }
}

TEST_P(WideStretchWorked, StretchValues)
{
    std::vector<float> source(40); // source[0] is the sample before index 0
    std::mt19937 random(7);
    for (float& x : source)
        x = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    const float* s = source.data() + 1;

    // Source count 10, from 1 by 1, 20 outputs: 9 counted, then zeros.
    std::vector<float> d(20, 7.0f);
    k.MArrayStretch_CubicFast(d.data(), 20, s, 10, 1.0, 1.0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(d[static_cast<std::size_t>(i)], i < 9 ? s[1 + i] : 0.0f) << i;

    // Half steps from 2: every second output is (9 (y0 + y1) - y-1 - y2) / 16.
    k.MArrayStretch_CubicFast(d.data(), 20, s, 30, 2.0, 0.5);
    for (int i = 0; i < 20; ++i)
    {
        const int j = 2 + i / 2;
        const double expected = i % 2 == 0 ? s[j] : (9.0 * (s[j] + s[j + 1]) - s[j - 1] - s[j + 2]) / 16.0;
        EXPECT_NEAR(d[static_cast<std::size_t>(i)], expected, 1e-6) << i;
    }

    // A fraction of 2^32 - 1 converts to t = 1: the value is y1.
    const double justBelow = 4294967295.0 / 4294967296.0;
    k.MArrayStretch_CubicFast(d.data(), 9, s, 30, 1.0 + justBelow, 1.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(d[static_cast<std::size_t>(i)], s[2 + i], 2e-6) << i;

    // No walk before the source or without end: zeros.
    for (const double start : {-1.0, double(NAN), double(INFINITY)})
    {
        std::vector<float> zeros(20, 7.0f);
        k.MArrayStretch_CubicFast(zeros.data(), 20, s, 30, start, 1.0);
        EXPECT_EQ(zeros, std::vector<float>(20, 0.0f)) << start;
    }
    for (const double step : {0.0, -1.0, double(NAN)})
    {
        std::vector<float> zeros(20, 7.0f);
        k.MArrayStretch_CubicFast(zeros.data(), 20, s, 30, 1.0, step);
        EXPECT_EQ(zeros, std::vector<float>(20, 0.0f)) << step;
    }
}

// 1024 outputs and 1025 give the same samples: the positions run in chunks
// of 1024 on the stack, continuing the one ramp.
TEST_P(WideStretchWorked, StretchChunksGiveOneRun)
{
    std::vector<float> source(1400);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::cos(0.003f * static_cast<float>(i * i % 977));
    std::vector<float> a(1024), b(1025), c(1025);
    k.MArrayStretch_CubicFast(a.data(), 1024, source.data() + 1, 1390, 1.5, 1.1);
    k.MArrayStretch_CubicFast(b.data(), 1025, source.data() + 1, 1390, 1.5, 1.1);
    EXPECT_EQ(std::vector<float>(b.begin(), b.begin() + 1024), a);
    // The 1025th output is the first of the next chunk: position 1.5 + 1024 * 1.1.
    k.MArrayStretch_CubicFast(c.data(), 1, source.data() + 1, 1390, 1.5 + 1024 * 1.1, 1.1);
    EXPECT_NEAR(b[1024], c[0], 1e-5);
}

TEST_P(WideStretchWorked, SlopeValues)
{
    std::vector<float> s(2500), d(2500);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.25f + static_cast<float>(i % 13) * 0.1f;
    // Slope 0 is the identity, bit for bit.
    k.MArray_SlopeFFT(d.data(), s.data(), 2500, 0.0, 48000.0);
    EXPECT_EQ(d, s);
    // 20 log10 2 dB per octave: the gain is the ratio itself above 20 Hz,
    // bins at or below 20 Hz (ratio i * 48000 / 100000 <= 1: i <= 2) unchanged.
    k.MArray_SlopeFFT(d.data(), s.data(), 2500, 6.020599913, 48000.0);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(d[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(i)]) << i;
    for (const int i : {3, 100, 1023, 1024, 1500, 2047, 2048, 2499}) // across the chunks of 1024
    {
        const double ratio = i * 48000.0 / 100000.0;
        EXPECT_NEAR(d[static_cast<std::size_t>(i)] / s[static_cast<std::size_t>(i)], ratio, 2e-5 * ratio) << i;
    }
    // In place gives the same.
    std::vector<float> inPlace = s;
    k.MArray_SlopeFFT(inPlace.data(), inPlace.data(), 2500, 6.020599913, 48000.0);
    EXPECT_EQ(inPlace, d);
    // Bin 1 of 1024 at 48 kHz, 23.4375 Hz: 1.171875.
    std::vector<float> ones(1024, 1.0f), tilted(1024);
    k.MArray_SlopeFFT(tilted.data(), ones.data(), 1024, 6.020599913, 48000.0);
    EXPECT_NEAR(tilted[1], 1.171875f, 4e-6f);
}

// The unit kernel adds x exactly at every length 1 to 67 (the other taps 0);
// kernels of 5, 13 and 67 taps give the full direct sum within 1e-6 of the
// sum of |h| |x|, for every output count through the 32-, 8-, 4- and
// 1-output paths; length 0 leaves y unchanged.
TEST_P(WideStretchWorked, ConvolutionIsTheFullDirectSum)
{
    std::mt19937 random(11);
    auto draw = [&]
    {
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    };
    const int history = 80;
    std::vector<float> x(history + 80);
    for (float& v : x)
        v = draw();
    float* in = x.data() + history;
    for (int length = 1; length <= 67; ++length)
    {
        std::vector<float> h(static_cast<std::size_t>(length), 0.0f);
        h[0] = 1.0f;
        std::vector<float> y(67), y0(67);
        for (float& v : y0)
            v = draw();
        y = y0;
        k.MConvolutionDirect(in, y.data(), 67, h.data(), length);
        for (int j = 0; j < 67; ++j)
            ASSERT_EQ(y[static_cast<std::size_t>(j)], y0[static_cast<std::size_t>(j)] + in[j]) << length << " " << j;
    }
    for (const int length : {5, 13, 67})
    {
        std::vector<float> h(static_cast<std::size_t>(length));
        for (float& v : h)
            v = draw();
        for (const int count : {1, 3, 4, 7, 13, 37, 71})
        {
            std::vector<float> y(static_cast<std::size_t>(count), 0.5f);
            k.MConvolutionDirect(in, y.data(), count, h.data(), length);
            for (int j = 0; j < count; ++j)
            {
                double sum = 0.5, magnitude = 0.5;
                for (int t = 0; t < length; ++t)
                {
                    sum += static_cast<double>(h[static_cast<std::size_t>(t)]) * in[j - t];
                    magnitude += std::fabs(static_cast<double>(h[static_cast<std::size_t>(t)]) * in[j - t]);
                }
                ASSERT_NEAR(y[static_cast<std::size_t>(j)], sum, 1e-6 * magnitude) << length << " " << count;
            }
        }
    }
    // A single 1 at tap 5 delays x by 5, reading the 5 samples before it.
    std::vector<float> delay(16, 0.0f), y(9, 0.0f);
    delay[5] = 1.0f;
    k.MConvolutionDirect(in, y.data(), 9, delay.data(), 16);
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(y[static_cast<std::size_t>(j)], in[j - 5]) << j;
    std::vector<float> unchanged(9, 0.25f);
    k.MConvolutionDirect(in, unchanged.data(), 9, delay.data(), 0);
    EXPECT_EQ(unchanged, std::vector<float>(9, 0.25f));
}

INSTANTIATE_TEST_SUITE_P(Builds, WideStretchWorked,
                         testing::Values(WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
