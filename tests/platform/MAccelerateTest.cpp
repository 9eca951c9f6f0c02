/*
 * Checks the vector functions of the Accelerate and IPP interfaces against results worked out by
 * hand or taken from the standard library. In the Accelerate calls a stride is counted in elements
 * and the length is the number of elements processed, not the size of the array. Many checks reuse
 * one buffer, and several calls work on what the call before left in it, so the order of
 * statements within a test matters.
 */
#include "MAccelerate.h"
#include "MIpp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Computes each element from its index instead of adding the step repeatedly, so rounding errors
// do not build up.
std::vector<float> Ramp(int n, float start, float step)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = start + step * static_cast<float>(i);
    return v;
}
} // namespace

// Dense and strided walks give the plain formulas; elements between the
// strided ones stay untouched.
TEST(Accelerate, ArithmeticDenseAndStrided)
{
    const std::vector<float> a = Ramp(8, 1.0f, 1.0f);  // 1..8
    const std::vector<float> b = Ramp(8, 0.5f, 0.25f); // 0.5..2.25
    const std::vector<float> c = Ramp(8, -2.0f, 1.0f);
    // None of the formulas below gives -99, so an element that still holds it was not written.
    std::vector<float> out(8, -99.0f);

    vDSP_vadd(a.data(), 1, b.data(), 1, out.data(), 1, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(a[i] + b[i], out[i]);

    std::fill(out.begin(), out.end(), -99.0f);
    // Four elements at stride 2 use indices 0, 2, 4 and 6 of all three arrays; the odd ones must
    // keep -99.
    vDSP_vmul(a.data(), 2, b.data(), 2, out.data(), 2, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(i % 2 == 0 ? a[i] * b[i] : -99.0f, out[i]);

    vDSP_vma(a.data(), 1, b.data(), 1, c.data(), 1, out.data(), 1, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(a[i] * b[i] + c[i], out[i]);

    // The scalar is passed by address. With 3 the spot checks are 8 * 3 = 24 and 1 + 3 = 4; the
    // squares need no scalar, 7 * 7 = 49.
    const float k = 3.0f;
    vDSP_vsmul(a.data(), 1, &k, out.data(), 1, 8);
    EXPECT_FLOAT_EQ(24.0f, out[7]);
    vDSP_vsadd(a.data(), 1, &k, out.data(), 1, 8);
    EXPECT_FLOAT_EQ(4.0f, out[0]);
    vDSP_vsq(a.data(), 1, out.data(), 1, 8);
    EXPECT_FLOAT_EQ(49.0f, out[6]);

    // Starts at a value the sum cannot have, so a call that stores nothing is noticed.
    float sum = -1.0f;
    vDSP_sve(a.data(), 1, &sum, 8);
    EXPECT_FLOAT_EQ(36.0f, sum);
    vDSP_sve(a.data(), 3, &sum, 3); // 1 + 4 + 7
    EXPECT_FLOAT_EQ(12.0f, sum);

    // Works out as 0.25 * (204 + 36) = 60, from the sum of the squares and the sum of 1 to 8.
    vDSP_dotpr(a.data(), 1, b.data(), 1, &sum, 8); // sum of i * (0.25 i + 0.25), i = 1..8
    EXPECT_FLOAT_EQ(60.0f, sum);
    // Each input walks with its own stride: a gives 1, 3, 5 and c gives -2, 1, 4.
    vDSP_dotpr(a.data(), 2, c.data(), 3, &sum, 3); // 1 * -2 + 3 * 1 + 5 * 4
    EXPECT_FLOAT_EQ(21.0f, sum);
    // A dot product of no elements must still store 0 over the -1.
    sum = -1.0f;
    vDSP_dotpr(a.data(), 1, b.data(), 1, &sum, 0);
    EXPECT_FLOAT_EQ(0.0f, sum);
}

TEST(Accelerate, FillClearConvertSwapAndZeroLength)
{
    std::vector<float> f(6, 5.0f);
    const float seven = 7.0f;
    vDSP_vfill(&seven, f.data(), 2, 3);
    EXPECT_EQ((std::vector<float>{7, 5, 7, 5, 7, 5}), f);
    vDSP_vclr(f.data(), 1, 0); // nothing
    EXPECT_FLOAT_EQ(7.0f, f[0]);
    vDSP_vclr(f.data(), 1, 6);
    EXPECT_EQ(std::vector<float>(6, 0.0f), f);
    vDSP_vfill(&seven, f.data(), 1, 4);
    EXPECT_EQ((std::vector<float>{7, 7, 7, 7, 0, 0}), f);
    // Starting at index 1 with stride 2, two elements are cleared: 1 and 3. The 7 between them
    // stays.
    vDSP_vclr(f.data() + 1, 2, 2);
    EXPECT_EQ((std::vector<float>{7, 0, 7, 0, 0, 0}), f);

    // 1/3 has no exact float, so the narrowing must round just as a cast does. Widening is exact,
    // so the way back gives the float's value and not the original double.
    const std::vector<double> d{1.0 / 3.0, -2.5};
    std::vector<float> s(2);
    vDSP_vdpsp(d.data(), 1, s.data(), 1, 2);
    EXPECT_EQ(static_cast<float>(1.0 / 3.0), s[0]);
    std::vector<double> back(2);
    vDSP_vspdp(s.data(), 1, back.data(), 1, 2);
    EXPECT_EQ(static_cast<double>(s[0]), back[0]);

    std::vector<float> x{1, 2}, y{3, 4};
    vDSP_vswap(x.data(), 1, y.data(), 1, 2);
    EXPECT_EQ((std::vector<float>{3, 4}), x);
    EXPECT_EQ((std::vector<float>{1, 2}), y);
}

// In-place use: the result may overwrite the input.
TEST(Accelerate, VectorFunctionsInPlace)
{
    std::vector<float> x{0.0f, 0.5f, -1.0f};
    std::vector<float> cosines(3);
    const int n = 3;
    // The sines overwrite the input while the cosines go elsewhere, so both must be computed from
    // an element before it is replaced. The count is passed by address.
    vvsincosf(x.data(), cosines.data(), x.data(), &n);
    EXPECT_FLOAT_EQ(std::sin(0.5f), x[1]);
    EXPECT_FLOAT_EQ(std::cos(-1.0f), cosines[2]);
    std::vector<float> e{0.0f, 1.0f};
    const int two = 2;
    vvexpf(e.data(), e.data(), &two);
    EXPECT_FLOAT_EQ(std::exp(1.0f), e[1]);
}

// The platform's argument orders: the divisor before the dividend, the
// exponent before the base; the extremes leave a NaN of the first operand
// to the second.
TEST(Accelerate, DivisionPowersAndExtremesTakeThePlatformsOperandOrder)
{
    std::vector<float> const a{6.0f, -1.0f, 2.0f, NAN};
    std::vector<float> const b{3.0f, 4.0f, 0.5f, 1.0f};
    std::vector<float> out(4);
    // With b first, the result is a / b: 6 / 3 = 2 and -1 / 4 = -0.25.
    vDSP_vdiv(b.data(), 1, a.data(), 1, out.data(), 1, 4);
    EXPECT_FLOAT_EQ(2.0f, out[0]);
    EXPECT_FLOAT_EQ(-0.25f, out[1]);
    // Three elements leave the NaN at the end of a out of the calls that take this count.
    int const n = 3;
    // The exponents come from b: 6 to the power 3 is 216, and -1 to the power 4 is 1.
    vvpowf(out.data(), b.data(), a.data(), &n); // a[i]^b[i]
    EXPECT_FLOAT_EQ(216.0f, out[0]);
    EXPECT_FLOAT_EQ(1.0f, out[1]);
    EXPECT_FLOAT_EQ(std::sqrt(2.0f), out[2]);
    // The last pair is NaN and 1, and 1 must win. Comparing whole vectors would fail on a NaN left
    // in the result, since NaN is not equal to itself.
    vDSP_vmax(a.data(), 1, b.data(), 1, out.data(), 1, 4);
    EXPECT_EQ(out, (std::vector<float>{6.0f, 4.0f, 2.0f, 1.0f}));
    vDSP_vmin(a.data(), 1, b.data(), 1, out.data(), 1, 4);
    EXPECT_EQ(out, (std::vector<float>{3.0f, -1.0f, 0.5f, 1.0f}));
    vDSP_vabs(a.data(), 1, out.data(), 1, 3);
    EXPECT_FLOAT_EQ(1.0f, out[1]);
    std::vector<float> x{0.5f, -2.0f, 4.0f};
    vvrecf(out.data(), x.data(), &n);
    EXPECT_FLOAT_EQ(-0.5f, out[1]);
    vvtanf(out.data(), x.data(), &n);
    EXPECT_FLOAT_EQ(std::tan(0.5f), out[0]);
    vvatanf(out.data(), x.data(), &n);
    EXPECT_FLOAT_EQ(std::atan(-2.0f), out[1]);
    vvtanhf(out.data(), x.data(), &n);
    EXPECT_FLOAT_EQ(std::tanh(4.0f), out[2]);
    // Overwrites x, so this call has to stay behind the ones that read it.
    vvcosf(x.data(), x.data(), &n);
    EXPECT_FLOAT_EQ(std::cos(0.5f), x[0]);
}

TEST(IppSignals, StatusCodesAndResults)
{
    std::vector<float> a{3, -1, 8, 0.5f};
    std::vector<float> b(4, 0.0f);
    EXPECT_EQ(ippStsNoErr, ippsCopy_32f(a.data(), b.data(), 4));
    EXPECT_EQ(a, b);
    // A length of 0 is reported as a size error, whereas the Accelerate calls above accept it.
    EXPECT_EQ(ippStsSizeErr, ippsCopy_32f(a.data(), b.data(), 0));
    EXPECT_EQ(ippStsNullPtrErr, ippsCopy_32f(nullptr, b.data(), 4));

    // Raises what lies below the limit, here -1 and 0.5, to 0.75. The next call lowers the 8 to 4,
    // so b is changed step by step.
    EXPECT_EQ(ippStsNoErr, ippsThreshold_LT_32f_I(b.data(), 4, 0.75f));
    EXPECT_EQ((std::vector<float>{3, 0.75f, 8, 0.75f}), b);
    EXPECT_EQ(ippStsNoErr, ippsThreshold_GT_32f_I(b.data(), 4, 4.0f));
    EXPECT_EQ((std::vector<float>{3, 0.75f, 4, 0.75f}), b);
    // Takes the smaller of each pair into b, which brings back the -1 and 0.5 from a and keeps the
    // lowered 4.
    EXPECT_EQ(ippStsNoErr, ippsMinEvery_32f_I(a.data(), b.data(), 4));
    EXPECT_EQ((std::vector<float>{3, -1, 4, 0.5f}), b);

    float lo = 0, hi = 0;
    EXPECT_EQ(ippStsNoErr, ippsMinMax_32f(a.data(), 4, &lo, &hi));
    EXPECT_EQ(-1.0f, lo);
    EXPECT_EQ(8.0f, hi);

    std::vector<float> m{1, 2, 3, 4};
    EXPECT_EQ(ippStsNoErr, ippsMul_32f_I(a.data(), m.data(), 4));
    EXPECT_EQ((std::vector<float>{3, -2, 24, 2}), m);
    // The first argument is subtracted from the second, in place: 24 - 8 = 16 and 2 - 0.5 = 1.5.
    EXPECT_EQ(ippStsNoErr, ippsSub_32f_I(a.data(), m.data(), 4));
    EXPECT_EQ((std::vector<float>{0, -1, 16, 1.5f}), m);

    // The target begins one element after the source. A plain forward copy would read what it had
    // just written and spread the first 1 over the whole array.
    std::vector<float> overlap{1, 2, 3, 4, 0};
    EXPECT_EQ(ippStsNoErr, ippsMove_32f(overlap.data(), overlap.data() + 1, 4));
    EXPECT_EQ((std::vector<float>{1, 1, 2, 3, 4}), overlap);
}

TEST(IppSignals, ComplexProductsAndMagnitude)
{
    const Ipp32fc p[2] = {{1, 2}, {0, -1}};
    const Ipp32fc q[2] = {{3, -1}, {2, 2}};
    Ipp32fc r[2] = {};
    EXPECT_EQ(ippStsNoErr, ippsMul_32fc(p, q, r, 2));
    EXPECT_FLOAT_EQ(5.0f, r[0].re); // (1+2i)(3-i) = 5+5i
    EXPECT_FLOAT_EQ(5.0f, r[0].im);
    EXPECT_FLOAT_EQ(2.0f, r[1].re); // (-i)(2+2i) = 2-2i
    EXPECT_FLOAT_EQ(-2.0f, r[1].im);
    // Adds the products to what r already holds, so the multiplication has to come first: 5 + 5 =
    // 10 and -2 - 2 = -4.
    EXPECT_EQ(ippStsNoErr, ippsAddProduct_32fc(p, q, r, 2));
    EXPECT_FLOAT_EQ(10.0f, r[0].re);
    EXPECT_FLOAT_EQ(-4.0f, r[1].im);
    Ipp32f mag[2];
    // The magnitudes are the root of 9 + 16, which is 5, and the root of 0 + 4, which is 2.
    const Ipp32fc v[2] = {{3, 4}, {0, -2}};
    EXPECT_EQ(ippStsNoErr, ippsMagnitude_32fc(v, mag, 2));
    EXPECT_FLOAT_EQ(5.0f, mag[0]);
    EXPECT_FLOAT_EQ(2.0f, mag[1]);
}

// The largest magnitude: negative peaks count, a stride skips the elements
// between, NaN is passed over and an empty walk gives 0.
TEST(Accelerate, MaximumMagnitudeOverDenseStridedAndEmptyWalks)
{
    struct Case
    {
        std::vector<float> a;
        vDSP_Stride stride;
        vDSP_Length n;
        float expected;
    };
    // In the second case stride 2 reads 0.25 and 0.5 and steps over the larger -0.75. The last has
    // an element but a length of 0, so its -1 must not count.
    Case const cases[] = {
        {{0.25f, -0.75f, 0.5f}, 1, 3, 0.75f},
        {{0.25f, -0.75f, 0.5f, -0.125f}, 2, 2, 0.5f},
        {{NAN, -0.5f, 0.25f}, 1, 3, 0.5f},
        {{-1.0f}, 1, 0, 0.0f},
    };
    for (Case const& c : cases)
    {
        // No magnitude is negative, so a result left at -1 shows that nothing was stored, which
        // matters most for the empty walk.
        float out = -1.0f;
        vDSP_maxmgv(c.a.data(), c.stride, &out, c.n);
        EXPECT_EQ(c.expected, out);
    }
}
