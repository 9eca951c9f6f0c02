/*
 * Checks peak picking, envelope smoothing and period detection against values worked out by hand
 * or from a formula. For the peaks, the bounds hold one entry more than the peaks and end with the
 * number of values. Buffers start with a marker value where a test must tell written entries from
 * untouched ones. The tests share no state, so their order does not matter.
 */
#include "spectrum/MSpectralUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fft/MFFT.h"

TEST(SpectralUtils, DetectPeaksFindsStrictMaximaAndTheValleysBetween)
{
    // A peak needs two values on either side: the 9 in the second row has only one after it, and
    // the 5 and 4 in the fourth sit one step from the ends. In the third row the two equal 2s rule
    // each other out.
    struct Case
    {
        std::vector<float> values;
        int maxPeaks;
        std::vector<int> peaks, bounds;
    } cases[] = {
        {{0, 1, 2, 1, 0}, 100, {2}, {1, 5}},
        {{5, 1, 9, 2}, 100, {}, {4}},
        {{0, 1, 2, 2, 1, 0, 0}, 100, {}, {7}},
        {{0, 5, 0, 0, 0, 0, 4, 0}, 100, {}, {8}},
        {{0, 0, 3, 0, 1, 1, 0, 4, 0, 0, 2, 1, 0}, 100, {2, 7, 10}, {1, 3, 8, 13}},
        {{0, 0, 3, 0, 0, 0, 4, 0, 0}, 1, {2}, {1, 9}},
    };
    for (auto& c : cases)
    {
        std::vector<int> peaks(c.values.size() + 1, -1), bounds(c.values.size() + 2, -1);
        const int n =
            MSpectralUtils::DetectPeaks(c.values.data(), int(c.values.size()), peaks.data(), bounds.data(), c.maxPeaks);
        EXPECT_EQ(std::vector<int>(peaks.begin(), peaks.begin() + n), c.peaks);
        EXPECT_EQ(std::vector<int>(bounds.begin(), bounds.begin() + n + 1), c.bounds);
        EXPECT_EQ(MSpectralUtils::DetectPeaks(c.values.data(), int(c.values.size()), peaks.data(), nullptr, c.maxPeaks),
                  n);
    }
}

TEST(SpectralUtils, EnvelopeOfAConstantHasTheForwardGain)
{
    const int n = 4096;
    std::vector<float> ones(n, 1.0f), envelope(n);
    MSpectralUtils::GenerateSpectralEnvelope(envelope.data(), ones.data(), n, 48000.0);
    // Backward passes keep a constant; each forward pass multiplies it by
    // c / (1 - c), with c = 0.7^a, 0.5^a, 0.3^a and a = 48000 x 0.064 / 3 / n.
    const double a = 48000 * 0.064 / 3 / n;
    double gain = 1;
    for (double base : {0.7, 0.5, 0.3})
    {
        const double c = std::pow(base, a);
        gain *= c / (1 - c);
    }
    // The middle lies far enough from the start for the passes to have settled. Here a is 0.25, so
    // the factors are about 10.7, 5.29 and 2.85 and the gain about 161; dividing by it makes the
    // tolerance relative.
    EXPECT_NEAR(envelope[n / 2] / gain, 1.0, 1e-4);
    MSpectralUtils::GenerateSpectralEnvelope(envelope.data(), ones.data(), n, 0.0);
    EXPECT_EQ(envelope[10], 0.0f);
    envelope[0] = 7;
    MSpectralUtils::GenerateSpectralEnvelope(envelope.data(), ones.data(), 0, 48000.0);
    EXPECT_EQ(envelope[0], 7.0f);
}

TEST(SpectralUtils, AutocorrelationFindsThePeriod)
{
    MFFT<float> fft;
    const int n = 1024;
    std::vector<float> frame(n);
    for (double period : {50.0, 23.5, 200.0})
    {
        for (int i = 0; i < n; ++i)
            frame[i] = float(std::sin(2 * M_PI * i / period) + 0.3 * std::sin(4 * M_PI * i / period));
        int bin = 0;
        const int lag = MSpectralUtils::GetFundamentalUsingAutoCorrelation(n, frame.data(), bin, fft);
        // The lag is a whole number of samples, so for 23.5 either 23 or 24 passes.
        EXPECT_NEAR(lag, period, 1.0) << period;
        EXPECT_EQ(bin, n / lag);
    }
    std::vector<float> silence(n, 0.0f);
    int bin = 0;
    EXPECT_EQ(MSpectralUtils::GetFundamentalUsingAutoCorrelation(n, silence.data(), bin, fft), -1);
    EXPECT_EQ(bin, -1);
}

TEST(SpectralUtils, EqualMinimaGiveTheLowerValleyAndNullValleysWriteOnlyPeaks)
{
    // The 2 at index 4 tops its direct neighbours but not the 5s two steps away, so it is no peak.
    std::vector<float> values = {0, 0, 5, 1, 2, 1, 5, 0, 0};
    std::vector<int> peaks(10, -1), bounds(10, -1);
    ASSERT_EQ(MSpectralUtils::DetectPeaks(values.data(), 9, peaks.data(), bounds.data(), 2147483647), 2);
    EXPECT_EQ(std::vector<int>(bounds.begin(), bounds.begin() + 3), (std::vector<int>{1, 3, 9}));
    std::vector<int> only(10, -1);
    ASSERT_EQ(MSpectralUtils::DetectPeaks(values.data(), 9, only.data(), nullptr, 2147483647), 2);
    EXPECT_EQ(only, (std::vector<int>{2, 6, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(SpectralUtils, EnvelopeOfAmountZeroIsSilentAndOfNoBinsWritesNothing)
{
    std::vector<float> magnitudes = {1, 2, 3, 4, 5, 6, 7, 8}, envelope(8, -1.0f);
    MSpectralUtils::GenerateSpectralEnvelope(envelope.data(), magnitudes.data(), 8, 0.0);
    EXPECT_EQ(envelope, std::vector<float>(8, 0.0f));
    std::vector<float> untouched(8, -1.0f);
    MSpectralUtils::GenerateSpectralEnvelope(untouched.data(), magnitudes.data(), 0, 48000.0);
    EXPECT_EQ(untouched, std::vector<float>(8, -1.0f));
}
