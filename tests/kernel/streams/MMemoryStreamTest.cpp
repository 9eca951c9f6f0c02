#include "streams/MMemoryStream.h"

#include "streams/MStreamTestSupport.h"

#include <cstring>
#include <string>

TEST(MemoryStream, ReadLineSplitsAtLineFeedsAndDropsCarriageReturns)
{
    MMemoryStream stream;
    FillStream(stream, BytesFrom("ab\r\ncd"));
    MStringT<60> line;
    EXPECT_TRUE(stream.ReadLine(line));
    EXPECT_EQ(Text(line), "ab");
    EXPECT_TRUE(stream.ReadLine(line));
    EXPECT_EQ(Text(line), "cd");
    EXPECT_EQ(stream.GetPosition(), 6);
    EXPECT_FALSE(stream.ReadLine(line));
    ExpectRaises([&] { stream.ReadLine(); }, "Could not load a line from stream.", 256);

    stream.Seek(0, MStream::FromStart);
    EXPECT_EQ(Text(stream.ReadAllLines(5)), "\nab\ncd");
    stream.Seek(0, MStream::FromStart);
    EXPECT_EQ(Text(stream.ReadAllLines(1)), "\nab");
    EXPECT_EQ(Text(stream.ReadAllLines(0)), "");
}

TEST(MemoryStream, ReadLineJoinsLinesLongerThanOnePiece)
{
    std::string longLine(700, 'q');
    MMemoryStream stream;
    FillStream(stream, BytesFrom(longLine + "\nz"));
    EXPECT_EQ(Text(stream.ReadLine()), longLine);
    EXPECT_EQ(Text(stream.ReadLine()), "z");
}

TEST(MemoryStream, LineReaderStoresZeroBytesAndHonoursBufferSize)
{
    MMemoryStream stream;
    FillStream(stream, BytesFrom(std::string("a\0b\nxyz", 7)));
    char buffer[8];
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 8), MStream::LineEnded);
    EXPECT_EQ(std::memcmp(buffer, "a\0b", 4), 0);
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 3), MStream::LineContinues);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(stream.GetPosition(), 6);
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 0), MStream::LineEnded);
    ExpectRaises([&] { stream.ReadLineToBuffer(buffer, -1); }, "Trying to read a string of negative size.", 0);
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 8), MStream::LineEnded);
    EXPECT_STREQ(buffer, "z");
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 8), MStream::NoMoreLines);
}

TEST(MemoryStream, GrowsByPowersOfTwoFromAnExactFirstSize)
{
    MMemoryStream stream;
    unsigned char bytes[100] = {};
    struct
    {
        long long n, capacity;
    } const steps[] = {{1, 1}, {1, 2}, {1, 4}, {10, 16}, {3, 16}, {100, 128}};
    for (auto const& s : steps)
    {
        stream.Write(bytes, s.n);
        EXPECT_EQ(stream.GetCapacity(), s.capacity) << "after writing " << s.n;
    }
    MMemoryStream first;
    ByteVector big(1000, 1);
    first.Write(big.data(), 1000);
    EXPECT_EQ(first.GetCapacity(), 1000);
}

TEST(MemoryStream, WriteOverwritesAtThePositionAndMayTakeItsOwnBytes)
{
    MMemoryStream stream;
    FillStream(stream, BytesFrom("abcd"));
    stream.Seek(2, MStream::FromStart);
    stream.Write("XYZ", 3);
    EXPECT_EQ(Content(stream), BytesFrom("abXYZ"));
    // Source inside the storage, and the write grows (moves) the storage.
    stream.Seek(0, MStream::FromEnd);
    stream.Write(stream.GetData(), stream.GetSize());
    EXPECT_EQ(Content(stream), BytesFrom("abXYZabXYZ"));
}

TEST(MemoryStream, SeekIsClampedAndChecksItsOrigin)
{
    MMemoryStream stream;
    FillStream(stream, BytesFrom("abcdef"));
    struct
    {
        long long offset;
        MStream::SeekOrigin origin;
        long long position;
    } const cases[] = {
        {-5, MStream::FromStart, 0},
        {100, MStream::FromEnd, 6},
        {-2, MStream::FromEnd, 4},
        {1, MStream::FromCurrent, 5},
        {0x7fffffffffffffff, MStream::FromCurrent, 6},
        {-0x7fffffffffffffff - 1, MStream::FromEnd, 0},
    };
    for (auto const& c : cases)
    {
        stream.Seek(c.offset, c.origin);
        EXPECT_EQ(stream.GetPosition(), c.position) << c.offset;
    }
    ExpectRaises([&] { stream.Seek(0, static_cast<MStream::SeekOrigin>(7)); }, "Invalid seek origin.", 2);
}

TEST(MemoryStream, NegativeSizesRaise)
{
    MMemoryStream stream;
    char byte;
    ExpectRaises([&] { stream.Write(&byte, -1); }, "Trying to write a block of negative size.", 0);
    ExpectRaises([&] { stream.Read(&byte, -1); }, "Trying to read a block of negative size.", 0);
}

TEST(MemoryStream, SetSizeZeroFillsAndLowersThePosition)
{
    MMemoryStream stream;
    FillStream(stream, BytesFrom("abc"));
    stream.Seek(0, MStream::FromEnd);
    stream.SetSize(5);
    EXPECT_EQ(Content(stream), (ByteVector{'a', 'b', 'c', 0, 0}));
    EXPECT_EQ(stream.GetCapacity(), 8);
    stream.SetSize(1);
    EXPECT_EQ(stream.GetPosition(), 1);
    EXPECT_EQ(stream.GetCapacity(), 8); // never shrinks
    EXPECT_TRUE(stream.Eof());
}

TEST(MemoryStream, BorrowedStorageIsReadAndNeverGrown)
{
    unsigned char bytes[4] = {'w', 'x', 'y', 'z'};
    MMemoryStream stream;
    stream.Attach(bytes, 4);
    char out[8];
    EXPECT_EQ(stream.Read(out, 8), 4);
    stream.Seek(0, MStream::FromStart);
    stream.Write("AB", 2); // within the borrowed bytes
    EXPECT_EQ(bytes[0], 'A');
    ExpectRaises([&] { stream.Write("CDE", 3); }, "The stream cannot be written, because its size is out of range.",
                 256);
    MBuffer handed = stream.GetMBufferAndDetach();
    EXPECT_TRUE(handed.IsAttached());
    EXPECT_EQ(handed.GetData(), bytes);
    EXPECT_EQ(handed.GetSize(), 4);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
}

TEST(MemoryStream, DetachHandsOverOwnedStorageShrunkToSize)
{
    MMemoryStream stream;
    stream.Write("abcde", 5); // capacity 5
    stream.Write("f", 1);     // capacity 8
    MBuffer handed = stream.GetMBufferAndDetach();
    EXPECT_FALSE(handed.IsAttached());
    EXPECT_EQ(handed.GetSize(), 6);
    EXPECT_EQ(std::memcmp(handed.GetData(), "abcdef", 6), 0);
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.GetPosition(), 0);
    stream.Write("g", 1);
    EXPECT_EQ(stream.GetCapacity(), 1);
}

TEST(MemoryStream, AttachBufferReadsItsBytes)
{
    MBuffer b;
    b.Allocate(3);
    std::memcpy(b.GetData(), "pqr", 3);
    MMemoryStream stream;
    stream.Attach(b);
    EXPECT_EQ(Text(stream.GetString(0)), "pqr");
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(b.GetSize(), 3); // the buffer kept its bytes
}
