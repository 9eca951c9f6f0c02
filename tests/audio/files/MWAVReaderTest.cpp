/*
 * Loads WAV images through MAudioBuffer and checks the samples, format values, kept chunks or
 * failure message that come out. Most images are built byte by byte in memory and go through
 * LoadBytes, and LoadFailure wraps that call to turn a refusal into its text. The custom chunk
 * tests write their images to a scratch folder and load them by path. The last test compares the
 * reader with files made by sox, and is skipped where that tool is not installed.
 */
#include "files/MWAVReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "buffers/MAudioBuffer.h"
#include "files/AudioFileFixtures.h"
#include "files/MWAVCustomChunks.h"

using namespace AudioFiles;

namespace
{
void LoadBytes(MAudioBuffer& b, Bytes const& file)
{
    ByteStream s(file.v);
    b.LoadWAV(s.stream);
}

// Returns the text of a refused load, or an empty string when the file loads, which lets
// EveryTruncationFailsCleanly use it for both outcomes.
std::string LoadFailure(Bytes const& file)
{
    MAudioBuffer b;
    auto f = Failure([&] { LoadBytes(b, file); });
    // Only a second value of -1 escapes this check. With any other, the code must be 256, and the
    // message is printed if it is not.
    if (f.second != -1)
    {
        EXPECT_EQ(f.second, 256) << f.first;
    }
    return f.first;
}

// Builds a 40-byte extensible format chunk: the 16 plain bytes, the extension size, then 22 bytes
// made up of valid bits (2), channel mask (4) and sub-format (2 + 14). The format tag is 0xFFFE,
// so the reader has to take integer (1) or float (3) from subFormat.
std::vector<unsigned char> Extensible(unsigned channels, unsigned rate, unsigned bits, unsigned subFormat)
{
    Bytes f;
    f.raw(Format(0xFFFE, channels, rate, bits)).le16(22).le16(bits).le32(3).le16(subFormat);
    // The rest of the sub-format identifier.
    f.raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return f.v;
}
} // namespace

TEST(WAVReader, ReadsEachSampleLayout)
{
    struct Case
    {
        char const* what;
        Bytes file;
        int channels, rate, bits;
        // One inner vector per channel, so interleaved input is listed here separated. The stereo
        // data 1000, 0xFC18, 32767, 0x8000 becomes {1000, 32767} and {-1000, -32768}, each scaled
        // by 1/32767. The last value is therefore -1.0000305, slightly past full scale and
        // expected unclipped.
        std::vector<std::vector<float>> samples;
    } cases[] = {
        {"8-bit centred on 128",
         Wav(1, 1, 8000, 8, Bytes().u8(128).u8(0).u8(255).v),
         1,
         8000,
         8,
         {{0.0f, -128 * 0.007874016f, 127 * 0.007874016f}}},
        {"16-bit stereo",
         Wav(1, 2, 44100, 16, Bytes().le16(1000).le16(0xFC18).le16(32767).le16(0x8000).v),
         2,
         44100,
         16,
         {{1000 * 3.0518509e-05f, 1.0f}, {-1000 * 3.0518509e-05f, -1.0000305f}}},
        {"24-bit",
         Wav(1, 1, 96000, 24, Bytes().le24(0x400000).le24(0xC00000).v),
         1,
         96000,
         24,
         {{4194304 * 1.1920930e-07f, -4194304 * 1.1920930e-07f}}},
        {"float", Wav(3, 1, 48000, 32, Bytes().f32(0.5f).f32(-2.5f).v), 1, 48000, 32, {{0.5f, -2.5f}}},
        {"extensible integer",
         Riff({Chunk("fmt ", Extensible(1, 48000, 16, 1)), Chunk("data", Bytes().le16(16384).v)}),
         1,
         48000,
         16,
         {{16384 * 3.0518509e-05f}}},
        {"extensible float",
         Riff({Chunk("fmt ", Extensible(2, 48000, 32, 3)), Chunk("data", Bytes().f32(0.25f).f32(-0.75f).v)}),
         2,
         48000,
         32,
         {{0.25f}, {-0.75f}}},
        {"18-byte format chunk",
         Riff({Chunk("fmt ", Bytes().raw(Format(1, 1, 22050, 16)).le16(0).v), Chunk("data", Bytes().le16(2).v)}),
         1,
         22050,
         16,
         {{2 * 3.0518509e-05f}}},
        {"odd chunk before the data",
         Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("junk", {1, 2, 3}), Chunk("data", Bytes().le16(7).v)}),
         1,
         8000,
         16,
         {{7 * 3.0518509e-05f}}},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        LoadBytes(b, c.file);
        EXPECT_EQ(b.GetChannelCount(), c.channels) << c.what;
        EXPECT_EQ(b.GetSampleRate(), c.rate) << c.what;
        EXPECT_EQ(b.GetSourceBitDepth(), c.bits) << c.what;
        // Must stop the test on a mismatch, because the loop below indexes the buffer by the
        // expected sample count.
        ASSERT_EQ(b.GetLength(), int(c.samples[0].size())) << c.what;
        for (int ch = 0; ch < c.channels; ++ch)
            for (size_t i = 0; i < c.samples[ch].size(); ++i)
                EXPECT_FLOAT_EQ(b.GetChannel(ch)[i], c.samples[ch][i]) << c.what << " " << ch << ":" << i;
    }
}

