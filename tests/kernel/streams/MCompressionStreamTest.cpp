/*
 * Checks the zlib and bzip2 streams against stored library output, and the cypher behind
 * scrambling. A compressor is Reset onto a target with 1 as second argument, written to, finalized
 * and closed, in that order; a reader is Reset onto a rewound source with 0. Compress and Inflate
 * wrap these two paths for zlib, and Noise supplies repeatable input that hardly shrinks.
 * ExpectRaises compares the message and code of an exception, where running out of source data
 * gives 0 and rejected data gives 256.
 */
#include "streams/MCompressionStream.h"

#include "streams/MCompressionStreamFixtures.h"
#include "data/MCypher.h"
#include "streams/MStreamTestSupport.h"
#include "streams/MMemoryStream.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <zlib.h>

namespace F = CompressionFixtures;

namespace
{

ByteVector Fixture(unsigned char const* bytes, long long size)
{
    return ByteVector(bytes, bytes + size);
}

ByteVector Medium()
{
    return Fixture(F::Medium, F::MediumSize);
}

ByteVector Compress(ByteVector const& input, int quality, bool scramble = false)
{
    MMemoryStream target;
    MZLibStream zlib;
    zlib.Reset(&target, 1, quality);
    zlib.SetScramble(scramble);
    // An empty vector may have a null data pointer, so the write is left out; Finalize still
    // produces a complete stream for empty input.
    if (!input.empty())
        zlib.Write(input.data(), static_cast<long long>(input.size()));
    // Finalize writes out what the codec still holds, and Close raises without it.
    zlib.Finalize();
    zlib.Close();
    return Content(target);
}

ByteVector Inflate(ByteVector const& compressed, bool scramble = false, long long piece = 4096)
{
    MMemoryStream source;
    source.Write(compressed.data(), static_cast<long long>(compressed.size()));
    // Writing left the position at the end, so without this the reader would find no data.
    source.Seek(0, MStream::FromStart);
    MZLibStream zlib;
    zlib.Reset(&source, 0, 100);
    zlib.SetScramble(scramble);
    ByteVector out;
    ByteVector buffer(static_cast<size_t>(piece));
    for (;;)
    {
        long long got = zlib.Read(buffer.data(), piece);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        // A short read means the data ran out. The Eof test covers output that is an exact
        // multiple of piece, where the last read is full.
        if (got < piece || zlib.Eof())
            break;
    }
    return out;
}

// Bytes that compress poorly, so that the compressed data spans many blocks.
ByteVector Noise(size_t n, unsigned seed)
{
    ByteVector bytes(n);
    for (auto& b : bytes)
    {
        // A linear congruential step, so the same seed always gives the same bytes. The byte is
        // taken from bits 23 to 30 because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 23);
    }
    return bytes;
}

} // namespace

TEST(Compression, LevelFromQuality)
{
    // The rows fit (quality - 1) / 10, held within 0 to 9: 100 gives 9, 90 gives 8, 61 gives 6 and
    // 10 gives 0. Values outside the range are clamped, not refused.
    struct
    {
        int quality, level;
    } const cases[] = {{100, 9}, {91, 9}, {90, 8}, {11, 1}, {10, 0}, {1, 0}, {0, 0}, {-50, 0}, {1000, 9}, {61, 6}};
    for (auto const& c : cases)
        EXPECT_EQ(MCompressionLevelFromQuality(c.quality), c.level) << c.quality;
}

