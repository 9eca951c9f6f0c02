/*
 * Checks how MAudioBuffer fills, owns, lends and clears its channel storage. Raw bytes go through
 * Convert for each sample format and are compared with the expected floats, including partial
 * frames, surplus channels and offsets. The other tests follow the storage itself: guard samples
 * around owned channels, views that borrow channels from another buffer or from plain arrays, and
 * Swap, which hands both kinds over. Channel pointers are compared wherever it matters that
 * storage was kept or moved and not copied.
 */
#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "files/AudioFileFixtures.h"

using AudioFiles::Bytes;
using AudioFiles::Failure;

namespace
{
// Copies the samples without the guards, so that a whole channel can be compared with a list in
// one step.
std::vector<float> Channel(MAudioBuffer const& b, int c)
{
    return std::vector<float>(b.GetChannel(c), b.GetChannel(c) + b.GetLength());
}
} // namespace

TEST(AudioBuffer, ConvertsEachWidthToItsFloatValue)
{
    // Integers are scaled so that the largest positive value becomes 1, which puts the most
    // negative one slightly past -1: in 16 bits, -32768 / 32767 = -1.0000305. Bytes of 8 bits are
    // unsigned with silence at 128. A 64-bit float of 250 is limited to 100, while a 32-bit one
    // passes unchanged. The 64-bit integer has its high half set to 0x40000000, which is 2^62 /
    // 2^63 = 0.5.
    struct Case
    {
        int bits;
        char isFloat;
        Bytes bytes;
        float expected;
    } cases[] = {
        {8, 0, Bytes().u8(128), 0.0f},
        {8, 0, Bytes().u8(0), -128 * 0.007874016f},
        {8, 0, Bytes().u8(255), 127 * 0.007874016f},
        {16, 0, Bytes().le16(0x8000), -1.0000305f},
        {16, 0, Bytes().le16(32767), 1.0f},
        {24, 0, Bytes().le24(0x800000), float(-8388608 * 1.1920930e-07f)},
        {24, 0, Bytes().le24(0x7FFFFF), 1.0f},
        {32, 0, Bytes().le32(0x80000000u), float(-2147483648.0 / 2147483647.0)},
        {32, 1, Bytes().f32(250.0f), 250.0f},
        {64, 1, Bytes().f64(250.0), 100.0f},
        {64, 1, Bytes().f64(-0.25), -0.25f},
        {64, 0, Bytes().le32(0).le32(0x40000000u), 0.5f},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        b.Convert(c.bytes.v.data(), int(c.bytes.size()), c.bits, 1, c.isFloat, 0, 0);
        ASSERT_EQ(b.GetLength(), 1) << c.bits;
        EXPECT_FLOAT_EQ(b.GetChannel(0)[0], c.expected) << c.bits << " bits";
    }
}

