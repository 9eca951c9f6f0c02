// Every audio file reader on sound data shorter than one frame, on data of
// whole frames and a remainder, and on channel counts the data does not
// fill: each refuses with its own text or loads exactly the whole frames,
// and a buffer it loads has every channel it reports, guard floats
// included, whether it was new or had held the same shape before.
#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "files/AudioFileFixtures.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioFileShortDataTestFile
{

using namespace AudioFiles;

namespace
{
// The short sizes of one frame of frameBytes: none, one byte and one byte
// less than the frame (fewer when the frame is that small).
std::set<size_t> ShortSizes(size_t frameBytes)
{
    std::set<size_t> sizes = {0, 1, frameBytes - 1};
    sizes.erase(frameBytes);
    return sizes;
}

// The bytes of one frame of a little-endian integer layout: channel c holds
// (c + 1) / 8 of full scale (8-bit samples offset by 128 for WAV).
std::vector<unsigned char> Frame(int channels, int bits, bool unsigned8)
{
    Bytes b;
    for (int c = 0; c < channels; ++c)
    {
        const double x = (c + 1) / 8.0;
        switch (bits)
        {
        case 8:
            b.u8(unsigned(std::lround(x * 127)) + (unsigned8 ? 128 : 0));
            break;
        case 16:
            b.le16(unsigned(std::lround(x * 32767)));
            break;
        case 24:
            b.le24(unsigned(std::lround(x * 8388607)));
            break;
        case 32:
            b.le32(std::uint32_t(std::lround(x * 2147483647.0)));
            break;
        default:
            b.le32(0).le32(std::uint32_t(std::llround(x * 2147483647.0)));
            break;
        }
    }
    return b.v;
}

// The little-endian frame as AIFF stores it: big-endian, 8-bit signed.
std::vector<unsigned char> BigEndian(std::vector<unsigned char> bytes, int bits)
{
    const size_t width = size_t(bits / 8);
    for (size_t i = 0; i + width <= bytes.size(); i += width)
        for (size_t a = 0, b = width - 1; a < b; ++a, --b)
            std::swap(bytes[i + a], bytes[i + b]);
    return bytes;
}

// a followed by the first n bytes of b.
std::vector<unsigned char> Cat(std::vector<unsigned char> const& a, std::vector<unsigned char> const& b, size_t n)
{
    std::vector<unsigned char> out(a.size() + n);
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i];
    for (size_t i = 0; i < n; ++i)
        out[a.size() + i] = b[i];
    return out;
}

// What a load did: its message ("" for none), and what the buffer then
// reports.
struct Outcome
{
    std::string message;
    int channels = 0, length = 0;
};

// Loads into a new buffer and into one that held the same shape and rate
// before (its channels are gone after the reader's Clear while the count
// stays); both must agree, and every channel a loaded buffer reports must
// be there with its guard floats.
template <class Load>
Outcome LoadBoth(std::vector<unsigned char> const& bytes, int shapeChannels, double rate, Load load)
{
    Outcome seen[2];
    for (int used = 0; used < 2; ++used)
    {
        MAudioBuffer b;
        if (used)
        {
            b.Create(shapeChannels, rate, 0, 1);
            b.Clear();
        }
        ByteStream s(bytes);
        seen[used].message = Failure([&] { load(b, s.stream); }).first;
        seen[used].channels = b.GetChannelCount();
        seen[used].length = b.GetLength();
        if (!seen[used].message.empty())
            continue;
        for (int c = 0; c < b.GetChannelCount(); ++c)
        {
            float const* p = b.GetChannel(c);
            EXPECT_NE(p, nullptr) << c;
            if (!p)
                continue;
            EXPECT_EQ(p[-1], 0.0f) << c;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(p[b.GetLength() + k], 0.0f) << c << " guard " << k;
        }
    }
    EXPECT_EQ(seen[0].message, seen[1].message);
    if (seen[0].message.empty())
    {
        EXPECT_EQ(seen[0].channels, seen[1].channels);
        EXPECT_EQ(seen[0].length, seen[1].length);
    }
    return seen[0];
}

void LoadWav(MAudioBuffer& b, MStream& s)
{
    b.LoadWAV(s);
}
void LoadAiff(MAudioBuffer& b, MStream& s)
{
    b.LoadAIFF(s);
}
void LoadMaf(MAudioBuffer& b, MStream& s)
{
    b.LoadMAF(s);
}
void LoadFlac(MAudioBuffer& b, MStream& s)
{
    b.LoadFLAC(s, 0x7fffffff);
}
void LoadMp3(MAudioBuffer& b, MStream& s)
{
    b.LoadMP3(s);
}

const int kChannels[] = {1, 2, 3, 6};
const int kBits[] = {8, 16, 24, 32, 64};
} // namespace

