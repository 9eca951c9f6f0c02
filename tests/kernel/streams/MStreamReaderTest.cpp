#include "streams/MStreamReader.h"

#include "streams/MMemoryStream.h"
#include "streams/MStreamTestSupport.h"

namespace
{

// Delivers at most Limit bytes per Read, as pipes and sockets may.
class TricklingStream : public MMemoryStream
{
public:
    long long Read(void* p, long long n) override { return MMemoryStream::Read(p, std::min(n, Limit)); }
    long long Limit = 1;
};

} // namespace

TEST(StreamReader, BytesAndUnitsAcrossRefills)
{
    MMemoryStream stream;
    stream.Write("\x01\x41\x00\x42\x00\x43", 6);
    stream.Seek(0, MStream::FromStart);
    MStreamReader reader(stream, 2);
    EXPECT_EQ(reader.ReadByte(), 0x01);
    EXPECT_EQ(reader.ReadUnit(), 0x0041); // one byte left over, the other read after it
    EXPECT_EQ(reader.ReadUnit(), 0x0042);
    EXPECT_EQ(reader.ReadByte(), 0x43);
    ExpectRaises([&] { reader.ReadByte(); }, "No more data in source stream.", 256);
}

TEST(StreamReader, UnitWaitsForBothBytesFromAShortReadingStream)
{
    TricklingStream stream;
    stream.Write("\x34\x12\x78\x56", 4);
    stream.Seek(0, MStream::FromStart);
    MStreamReader reader(stream, 8);
    EXPECT_EQ(reader.ReadUnit(), 0x1234);
    EXPECT_EQ(reader.ReadUnit(), 0x5678);
    ExpectRaises([&] { reader.ReadUnit(); }, "No more data in source stream.", 256);
}

TEST(StreamReader, OddLastByteIsNoUnit)
{
    MMemoryStream stream;
    stream.Write("\x01\x02\x03", 3);
    stream.Seek(0, MStream::FromStart);
    MStreamReader reader(stream, 1024);
    EXPECT_EQ(reader.ReadUnit(), 0x0201);
    ExpectRaises([&] { reader.ReadUnit(); }, "No more data in source stream.", 256);
}