TEST(AudioBuffer, ConvertIgnoresAPartialFrameAndSkipsExtraChannels)
{
    MAudioBuffer b;
    Bytes stereo;
    stereo.le16(100).le16(200).le16(300).u8(7);
    // A stereo frame takes 4 bytes, so 7 bytes hold one whole frame; the sample 300 and the odd
    // byte are dropped.
    b.Convert(stereo.v.data(), 7, 16, 2, 0, 0, 0);
    ASSERT_EQ(b.GetLength(), 1);
    EXPECT_FLOAT_EQ(b.GetChannel(0)[0], 100 * 3.0518509e-05f);
    EXPECT_FLOAT_EQ(b.GetChannel(1)[0], 200 * 3.0518509e-05f);

    // Three channels in the data, two kept: the third is skipped every frame.
    Bytes three;
    for (int k = 0; k < 4; ++k)
        three.f32(float(k)).f32(float(10 + k)).f32(99.0f);
    // The sixth argument is the number of samples to skip after the kept ones. It counts towards
    // the frame size: 48 bytes / (3 x 4) = 4 frames.
    b.Convert(three.v.data(), int(three.size()), 32, 2, 1, 1, 0);
    EXPECT_EQ(Channel(b, 0), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(Channel(b, 1), (std::vector<float>{10, 11, 12, 13}));
}

TEST(AudioBuffer, StereoFloatFastPathMatchesTheGeneralConversion)
{
    Bytes data;
    // Values far outside -1 to 1 must pass unchanged: at k = 999 the left sample is 7.5 x 999 =
    // 7492.5.
    std::vector<float> noise = {0.25f, -0.5f, 0.125f, 7.5f, -3.0f, 1e-8f};
    for (int k = 0; k < 1000; ++k)
        data.f32(noise[k % 6] * float(k)).f32(noise[(k + 1) % 6]);
    // Odd offset: the bytes are not float-aligned.
    std::vector<unsigned char> shifted(1, 0);
    shifted.insert(shifted.end(), data.v.begin(), data.v.end());
    MAudioBuffer fast;
    fast.Convert(shifted.data() + 1, int(data.size()), 32, 2, 1, 0, 0);
    for (int k = 0; k < 1000; ++k)
    {
        ASSERT_EQ(fast.GetChannel(0)[k], noise[k % 6] * float(k));
        ASSERT_EQ(fast.GetChannel(1)[k], noise[(k + 1) % 6]);
    }
}

TEST(AudioBuffer, ConvertRejectsUnsupportedWidthsAndKeepsTheBuffer)
{
    MAudioBuffer b;
    b.Allocate(1, 3);
    b.GetChannel(0)[0] = 0.5f;
    unsigned char data[16] = {};
    // 40, 48 and 56 are whole bytes but not supported, 12 is not a whole number of bytes, and 0
    // would give an empty frame.
    for (int bits : {40, 48, 56, 12, 0})
    {
        auto failure = Failure([&] { b.Convert(data, 16, bits, 1, 0, 0, 0); });
        EXPECT_EQ(failure.first, "Invalid source bitrate.");
        EXPECT_EQ(failure.second, 0);
    }
    // The width is checked before the storage is touched, so a refused conversion leaves length
    // and samples as they were.
    EXPECT_EQ(b.GetLength(), 3);
    EXPECT_EQ(b.GetChannel(0)[0], 0.5f);
}

TEST(AudioBuffer, ConvertAtAnOffsetWritesIntoTheStorageItHas)
{
    MAudioBuffer b;
    b.Create(1, 48000, 4, 1);
    Bytes data;
    data.f32(1).f32(2).f32(3);
    // At offset 0 Convert sizes the buffer to the data; at a later offset it keeps the storage and
    // cuts the data to fit.
    b.Convert(data.v.data(), int(data.size()), 32, 1, 1, 0, 2);
    // Two frames fit after offset 2; the third is left out.
    EXPECT_EQ(Channel(b, 0), (std::vector<float>{0, 0, 1, 2}));

    // Frames of more channels than the storage has: each frame's first
    // samples, stepping over the rest of the frame (not read as mono).
    for (int bits : {16, 32})
    {
        MAudioBuffer one;
        one.Create(1, 48000, 3, 1);
        Bytes stereo;
        for (int k = 1; k <= 2; ++k)
            if (bits == 16)
                stereo.le16(unsigned(1000 * k)).le16(unsigned(-1000 * k));
            else
                stereo.f32(0.25f * k).f32(-0.25f * k);
        one.Convert(stereo.v.data(), int(stereo.size()), bits, 2, bits == 32, 0, 1);
        const float first = bits == 16 ? 1000 * 3.0518509e-05f : 0.25f;
        // Read as mono, the last sample would be -first. Exact comparison works because doubling a
        // float only changes its exponent.
        EXPECT_EQ(Channel(one, 0), (std::vector<float>{0, first, 2 * first})) << bits;
    }
}

TEST(AudioBuffer, GainClampsItsRange)
{
    // Both ends of the range are included and limited to 0 .. 99. A start of 200 becomes 99, so
    // the last sample is still scaled, and an end before the start (10 to 5) scales the start
    // sample alone.
    struct Case
    {
        float gain;
        int from, to;
        std::vector<int> scaled;
    } cases[] = {
        {0.5f, 10, 5, {10}},   {0.5f, 98, 0x7fffffff, {98, 99}}, {0.5f, 200, 300, {99}},
        {0.5f, -5, 1, {0, 1}}, {1.0f, 0, 0x7fffffff, {}},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        b.Create(2, 48000, 100, 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 100; ++i)
                b.GetChannel(ch)[i] = 1.0f;
        b.Gain(c.gain, c.from, c.to);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 100; ++i)
            {
                const bool scaled = std::find(c.scaled.begin(), c.scaled.end(), i) != c.scaled.end();
                ASSERT_EQ(b.GetChannel(ch)[i], scaled ? c.gain : 1.0f) << c.from << ".." << c.to << " at " << i;
            }
    }
}

TEST(AudioBuffer, OwnedChannelsHaveZeroGuardFloats)
{
    MAudioBuffer b;
    b.Allocate(2, 5);
    for (int c = 0; c < 2; ++c)
    {
        // One zero lies before the samples and three after them, so interpolation near the ends
        // can read its neighbours without leaving the storage.
        float const* p = b.GetChannel(c);
        EXPECT_EQ(p[-1], 0.0f);
        EXPECT_EQ(p[5], 0.0f);
        EXPECT_EQ(p[6], 0.0f);
        EXPECT_EQ(p[7], 0.0f);
    }
}

TEST(AudioBuffer, ClearKeepsChannelCountRateAndName)
{
    MAudioBuffer b;
    b.Create(3, 44100, 10, 1);
    b.name = "take";
    b.Clear();
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetChannelCount(), 3);
    EXPECT_EQ(b.GetSampleRate(), 44100);
    EXPECT_EQ(AudioFiles::Text(b.name), "take");
}

