#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "files/AudioFileFixtures.h"

using namespace AudioFiles;

namespace
{
// Writes bit fields most significant bit first.
struct BitWriter
{
    std::vector<unsigned char> bytes;
    int used = 0;
    void Put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
        {
            if (used % 8 == 0)
                bytes.push_back(0);
            if (value >> i & 1)
                bytes.back() |= (unsigned char)(0x80 >> (used % 8));
            ++used;
        }
    }
};

// One MPEG-1 Layer I frame at 48 kHz and 448 kbit/s (448 bytes, 384
// samples per channel). With loud set, subband 0 of every channel carries
// full-scale samples of alternating sign; otherwise the frame is silent.
std::vector<unsigned char> LayerIFrame(int channels, bool loud)
{
    BitWriter w;
    w.Put(0xFFF, 12);                // sync
    w.Put(1, 1);                     // MPEG-1
    w.Put(3, 2);                     // Layer I
    w.Put(1, 1);                     // no CRC
    w.Put(14, 4);                    // 448 kbit/s
    w.Put(1, 2);                     // 48 kHz
    w.Put(0, 2);                     // no padding, private bit
    w.Put(channels == 1 ? 3 : 0, 2); // mono or stereo
    w.Put(0, 6);                     // mode extension, copyright, original, emphasis
    for (int sb = 0; sb < 32; ++sb)
        for (int c = 0; c < channels; ++c)
            w.Put(loud && sb == 0 ? 3 : 0, 4); // 4 bits per sample in subband 0
    if (loud)
    {
        for (int c = 0; c < channels; ++c)
            w.Put(0, 6); // largest scale factor
        for (int s = 0; s < 12; ++s)
            for (int c = 0; c < channels; ++c)
                w.Put(s & 1 ? 0x0 : 0xF, 4);
    }
    w.bytes.resize(448, 0);
    return w.bytes;
}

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
    for (int i = 5 * 448; i < 6 * 448; ++i)
        file[size_t(i)] = 0x55;
    MAudioBuffer b;
    LoadMp3Bytes(b, file);
    EXPECT_EQ(b.GetLength(), 9 * 384);
}

TEST(MPEGReader, NoDecodableFrameGivesAnEmptyBuffer)
{
    MAudioBuffer b;
    b.Create(2, 44100, 10, 1);
    LoadMp3Bytes(b, std::vector<unsigned char>(5000, 0x12));
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetChannelCount(), 0);
    LoadMp3Bytes(b, {});
    EXPECT_EQ(b.GetLength(), 0);
}
