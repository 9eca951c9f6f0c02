/*
 * Checks a 1024-point float spectrum with a -200 dB floor: its decibel conversion, its binary form
 * in an XML item and the resampling of shorter or longer data. Saving and loading go through the
 * same Store method, and the flag given to MXmlStore picks the direction. The load test starts
 * from a spectrum of known negative values, so points that a load leaves alone can be told from
 * loaded ones.
 */
#include "spectrum/MFFTState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "interpolation/MInterpolation.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MFFTStateTest
{
using Spectrum = MFFTState<1024, float, -200>;

// The little-endian bytes of a float, written out by hand from its bits.
void PutFloat(std::vector<unsigned char>& bytes, float v)
{
    // Shifting the bits puts the low byte first on any host, so the expected bytes don't depend on
    // the machine's own order.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
}

void Load(Spectrum& s, std::vector<unsigned char> const& bytes)
{
    MXmlItem item("Comparison");
    if (!bytes.empty())
        item.SetValue(bytes.data(), static_cast<long long>(bytes.size()), 0);
    MXmlStore store(item, false);
    s.Store(store);
}

Spectrum Marked()
{
    Spectrum s;
    for (int i = 0; i < 1024; ++i)
        s[i] = -float(i);
    return s;
}

TEST(FFTState, DecibelsFloorAtMinus200)
{
    // s[0] is not set, so its check also relies on a new spectrum starting at or near zero.
    Spectrum s;
    s[1] = 1.0f;
    s[2] = 0.1f;
    // 20 · log10(1e-12) would be -240 dB, so this point must stop at the floor. The negative value
    // below has no logarithm and must land there too.
    s[3] = 1e-12f;
    s[4] = -5.0f;
    s[5] = 2.0f;
    s.ConvertTodB();
    EXPECT_NEAR(s[0], -200.0f, 1e-3f);
    EXPECT_NEAR(s[1], 0.0f, 1e-6f);
    EXPECT_NEAR(s[2], -20.0f, 1e-4f);
    EXPECT_NEAR(s[3], -200.0f, 1e-3f);
    EXPECT_NEAR(s[4], -200.0f, 1e-3f);
    EXPECT_NEAR(s[5], 6.0206f, 1e-4f);
    // The floor as a linear level: 10^(-200 / 20) = 1e-10.
    EXPECT_NEAR(Spectrum::GetNoiseLevel(), 1e-10f, 1e-16f);
}

TEST(FFTState, SavesFourKilobytesOfLittleEndianFloats)
{
    Spectrum s;
    // Steps of a half from -3 to 508.5 are exact in a float and cover both signs and zero.
    for (int i = 0; i < 1024; ++i)
        s[i] = float(i) * 0.5f - 3.0f;
    MXmlItem item("Comparison");
    {
        MXmlStore store(item, true);
        s.Store(store);
    }
    std::vector<unsigned char> expected;
    for (int i = 0; i < 1024; ++i)
        PutFloat(expected, s[i]);
    std::vector<unsigned char> saved(4096);
    ASSERT_EQ(item.GetValue(saved.data(), 4096, 0, 1), 4096);
    EXPECT_EQ(saved, expected);
    // 1.0f is 00 00 80 3F.
    Spectrum one;
    one[0] = 1.0f;
    MXmlItem other("Comparison");
    {
        MXmlStore store(other, true);
        one.Store(store);
    }
    unsigned char head[4] = {};
    other.GetValue(head, 4, 0, 1);
    EXPECT_EQ(head[0], 0x00);
    EXPECT_EQ(head[2], 0x80);
    EXPECT_EQ(head[3], 0x3F);
}

TEST(FFTState, LoadsByTheStoredLength)
{
    // 4096 bytes: read as they are.
    std::vector<unsigned char> full;
    for (int i = 0; i < 1024; ++i)
        PutFloat(full, float(i) + 0.25f);
    Spectrum a = Marked();
    Load(a, full);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(a[i], float(i) + 0.25f) << i;
    // 2048 bytes, 512 values of a ramp: resampled to the ramp over 1024
    // points, first and last kept.
    std::vector<unsigned char> half;
    for (int i = 0; i < 512; ++i)
        PutFloat(half, float(2 * i));
    Spectrum b = Marked();
    Load(b, half);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(b[1023], 1022.0f);
    // Point i reads the source at i · 511 / 1023, where the ramp is twice the position: point 512
    // gives about 511.5.
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(b[i], 1022.0 * i / 1023.0, 1e-3) << i;
    // 3 bytes and an empty value leave the values alone.
    for (auto const& bytes : {std::vector<unsigned char>{1, 2, 3}, std::vector<unsigned char>{}})
    {
        Spectrum c = Marked();
        Load(c, bytes);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(c[i], -float(i)) << bytes.size() << " bytes, " << i;
    }
}

TEST(ResizeBufferOutPlace, ResizesInPlaceOrIntoTheTarget)
{
    // A ramp of L values resamples to the ramp over 1024 points.
    for (int length : {1024, 2048, 300, 1})
    {
        std::vector<float> source(std::size_t(std::max(length, 1024)), 0.0f);
        for (int i = 0; i < length; ++i)
            source[std::size_t(i)] = float(3 * i + 1);
        std::vector<float> target(1024, -1.0f);
        MInterpolation::ResizeBufferOutPlace<float>(source.data(), length, target.data());
        for (int i = 0; i < 1024; ++i)
        {
            // A single value has no slope, so it fills the whole target.
            double const expected = length == 1 ? 1.0 : 1.0 + 3.0 * (length - 1) * i / 1023.0;
            ASSERT_NEAR(target[std::size_t(i)], expected, 1e-3 * (1 + expected)) << length << " " << i;
        }
        // A short source stays as it was.
        if (length < 1024)
        {
            EXPECT_EQ(source[std::size_t(length - 1)], float(3 * (length - 1) + 1));
        }
    }
    std::vector<float> same(1024, 0.0f);
    for (int i = 0; i < 512; ++i)
        same[std::size_t(i)] = float(i);
    // Source and target are one buffer here, so stretching must not overwrite a value that it has
    // yet to read.
    MInterpolation::ResizeBufferOutPlace<float>(same.data(), 512, same.data());
    EXPECT_EQ(same[1023], 511.0f);
    EXPECT_NEAR(same[512], 511.0 * 512 / 1023, 1e-3);
}
} // namespace MFFTStateTest