TEST(AudioBuffer, ViewsBorrowAndNeverFree)
{
    MAudioBuffer owner;
    owner.Create(2, 96000, 8, 1);
    owner.GetChannel(1)[3] = 0.75f;
    owner.name = "source";
    {
        MAudioBuffer view;
        // The requested length is limited to what the owner has, here 8.
        view.Attach(owner, 0x7fffffff, 0);
        EXPECT_TRUE(view.IsAttached());
        EXPECT_EQ(view.GetLength(), 8);
        EXPECT_EQ(view.GetSampleRate(), 96000);
        EXPECT_EQ(view.GetChannel(1), owner.GetChannel(1));
        EXPECT_EQ(AudioFiles::Text(view.name), "source");
        // Same shape: Allocate keeps the borrowed channels.
        view.Allocate(2, 8);
        EXPECT_EQ(view.GetChannel(1), owner.GetChannel(1));
        view.Clear();
        MAudioBuffer shorter;
        // Length 4 from offset 2: sample 1 of the view is sample 3 of the owner.
        shorter.Attach(owner, 4, 2);
        EXPECT_EQ(shorter.GetLength(), 4);
        EXPECT_EQ(shorter.GetChannel(1)[1], 0.75f);
    }
    // Both views are gone by now, one cleared and one simply destroyed, and the owner's samples
    // must still be there.
    EXPECT_EQ(owner.GetChannel(1)[3], 0.75f);

    float left[6] = {0, 1, 2, 3, 4, 5}, right[6] = {};
    float* arrays[2] = {left, right};
    MAudioBuffer external;
    // These channels lie on the stack, so freeing them would be an error; Detach only forgets the
    // pointers.
    external.Attach(arrays, 2, 3, 2);
    EXPECT_EQ(external.GetChannel(0)[0], 2.0f);
    external.Detach();
    EXPECT_EQ(external.GetLength(), 0);
    EXPECT_FALSE(external.IsAttached());
}

// Swap exchanges every part, owned and borrowed channels alike: each buffer
// then frees only what it owns (ASan sees a double or foreign free).
TEST(AudioBuffer, SwapExchangesChannelsShapeRateDepthAndName)
{
    float external[5] = {0.5f, 0.25f, 0, 0, 0};
    float* arrays[1] = {external};
    MAudioBuffer owned;
    owned.Create(2, 44100, 3, 1);
    owned.GetChannel(1)[2] = -0.5f;
    owned.SetSourceBitDepth(16);
    owned.name = "owned";
    // Kept to show that Swap moves the channel itself and does not copy its samples.
    float* const ownedRight = owned.GetChannel(1);
    {
        MAudioBuffer view;
        view.Attach(arrays, 1, 5, 0);
        view.SetSampleRate(8000);
        view.name = "view";
        owned.Swap(view);
        EXPECT_TRUE(owned.IsAttached());
        EXPECT_EQ(owned.GetChannelCount(), 1);
        EXPECT_EQ(owned.GetLength(), 5);
        EXPECT_EQ(owned.GetSampleRate(), 8000);
        EXPECT_EQ(owned.GetChannel(0), external);
        EXPECT_EQ(AudioFiles::Text(owned.name), "view");
        EXPECT_FALSE(view.IsAttached());
        EXPECT_EQ(view.GetChannelCount(), 2);
        EXPECT_EQ(view.GetLength(), 3);
        EXPECT_EQ(view.GetSampleRate(), 44100);
        EXPECT_EQ(view.GetSourceBitDepth(), 16);
        EXPECT_EQ(view.GetChannel(1), ownedRight);
        EXPECT_EQ(view.GetChannel(1)[2], -0.5f);
        EXPECT_EQ(AudioFiles::Text(view.name), "owned");
    }
    // The owned channels went with the view; the borrowed array is kept.
    EXPECT_EQ(owned.GetChannel(0)[1], 0.25f);
    // Clearing a buffer that now borrows its channel must leave the array alone.
    owned.Clear();
    EXPECT_EQ(external[0], 0.5f);
}

TEST(AudioBuffer, CreateZeroesAlsoWithoutReallocation)
{
    MAudioBuffer b;
    b.Create(1, 48000, 4, 0);
    float* before = b.GetChannel(0);
    before[2] = 3.0f;
    // The shape is the same, so the storage is reused, and the 3 left in it must be cleared
    // explicitly.
    b.Create(1, 48000, 4, 1);
    EXPECT_EQ(b.GetChannel(0), before);
    EXPECT_EQ(Channel(b, 0), (std::vector<float>{0, 0, 0, 0}));
    // A new rate must be taken over even when the shape gives no reason to allocate.
    b.Create(1, 44100, 4, 0);
    EXPECT_EQ(b.GetSampleRate(), 44100);
}
