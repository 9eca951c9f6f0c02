#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "files/AudioFileFixtures.h"

using namespace AudioFiles;

namespace
{
std::vector<unsigned char> Frames(int count, int channels, bool loud)
{
    std::vector<unsigned char> file;
    for (int i = 0; i < count; ++i)
    {
        auto f = LayerIFrame(channels, loud);
        file.insert(file.end(), f.begin(), f.end());
    }
    return file;
}

void LoadMp3Bytes(MAudioBuffer& b, std::vector<unsigned char> const& bytes)
{
    ByteStream s(bytes);
    b.LoadMP3(s.stream);
}

// Largest magnitude in channel c, or 0 for an empty buffer.
double Peak(MAudioBuffer const& b, int c)
{
    double peak = 0;
    for (int i = 0; i < b.GetLength(); ++i)
        peak = std::fmax(peak, std::fabs(b.GetChannel(c)[i]));
    return peak;
}
} // namespace

TEST(MPEGReader, DecodesEveryFrameIncludingTheLast)
{
    struct Case
    {
        int channels;
        bool loud;
    } cases[] = {{1, false}, {1, true}, {2, true}};
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        // Set before loading to show that LoadMP3 leaves the source bit depth as it was.
        b.SetSourceBitDepth(24);
        LoadMp3Bytes(b, Frames(10, c.channels, c.loud));
        EXPECT_EQ(b.GetChannelCount(), c.channels);
        EXPECT_EQ(b.GetSampleRate(), 48000);
        EXPECT_EQ(b.GetLength(), 10 * 384) << c.channels << " " << c.loud;
        EXPECT_EQ(b.GetSourceBitDepth(), 24);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            if (c.loud)
                EXPECT_GT(Peak(b, ch), 0.1);
            else
                EXPECT_EQ(Peak(b, ch), 0.0);
            EXPECT_LE(Peak(b, ch), 1.0);
        }
    }
}

TEST(MPEGReader, LeavesOutADamagedFrame)
{
    auto file = Frames(10, 1, true);
    // Overwrites the sixth frame, bytes 2240 to 2687, including its sync word. The frames on both
    // sides still have to decode, giving 9 * 384 = 3456 samples.
    for (int i = 5 * 448; i < 6 * 448; ++i)
        file[size_t(i)] = 0x55;
    MAudioBuffer b;
    LoadMp3Bytes(b, file);
    EXPECT_EQ(b.GetLength(), 9 * 384);
}

TEST(MPEGReader, NoDecodableFrameGivesAnEmptyBuffer)
{
    MAudioBuffer b;
    // Starts with contents to show that a load without any frame clears the buffer and throws
    // nothing, where a refused FLAC load keeps it.
    b.Create(2, 44100, 10, 1);
    LoadMp3Bytes(b, std::vector<unsigned char>(5000, 0x12));
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetChannelCount(), 0);
    LoadMp3Bytes(b, {});
    EXPECT_EQ(b.GetLength(), 0);
}