TEST(WAVReader, StereoFloatInManyBlocksEqualsTheSamples)
{
    // The channels hold different ramps, such as 0.5 and -500 at frame 500, so a skipped, repeated
    // or swapped frame shows up.
    Bytes data;
    for (int k = 0; k < 1000; ++k)
        data.f32(float(k) / 1000).f32(-float(k));
    MAudioBuffer b;
    LoadBytes(b, Wav(3, 2, 48000, 32, data.v));
    ASSERT_EQ(b.GetLength(), 1000);
    for (int k = 0; k < 1000; ++k)
    {
        // Exact comparison is right here: float samples are expected to pass through without
        // scaling.
        ASSERT_EQ(b.GetChannel(0)[k], float(k) / 1000);
        ASSERT_EQ(b.GetChannel(1)[k], -float(k));
    }
}

TEST(WAVReader, DamagedFilesGiveTheirMessages)
{
    const Bytes fmt = Chunk("fmt ", Format(1, 1, 8000, 16));
    Bytes rifx = Wav(1, 1, 8000, 16, {0, 0});
    // The file identifier sits at byte 0 and the form type at byte 8, after the four-byte length,
    // so each patch breaks one field and leaves the rest valid.
    std::memcpy(rifx.v.data(), "RIFX", 4);
    Bytes avi = Wav(1, 1, 8000, 16, {0, 0});
    std::memcpy(avi.v.data() + 8, "AVI ", 4);
    // The damaged chunks are appended by hand so that their lengths can disagree with their
    // contents. This one claims 0xFFFFFFFF, which is -1 as a signed value, and is refused for the
    // length itself. longData claims a plausible 1000 bytes but holds 2, so it fails later, when
    // the samples are read.
    Bytes hugeData = Riff({fmt});
    hugeData.id("data").le32(0xFFFFFFFF);
    Bytes longData = Riff({fmt});
    longData.id("data").le32(1000).le16(1);
    Bytes badChunk = Riff({fmt});
    badChunk.id("LIST").le32(std::uint32_t(-3));
    Bytes shortChunk = Riff({fmt});
    shortChunk.u8(0x4C).u8(0x49).u8(0x53);
    Bytes noLength = Riff({fmt});
    noLength.id("LIST").u8(1);
    Bytes noDataLength = Riff({fmt});
    noDataLength.id("data").u8(1).u8(0);
    Bytes fmtShort = Riff({});
    fmtShort.id("fmt ").le32(16).le16(1);
    struct Case
    {
        Bytes file;
        // The whole text is compared. Order matters too: data ahead of its format chunk is
        // reported as a missing format, even though one follows.
        char const* message;
    } cases[] = {
        {Bytes().id("RIFF").le32(4), "Invalid file contents. No WAVe header found."},
        {rifx, "Invalid file contents. The stream is not a RIFF standard file."},
        {avi, "Invalid file contents. Note a WAVe file."},
        {hugeData, "Invalid file contents. Invalid data chunk length."},
        {longData, "Invalid file contents. Could not load WAV samples."},
        {badChunk, "Invalid file contents. Invalid unknown chunk length."},
        {shortChunk, "Invalid file contents. No chunk identifier found."},
        {noLength, "Invalid file contents. No unknown chunk length found."},
        {noDataLength, "Invalid file contents. No data chunk length found."},
        {fmtShort, "Invalid file contents. No format chunk found."},
        {Riff({Chunk("fmt ", Format(2, 1, 8000, 4))}), "Invalid file contents. Invalid WAVe file format tag contents."},
        {Riff({Chunk("fmt ", Bytes().le16(1).le16(1).le32(8000).v)}), "Invalid file contents. No format chunk found."},
        {Riff({Chunk("fmt ", Format(1, 0, 8000, 16)), Chunk("data", {0, 0})}),
         "Invalid file contents. Unsupported WAVe sample format."},
        {Riff({Chunk("fmt ", Format(1, 1, 8000, 4)), Chunk("data", {0, 0})}),
         "Invalid file contents. Unsupported WAVe sample format."},
        {Riff({Chunk("data", {0, 0}), Chunk("fmt ", Format(1, 1, 8000, 16))}),
         "Invalid file contents. No format chunk found."},
        {Riff({fmt, Chunk("LIST", {1, 2})}), "Invalid file contents. No data chunk found."},
        {Riff({}), "Invalid file contents. No data chunk found."},
    };
    for (auto const& c : cases)
        EXPECT_EQ(LoadFailure(c.file), c.message);
}

