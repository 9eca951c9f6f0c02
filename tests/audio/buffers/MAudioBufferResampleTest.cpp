/*
 * Exercises the two ways MAudioBuffer changes the speed of its samples: resampling in place, and
 * TransferStretch, which reads a source at a fractional position and step and returns the position
 * to continue from. The resampling tests feed sines or constants in both quality modes and compare
 * with the computed result. The transfer tests use small sources whose output can be worked out by
 * hand, then check that blocks chained through the returned position give the same samples as one
 * long call.
 */
#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The channel index is added as a phase in radians, so the channels hold different signals and a
// mix-up between them would show.
void FillSine(MAudioBuffer& b, double cyclesPerSample, float amplitude = 1.0f)
{
    for (int c = 0; c < b.GetChannelCount(); ++c)
        for (int i = 0; i < b.GetLength(); ++i)
            b.GetChannel(c)[i] = amplitude * float(std::sin(2 * M_PI * cyclesPerSample * i + c));
}

// Covers from up to but not including to; to must be greater than from, since the sum is divided
// by their difference.
double Rms(float const* p, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += double(p[i]) * p[i];
    return std::sqrt(sum / (to - from));
}
} // namespace

TEST(AudioBufferResample, UnchangedLengthOrRoundedRateDoesNothing)
{
    MAudioBuffer b;
    b.Create(1, 44100, 100, 1);
    // The channel pointer stands for the storage: if it is unchanged afterwards, nothing was
    // reallocated.
    float* before = b.GetChannel(0);
    b.ResampleToLength(100, 1, 1);
    EXPECT_EQ(b.GetChannel(0), before);
    b.Resample(44100.4, 1, 0);
    EXPECT_EQ(b.GetChannel(0), before);
    EXPECT_EQ(b.GetSampleRate(), 44100);
    b.Resample(48000, 0, 0);
    // 4800000 / 44100 is 108.8, which the integer division cuts to 108: the new length is rounded
    // down.
    EXPECT_EQ(b.GetLength(), int(100 * 48000 / 44100));
    EXPECT_EQ(b.GetSampleRate(), 48000);
}

TEST(AudioBufferResample, UpsamplingKeepsALowSine)
{
    for (char highQuality : {0, 1})
    {
        MAudioBuffer b;
        b.Create(2, 24000, 2400, 0);
        FillSine(b, 0.02);
        b.name = "kept";
        b.Resample(48000, highQuality, 0);
        ASSERT_EQ(b.GetLength(), 4800);
        EXPECT_EQ(b.GetChannelCount(), 2);
        // 0.02 cycles per sample at 24000 is 0.01 at 48000, the phase of each channel unchanged.
        // The outer 100 samples are left out because the silence around the sine affects them.
        for (int c = 0; c < 2; ++c)
            for (int j = 100; j < 4700; ++j)
                ASSERT_NEAR(b.GetChannel(c)[j], std::sin(2 * M_PI * 0.01 * j + c), highQuality ? 3e-3 : 2e-3)
                    << int(highQuality) << " at " << j;
        EXPECT_EQ(b.GetChannel(0)[-1], 0.0f);
        EXPECT_EQ(b.GetChannel(0)[4800], 0.0f);
    }
}

TEST(AudioBufferResample, DownsamplingFiltersWhatWouldAlias)
{
    for (char highQuality : {0, 1})
    {
        // 0.4 cycles per sample lies above the Nyquist frequency of half the
        // rate: it must be filtered out, not folded to 0.2.
        MAudioBuffer high;
        high.Create(1, 96000, 9600, 0);
        FillSine(high, 0.4);
        high.ResampleToLength(4800, highQuality, 0);
        EXPECT_LT(Rms(high.GetChannel(0), 200, 4600), 0.01) << int(highQuality);

        MAudioBuffer low;
        low.Create(1, 96000, 9600, 0);
        FillSine(low, 0.05);
        low.ResampleToLength(4800, highQuality, 0);
        // 0.05 cycles per sample becomes 0.1, below the limit of 0.5, so the sine must keep its
        // full level, sqrt(0.5) or about 0.707.
        EXPECT_NEAR(Rms(low.GetChannel(0), 200, 4600), std::sqrt(0.5), 0.01) << int(highQuality);
    }
}

TEST(AudioBufferResample, ScaleGainMultipliesByTheStep)
{
    for (char highQuality : {0, 1})
    {
        MAudioBuffer b;
        b.Create(1, 48000, 1000, 0);
        for (int i = 0; i < 1000; ++i)
            b.GetChannel(0)[i] = 0.5f;
        // Doubling the length makes the step 0.5, so the constant 0.5 comes out as 0.25.
        b.ResampleToLength(2000, highQuality, 1);
        EXPECT_NEAR(b.GetChannel(0)[1000], 0.25f, 1e-3) << int(highQuality);
    }
}

TEST(AudioBufferTransfer, BeforeTheSourceWritesZerosAndReadsFromItsStart)
{
    MAudioBuffer source;
    source.Create(1, 48000, 50, 0);
    for (int i = 0; i < 50; ++i)
        source.GetChannel(0)[i] = float(i);
    MAudioBuffer out;
    out.Create(1, 48000, 10, 0);
    for (int i = 0; i < 10; ++i)
        out.GetChannel(0)[i] = -1;
    // The positions are -2.5, -1.5, -0.5, 0.5 and so on; the three below zero must overwrite the
    // -1 fill with zeros. At 0.5 the samples 0 (guard), 0, 1 and 2, weighted -1, 9, 9, -1 over 16,
    // give 7 / 16 = 0.4375.
    const double next = out.TransferStretch(0, 10, source, -2.5, 1.0, 1.0f, 0, 1, nullptr, 0);
    EXPECT_DOUBLE_EQ(next, 7.5);
    // Position 0.5 reads the zero guard sample before the source.
    const float expected[10] = {0, 0, 0, 0.4375f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out.GetChannel(0)[i], expected[i]) << i;
}