TEST(AudioFileReaders, WavAndAiffTakeOnlyWholeFramesOfEveryLayout)
{
    for (int channels : kChannels)
        for (int bits : kBits)
        {
            const auto wavFrame = Frame(channels, bits, true);
            const auto aiffFrame = BigEndian(Frame(channels, bits, false), bits);
            const size_t frameBytes = wavFrame.size();
            for (size_t n : ShortSizes(frameBytes))
            {
                const std::string what =
                    std::to_string(channels) + " x " + std::to_string(bits) + " bits, " + std::to_string(n) + " bytes";
                // Shorter than one frame: WAV refuses an empty data chunk and
                // gives an empty buffer of the file's channels otherwise, as
                // AIFF does for every short sound chunk.
                const Outcome wav =
                    LoadBoth(Wav(1, channels, 44100, bits, Cat({}, wavFrame, n)).v, channels, 44100, LoadWav);
                if (n == 0)
                    EXPECT_EQ(wav.message, "Invalid file contents. Invalid data chunk length.") << what;
                else
                {
                    EXPECT_EQ(wav.message, "") << what;
                    EXPECT_EQ(wav.channels, channels) << what;
                    EXPECT_EQ(wav.length, 0) << what;
                }
                const Outcome aiff =
                    LoadBoth(Aiff("AIFF", channels, 44100, bits, Cat({}, aiffFrame, n)).v, channels, 44100, LoadAiff);
                EXPECT_EQ(aiff.message, "") << what;
                EXPECT_EQ(aiff.channels, channels) << what;
                EXPECT_EQ(aiff.length, 0) << what;

                // One whole frame and the short rest: the frame alone, every
                // channel at its value.
                for (int form = 0; form < 2; ++form)
                {
                    const auto bytes = form == 0 ? Wav(1, channels, 44100, bits, Cat(wavFrame, wavFrame, n)).v
                                                 : Aiff("AIFF", channels, 44100, bits, Cat(aiffFrame, aiffFrame, n)).v;
                    MAudioBuffer b;
                    ByteStream s(bytes);
                    if (form == 0)
                        b.LoadWAV(s.stream);
                    else
                        b.LoadAIFF(s.stream);
                    ASSERT_EQ(b.GetChannelCount(), channels) << what << " form " << form;
                    ASSERT_EQ(b.GetLength(), 1) << what << " form " << form;
                    for (int c = 0; c < channels; ++c)
                        EXPECT_NEAR(b.GetChannel(c)[0], (c + 1) / 8.0, 0.01) << what << " form " << form << " " << c;
                }
            }
        }
}

TEST(AudioFileReaders, WavAndAiffRefuseSampleWidthsTheConverterLacks)
{
    for (int bits : {4, 12, 20, 40, 48, 56, 65535})
    {
        const std::vector<unsigned char> data(64, 1);
        EXPECT_EQ(LoadBoth(Wav(1, 2, 44100, unsigned(bits), data).v, 2, 44100, LoadWav).message,
                  "Invalid file contents. Unsupported WAVe sample format.")
            << bits;
        EXPECT_EQ(LoadBoth(Aiff("AIFF", 2, 44100, unsigned(bits), data).v, 2, 44100, LoadAiff).message,
                  "Invalid file contents. Unsupported AIFF sample format.")
            << bits;
    }
}

TEST(AudioFileReaders, MafRefusesSamplesShorterThanItsHeaderClaims)
{
    for (int channels : kChannels)
    {
        // A header of one sample per channel, channel after channel.
        const Bytes header = Maf(44100, channels, 1, 1.0f, {});
        for (size_t n : ShortSizes(size_t(4 * channels)))
            EXPECT_EQ(LoadBoth(Cat(header.v, std::vector<unsigned char>(n, 7), n), channels, 44100, LoadMaf).message,
                      "Invalid file contents. Could not load samples.")
                << channels << " channels, " << n << " bytes";
        std::vector<int> samples;
        for (int c = 0; c < channels; ++c)
            samples.push_back(c + 1);
        const Outcome whole = LoadBoth(Maf(44100, channels, 1, 1.0f, samples).v, channels, 44100, LoadMaf);
        EXPECT_EQ(whole.message, "");
        EXPECT_EQ(whole.channels, channels);
        EXPECT_EQ(whole.length, 1);
    }
}