TEST(WAVReader, EveryTruncationFailsCleanly)
{
    Bytes data;
    for (int k = 0; k < 64; ++k)
        data.le16(k * 300);
    // The data chunk comes last, so removing even the final byte leaves it shorter than its stated
    // length. The odd-sized LIST chunk adds cuts inside a skipped chunk.
    const Bytes file = Riff({Chunk("fmt ", Format(1, 2, 44100, 16)), Chunk("LIST", std::vector<unsigned char>(21, 'x')),
                             Chunk("data", data.v)});
    for (size_t n = 0; n < file.size(); ++n)
    {
        Bytes cut;
        cut.v.assign(file.v.begin(), file.v.begin() + long(n));
        EXPECT_NE(LoadFailure(cut), "") << n;
    }
    // The uncut file has to load, otherwise the failures above would prove nothing about the cuts.
    EXPECT_EQ(LoadFailure(file), "");
}

TEST(WAVReader, AbsurdLengthsAllocateNothing)
{
    // 65535 channels of 64-bit samples with a data length near 2 GB, in a
    // file of a few bytes: the check against the stream comes first.
    Bytes file = Riff({Chunk("fmt ", Format(1, 65535, 8000, 64))});
    // The length is positive as a signed value, so it is not refused like 0xFFFFFFFF. At 65535 * 8
    // = 524280 bytes a frame it claims 4096 whole frames, while four bytes are present.
    file.id("data").le32(0x7FFFFFF0).le32(0);
    EXPECT_EQ(LoadFailure(file), "Invalid file contents. Could not load WAV samples.");
}

TEST(WAVCustomChunks, KeepsChunksAndDecodesSamplerAndInstrument)
{
    Bytes smpl;
    smpl.le32(1).le32(2).le32(22675).le32(60).le32(0).le32(0).le32(0).le32(1).le32(0);
    // The loop record: identifier, type, start, end, fraction and play count. Its range of 100 to
    // 900 lies beyond the two samples in the file, and is still expected back unchanged.
    smpl.le32(7).le32(0).le32(100).le32(900).le32(0).le32(3);
    Bytes inst;
    // The second byte, 0xFE, must be read as signed to give the fine tune of -2.
    inst.u8(60).u8(0xFE).u8(3).u8(0).u8(127).u8(1).u8(127);
    ScratchFolder folder;
    const std::string path = folder.Write(
        "loops.wav", Riff({Chunk("fmt ", Format(1, 1, 44100, 16)), Chunk("smpl", smpl.v), Chunk("inst", inst.v),
                           Chunk("data", Bytes().le16(1).le16(2).v), Chunk("note", {'h', 'i', '!'})})
                         .v);
    MAudioBuffer b;
    b.Load(Path(path));
    ASSERT_EQ(b.GetLength(), 2);
    MWAVCustomChunks const* chunks = b.GetCustomChunks();
    ASSERT_NE(chunks, nullptr);
    // The kept chunks are smpl, inst and note; the format and data chunks are not counted. Since
    // note follows the data, the scan has to continue past the samples.
    ASSERT_EQ(chunks->GetCount(), 3);
    EXPECT_TRUE(chunks->hasSampler && chunks->hasLoop && chunks->hasInstrument);
    EXPECT_EQ(chunks->sampler.midiUnityNote, 60u);
    EXPECT_EQ(chunks->sampler.sampleLoops, 1u);
    EXPECT_EQ(chunks->firstLoop.cuePointId, 7u);
    EXPECT_EQ(chunks->firstLoop.start, 100u);
    EXPECT_EQ(chunks->firstLoop.end, 900u);
    EXPECT_EQ(chunks->firstLoop.playCount, 3u);
    EXPECT_EQ(chunks->instrument.unshiftedNote, 60);
    EXPECT_EQ(chunks->instrument.fineTune, -2);
    EXPECT_EQ(chunks->instrument.highVelocity, 127);
    // Kept as identifier, even length, data.
    MBuffer const& note = chunks->GetChunk(2);
    ASSERT_EQ(note.GetSize(), 12);
    EXPECT_EQ(std::vector<unsigned char>(note.GetData(), note.GetData() + 12),
              (std::vector<unsigned char>{'n', 'o', 't', 'e', 4, 0, 0, 0, 'h', 'i', '!', 0}));
}