TEST(AudioBufferTransfer, BeyondTheSourceZerosOrLeavesWhenAdding)
{
    MAudioBuffer source;
    source.Create(1, 48000, 10, 0);
    for (int i = 0; i < 10; ++i)
        source.GetChannel(0)[i] = 1.0f;
    for (char add : {0, 1})
    {
        MAudioBuffer out;
        out.Create(1, 48000, 20, 0);
        for (int i = 0; i < 20; ++i)
            out.GetChannel(0)[i] = 5.0f;
        // Position 9 is not read although sample 9 exists, and the returned position stops there
        // instead of at 20. The rest of the output is zeroed, or left at 5 when adding.
        const double next = out.TransferStretch(0, 20, source, 0.0, 1.0, 2.0f, 0, 1, nullptr, add);
        // Positions 0 .. 8 lie where the source can be read.
        EXPECT_DOUBLE_EQ(next, 9.0);
        EXPECT_FLOAT_EQ(out.GetChannel(0)[3], add ? 7.0f : 2.0f);
        for (int i = 9; i < 20; ++i)
            EXPECT_EQ(out.GetChannel(0)[i], add ? 5.0f : 0.0f) << i;
    }
}

TEST(AudioBufferTransfer, MonoIntoStereoWithAndWithoutPanorama)
{
    MAudioBuffer source;
    source.Create(1, 48000, 64, 0);
    for (int i = 0; i < 64; ++i)
        source.GetChannel(0)[i] = 0.5f;
    MAudioBuffer out;
    out.Create(2, 48000, 16, 0);
    out.TransferStretch(0, 16, source, 0.0, 1.0, 0.8f, 0, 1, nullptr, 0);
    EXPECT_FLOAT_EQ(out.GetChannel(0)[5], 0.4f);
    EXPECT_FLOAT_EQ(out.GetChannel(1)[5], 0.4f);

    // Pan 0.1: a mono source is widened with width 0, which sums both
    // inputs at 1/sqrt(2) each; the left gain is (1 - pan) x gain.
    out.TransferStretch(0, 16, source, 0.0, 1.0, 0.8f, 0.1f, 1, nullptr, 0);
    const double s = 0.5 / std::sqrt(0.5);
    EXPECT_NEAR(out.GetChannel(0)[5], 0.5 * (0.9 * 0.8 * s + 0.9 * 0.8 * s), 1e-6);
    // The right side keeps its own 0.8 and gains the 0.1 x 0.8 taken from the left: 0.88 x 0.7071
    // = 0.622, against 0.72 x 0.7071 = 0.509 on the left.
    EXPECT_NEAR(out.GetChannel(1)[5], 0.5 * (0.8 * s + 0.1 * 0.8 * s) * 2, 1e-6);
}

TEST(AudioBufferTransfer, ChannelsBeyondTwoWrapAroundTheSource)
{
    MAudioBuffer source;
    source.Create(2, 48000, 32, 0);
    for (int i = 0; i < 32; ++i)
        source.GetChannel(0)[i] = 1, source.GetChannel(1)[i] = 2;
    MAudioBuffer out;
    out.Create(3, 48000, 8, 0);
    // Output channel 2 reads source channel 2 % 2 = 0, hence the value 1.
    out.TransferStretch(0, 8, source, 0.0, 1.0, 1.0f, 0, 1, nullptr, 0);
    EXPECT_EQ(out.GetChannel(0)[4], 1.0f);
    EXPECT_EQ(out.GetChannel(1)[4], 2.0f);
    EXPECT_EQ(out.GetChannel(2)[4], 1.0f);
}

TEST(AudioBufferTransfer, LongTransferEqualsChainedBlocks)
{
    MAudioBuffer source;
    source.Create(2, 48000, 6000, 0);
    FillSine(source, 0.013);
    MAudioBuffer whole, pieces;
    whole.Create(2, 48000, 3000, 0);
    pieces.Create(2, 48000, 3000, 0);
    // Starts before the source (three outputs at -3.3, -1.93 and -0.56) and ends near 4106.7,
    // inside its 6000 samples. The comparison below is exact, so the pieces must carry on from the
    // returned position without any rounding of their own.
    const double end = whole.TransferStretch(0, 3000, source, -3.3, 1.37, 0.9f, -0.3f, 0.6f, nullptr, 0);
    double p = -3.3;
    p = pieces.TransferStretch(0, 1024, source, p, 1.37, 0.9f, -0.3f, 0.6f, nullptr, 0);
    p = pieces.TransferStretch(1024, 1024, source, p, 1.37, 0.9f, -0.3f, 0.6f, nullptr, 0);
    p = pieces.TransferStretch(2048, 952, source, p, 1.37, 0.9f, -0.3f, 0.6f, nullptr, 0);
    EXPECT_DOUBLE_EQ(end, p);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(whole.GetChannel(c)[i], pieces.GetChannel(c)[i]) << i;
}