TEST(ZLibStream, OutputMatchesTheLibraryByteForByte)
{
    struct
    {
        const char* name;
        ByteVector input;
        int quality;
        ByteVector expected;
    } const cases[] = {
        {"empty, quality 100", {}, 100, Fixture(F::ZlibEmptyLevel9, F::ZlibEmptyLevel9Size)},
        {"a, quality 100", {'a'}, 100, Fixture(F::ZlibOneByteLevel9, F::ZlibOneByteLevel9Size)},
        {"empty, quality 15", {}, 15, Fixture(F::ZlibEmptyLevel1, F::ZlibEmptyLevel1Size)},
        {"medium, quality 100", Medium(), 100, Fixture(F::ZlibMediumLevel9, F::ZlibMediumLevel9Size)},
        {"medium, quality 11", Medium(), 11, Fixture(F::ZlibMediumLevel1, F::ZlibMediumLevel1Size)},
        {"medium, quality 5", Medium(), 5, Fixture(F::ZlibMediumLevel0, F::ZlibMediumLevel0Size)},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Compress(c.input, c.quality), c.expected) << c.name;
    // The last four bytes are the Adler-32 checksum, which is 1 for no input. For "a" (97) both
    // halves become 98, hence 00 62 00 62 in the next line.
    EXPECT_EQ(Compress({}, 100), (ByteVector{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Compress({'a'}, 100), (ByteVector{0x78, 0xDA, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}));
}

TEST(ZLibStream, SplittingWritesDoesNotChangeTheOutput)
{
    ByteVector input = Medium();
    MMemoryStream target;
    MZLibStream zlib;
    zlib.Reset(&target, 1, 100);
    // Pieces of 7 bytes, with the last one cut to what remains.
    for (size_t i = 0; i < input.size(); i += 7)
        zlib.Write(input.data() + i, static_cast<long long>(std::min<size_t>(7, input.size() - i)));
    zlib.Finalize();
    EXPECT_EQ(Content(target), Fixture(F::ZlibMediumLevel9, F::ZlibMediumLevel9Size));
    EXPECT_EQ(zlib.GetPosition(), static_cast<long long>(input.size()));
}

TEST(ZLibStream, LargeOutputEqualsCompress2)
{
    ByteVector input = Noise(50000, 7);
    ByteVector viaStream = Compress(input, 100);
    // compressBound gives the worst case for the buffer; compress2 then overwrites size with the
    // real length, to which the vector is trimmed before comparing.
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    ByteVector direct(size);
    ASSERT_EQ(compress2(direct.data(), &size, input.data(), static_cast<uLong>(input.size()), 9), Z_OK);
    direct.resize(size);
    // More than three blocks of 4096 bytes, so the stream must have emptied its output buffer
    // several times.
    EXPECT_GT(viaStream.size(), 4096u * 3);
    EXPECT_EQ(viaStream, direct);
}

TEST(ZLibStream, ReadsBackOneByteAndThenReportsTheEnd)
{
    MMemoryStream source;
    source.Write(F::ZlibOneByteLevel9, F::ZlibOneByteLevel9Size);
    source.Seek(0, MStream::FromStart);
    MZLibStream zlib;
    zlib.Reset(&source, 0, 100);
    unsigned char out[10];
    EXPECT_EQ(zlib.Read(out, 10), 1);
    EXPECT_EQ(out[0], 'a');
    // Asking for 10 bytes made the stream run into its end, so Eof is already true after the read
    // that returned the one byte.
    EXPECT_TRUE(zlib.Eof());
    EXPECT_EQ(zlib.Read(out, 10), 0);
    EXPECT_EQ(zlib.GetPosition(), 1);
}

TEST(ZLibStream, RoundTripsInAnyReadSize)
{
    ByteVector input = Noise(30000, 3);
    // The noise needs many source bytes for little output, while the run of 'z' gives much output
    // from few, so both the input and the output buffer get to be the bottleneck.
    input.insert(input.end(), 20000, 'z');
    ByteVector compressed = Compress(input, 100);
    // One byte at a time takes 50000 reads; 65536 and 1000000 are larger than the data and finish
    // in a single short read.
    for (long long piece : {1LL, 1000LL, 4096LL, 65536LL, 1000000LL})
        EXPECT_EQ(Inflate(compressed, false, piece), input) << piece;
}

TEST(ZLibStream, DamagedOrForeignDataRaises)
{
    // Five bytes hold the header but not the whole stream, so the source ends early and the code
    // is 0.
    ByteVector cut(F::ZlibMediumLevel9, F::ZlibMediumLevel9 + 5);
    ExpectRaises([&] { Inflate(Fixture(F::ZlibOneByteLevel9, 5)); }, "Source compressed stream has invalid content.",
                 0);
    ExpectRaises([&] { Inflate(cut); }, "Source compressed stream has invalid content.", 0);
    // "abc" already fails zlib's header check, so this is rejected data rather than missing data.
    ExpectRaises([&] { Inflate(BytesFrom("abc")); }, "Source compressed stream has invalid content.", 256);
    ByteVector flipped = Fixture(F::ZlibMediumLevel9, F::ZlibMediumLevel9Size);
    // The data itself still decodes; the mismatch shows at the very end, when the checksum is
    // compared.
    flipped[flipped.size() - 1] ^= 1; // the checksum
    ExpectRaises([&] { Inflate(flipped); }, "Source compressed stream has invalid content.", 256);
}

TEST(ZLibStream, ScrambledRoundTripRestoresTheBytes)
{
    ByteVector input = Noise(20000, 11);
    ByteVector plain = Compress(input, 100);
    ByteVector scrambled = Compress(input, 100, true);
    // Scrambling changes byte values but not the length.
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    // Reads of 777 bytes do not line up with the writes, so unscrambling must not depend on equal
    // block boundaries.
    EXPECT_EQ(Inflate(scrambled, true, 777), input);
    ExpectRaises([&] { Inflate(scrambled, false); }, "Source compressed stream has invalid content.", 256);
}

TEST(ZLibStream, CloseNeedsFinalizeWhenCompressing)
{
    MMemoryStream target;
    MZLibStream zlib;
    zlib.Reset(&target, 1, 100);
    zlib.Write("abc", 3);
    // The failed Close leaves the compressor as it was, so Finalize and Close still work below.
    // Reset refuses for the same reason: it would drop unfinished data.
    ExpectRaises([&] { zlib.Close(); }, "ZLIB stream has not been terminated.", 256);
    ExpectRaises([&] { zlib.Reset(&target, 1, 100); }, "ZLIB stream has not been terminated.", 256);
    zlib.Finalize();
    zlib.Close();
    zlib.Close(); // nothing left to close
    EXPECT_EQ(zlib.GetStream(), nullptr);
}

TEST(ZLibStream, DestroyingAnUnfinishedCompressorDoesNotThrow)
{
    MMemoryStream target;
    {
        MZLibStream zlib;
        zlib.Reset(&target, 1, 100);
        zlib.Write("abc", 3);
    }
    SUCCEED();
}

TEST(ZLibStream, NullTargetLeavesNoState)
{
    MZLibStream zlib;
    zlib.Reset(nullptr, 1, 100);
    // With no target there is nothing to terminate, so Close does not ask for Finalize, and
    // Finalize after Close does nothing.
    zlib.Close();
    zlib.Finalize();
    unsigned char out[4];
    EXPECT_EQ(zlib.Read(out, 4), 0);
}

TEST(ZLibStream, PositionCountsUncompressedBytes)
{
    MMemoryStream target;
    MZLibStream zlib;
    zlib.Reset(&target, 1, 100);
    ByteVector bytes(20, 'x');
    zlib.Write(bytes.data(), 10);
    zlib.Write(bytes.data(), 20);
    zlib.Write(bytes.data(), 0);
    // 10 + 20 + 0 bytes written; the compressed size does not matter, and an empty write is
    // allowed.
    EXPECT_EQ(zlib.GetPosition(), 30);
    ExpectRaises([&] { zlib.Write(bytes.data(), -1); }, "Trying to write a block of negative size.", 0);
    zlib.Finalize();
}

TEST(ZLibStream, SeekSkipsForwardByReading)
{
    ByteVector input = Noise(10000, 5);
    ByteVector compressed = Compress(input, 100);
    MMemoryStream source;
    source.Write(compressed.data(), static_cast<long long>(compressed.size()));
    source.Seek(0, MStream::FromStart);
    MZLibStream zlib;
    zlib.Reset(&source, 0, 100);
    zlib.Seek(9000, MStream::FromStart);
    unsigned char out[2000];
    // 9000 of the 10000 bytes were skipped, so a request for 2000 gets the 1000 that remain.
    EXPECT_EQ(zlib.Read(out, 2000), 1000);
    EXPECT_EQ(ByteVector(out, out + 1000), ByteVector(input.begin() + 9000, input.end()));
    ExpectRaises([&] { zlib.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
}

TEST(BZIPStream, OutputMatchesTheLibraryAndReadsBack)
{
    ByteVector input = Medium();
    MMemoryStream target;
    MBZIPStream bzip;
    bzip.Reset(&target, 1, 11);
    bzip.Write(input.data(), static_cast<long long>(input.size()));
    bzip.Finalize();
    bzip.Close();
    EXPECT_EQ(Content(target), Fixture(F::BzipMediumBlock1, F::BzipMediumBlock1Size));

    target.Seek(0, MStream::FromStart);
    MBZIPStream reader;
    reader.Reset(&target, 0, 100);
    // Ten bytes more than the data, so the read runs past the last byte and Eof can be checked.
    ByteVector out(input.size() + 10);
    EXPECT_EQ(reader.Read(out.data(), static_cast<long long>(out.size())), static_cast<long long>(input.size()));
    out.resize(input.size());
    EXPECT_EQ(out, input);
    EXPECT_TRUE(reader.Eof());
}

TEST(BZIPStream, LargeDataRoundTrips)
{
    ByteVector input = Noise(200000, 9);
    MMemoryStream target;
    MBZIPStream bzip;
    bzip.Reset(&target, 1, 100);
    bzip.Write(input.data(), static_cast<long long>(input.size()));
    bzip.Finalize();
    target.Seek(0, MStream::FromStart);
    MBZIPStream reader;
    reader.Reset(&target, 0, 100);
    ByteVector out(input.size());
    long long got = 0;
    // 200000 bytes are exactly 40 reads of 5000, so the loop normally ends on its condition; a
    // short read breaks out early and the size check then fails.
    while (got < static_cast<long long>(out.size()))
    {
        long long n = reader.Read(out.data() + got, 5000);
        got += n;
        if (n < 5000)
            break;
    }
    EXPECT_EQ(got, static_cast<long long>(input.size()));
    EXPECT_EQ(out, input);
}

TEST(BZIPStream, QualityTenOrLessCannotCompress)
{
    MMemoryStream target;
    MBZIPStream bzip;
    // Quality 10 maps to level 0, and bzip2 has no block size below 1. The failed Reset leaves the
    // object usable, as the next one with quality 11 shows.
    ExpectRaises([&] { bzip.Reset(&target, 1, 10); }, "Could not initialize deflating.", 257);
    EXPECT_NO_THROW(bzip.Reset(&target, 1, 11));
    bzip.Write("x", 1);
    ExpectRaises([&] { bzip.Close(); }, "BZIP2 stream has not been terminated.", 256);
    bzip.Finalize();
    bzip.Close();
}

TEST(BZIPStream, DamagedDataRaises)
{
    MMemoryStream source;
    // A valid bzip2 header followed by bytes that start no block, so the data is rejected with
    // 256. The source below breaks off after 20 good bytes and gives 0.
    source.Write("BZh9garbage", 11);
    source.Seek(0, MStream::FromStart);
    MBZIPStream reader;
    reader.Reset(&source, 0, 100);
    unsigned char out[16];
    ExpectRaises([&] { reader.Read(out, 16); }, "Source compressed stream has invalid content.", 256);

    MMemoryStream cut;
    cut.Write(F::BzipMediumBlock1, 20);
    cut.Seek(0, MStream::FromStart);
    MBZIPStream short_;
    short_.Reset(&cut, 0, 100);
    ExpectRaises([&] { short_.Read(out, 16); }, "Source compressed stream has invalid content.", 0);
}

TEST(Cypher, SecondPassRestoresTheBytesWhateverTheBlockLengths)
{
    ByteVector original = Noise(5000, 1);
    ByteVector bytes = original;
    // The state is carried from call to call; starting the second block from the initial state
    // would break the match with other block lengths.
    unsigned char state = MCypherInitialState;
    MArray_MCypher(bytes.data(), 3000, state);
    MArray_MCypher(bytes.data() + 3000, 2000, state);
    EXPECT_NE(bytes, original);
    unsigned char again = MCypherInitialState;
    // Fifteen pieces of 333 bytes and one of 5. The same function both scrambles and restores,
    // provided it starts from the same state.
    for (size_t i = 0; i < bytes.size(); i += 333)
        MArray_MCypher(bytes.data() + i, static_cast<int>(std::min<size_t>(333, bytes.size() - i)), again);
    EXPECT_EQ(bytes, original);
    EXPECT_EQ(again, state);
}

// The lifecycle both codecs share through one stream body: the codec's own
// message when Finalize is missing, nothing held without a target, the
// wrong direction refused, and the target written in the codec's blocks.
TEST(CompressionStream, BothCodecsShareTheLifecycle)
{
    // Records the size of every write that reaches it.
    class Recording : public MMemoryStream
    {
    public:
        void Write(void const* p, long long n) override
        {
            // Sizes are noted as they arrive, so the list shows how the codec's output was cut
            // into writes.
            Sizes.push_back(n);
            MMemoryStream::Write(p, n);
        }
        std::vector<long long> Sizes;
    };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<MCompressionStream>()> make;
        const char* unterminated;
        long long block;
    } cases[] = {
        {"zlib", [] { return std::make_unique<MZLibStream>(); }, "ZLIB stream has not been terminated.", 4096},
        {"bzip2", [] { return std::make_unique<MBZIPStream>(); }, "BZIP2 stream has not been terminated.", 16384},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recording target;
        auto stream = c.make();
        stream->Reset(&target, 1, 100);
        unsigned char out[4];
        // The refused read does not disturb the compressor, which goes on to take the input below.
        ExpectRaises([&] { stream->Read(out, 4); }, "Service \"read from stream\" is not implemented.", 1);
        ByteVector input = Noise(200000, 11);
        stream->Write(input.data(), static_cast<long long>(input.size()));
        ExpectRaises([&] { stream->Close(); }, c.unterminated, 256);
        stream->Finalize();
        stream->Close();
        EXPECT_EQ(stream->GetStream(), nullptr);
        ASSERT_GT(target.Sizes.size(), 2u);
        // The last write is left out because it may be just the remainder. The maximum after the
        // loop covers the whole list and requires at least one full block.
        for (size_t i = 0; i + 1 < target.Sizes.size(); ++i)
            EXPECT_LE(target.Sizes[i], c.block);
        EXPECT_EQ(*std::max_element(target.Sizes.begin(), target.Sizes.end()), c.block);

        // Read back through the same kind of stream; writing is refused.
        target.Seek(0, MStream::FromStart);
        auto reader = c.make();
        reader->Reset(&target, 0, 100);
        ExpectRaises([&] { reader->Write("x", 1); }, "Service \"write to stream\" is not implemented.", 1);
        // One byte of extra room makes the read reach the end of the stream, so Eof is set; the
        // spare byte is dropped before comparing.
        ByteVector back(input.size() + 1);
        EXPECT_EQ(reader->Read(back.data(), static_cast<long long>(back.size())), static_cast<long long>(input.size()));
        back.pop_back();
        EXPECT_EQ(back, input);
        EXPECT_TRUE(reader->Eof());
        // A reader has nothing to terminate, so it closes without Finalize.
        reader->Close();

        // Without a target nothing is held and nothing is read.
        reader->Reset(nullptr, 0, 100);
        EXPECT_EQ(reader->Read(out, 4), 0);
        reader->Finalize();
        reader->Close();
    }
}