TEST(WAVCustomChunks, ShortSamplerLeavesTheLoopEmptyAndLargeChunksEndTheScan)
{
    Bytes smpl;
    // States one loop but ends after the nine header fields, with no loop record.
    smpl.le32(0).le32(0).le32(0).le32(60).le32(0).le32(0).le32(0).le32(1).le32(0);
    ScratchFolder folder;
    const std::string path =
        folder.Write("big.wav", Riff({Chunk("fmt ", Format(1, 1, 44100, 16)), Chunk("smpl", smpl.v),
                                      Chunk("LIST", std::vector<unsigned char>(0x100002, 'x')),
                                      Chunk("inst", {60, 0, 0, 0, 127, 0, 127}), Chunk("data", Bytes().le16(9).v)})
                                    .v);
    MAudioBuffer b;
    b.LoadWAV(Path(path));
    ASSERT_EQ(b.GetLength(), 1);
    EXPECT_FLOAT_EQ(b.GetChannel(0)[0], 9 * 3.0518509e-05f);
    MWAVCustomChunks const* chunks = b.GetCustomChunks();
    ASSERT_NE(chunks, nullptr);
    // Only smpl is kept. The LIST chunk of 0x100002 bytes ends the collecting, so inst behind it
    // is missed, yet the samples after both still load.
    EXPECT_EQ(chunks->GetCount(), 1);
    // hasLoop is true although no record was present, so it does not prove that firstLoop holds
    // file data.
    EXPECT_TRUE(chunks->hasLoop);
    EXPECT_EQ(chunks->firstLoop.end, 0u);
    EXPECT_FALSE(chunks->hasInstrument);
}

TEST(WAVReader, ReadsWhatSoxWrites)
{
    if (!HaveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    ScratchFolder folder;
    const std::string wav = folder.Name("tone.wav"), raw = folder.Name("tone.raw");
    for (char const* format : {"-b 16 -e signed-integer", "-b 24 -e signed-integer", "-b 32 -e floating-point"})
    {
        ASSERT_TRUE(AudioFiles::Run(std::string("sox -n -r 44100 -c 2 ") + format + " " + wav +
                                    " synth 0.05 sine 440 sine 1000"));
        ASSERT_TRUE(AudioFiles::Run("sox " + wav + " -t f32 -e floating-point " + raw));
        MAudioBuffer b;
        b.Load(Path(wav));
        const auto bytes = ReadFile(raw);
        ASSERT_EQ(b.GetChannelCount(), 2);
        // A raw frame is two four-byte floats, hence 8 bytes. This also keeps the offsets below in
        // range: frame 3, channel 1 starts at byte (3 * 2 + 1) * 4 = 28.
        ASSERT_EQ(size_t(b.GetLength()) * 8, bytes.size()) << format;
        for (int i = 0; i < b.GetLength(); ++i)
            for (int c = 0; c < 2; ++c)
            {
                float expected;
                std::memcpy(&expected, bytes.data() + (i * 2 + c) * 4, 4);
                // sox scales integers by 2^-(bits-1), the reader by 1/(2^(bits-1) - 1).
                ASSERT_NEAR(b.GetChannel(c)[i], expected, 1.5e-4) << format << " " << i;
            }
    }
}