TEST(AudioFileReaders, FlacTakesWholeFramesOnly)
{
    for (int channels : kChannels)
        for (unsigned bits : {8u, 16u, 24u})
        {
            std::vector<std::vector<int>> samples(size_t(channels), std::vector<int>(16));
            for (int c = 0; c < channels; ++c)
                for (int k = 0; k < 16; ++k)
                    samples[size_t(c)][size_t(k)] = (k % 2 ? -1 : 1) * (c + 1) * 3;
            const auto header = FlacHeader(unsigned(channels), bits, 44100, 16);
            const auto first = FlacFrame(0, bits, samples);
            const auto second = FlacFrame(1, bits, samples);
            for (size_t n : ShortSizes(first.size()))
            {
                const std::string what =
                    std::to_string(channels) + " x " + std::to_string(bits) + " bits, " + std::to_string(n) + " bytes";
                // No whole frame: an empty buffer of the stream's channels.
                const Outcome none = LoadBoth(Cat(header, first, n), channels, 44100, LoadFlac);
                EXPECT_EQ(none.message, "") << what;
                EXPECT_EQ(none.channels, channels) << what;
                EXPECT_EQ(none.length, 0) << what;
                // One whole frame and a cut one: the whole frame's samples.
                MAudioBuffer b;
                ByteStream s(Cat(Cat(header, first, first.size()), second, n));
                b.LoadFLAC(s.stream, 0x7fffffff);
                ASSERT_EQ(b.GetChannelCount(), channels) << what;
                ASSERT_EQ(b.GetLength(), 16) << what;
                const double scale = double(1u << (32 - bits)) / 2147483647.0;
                for (int c = 0; c < channels; ++c)
                    for (int k = 0; k < 16; ++k)
                        ASSERT_FLOAT_EQ(b.GetChannel(c)[k], float(samples[size_t(c)][size_t(k)] * scale))
                            << what << " " << c << ":" << k;
            }
        }
}

TEST(AudioFileReaders, FlacFramesOfFewerChannelsThanTheStreamLeaveTheRestSilent)
{
    // The stream information names three channels; the frames carry two.
    const std::vector<std::vector<int>> two = {std::vector<int>(16, 100), std::vector<int>(16, -100)};
    auto bytes = FlacHeader(3, 16, 44100, 16);
    for (unsigned n = 0; n < 2; ++n)
    {
        const auto frame = FlacFrame(n, 16, two);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    const Outcome outcome = LoadBoth(bytes, 3, 44100, LoadFlac);
    if (!outcome.message.empty())
    {
        // The decoder may refuse the stream; then as the reader says.
        EXPECT_EQ(outcome.message, "Could not load FLAC file.");
        return;
    }
    MAudioBuffer b;
    ByteStream s(bytes);
    b.LoadFLAC(s.stream, 0x7fffffff);
    ASSERT_EQ(b.GetChannelCount(), 3);
    for (int k = 0; k < b.GetLength(); ++k)
        ASSERT_EQ(b.GetChannel(2)[k], 0.0f) << k;
}

TEST(AudioFileReaders, MpegTakesWholeFramesOnly)
{
    for (int channels : {1, 2})
    {
        const auto frame = LayerIFrame(channels, true);
        for (int whole : {0, 2})
            for (size_t n : ShortSizes(frame.size()))
            {
                std::vector<unsigned char> bytes;
                for (int i = 0; i < whole; ++i)
                    bytes.insert(bytes.end(), frame.begin(), frame.end());
                bytes = Cat(bytes, frame, n);
                const Outcome outcome = LoadBoth(bytes, channels, 48000, LoadMp3);
                const std::string what = std::to_string(channels) + " channels, " + std::to_string(whole) +
                                         " frames and " + std::to_string(n) + " bytes";
                EXPECT_EQ(outcome.message, "") << what;
                EXPECT_EQ(outcome.length, whole * 384) << what;
                EXPECT_EQ(outcome.channels, whole ? channels : 0) << what;
            }
    }
}

} // namespace MAudioFileShortDataTestFile
