/*
 * Runs hand-built AIFF and MAF files through MAudioBuffer's readers and checks format fields,
 * sample scaling and the exact error messages. The reader tests work on bytes in memory, while the
 * tests of Load write real files into a scratch folder, because the choice of reader depends on
 * the file name. A last test compares an AIFF file written by sox with sox's own conversion of it,
 * and is skipped without the tool.
 */
#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "files/AudioFileFixtures.h"

using namespace AudioFiles;

namespace
{
// Loads file into a fresh buffer and returns the exception's message, or an empty string when the
// load succeeds. Comparing the result with "" is thus a test for success or failure.
template <class Load>
std::string Fails(Bytes const& file, Load load)
{
    MAudioBuffer b;
    ByteStream s(file.v);
    auto f = Failure([&] { load(b, s.stream); });
    return f.first;
}
} // namespace

TEST(AIFFReader, ReadsRateAndEachSampleLayout)
{
    // The integer factors are 1/127, 1/32767 and 1/8388607, so the most negative value falls
    // slightly below -1 and is not clipped: -32768 / 32767 = -1.0000305. In the offset case three
    // zero bytes precede the sample, and a reader that did not skip them would return 0. The word
    // 0x3E800000 is 0.25 as an IEEE float.
    struct Case
    {
        char const* what;
        Bytes file;
        int channels, rate, bits;
        std::vector<float> first;
    } cases[] = {
        {"16-bit big-endian",
         Aiff("AIFF", 1, 44100, 16, Bytes().be16(1000).be16(0x8000).v),
         1,
         44100,
         16,
         {1000 * 3.0518509e-05f, -1.0000305f}},
        {"24-bit with offset",
         Aiff("AIFF", 1, 48000, 24, {0x40, 0, 0}, nullptr, 3),
         1,
         48000,
         24,
         {4194304 * 1.1920930e-07f}},
        {"8-bit signed",
         Aiff("AIFF", 1, 8000, 8, {0x00, 0x80, 0x7F}),
         1,
         8000,
         8,
         {0.0f, -128 * 0.007874016f, 127 * 0.007874016f}},
        {"32-bit integer",
         Aiff("AIFF", 1, 96000, 32, Bytes().be32(0x40000000).v),
         1,
         96000,
         32,
         {float(1073741824.0 / 2147483647.0)}},
        {"little-endian",
         Aiff("AIFC", 2, 22050, 16, Bytes().le16(100).le16(200).v, "sowt"),
         2,
         22050,
         16,
         {100 * 3.0518509e-05f}},
        {"floating point", Aiff("AIFC", 1, 32000, 32, Bytes().be32(0x3E800000).v, "fl32"), 1, 32000, 32, {0.25f}},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        ByteStream s(c.file.v);
        b.LoadAIFF(s.stream);
        EXPECT_EQ(b.GetChannelCount(), c.channels) << c.what;
        EXPECT_EQ(b.GetSampleRate(), c.rate) << c.what;
        EXPECT_EQ(b.GetSourceBitDepth(), c.bits) << c.what;
        // Aiff writes a frame count of 0 into the common chunk, so the length has to come from the
        // size of the sound data.
        ASSERT_GE(b.GetLength(), int(c.first.size())) << c.what;
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_FLOAT_EQ(b.GetChannel(0)[i], c.first[i]) << c.what << " " << i;
    }
}

