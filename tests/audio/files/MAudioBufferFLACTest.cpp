/*
 * Checks MAudioBuffer's FLAC loading and saving against other FLAC coders. Streams encoded in
 * memory by libFLAC are loaded and compared with the integers that went in, while saved streams
 * are decoded by the flac command line tool and compared with computed integers. The helpers pass
 * plain byte vectors around, which ByteStream wraps for loading. Refusals are observed through
 * Failure, which turns an exception into its message and code. The test that needs the tool is
 * skipped where it is not installed.
 */
#include "buffers/MAudioBuffer.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "files/AudioFileFixtures.h"
#include "streams/MMemoryStream.h"

using namespace AudioFiles;

namespace
{
// Write callback for libFLAC: data is the last argument given to init_stream, here the output
// vector. Encoded bytes are only ever appended, never rewritten.
FLAC__StreamEncoderWriteStatus Append(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                      uint32_t, void* data)
{
    auto& out = *static_cast<std::vector<unsigned char>*>(data);
    out.insert(out.end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// A FLAC stream made by libFLAC itself from interleaved integer samples.
std::vector<unsigned char> EncodeWithLibFLAC(unsigned channels, unsigned bits, unsigned rate,
                                             std::vector<FLAC__int32> const& interleaved)
{
    std::vector<unsigned char> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, bits);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    // Lifts the limits of FLAC's streamable subset. Like the other settings it has to come before
    // init_stream, since libFLAC refuses changes to an initialized encoder.
    FLAC__stream_encoder_set_streamable_subset(encoder, false);
    // No seek callback is given, so libFLAC cannot go back to fill in the total length and MD5 of
    // the stream header. The reader therefore has to manage without a declared length.
    FLAC__stream_encoder_init_stream(encoder, Append, nullptr, nullptr, nullptr, &out);
    // The count is per channel, not of all values: 15000 interleaved values in 3 channels give
    // 5000.
    FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(), unsigned(interleaved.size() / channels));
    // Encodes the last partial block, so out is complete only after this call.
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return out;
}

void LoadFlacBytes(MAudioBuffer& b, std::vector<unsigned char> const& bytes, int maxSamples = 0x7fffffff)
{
    ByteStream s(bytes);
    b.LoadFLAC(s.stream, maxSamples);
}

// The signed little-endian integers that `flac -d` decodes a stream to.
std::vector<int> DecodeWithFlacTool(ScratchFolder const& folder, std::vector<unsigned char> const& flac, int bits)
{
    const std::string in = folder.Write("saved.flac", flac), out = folder.Name("saved.raw");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a vector. The file names are the same on each call, so -f is needed to
    // overwrite the previous output.
    EXPECT_TRUE(AudioFiles::Run("flac -d -f --force-raw-format --endian=little --sign=signed -o " + out + " " + in));
    const auto raw = ReadFile(out);
    const int width = bits / 8;
    std::vector<int> values;
    for (size_t i = 0; i + width <= raw.size(); i += width)
    {
        std::uint32_t u = 0;
        for (int k = 0; k < width; ++k)
            u |= std::uint32_t(raw[i + k]) << (8 * k);
        // Sign extension: the sample's top bit is moved to bit 31 and shifted back down. At 16
        // bits, 0x8001 becomes 0x80010000 and then -32767.
        values.push_back(int(std::int32_t(u << (32 - bits))) >> (32 - bits));
    }
    return values;
}
} // namespace

TEST(FLACReader, ScalesEveryDepthToFullRange)
{
    // Expected values bring a sample to 32 bits by a factor of 2^(32 - bits), then divide by
    // 2147483647. For 20 bits the factor is 4096, so -262144 becomes -1073741824, about -0.5. The
    // most negative 16-bit value gives -2147483648, whose quotient rounds to -1.0f.
    struct Case
    {
        unsigned bits;
        FLAC__int32 value;
        float expected;
    } cases[] = {
        {16, 32767, float(32767.0 * 65536 / 2147483647.0)},
        {16, -32768, -1.0f},
        {8, -128, -1.0f},
        {24, 4194304, float(4194304.0 * 256 / 2147483647.0)},
        // 20-bit samples are brought to full range like the others.
        {20, 524287, float(524287.0 * 4096 / 2147483647.0)},
        {20, -262144, float(-262144.0 * 4096 / 2147483647.0)},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        LoadFlacBytes(b, EncodeWithLibFLAC(1, c.bits, 44100, {c.value, 0, c.value}));
        ASSERT_EQ(b.GetLength(), 3) << c.bits;
        EXPECT_EQ(b.GetSourceBitDepth(), int(c.bits));
        EXPECT_EQ(b.GetSampleRate(), 44100);
        EXPECT_FLOAT_EQ(b.GetChannel(0)[0], c.expected) << c.bits << " bits, " << c.value;
        EXPECT_EQ(b.GetChannel(0)[1], 0.0f);
    }
}

