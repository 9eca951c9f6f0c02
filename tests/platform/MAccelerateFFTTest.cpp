#include "MAccelerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <latch>
#include <thread>
#include <vector>

namespace
{
// The DFT by its definition, in long double: the reference every packed
// transform is held to.
std::vector<std::complex<long double>> DirectDft(const std::vector<double>& x)
{
    const size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> X(n);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
        {
            const long double a = -2 * pi * static_cast<long double>((k * j) % n) / static_cast<long double>(n);
            X[k] += static_cast<long double>(x[j]) * std::complex<long double>(std::cos(a), std::sin(a));
        }
    return X;
}

std::vector<double> TestSignal(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = std::sin(0.37 * double(i) * double(i % 7)) + 0.25 * std::cos(1.9 * double(i)) - 0.1;
    return x;
}

// Packs and runs one precision through the interleaved view (stride 2) or
// through two separate arrays (stride 1).
template <class Real>
struct Packed
{
    std::vector<Real> data;   // interleaved: the packed layout itself
    std::vector<Real> re, im; // split arrays
};

void Transform(FFTSetup s, std::vector<float>& v, vDSP_Length log2n, FFTDirection d)
{
    DSPSplitComplex c{v.data(), v.data() + 1};
    vDSP_fft_zrip(s, &c, 2, log2n, d);
}
void Transform(FFTSetupD s, std::vector<double>& v, vDSP_Length log2n, FFTDirection d)
{
    DSPDoubleSplitComplex c{v.data(), v.data() + 1};
    vDSP_fft_zripD(s, &c, 2, log2n, d);
}

template <class Real, class SetupT>
void CheckPackedLayoutAndScaling(SetupT setup, vDSP_Length setupLog2, double tolerance)
{
    for (vDSP_Length log2n = 1; log2n <= setupLog2; ++log2n)
    {
        SCOPED_TRACE(log2n);
        const size_t n = size_t(1) << log2n;
        const std::vector<double> x = TestSignal(n);
        const auto X = DirectDft(x);
        std::vector<Real> v(x.begin(), x.end());
        Transform(setup, v, log2n, kFFTDirection_Forward);
        const double scale = tolerance * double(n);
        EXPECT_NEAR(2 * double(X[0].real()), v[0], scale);
        EXPECT_NEAR(2 * double(X[n / 2].real()), v[1], scale);
        for (size_t k = 1; k < n / 2; ++k)
        {
            EXPECT_NEAR(2 * double(X[k].real()), v[2 * k], scale) << k;
            EXPECT_NEAR(2 * double(X[k].imag()), v[2 * k + 1], scale) << k;
        }
        // The inverse of the plain spectrum X gives n x.
        for (auto& value : v)
            value *= Real(0.5);
        Transform(setup, v, log2n, kFFTDirection_Inverse);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(double(n) * x[i], v[i], scale) << i;
    }
}
} // namespace

// Every size a set-up serves yields twice the DFT in the packed layout
// (DC, Nyquist, then real and imaginary pairs), and the inverse of a plain
// spectrum yields n times the signal.
TEST(AccelerateFFT, PackedSpectrumIsTwiceTheDirectDft)
{
    FFTSetup single = vDSP_create_fftsetup(9, kFFTRadix2);
    ASSERT_NE(nullptr, single);
    CheckPackedLayoutAndScaling<float>(single, 9, 2e-6);
    vDSP_destroy_fftsetup(single);

    FFTSetupD twice = vDSP_create_fftsetupD(9, kFFTRadix2);
    ASSERT_NE(nullptr, twice);
    CheckPackedLayoutAndScaling<double>(twice, 9, 1e-13);
    vDSP_destroy_fftsetupD(twice);
}

