#include "fft/MFFT.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace
{
template <class T>
void CheckRoundTrip(double tolerance)
{
    for (int n : {2, 4, 64, 1024})
    {
        SCOPED_TRACE(n);
        MFFT<T> fft;
        fft.SetSize(n);
        const std::vector<float> signal = AudioTest::Noise(size_t(n), unsigned(n));
        const auto X = AudioTest::DirectDft(std::vector<double>(signal.begin(), signal.end()));
        std::vector<T> data(signal.begin(), signal.end());
        fft.Forward(data.data());
        EXPECT_NEAR(2 * X[0].real(), data[0], tolerance * n);
        EXPECT_NEAR(2 * X[size_t(n) / 2].real(), data[1], tolerance * n);
        for (int k = 1; k < n / 2; ++k)
        {
            ASSERT_NEAR(2 * X[size_t(k)].real(), data[size_t(2 * k)], tolerance * n) << k;
            ASSERT_NEAR(2 * X[size_t(k)].imag(), data[size_t(2 * k + 1)], tolerance * n) << k;
        }
        for (auto& v : data)
            v *= T(0.5);
        // Normalised with scale 3: 3 x; unnormalised with scale 0.5: N/2 x.
        std::vector<T> copy = data;
        fft.outputScale = 3;
        fft.Inverse(data.data());
        fft.normalise = 0;
        fft.outputScale = 0.5f;
        fft.Inverse(copy.data());
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR(3.0 * signal[size_t(i)], data[size_t(i)], 10 * tolerance) << i;
            ASSERT_NEAR(0.5 * n * signal[size_t(i)], copy[size_t(i)], tolerance * n) << i;
        }
    }
}
} // namespace

// Both precisions: the forward transform is twice the DFT in the packed
// layout, and the inverse applies the output scale and, when normalising,
// 1/N.
TEST(FFT, PackedTwiceDftAndInverseScaling)
{
    CheckRoundTrip<float>(2e-6);
    CheckRoundTrip<double>(1e-12);
}

// Resizing rebuilds the set-up for the new size; the same size keeps it.
TEST(FFT, ResizeTransformsAtTheNewSize)
{
    MFFT<float> fft;
    fft.SetSize(8);
    EXPECT_EQ(3, fft.GetLog2Size());
    fft.SetSize(16);
    EXPECT_EQ(16, fft.GetSize());
    EXPECT_EQ(4, fft.GetLog2Size());
    std::vector<float> impulse(16, 0.0f);
    impulse[1] = 1;
    fft.Forward(impulse.data());
    // X[k] = e^(-2 pi i k / 16): the Nyquist value is -1.
    EXPECT_NEAR(2.0f, impulse[0], 1e-6);
    EXPECT_NEAR(-2.0f, impulse[1], 1e-6);
    EXPECT_NEAR(2 * std::cos(2 * M_PI / 16), impulse[2], 1e-6);
    EXPECT_NEAR(-2 * std::sin(2 * M_PI / 16), impulse[3], 1e-6);
}