TEST(FLACReader, ReadsEveryChannelOfAMultichannelStream)
{
    std::vector<FLAC__int32> samples;
    // Channel c carries a sine of c + 1 times the base frequency, so swapped or repeated channels
    // would show up as wrong values.
    for (int k = 0; k < 5000; ++k)
        for (int c = 0; c < 3; ++c)
            samples.push_back(FLAC__int32(std::lround(20000 * std::sin(0.01 * k * (c + 1)))));
    MAudioBuffer b;
    LoadFlacBytes(b, EncodeWithLibFLAC(3, 16, 48000, samples));
    ASSERT_EQ(b.GetLength(), 5000);
    ASSERT_EQ(b.GetChannelCount(), 3);
    for (int k = 0; k < 5000; ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(b.GetChannel(c)[k], float(samples[k * 3 + c] * 65536.0 / 2147483647.0)) << k;
}

TEST(FLACReader, RefusesWhatItCannotTakeAndKeepsTheBuffer)
{
    MAudioBuffer b;
    // The contents that each refused load has to leave alone: 7 samples at 22050 Hz.
    b.Create(1, 22050, 7, 1);
    // In order: a sample rate that is refused, 10000 samples against a limit of 4096, bytes
    // without the FLAC marker, and the marker with nothing after it.
    struct Case
    {
        std::vector<unsigned char> bytes;
        int maxSamples;
    } cases[] = {
        {EncodeWithLibFLAC(1, 16, 8000, {1, 2, 3}), 0x7fffffff},
        {EncodeWithLibFLAC(1, 16, 44100, std::vector<FLAC__int32>(10000, 5)), 4096},
        {std::vector<unsigned char>(100, 0x66), 0x7fffffff},
        {{'f', 'L', 'a', 'C'}, 0x7fffffff},
    };
    for (auto const& c : cases)
    {
        auto failure = Failure([&] { LoadFlacBytes(b, c.bytes, c.maxSamples); });
        EXPECT_EQ(failure.first, "Could not load FLAC file.");
        EXPECT_EQ(failure.second, 0);
        EXPECT_EQ(b.GetLength(), 7);
        EXPECT_EQ(b.GetSampleRate(), 22050);
    }
    // The same three samples load at 11000 Hz, which shows that the first case above failed for
    // its rate alone.
    LoadFlacBytes(b, EncodeWithLibFLAC(1, 16, 11000, {1, 2, 3}));
    EXPECT_EQ(b.GetSampleRate(), 11000);
    // A stream cut anywhere gives an error or fewer samples, never a crash.
    const auto whole = EncodeWithLibFLAC(2, 24, 96000, std::vector<FLAC__int32>(9000, -77777));
    for (size_t n = 0; n < whole.size(); n += 7)
    {
        MAudioBuffer cut;
        std::vector<unsigned char> part(whole.begin(), whole.begin() + long(n));
        // The result is dropped because throwing and loading a shorter signal are both accepted.
        // The 9000 values are 4500 per channel, the most that a cut stream may yield.
        Failure([&] { LoadFlacBytes(cut, part); });
        EXPECT_LE(cut.GetLength(), 4500);
    }
}

TEST(FLACWriter, WritesWhatTheFlacToolDecodes)
{
    if (!HaveTool("flac"))
        GTEST_SKIP() << "flac is not installed";
    ScratchFolder folder;
    // Samples are limited to -1..1, scaled by 32765 or 8388605 and cut towards zero: -0.5 * 32765
    // = -16382.5 gives -16382. A source depth of 32 bits is written as 24.
    struct Case
    {
        int sourceBits;
        int outputBits;
        float sample;
        int expected;
    } cases[] = {
        {16, 16, 1.0f, 32765},   {16, 16, -0.5f, -16382},    {16, 16, 3.0f, 32765},   {16, 16, -7.0f, -32765},
        {24, 24, 1.0f, 8388605}, {32, 24, -0.25f, -2097151}, {32, 24, 1.5f, 8388605},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        // The fractional rate is deliberate: a FLAC header holds whole hertz, so 44100 is expected
        // back.
        b.Create(2, 44100.3, 5000, 1);
        b.SetSourceBitDepth(c.sourceBits);
        for (int k = 0; k < 5000; ++k)
        {
            b.GetChannel(0)[k] = c.sample;
            b.GetChannel(1)[k] = float(k % 100) / 100;
        }
        MMemoryStream stream;
        b.SaveFLAC(stream);
        const auto bytes = std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetSize());
        const auto values = DecodeWithFlacTool(folder, bytes, c.outputBits);
        ASSERT_EQ(values.size(), 10000u) << c.sample;
        for (int k = 0; k < 5000; ++k)
        {
            const float x = float(k % 100) / 100;
            // The comparison is exact, so the expected ramp has to round as the writer does: the
            // product is taken in float at 16 bits and in double at 24, where a float has too few
            // digits. For x = 0.5 at 16 bits, 16382.5 gives 16382.
            const int ramp = c.outputBits == 16 ? int(x * 32765.0f) : int(double(x) * 8388605.0);
            // The tool's output is interleaved: even indices hold the constant channel, odd ones
            // the ramp.
            ASSERT_EQ(values[2 * k], c.expected) << c.sample << " at " << k;
            ASSERT_EQ(values[2 * k + 1], ramp) << k;
        }
        // And our own reader reads it back at the written rate.
        MAudioBuffer back;
        ByteStream s(bytes);
        back.LoadFLAC(s.stream, 0x7fffffff);
        EXPECT_EQ(back.GetSampleRate(), 44100);
        EXPECT_EQ(back.GetLength(), 5000);
        EXPECT_EQ(back.GetSourceBitDepth(), c.outputBits);
    }
}

TEST(FLACWriter, ReportsAnUnwritableLayout)
{
    MAudioBuffer b;
    // FLAC allows at most 8 channels, so 9 make the encoder's initialization fail.
    b.Create(9, 48000, 10, 1);
    MMemoryStream stream;
    auto failure = Failure([&] { b.SaveFLAC(stream); });
    // rfind with position 0 tests for a prefix. The size check below then requires further text
    // after it, without fixing its wording.
    EXPECT_EQ(failure.first.rfind("Error initializing FLAC encoder.", 0), 0u) << failure.first;
    EXPECT_GT(failure.first.size(), std::string("Error initializing FLAC encoder.").size());
}