// Split arrays with their own stride give the same values as the
// interleaved view; the elements between the strided ones stay untouched.
TEST(AccelerateFFT, SplitArraysWithStride)
{
    const vDSP_Length log2n = 4;
    const size_t half = 8;
    FFTSetup setup = vDSP_create_fftsetup(log2n, kFFTRadix2);
    ASSERT_NE(nullptr, setup);
    const std::vector<double> x = TestSignal(2 * half);
    std::vector<float> interleaved(x.begin(), x.end());
    std::vector<float> re(3 * half, -7.0f), im(3 * half, -7.0f);
    for (size_t i = 0; i < half; ++i)
    {
        re[3 * i] = float(x[2 * i]);
        im[3 * i] = float(x[2 * i + 1]);
    }
    Transform(setup, interleaved, log2n, kFFTDirection_Forward);
    DSPSplitComplex split{re.data(), im.data()};
    vDSP_fft_zrip(setup, &split, 3, log2n, kFFTDirection_Forward);
    for (size_t i = 0; i < 3 * half; ++i)
    {
        if (i % 3 == 0)
        {
            EXPECT_FLOAT_EQ(interleaved[2 * (i / 3)], re[i]);
            EXPECT_FLOAT_EQ(interleaved[2 * (i / 3) + 1], im[i]);
        }
        else
        {
            EXPECT_EQ(-7.0f, re[i]);
            EXPECT_EQ(-7.0f, im[i]);
        }
    }
    vDSP_destroy_fftsetup(setup);
}

// Requests the platform refuses give no set-up; a transform above the
// set-up's size or with a null set-up leaves the data alone.
TEST(AccelerateFFT, RefusedRequestsChangeNothing)
{
    EXPECT_EQ(nullptr, vDSP_create_fftsetup(0, kFFTRadix2));
    EXPECT_EQ(nullptr, vDSP_create_fftsetup(4, kFFTRadix3));
    EXPECT_EQ(nullptr, vDSP_create_fftsetupD(31, kFFTRadix2));
    vDSP_destroy_fftsetup(nullptr);
    vDSP_destroy_fftsetupD(nullptr);

    FFTSetup setup = vDSP_create_fftsetup(3, kFFTRadix2);
    ASSERT_NE(nullptr, setup);
    std::vector<float> v(16, 1.0f);
    Transform(setup, v, 4, kFFTDirection_Forward);
    Transform(FFTSetup(nullptr), v, 3, kFFTDirection_Forward);
    for (float value : v)
        EXPECT_EQ(1.0f, value);
    vDSP_destroy_fftsetup(setup);
}

// Set-ups share their sizes' plans: one made after another of a larger
// size, and one that outlives the set-up that made the plans, transform
// every size they serve as correctly as a set-up alone; transforms of set-ups
// sharing plans run on threads of their own at once.
TEST(AccelerateFFT, SetUpsThatSharePlansEachTransformCorrectly)
{
    FFTSetup first = vDSP_create_fftsetup(8, kFFTRadix2);
    FFTSetup smaller = vDSP_create_fftsetup(5, kFFTRadix2);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, smaller);
    CheckPackedLayoutAndScaling<float>(smaller, 5, 2e-6);
    FFTSetup larger = vDSP_create_fftsetup(9, kFFTRadix2);
    ASSERT_NE(nullptr, larger);
    vDSP_destroy_fftsetup(first);
    CheckPackedLayoutAndScaling<float>(larger, 9, 2e-6);
    CheckPackedLayoutAndScaling<float>(smaller, 5, 2e-6);

    std::vector<double> const signal = TestSignal(512);
    std::vector<float> a(signal.begin(), signal.end());
    std::vector<float> b = a;
    std::vector<float> expected = a;
    Transform(larger, expected, 9, kFFTDirection_Forward);
    FFTSetup other = vDSP_create_fftsetup(9, kFFTRadix2);
    ASSERT_NE(nullptr, other);
    std::latch start(2);
    std::thread t1(
        [&]
        {
            start.arrive_and_wait();
            for (int i = 0; i < 50; ++i)
            {
                std::vector<float> v = a;
                Transform(larger, v, 9, kFFTDirection_Forward);
                b = v;
            }
        });
    std::vector<float> mine;
    std::thread t2(
        [&]
        {
            start.arrive_and_wait();
            for (int i = 0; i < 50; ++i)
            {
                std::vector<float> v = a;
                Transform(other, v, 9, kFFTDirection_Forward);
                mine = v;
            }
        });
    t1.join();
    t2.join();
    EXPECT_EQ(b, expected);
    EXPECT_EQ(mine, expected);
    vDSP_destroy_fftsetup(other);
    vDSP_destroy_fftsetup(larger);
    vDSP_destroy_fftsetup(smaller);
}