TEST(AIFFReader, RateWordsOf44100AreExact)
{
    // The top set bit of 44100 (0xAC44) is bit 15, so the exponent is 16383 + 15 = 0x400E, and the
    // mantissa is the number shifted up until that bit leads.
    EXPECT_EQ(Extended(44100), (std::vector<unsigned char>{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
}

TEST(AIFFReader, DamagedFilesFailCleanly)
{
    Bytes wrongForm = Aiff("AIFF", 1, 44100, 16, {0, 0});
    // Bytes 8 to 11 hold the form type, after "FORM" and its length.
    std::memcpy(wrongForm.v.data() + 8, "WAVE", 4);
    Bytes soundFirst;
    soundFirst.id("FORM").be32(20).id("AIFF").raw(Chunk("SSND", Bytes().be32(0).be32(0).be16(1).v, true).v);
    Bytes badOffset = Aiff("AIFF", 1, 44100, 16, {0, 0});
    // The offset field of the sound chunk (the last 10 bytes: offset, block, data).
    badOffset.v[badOffset.size() - 10 + 3] = 0x40;
    Bytes noChannels = Aiff("AIFF", 0, 44100, 16, {0, 0});
    Bytes longSound = Aiff("AIFF", 1, 44100, 16, {0, 0});
    // The chunk length occupies the four bytes before those last 10. Changing its second byte
    // turns 10 into 0x7F000A, far more than the file holds.
    longSound.v[longSound.size() - 13] = 0x7F;
    // The last case stops after eight bytes, before the form type.
    struct Case
    {
        Bytes file;
        char const* message;
    } cases[] = {
        {wrongForm, "Invalid file contents. The stream is not an AIFF standard file."},
        {soundFirst, "Invalid file contents. No AIFF common chunk before the sound data."},
        {badOffset, "Invalid file contents. Invalid AIFF sound data offset."},
        {noChannels, "Invalid file contents. Unsupported AIFF sample format."},
        {longSound, "Invalid file contents. Could not load AIFF samples."},
        {Bytes().id("FORM").be32(4), "Could not read the required data from stream."},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Fails(c.file, [](MAudioBuffer& b, MStream& s) { b.LoadAIFF(s); }), c.message);
    const Bytes good = Aiff("AIFC", 2, 48000, 24, std::vector<unsigned char>(60, 1), "NONE");
    // Every proper prefix has to fail. This works because the sound chunk has an even 68 bytes and
    // so no pad byte; with one, a cut of the pad alone would still leave all samples in place.
    for (size_t n = 0; n < good.size(); ++n)
    {
        Bytes cut;
        cut.v.assign(good.v.begin(), good.v.begin() + long(n));
        EXPECT_NE(Fails(cut, [](MAudioBuffer& b, MStream& s) { b.LoadAIFF(s); }), "") << n;
    }
}

TEST(MAFReader, ScalesIntegersChannelAfterChannel)
{
    MAudioBuffer b;
    // Samples are stored one channel after the other, so the first two values belong to channel 0
    // and the last two to channel 1.
    ByteStream s(Maf(44100, 2, 2, 1.0f, {2147483647, 0, -1073741824, 1}).v);
    b.LoadMAF(s.stream);
    ASSERT_EQ(b.GetLength(), 2);
    EXPECT_EQ(b.GetChannelCount(), 2);
    EXPECT_EQ(b.GetSampleRate(), 44100);
    EXPECT_EQ(b.GetSourceBitDepth(), 32);
    EXPECT_EQ(b.GetChannel(0)[0], 1.0f);
    EXPECT_EQ(b.GetChannel(0)[1], 0.0f);
    EXPECT_FLOAT_EQ(b.GetChannel(1)[0], float(-1073741824.0 / 2147483647.0));

    // The header's scale multiplies the samples: full scale times 0.5 gives 0.5.
    ByteStream scaled(Maf(8000, 1, 1, 0.5f, {2147483647}).v);
    b.LoadMAF(scaled.stream);
    EXPECT_EQ(b.GetChannel(0)[0], 0.5f);
}

TEST(MAFReader, DamagedFilesFailCleanly)
{
    Bytes magic = Maf(44100, 1, 1, 1, {0});
    magic.v[3] = '2';
    // A MAF header takes 60 bytes, so the first case, with 44, is too short. Two channels of 3
    // samples need 6 values where 5 are given. In the last case, channels times length wraps to 1
    // in 32 bits, exactly the one sample present, so only a wider calculation can refuse it.
    struct Case
    {
        Bytes file;
        char const* message;
    } cases[] = {
        {Bytes().id("MAF1").zeros(40), "Invalid file contents. No MAF header found."},
        {magic, "Invalid file contents. Invalid MAF header."},
        {Maf(0, 1, 1, 1, {0}), "Invalid file contents. Invalid MAF header."},
        {Maf(44100, -1, 1, 1, {0}), "Invalid file contents. Invalid MAF header."},
        {Maf(44100, 1, 0, 1, {}), "Invalid file contents. Invalid MAF header."},
        {Maf(44100, 2, 3, 1, {1, 2, 3, 4, 5}), "Invalid file contents. Could not load samples."},
        // Two billion samples claimed by a file of 64 bytes.
        {Maf(44100, 0x7FFFFFFF, 0x7FFFFFFF, 1, {1}), "Invalid file contents. Could not load samples."},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Fails(c.file, [](MAudioBuffer& b, MStream& s) { b.LoadMAF(s); }), c.message);
}

TEST(AudioFileLoad, ChoosesTheReaderByExtensionThenFallsBack)
{
    ScratchFolder folder;
    const auto wav = Wav(1, 1, 44100, 16, Bytes().le16(16384).v).v;
    const auto aiff = Aiff("AIFF", 1, 22050, 16, Bytes().be16(16384).v).v;
    const auto maf = Maf(32000, 1, 1, 1.0f, {1073741824}).v;
    // Each format has its own sample rate, so the rate read back tells which reader took the file.
    // The names also cover mixed case, a missing extension and extensions that do not match the
    // contents.
    struct Case
    {
        char const* name;
        std::vector<unsigned char> bytes;
        double rate;
    } cases[] = {
        {"Sound.WAV", wav, 44100}, {"x.aifx", aiff, 22050}, {"x.AIFF", aiff, 22050}, {"x.maf", maf, 32000},
        {"noext", maf, 32000},     {"x.snd", aiff, 22050},  {"x.mpg", wav, 44100},
    };
    for (auto const& c : cases)
    {
        MAudioBuffer b;
        b.Load(Path(folder.Write(c.name, c.bytes)));
        EXPECT_EQ(b.GetSampleRate(), c.rate) << c.name;
        ASSERT_EQ(b.GetLength(), 1) << c.name;
        // The tolerance covers the different integer scales: 16384 / 32767 is 0.500015, while the
        // MAF value comes out at 0.5.
        EXPECT_NEAR(b.GetChannel(0)[0], 0.5, 1e-4) << c.name;
    }
}

TEST(AudioFileLoad, ReportsWhatNoReaderTakes)
{
    ScratchFolder folder;
    const std::vector<unsigned char> junk(100, 0x33);
    const std::string unknown = folder.Write("x.xyz", junk);
    EXPECT_EQ(Failure(
                  [&]
                  {
                      MAudioBuffer b;
                      b.Load(Path(unknown));
                  })
                  .first,
              "Unknown audio format " + unknown + ".");
    // The extension decides: a WAV named .wav that is damaged is not tried
    // with other readers.
    const std::string damaged = folder.Write("x.wav", Maf(32000, 1, 1, 1.0f, {0}).v);
    // The bytes are a valid MAF file, which a fallback would have loaded; the RIFF message shows
    // that none took place.
    EXPECT_EQ(Failure(
                  [&]
                  {
                      MAudioBuffer b;
                      b.Load(Path(damaged));
                  })
                  .first,
              "Invalid file contents. The stream is not a RIFF standard file.");
    // MPEG extensions: .mp3 goes to the MPEG reader alone, which reports
    // nothing; .mpg tries every reader and then finds the file empty.
    MAudioBuffer b;
    b.Load(Path(folder.Write("x.mp3", junk)));
    EXPECT_EQ(b.GetLength(), 0);
    const std::string mpg = folder.Write("x.mpg", junk);
    EXPECT_EQ(Failure([&] { b.Load(Path(mpg)); }).first, "Empty audio file.");
    // For a missing file the error code is compared, not the message.
    EXPECT_EQ(Failure([&] { b.Load(Path(folder.Name("missing.wav"))); }).second, 257);
}

TEST(AIFFReader, ReadsWhatSoxWrites)
{
    if (!HaveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    ScratchFolder folder;
    const std::string aiff = folder.Name("tone.aiff"), raw = folder.Name("tone.raw");
    ASSERT_TRUE(AudioFiles::Run("sox -n -r 48000 -c 2 -b 16 " + aiff + " synth 0.05 sine 300 square 700"));
    // Converts the same AIFF file to headerless interleaved floats, which serve as the reference.
    ASSERT_TRUE(AudioFiles::Run("sox " + aiff + " -t f32 -e floating-point " + raw));
    MAudioBuffer b;
    b.Load(Path(aiff));
    const auto bytes = ReadFile(raw);
    EXPECT_EQ(b.GetSampleRate(), 48000);
    // One frame is two channels of 4 bytes, hence 8 bytes per sample of length.
    ASSERT_EQ(size_t(b.GetLength()) * 8, bytes.size());
    for (int i = 0; i < b.GetLength(); ++i)
        for (int c = 0; c < 2; ++c)
        {
            float expected;
            std::memcpy(&expected, bytes.data() + (i * 2 + c) * 4, 4);
            // sox divides 16-bit samples by 32768 and the reader by 32767, which differs by about
            // 3.1e-5 at full scale, well within the tolerance.
            ASSERT_NEAR(b.GetChannel(c)[i], expected, 1.5e-4) << i;
        }
}
